#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace bx::records {

// The number of fields of one pupil record of the import file.
inline constexpr int kImportFieldCount = 27;

// The text of an import file: a UTF-8 byte-order mark is skipped; the bytes
// are read as UTF-8 when they are valid UTF-8 and as Windows-1252 otherwise
// (spreadsheets on the office's machines save in either).
QString decodeImportText(const QByteArray &bytes);

// Reads the records of an import file. A record is one line of
// comma-separated fields; a line ends in CR LF, LF or CR.
// - Blanks before a field are skipped; an unquoted field runs to the next
//   comma or line end, and blanks at its end are dropped.
// - A field that begins with a double quote runs to the closing quote and may
//   hold commas and line breaks; "" inside it is one double quote; whatever
//   stands between the closing quote and the next comma or line end is skipped.
// - Wholly blank lines are passed over.
class ImportFileReader
{
public:
    enum class Read {
        Record,      // a whole line was read (of any number of fields)
        Unfinished,  // the file ended inside a quoted field
    };

    explicit ImportFileReader(QString text);

    // Whether a line that is not wholly blank is left.
    bool hasData();
    // Reads the next line into fields. Unfinished: fields holds those read
    // whole before the open quote.
    Read readRecord(QStringList &fields);

private:
    bool atLineEnd() const;
    void skipBlanks();
    void skipLineEnd();

    QString m_text;
    qsizetype m_pos = 0;
};

} // namespace bx::records
