/*
 * Turns the report list file, a text of comma-separated values, into the entries offered to the
 * user and puts them in a list box. Text flows from the decoded file through a reader that hands
 * out one value at a time, then into records of fixed length, and then into the list. Records are
 * counted off by values, not by lines, so one missing or extra value shifts everything after it.
 * The result starts with a built-in entry, which is all that remains when the file cannot be
 * opened or a record fails.
 */
#include "billing/reports/ReportList.h"

#include "forms/Controls.h"
#include "forms/MessageBox.h"
#include "platform/TextFiles.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"

#include <QFile>

using namespace bx::reports;

namespace {

// By position: 0 to 3 are texts, 4 to 9 the criteria, 10 the kind and 11 to 13 texts again.
// readRecord relies on this order.
constexpr int kValuesPerRecord = 14;

// The run-time's numbers for the reader's failures, shown with the message.
const Pending_Error kFileNotFound{53, QStringLiteral("File not found")};
const Pending_Error kFileAccess{75, QStringLiteral("Path/File access error")};
const Pending_Error kPastEnd{62, QStringLiteral("Input past end of file")};
const Pending_Error kTypeMismatch{13, QStringLiteral("Type mismatch")};
const Pending_Error kOverflow{6, QStringLiteral("Overflow")};

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool isLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }

// Reads the values of the file one at a time, across line ends.
class ValueReader
{
public:
    explicit ValueReader(QString text) : m_text(std::move(text)) {}

    // Nothing but blanks and line ends is left.
    bool atEnd() const
    {
        // Looks ahead without moving m_pos, so blank lines at the end of the file do not start
        // another record.
        for (qsizetype at = m_pos; at < m_text.size(); ++at) {
            if (!isBlank(m_text.at(at)) && !isLineEnd(m_text.at(at)))
                return false;
        }
        return true;
    }

    // The next value; false when the file ends before one.
    bool read(QString &value)
    {
        value.clear();
        skipBlanks();
        // After a comma a line end is not skipped, because it closes an empty value. A line ending
        // in "a," therefore gives "a" and then an empty text.
        if (!m_afterComma) {
            // An empty line is no value.
            while (m_pos < m_text.size() && isLineEnd(m_text.at(m_pos))) {
                skipLineEnd();
                skipBlanks();
            }
            if (m_pos >= m_text.size())
                return false;
        }
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'"') {
            // A quoted value runs to the next quote, even across commas and line ends; there is no
            // escape for a quote inside it. Without a closing quote the read fails, which the
            // caller reports as a truncated file.
            const qsizetype close = m_text.indexOf(u'"', m_pos + 1);
            if (close < 0)
                return false;
            value = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            // Whatever stands between the closing quote and the separator is dropped.
            while (m_pos < m_text.size() && m_text.at(m_pos) != u',' && !isLineEnd(m_text.at(m_pos)))
                ++m_pos;
        } else {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && m_text.at(m_pos) != u',' && !isLineEnd(m_text.at(m_pos)))
                ++m_pos;
            value = m_text.mid(start, m_pos - start);
            // Blanks before an unquoted value are already skipped and those after it are cut here;
            // quoted values keep theirs.
            while (!value.isEmpty() && isBlank(value.back()))
                value.chop(1);
        }
        m_afterComma = m_pos < m_text.size() && m_text.at(m_pos) == u',';
        if (m_afterComma)
            ++m_pos;
        else
            skipLineEnd();
        return true;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && isBlank(m_text.at(m_pos)))
            ++m_pos;
    }
    void skipLineEnd()
    {
        // Takes CR, LF or the pair CR LF as one line end.
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'\r')
            ++m_pos;
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'\n')
            ++m_pos;
    }

    QString m_text;
    qsizetype m_pos = 0;
    bool m_afterComma = false;   // a comma was the last separator: a value follows, empty or not
};

// Truncated means the values ran out; Invalid means a numeric place held something unusable.
enum class Failure { None, Truncated, Invalid };

// A numeric place: empty reads 0; anything but a whole number from 0 to 255 fails.
Failure readByte(const QString &value, quint8 &number, Pending_Error &error)
{
    const QString digits = bx::trimBlanks(value);
    if (digits.isEmpty()) {
        number = 0;
        return Failure::None;
    }
    bool ok = false;
    const qlonglong read = digits.toLongLong(&ok);
    // Text such as "abc" or "1.5" ends here, as does a number too long for 64 bits; "300" and "-1"
    // convert and fail the range check below.
    if (!ok) {
        error = kTypeMismatch;
        return Failure::Invalid;
    }
    if (read < 0 || read > 255) {
        error = kOverflow;
        return Failure::Invalid;
    }
    number = quint8(read);
    return Failure::None;
}

