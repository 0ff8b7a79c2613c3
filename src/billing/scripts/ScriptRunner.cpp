// The script runner. A script file is read line by line and never loaded
// whole; every command runs on Main_Database inside the one transaction that
// the run opened, so either the whole file takes effect or nothing does.

#include "billing/scripts/ScriptRunner.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Options.h"
#include "engine/QueryDef.h"
#include "engine/Workspace.h"
#include "engine/sql/Conversions.h"
#include "forms/MessageBox.h"
#include "platform/TextFiles.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cfloat>
#include <cmath>
#include <limits>

// Applies a script of SQL commands and stored-query calls to the database. Run_Script_File sorts
// each trimmed line with lineKind, lets CommandAssembly gather command text up to a semicolon, and
// hands the result to Obey_Command, which executes SQL directly or takes a stored query through
// parseQueryCall and parameterValue. A zero answer from Obey_Command rolls the run back. Two
// variables are shared: On_Error_Continue, cleared at the start of a run and switched by script
// lines, and s_runLevel, from which the failure helpers tell whether the run's transaction still
// exists.
qint16 On_Error_Continue = 0;

using bx::kFalse16;
using bx::kTrue16;
using namespace bx::scripts;
using bx::showBox;

namespace {

const QString kModule = QStringLiteral("Global_Run_SQL");
using bx::kCrLf;
const QString kAbandoned = QStringLiteral("Script file abandoned and all changes undone");

// Fail-on-error with consistent updates: a failing command changes nothing.
constexpr int kExecuteOptions = bx::engine::option::FailOnError | bx::engine::option::Consistent;

// The transaction level of the run under way (0 when none), so that a failed
// command can tell that SQLite ended the run's transaction by itself.
int s_runLevel = 0;

// With the run at level 1, a workspace level of 0 means the transaction has gone. Outside a run
// s_runLevel is 0, so the first test fails and Main_Workspace is not touched.
bool runTransactionLost()
{
    return s_runLevel > 0 && Main_Workspace->transactionLevel() < s_runLevel;
}

// Turns a null database pointer into an engine error, so it has to be called inside a try block
// whose handler reports it.
bx::engine::Database &mainDatabase()
{
    if (!Main_Database)
        bx::engine::raise(bx::engine::err::ObjectClosed);
    return *Main_Database;
}

// After a failed command: skipped under "on error cont", else the user
// chooses. A transaction that SQLite has ended cannot go on at all.
qint16 continueAfterFailure()
{
    // This test must stay ahead of On_Error_Continue: otherwise "on error cont" would let later
    // commands run with no transaction left to undo them.
    if (runTransactionLost())
        return kFalse16;
    if (On_Error_Continue)
        return kTrue16;
    const int reply = showBox(QStringLiteral("Do you wish to cancel the updates and revert to the pre-run database? "),
                              bx::forms::MsgQuestionYesNo);
    // The question offers to cancel, so Yes stops the run and No carries on, the reverse of the
    // "Continue?" prompts.
    return reply == bx::forms::ReplyYes ? kFalse16 : kTrue16;
}

// Reports the error first, then decides about the run. The result becomes Obey_Command's answer,
// so kTrue16 here means "go on to the next command" although this one failed.
qint16 setUpFailed(const QString &command, const QString &stage, const Pending_Error &pending)
{
    Report_Error(0, QStringLiteral("Error occurred while executing command while ") + stage, bx::forms::MsgOk, kModule,
                 QStringLiteral("Obey_Command - ") + command, pending);
    return continueAfterFailure();
}

qint16 runStoredQuery(QString &command)
{
    // Updated before each step, so that the outer handler can say which one was under way when the
    // error came.
    QString stage = QStringLiteral("Reading command");
    try {
        const int semicolon = command.indexOf(QLatin1Char(';'));
        // A semicolon can still be here when CommandAssembly carried over the rest of an earlier
        // line. It becomes a blank, which keeps the words on either side apart.
        if (semicolon >= 0)
            command[semicolon] = QLatin1Char(' ');
        const QueryCall call = parseQueryCall(command);
        stage = QStringLiteral("setting up querydef");
        bx::engine::QueryDef query = mainDatabase().queryDef(call.name);
        for (const ParameterSetting &setting : call.settings) {
            if (bx::trimBlanks(setting.name).isEmpty())
                continue;   // its value is consumed and sets nothing
            stage = QStringLiteral("setting up parameter called ") + setting.name;
            // The query's own declared type decides how the text is read; text that does not suit
            // it is raised as a type mismatch and ends up in the outer handler.
            const std::optional<QVariant> value = parameterValue(setting.value, query.parameterType(setting.name));
            if (!value)
                bx::engine::raise(bx::engine::err::TypeMismatch);
            query.setParameter(setting.name, *value);
        }
        stage = QStringLiteral("executing query");
        // Execution has its own handler because executionFailure words some errors specially;
        // errors from the steps before it go to setUpFailed.
        try {
            query.execute(kExecuteOptions);
        } catch (const std::exception &error) {
            return executionFailure(command, bx::pendingError(error));
        }
        return kTrue16;
    } catch (const std::exception &error) {
        return setUpFailed(command, stage, bx::pendingError(error));
    }
}

// Reads a script file a line at a time. A line ends at CR, CR LF or LF; a
// UTF-8 byte-order mark at the start is skipped.
class LineReader
{
public:
    // The file must already be open and must outlive the reader, which holds only a reference.
    // Peeking consumes nothing, so a file without the mark keeps its first bytes.
    explicit LineReader(QFile &file) : m_file(file)
    {
        if (m_file.peek(3) == QByteArray("\xEF\xBB\xBF"))
            m_file.skip(3);
    }

