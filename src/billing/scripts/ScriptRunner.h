#pragma once
#include "engine/sql/Values.h"
#include "shell/ErrorReport.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>
#include <vector>

// The script runner (module code "Global_Run_SQL"): runs a script file of SQL
// commands and stored-query calls against Main_Database inside one
// transaction of Main_Workspace. Callers show the hourglass while it runs and
// never run it inside a transaction of their own.

// Runs the whole file. True (-1) when the end of the file was reached and the
// transaction committed; status is then the last "display" text (or "")
// followed by " Script successfully applied". False (0) when the file cannot
// be opened (status unchanged, nothing started), when a command ended the run
// (all undone; status "Script file abandoned and all changes undone"), when
// the user answered No to a question line (all undone; status as the display
// lines left it) or when reading failed (all undone). Never throws.
qint16 Run_Script_File(const QString &path, QString &status);

// Executes one command of a run; True (-1) when the run goes on, False (0)
// when it is to be abandoned. For a stored-query call the first ";" of the
// command, if any, is replaced by a blank. Called by Run_Script_File.
qint16 Obey_Command(QString &command);

// Failing commands are skipped instead of asked about while this is on (-1).
// Switched off at the start of every run; "on error cont" / "on error end"
// lines switch it.
extern qint16 On_Error_Continue;

// The pieces of a run, public so that they can be tested on their own.
namespace bx::scripts {

// What a line of a script file is, by its text stripped of blanks.
enum class LineKind { Blank, Comment, Display, ErrorModeOn, ErrorModeOff, Question, CommandText };
LineKind lineKind(const QString &stripped);

// The text that a display or question line carries (after its keyword and
// one separating character).
QString displayText(const QString &stripped);
QString questionText(const QString &stripped);

// Joins command-text lines into commands: a ";" ends a command, and the text
// after it is carried into the next one.
class CommandAssembly
{
public:
    // Adds a command-text line; gives the command it completes, if any.
    std::optional<QString> addLine(const QString &stripped);
    QString pending() const { return m_pending; }

private:
    QString m_pending;
};

// How a command is carried out, by its first character.
enum class CommandKind { Sql, StoredQuery, Unrecognised };
CommandKind commandKind(const QString &command);

// A stored-query call read from its command text: the query name and the
// parameter values to set, in order. Settings whose name is empty are kept
// (their value was consumed) so that callers can see them; they set nothing.
struct ParameterSetting
{
    QString name;
    QString value;
};
struct QueryCall
{
    QString name;
    std::vector<ParameterSetting> settings;
};
QueryCall parseQueryCall(const QString &command);

// A call's value text as the declared type of its parameter (typed form, as
// the engine takes it); nullopt when the text does not convert. Dates are
// "yyyy-mm-dd", the locale's short date with a four-digit year, or
// "dd mmm yyyy"; whole numbers and money refuse values out of their range.
std::optional<QVariant> parameterValue(const QString &text, DataType type);

// What follows when a stored query's execution failed, by the failure's
// number (the pending error's, else the last of the engine's error list):
// 3265 and 3022 end the run with their boxes; any other is reported and then
// skipped or asked about like a failing statement. The result is Obey_Command's.
qint16 executionFailure(const QString &command, const Pending_Error &pending);

// Decodes one line of a script file: UTF-8 when it is valid, else Windows-1252.
QString decodeLine(const QByteArray &bytes);

} // namespace bx::scripts