Failure readRecord(ValueReader &reader, Report_List_Entry &entry, Pending_Error &error)
{
    // All values are collected before any is converted, so running out of text is reported ahead
    // of a bad number. On Invalid the entry is left partly filled and must not be used.
    QString values[kValuesPerRecord];
    for (QString &value : values) {
        if (!reader.read(value)) {
            error = kPastEnd;
            return Failure::Truncated;
        }
    }
    entry.Rpt_File_Name = values[0];
    entry.Rpt_Title = values[1];
    entry.Rpt_Record_Selection = values[2];
    entry.Rpt_Group_Selection = values[3];
    for (int criterion = 0; criterion < 6; ++criterion) {
        if (readByte(values[4 + criterion], entry.Rpt_Criteria[criterion], error) != Failure::None)
            return Failure::Invalid;
    }
    if (readByte(values[10], entry.Rpt_Kind, error) != Failure::None)
        return Failure::Invalid;
    entry.Rpt_Formula_Name = values[11];
    entry.Rpt_Formula_Value = values[12];
    entry.Rpt_Script_Name = values[13];
    return Failure::None;
}

// Applied only after the whole record is read, so a record switched off by a leading apostrophe
// still needs all its values and valid numbers.
bool isSkipped(const Report_List_Entry &entry)
{
    const QString name = bx::trimBlanks(entry.Rpt_File_Name);
    return name.isEmpty() || name.startsWith(u'\'');
}

// Codes above the format's 31 are read modulo 32 (see decodeCriterion); the log says so.
void logLargeCodes(const Report_List_Entry &entry)
{
    // Only reports: code 35 is logged as read as 3, while the entry keeps 35.
    for (const quint8 code : entry.Rpt_Criteria) {
        if (code >= 32)
            Report_Error(200000,
                         QStringLiteral("Criterion code %1 of the report %2 is read as %3")
                             .arg(code)
                             .arg(entry.Rpt_Title)
                             .arg(code % 32),
                         bx::forms::MsgOk, QString::fromLatin1(kModuleReports), QStringLiteral("Read_Report_List"));
    }
}

} // namespace

bool Report_List_Entry::isHeading() const
{
    return bx::trimBlanks(Rpt_File_Name) == QLatin1String("*");
}

Report_List_Entry builtInReportEntry()
{
    Report_List_Entry entry;
    entry.Rpt_Title = QStringLiteral("Choose myself");
    entry.Rpt_Kind = 1;
    return entry;
}

void Read_Report_List(QList<Report_List_Entry> &reportList)
{
    // Set before anything can fail, so each early return leaves the caller a usable list.
    reportList = {builtInReportEntry()};
    const QString path = Default_Values.Report_List_File;
    const QString module = QString::fromLatin1(kModuleReports);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const Pending_Error error = file.exists() ? kFileAccess : kFileNotFound;
        Report_Error(0, QStringLiteral("Cannot open file ") + path, bx::forms::MsgOk, module, QString(), error);
        return;
    }
    ValueReader reader(bx::platform::decodeOfficeText(file.readAll()));
    file.close();

    // Entries gather in a separate list, so a failure halfway through never exposes the records
    // read before it.
    QList<Report_List_Entry> read{builtInReportEntry()};
    int recordCount = 0;
    while (!reader.atEnd()) {
        // Counts from 1 and includes skipped records; this is the number shown for an invalid one.
        ++recordCount;
        Report_List_Entry entry;
        Pending_Error error;
        switch (readRecord(reader, entry, error)) {
        case Failure::None:
            break;
        case Failure::Truncated:
            Report_Error(0,
                         QStringLiteral("The file ") + path + QStringLiteral(" is corrupted.") + QStringLiteral("\r\n")
                             + QStringLiteral("Please revert to a backup version or phone support"),
                         bx::forms::MsgOk, module, QString(), error);
            return;
        case Failure::Invalid:
            Report_Error(0, QStringLiteral("Invalid line in file on line ") + QString::number(recordCount),
                         bx::forms::MsgOk, module, QString(), error);
            return;
        }
        if (isSkipped(entry))
            continue;
        logLargeCodes(entry);
        read.append(entry);
    }
    reportList = read;
}

void Fill_Report_List(bx::forms::ListBox &list, const QList<Report_List_Entry> &reportList)
{
    list.clear();
    for (qsizetype index = 0; index < reportList.size(); ++index) {
        const Report_List_Entry &entry = reportList.at(index);
        // The item's number is its index in reportList, so the list must keep its order while the
        // box shows it. Headings carry -1 but still use up an index: with a heading at 1, the next
        // report has 2.
        list.addItem(entry.Rpt_Title, entry.isHeading() ? -1 : index);
    }
}