    bool atEnd() const { return m_file.atEnd(); }
    bool failed() const { return m_file.error() != QFileDevice::NoError; }

    // A read error and an empty line can both give an empty string, so the caller has to ask
    // failed() after each call. A last line without a line end is returned like the others.
    QString readLine()
    {
        QByteArray bytes;
        char c = 0;
        while (m_file.getChar(&c)) {
            if (c == '\n')
                break;
            if (c == '\r') {
                char next = 0;
                // Looks at the next byte before taking it: "a", CR, LF, "b" gives two lines with
                // no empty one between, and after a lone CR the "b" is still there to read.
                if (m_file.peek(&next, 1) == 1 && next == '\n')
                    m_file.skip(1);
                break;
            }
            bytes.append(c);
        }
        return decodeLine(bytes);
    }

private:
    QFile &m_file;
};

// The error in flight when a script file cannot be opened, numbered as the
// platform's file errors are.
Pending_Error openFailure(const QString &path)
{
    // The cause is worked out from the path itself: missing, then not a regular file, and whatever
    // remains is reported as permission denied.
    const QFileInfo info(path);
    if (!info.exists())
        return {53, QStringLiteral("File not found")};
    if (!info.isFile())
        return {75, QStringLiteral("Path/File access error")};
    return {70, QStringLiteral("Permission denied")};
}

// Closes the run's level and anything opened above it, and does nothing if the transaction has
// already gone. The level must be above 0, since a level of 0 would satisfy the loop test even
// with no transaction open.
void rollBackRun(int level)
{
    try {
        while (Main_Workspace->transactionLevel() >= level)
            Main_Workspace->rollbackTransaction();
    } catch (...) {
        // The run has already failed; a failing roll-back adds nothing to tell.
    }
}

// The level must match exactly, so a transaction still open above the run's is refused as well.
// The error raised is caught in Run_Script_File, which rolls back.
void commitRun(int level)
{
    // A transaction that SQLite ended by itself cannot be committed: that is a failure, not a success.
    if (Main_Workspace->transactionLevel() != level)
        bx::engine::raise(bx::engine::err::NoTransaction);
    Main_Workspace->commitTransaction();
}

// Clears the run's level when the run ends, however it ends.
struct RunLevelGuard
{
    // A level left behind would make runTransactionLost true for a later Obey_Command outside a
    // run, and its failures could then not be skipped.
    ~RunLevelGuard() { s_runLevel = 0; }
};

} // namespace

// Returns kTrue16 only after the commit. On success the closing words are added to the last
// display text, as in "Prices Script successfully applied"; a refused question or an exception
// leaves that text as it was, and a file that cannot be opened leaves the caller's status
// untouched.
qint16 Run_Script_File(const QString &path, QString &status)
{
    On_Error_Continue = kFalse16;
    qint32 lineNumber = 0;

    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        Report_Error(0, QStringLiteral("Cannot open file ") + path, bx::forms::MsgOk, kModule, QString(),
                     openFailure(path));
        return kFalse16;
    }

    RunLevelGuard levelGuard;
    // Stays 0 until the transaction has begun, which tells the handler below whether there is
    // anything to roll back.
    int level = 0;
    try {
        LineReader reader(file);
        CommandAssembly assembly;
        if (!Main_Workspace)
            bx::engine::raise(bx::engine::err::WorkspaceCannotStart);
        Main_Workspace->beginTransaction();
        // Read after the begin, so it is the run's own level. If the caller already had level 1
        // open, this is 2, and a roll-back stops with the caller's transaction still in place.
        level = Main_Workspace->transactionLevel();
        s_runLevel = level;
        status = QString();
        for (;;) {
            if (reader.atEnd()) {
                // Text still pending (no closing ";") is dropped.
                commitRun(level);
                status += QStringLiteral(" Script successfully applied");
                return kTrue16;
            }
            // Counted before the read, and for blank and comment lines too, so an error names the
            // line as an editor numbers it.
            ++lineNumber;
            const QString line = bx::trimBlanks(reader.readLine());
            if (reader.failed())
                throw bx::DbException(bx::DbError{57, QStringLiteral("Device I/O error")});
            switch (lineKind(line)) {
            case LineKind::Blank:
            case LineKind::Comment:
                break;
            case LineKind::Display:
                status = displayText(line);
                break;
            case LineKind::ErrorModeOn:
                On_Error_Continue = kTrue16;
                break;
            case LineKind::ErrorModeOff:
                On_Error_Continue = kFalse16;
                break;
            case LineKind::Question:
                // Any reply but Yes undoes the commands already run, without an error report.
                if (showBox(questionText(line) + kCrLf + QStringLiteral("Continue?"), bx::forms::MsgQuestionYesNo)
                    != bx::forms::ReplyYes) {
                    rollBackRun(level);
                    return kFalse16;
                }
                break;
            case LineKind::CommandText:
                if (std::optional<QString> command = assembly.addLine(line)) {
                    // The second test is needed because Obey_Command returns kTrue16 for a command
                    // that raised no error without looking at the transaction; if that has ended,
                    // later commands would take effect outside it.
                    if (!Obey_Command(*command) || runTransactionLost()) {
                        rollBackRun(level);
                        status = kAbandoned;
                        return kFalse16;
                    }
                }
                break;
            }
        }
    } catch (const std::exception &error) {
        // Failures of single commands are handled inside Obey_Command; what arrives here comes
        // from starting the transaction, reading the file or committing.
        Report_Error(0, QStringLiteral("Invalid line in file on line ") + QString::number(lineNumber), bx::forms::MsgOk,
                     kModule, QString(), bx::pendingError(error));
        if (level > 0)
            rollBackRun(level);
        return kFalse16;
    }
}

// kTrue16 means the run may go on, not that the command worked: a failure that was skipped gives
// it too. The text is passed by reference and a stored query call may alter it.
qint16 Obey_Command(QString &command)
{
    switch (commandKind(command)) {
    case CommandKind::Sql:
        try {
            mainDatabase().execute(command, kExecuteOptions);
            return kTrue16;
        } catch (const std::exception &error) {
            return setUpFailed(command, QStringLiteral("Reading command"), bx::pendingError(error));
        }
    case CommandKind::StoredQuery:
        return runStoredQuery(command);
    case CommandKind::Unrecognised:
        break;
    }
    // On_Error_Continue is not consulted here, so an unknown command asks the user even under "on
    // error cont".
    const int reply = showBox(QStringLiteral("Unknown Command in file. ") + kCrLf
                                  + QStringLiteral("Continue reading the file? ") + kCrLf + kCrLf + command,
                              bx::forms::MsgQuestionYesNo);
    if (reply == bx::forms::ReplyYes)
        return kTrue16;
    Report_Error(200000, QStringLiteral("Error occurred while executing command "), bx::forms::MsgOk, kModule,
                 QStringLiteral("Obey_Command - ") + command);
    return kFalse16;
}

namespace bx::scripts {

namespace {

bool startsWithKeyword(const QString &line, const char *keyword)
{
    return line.startsWith(QLatin1String(keyword), Qt::CaseInsensitive);
}

// Rounds half to even before testing the range: "2.5" gives 2 and "3.5" gives 4, while "255.5"
// becomes 256 and is refused for a Byte. The finite test is needed because a NaN would pass both
// comparisons.
std::optional<qint64> wholeNumber(const QString &text, qint64 lowest, qint64 highest)
{
    const std::optional<double> number = bx::sql::parseNumberText(text);
    if (!number)
        return std::nullopt;
    const double rounded = bx::sql::roundHalfEven(*number);
    if (!std::isfinite(rounded) || rounded < double(lowest) || rounded > double(highest))
        return std::nullopt;
    return qint64(rounded);
}

// A month named in English or in the locale's short or long form.
int monthNumber(const QString &name)
{
    static const char *english[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                      "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString lower = name.toLower();
    const QLocale locale;
    for (int month = 1; month <= 12; ++month) {
        if (lower == QLatin1String(english[month - 1])
            || lower == locale.monthName(month, QLocale::ShortFormat).toLower()
            || lower == locale.monthName(month, QLocale::LongFormat).toLower())
            return month;
    }
    return 0;
}

// Tries year-month-day, then day, month name and year, then the locale's short date. Text that has
// one of the first two shapes but is no real date, such as 2023-02-30, is refused without trying
// the next form.
std::optional<QDate> dateValue(const QString &text)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression named(QStringLiteral("^(\\d{1,2})[ -]([^\\d\\s-]+)[ -](\\d{4})$"));
    if (const auto match = iso.match(text); match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    if (const auto match = named.match(text); match.hasMatch()) {
        const int month = monthNumber(match.captured(2));
        const QDate date(match.captured(3).toInt(), month, match.captured(1).toInt());
        return month > 0 && date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    // The locale's short date, always with the year written in full.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Turns "dd/MM/yy" into "dd/MM/yyyy". Without the test, a format that already has "yyyy" would
    // have both its pairs doubled.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    static const QRegularExpression fullYear(QStringLiteral("(^|\\D)\\d{4}(\\D|$)"));
    const QDate date = QLocale().toDate(text, format);
    // Requires a run of exactly four digits, so "3/4/2021" can pass but "3/4/21" is refused
    // whatever century the parser would give it.
    if (date.isValid() && fullYear.match(text).hasMatch())
        return date;
    return std::nullopt;
}

} // namespace

// A missing item and a duplicate key return kFalse16 at once, even under "on error cont"; other
// errors go through continueAfterFailure.
qint16 executionFailure(const QString &command, const Pending_Error &pending)
{
    long number = pending.number;
    // An error that carries no number of its own takes the number of the workspace's latest
    // recorded error.
    if (number == 0 && Main_Workspace && !Main_Workspace->errors().isEmpty())
        number = Main_Workspace->errors().last().number;
    if (number == bx::engine::err::ItemNotFound) {
        showBox(QStringLiteral("The query in the Script file has not been recognised.") + kCrLf
                    + QStringLiteral("Try doing a Refresh on the database (from the main menu, select 'Options', "
                                     "'Refresh Database'), then try again.")
                    + kCrLf + QStringLiteral("Otherwise, contact Support"),
                bx::forms::MsgOk);
        return kFalse16;
    }
    if (number == bx::engine::err::DuplicateKey) {
        showBox(QStringLiteral("The data cannot be inserted because there are already records there.") + kCrLf
                    + QStringLiteral("Delete the old records first, then try again."),
                bx::forms::MsgOk);
        return kFalse16;
    }
    Report_Error(0, QStringLiteral("Error occurred while executing script file. "), bx::forms::MsgOk, kModule,
                 QStringLiteral("Obey_Command - ") + command, pending);
    return continueAfterFailure();
}

// Expects a trimmed line and compares only its beginning, ignoring case. Each line is sorted by
// itself, even in the middle of a command, so a continuation line must not begin with one of these
// words.
LineKind lineKind(const QString &stripped)
{
    if (stripped.isEmpty())
        return LineKind::Blank;
    if (startsWithKeyword(stripped, "comment"))
        return LineKind::Comment;
    if (startsWithKeyword(stripped, "display"))
        return LineKind::Display;
    if (startsWithKeyword(stripped, "on error cont"))
        return LineKind::ErrorModeOn;
    if (startsWithKeyword(stripped, "on error end"))
        return LineKind::ErrorModeOff;
    if (startsWithKeyword(stripped, "question"))
        return LineKind::Question;
    return LineKind::CommandText;
}

// Drops the seven letters of the keyword and the one character after it: "display Prices" gives
// "Prices", and the bare keyword gives an empty text.
QString displayText(const QString &stripped) { return stripped.mid(8); }

QString questionText(const QString &stripped) { return stripped.mid(9); }

std::optional<QString> CommandAssembly::addLine(const QString &stripped)
{
    const int semicolon = stripped.indexOf(QLatin1Char(';'));
    if (semicolon < 0) {
        // The added blank stands in for the line break: "UPDATE t" followed by "SET a=1;" gives
        // "UPDATE t SET a=1".
        m_pending += stripped + QLatin1Char(' ');
        return std::nullopt;
    }
    // Must be built before m_pending is overwritten, as it takes in the text of the earlier lines.
    const QString command = m_pending + stripped.left(semicolon);
    // The rest of the line is carried on unchanged, not searched for a further ";".
    m_pending = stripped.mid(semicolon + 1);
    return command;
}

CommandKind commandKind(const QString &command)
{
    // A line holding only ";" yields an empty command, which has no first character to look at.
    if (command.isEmpty())
        return CommandKind::Unrecognised;
    switch (command.at(0).toUpper().unicode()) {
    case u'A':
    case u'C':
    case u'D':
    case u'I':
    case u'U':
        return CommandKind::Sql;
    case u'Q':
        return CommandKind::StoredQuery;
    default:
        return CommandKind::Unrecognised;
    }
}

// Splits a name followed by pairs of parameter name and quoted value: Qprices Rate "3" Area "North
// East" gives Qprices with Rate = 3 and Area = North East. A last pair without its value or
// closing quote is dropped.
QueryCall parseQueryCall(const QString &command)
{
    QueryCall call;
    const qsizetype firstBlank = command.indexOf(QLatin1Char(' '));
    call.name = firstBlank < 0 ? command : command.left(firstBlank);
    // With no blank in the command this lies past the end, so the loop is not entered and the call
    // has no settings.
    qsizetype position = (firstBlank < 0 ? command.size() : firstBlank) + 1;
    while (position < command.size()) {
        const qsizetype blank = command.indexOf(QLatin1Char(' '), position);
        if (blank < 0)
            break;
        ParameterSetting setting;
        // Two blanks after the query name give an empty name here; runStoredQuery passes over such
        // a setting.
        setting.name = command.mid(position, blank - position);
        position = blank + 1;
        const qsizetype open = command.indexOf(QLatin1Char('"'), position);
        if (open < 0)
            break;
        const qsizetype close = command.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0)
            break;
        setting.value = command.mid(open + 1, close - open - 1);
        position = close + 1;
        // Without this, extra blanks between two pairs would give the next one an empty name.
        while (position < command.size() && command.at(position) == QLatin1Char(' '))
            ++position;
        call.settings.push_back(setting);
    }
    return call;
}

// An empty result means the text does not suit the type, which runStoredQuery raises as a
// mismatch. Text, memo and unknown types take the text as it stands, outer blanks included.
std::optional<QVariant> parameterValue(const QString &text, DataType type)
{
    switch (type) {
    case DataType::DateTime:
        // The value is midnight UTC of that day, so no local time shift enters it.
        if (const std::optional<QDate> date = dateValue(text.trimmed()))
            return QVariant(QDateTime(*date, QTime(0, 0), Qt::UTC));
        return std::nullopt;
    case DataType::Boolean: {
        const QString lower = text.trimmed().toLower();
        if (lower == QLatin1String("true") || lower == QLatin1String("yes"))
            return QVariant(true);
        if (lower == QLatin1String("false") || lower == QLatin1String("no"))
            return QVariant(false);
        // After the four words, a number counts as true unless it is zero: "-1" gives true and "0"
        // gives false.
        if (const std::optional<double> number = bx::sql::parseNumberText(text))
            return QVariant(*number != 0);
        return std::nullopt;
    }
    case DataType::Byte:
        if (const auto value = wholeNumber(text, 0, 255))
            return QVariant(int(*value));
        return std::nullopt;
    case DataType::Integer:
        if (const auto value = wholeNumber(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()))
            return QVariant(int(*value));
        return std::nullopt;
    case DataType::Long:
    case DataType::Counter:
        if (const auto value = wholeNumber(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()))
            return QVariant(int(*value));
        return std::nullopt;
    case DataType::Currency: {
        Currency money;
        // Both parsers must accept the text; the first keeps out anything the other number types
        // would refuse.
        if (bx::sql::parseNumberText(text) && Currency::fromString(text, &money))
            return QVariant::fromValue(money);
        return std::nullopt;
    }
    case DataType::Single:
    case DataType::Double: {
        const std::optional<double> number = bx::sql::parseNumberText(text);
        // The value stays a double even for Single, so its size is tested here: 1e39 is refused
        // for Single and accepted for Double.
        if (!number || !std::isfinite(*number) || (type == DataType::Single && std::fabs(*number) > FLT_MAX))
            return std::nullopt;
        return QVariant(*number);
    }
    case DataType::Text:
    case DataType::Memo:
    case DataType::Unknown:
        break;
    }
    return QVariant(text);
}

QString decodeLine(const QByteArray &bytes)
{
    // Each line on its own: a file may mix lines saved by different editors.
    return bx::platform::decodeOfficeText(bytes);
}

} // namespace bx::scripts
