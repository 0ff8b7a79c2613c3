/*
 * Loads the program's settings from the per-user store into a Default_Values_Record and writes
 * them back. Start-up calls Read_Default_Values, which reads through Glob_Read_Defaults and starts
 * the first run when the five main settings are empty. The first run saves through the same two
 * functions that serve later changes, and its results go into the global Default_Values. Its
 * outcome is passed on in Run_Flags.Quit_Requested, not in a return value. Both save functions
 * write the store first and change memory only after that succeeded.
 */
#include "shell/DefaultValues.h"

#include "forms/MessageBox.h"
#include "platform/AppInfo.h"
#include "platform/ApplicationFolder.h"
#include "platform/Settings.h"
#include "shell/ErrorReport.h"

namespace {

// Hands the whole list to one writeSettings call, so the values of one call belong together. error
// is filled on failure only, ready to be passed to Report_Error.
bool writeKeys(const QList<QPair<QString, QString>> &values, Pending_Error &error)
{
    int number = 0;
    QString text;
    if (bx::platform::writeSettings(values, &number, &text))
        return true;
    error = Pending_Error{number, text};
    return false;
}

// The first run: the application folder gets the shipped files, and the
// settings point below it.
void Run_First_Run()
{
    const QString product = bx::platform::appInfo().productName;
    bx::showBox(QStringLiteral("Could not open the Registry, section for ") + product + QStringLiteral("\r\n")
                    + QStringLiteral("Is this the first time that you have run this program?"),
                bx::forms::MsgQuestionYesNo);
    // showBox leaves its answer in Msg_Reply. Any reply but Yes asks for the program to quit
    // before a folder is seeded or a setting written, so the next start asks again.
    if (Msg_Reply != bx::forms::ReplyYes) {
        Run_Flags.Quit_Requested = bx::kTrue16;
        return;
    }

    const QString p = bx::platform::applicationFolder();
    QString failedFile;
    if (!bx::platform::seedApplicationFolder(&failedFile)) {
        // The settings are still written: without the demo school the user
        // chooses or creates a database at start-up.
        Report_Error(0, QStringLiteral("Could not copy the program's files into ") + p, 16,
                     QStringLiteral("globals"), QStringLiteral("Read_Default_Values"),
                     Pending_Error{75, QStringLiteral("Path/File access error: ") + failedFile});
    }
    const QString scripts = p + QStringLiteral("/scripts");
    const QString repfmts = p + QStringLiteral("/repfmts");
    // Every path is built below p: with p as /home/u/app, the report list becomes
    // /home/u/app/repfmts/zrepfmt.lst and the term script /home/u/app/scripts/InTerms.sql. p
    // itself is the report directory.
    if (Save_Default_Values(p, repfmts, repfmts + QStringLiteral("/zrepfmt.lst"), scripts,
                            p + QLatin1Char('/') + product + QStringLiteral(".log"),
                            scripts + QStringLiteral("/InTerms.sql"), scripts + QStringLiteral("/InActDts.sql"),
                            scripts + QStringLiteral("/CrsCosts.sql"), Default_Values)
        == bx::kTrue16) {
        // Reached only once the other eight settings are stored. A failure here is reported by
        // Save_Default_Database itself and does not stop start-up, since Quit_Requested is cleared
        // either way.
        Save_Default_Database(p + QStringLiteral("/database/Demo.mdb"));
        Run_Flags.Quit_Requested = bx::kFalse16;
        return;
    }
    Run_Flags.Quit_Requested = bx::kTrue16;
}

} // namespace

void Glob_Read_Defaults(Default_Values_Record &record)
{
    using bx::platform::readSetting;
    record.Report_Dir = readSetting(QStringLiteral("$GD"));
    record.Report_Format_Dir = readSetting(QStringLiteral("$XD"));
    record.Report_List_File = readSetting(QStringLiteral("$RL"));
    record.Script_Dir = readSetting(QStringLiteral("$UD"));
    record.Default_Database = readSetting(QStringLiteral("$DF"));
    record.Log_File = readSetting(QStringLiteral("$LF"));
    record.Term_Invoice_Script = readSetting(QStringLiteral("$CT"));
    record.Activity_Invoice_Script = readSetting(QStringLiteral("$CA"));
    record.Course_Costs_Script = readSetting(QStringLiteral("$CC"));

    // The fallbacks need Script_Dir and Report_Format_Dir, so they come after all the reads. With
    // Script_Dir /a/scripts, an empty term script becomes /a/scripts/InTerms.sql. The derived
    // paths go into record only; the store keeps its empty value.
    if (record.Term_Invoice_Script.isEmpty())
        record.Term_Invoice_Script = record.Script_Dir + QStringLiteral("/InTerms.sql");
    if (record.Activity_Invoice_Script.isEmpty())
        record.Activity_Invoice_Script = record.Script_Dir + QStringLiteral("/InActDts.sql");
    if (record.Course_Costs_Script.isEmpty())
        record.Course_Costs_Script = record.Script_Dir + QStringLiteral("/CrsCosts.sql");
    if (record.Report_List_File.isEmpty())
        record.Report_List_File = record.Report_Format_Dir + QStringLiteral("/zrepfmt.lst");
}

void Read_Default_Values(Default_Values_Record &record)
{
    Glob_Read_Defaults(record);
    // The three script files and the report list are left out because Glob_Read_Defaults has just
    // given them a non-empty path even when the store is empty; testing them would keep the first
    // run from ever starting. One filled setting among these five is enough to skip it.
    const bool anyMainSetting = !record.Report_Dir.isEmpty() || !record.Report_Format_Dir.isEmpty()
        || !record.Script_Dir.isEmpty() || !record.Default_Database.isEmpty() || !record.Log_File.isEmpty();
    if (!anyMainSetting)
        Run_First_Run();
}

qint16 Save_Default_Values(const QString &reportDir, const QString &reportFormatDir,
                           const QString &reportListFile, const QString &scriptDir,
                           const QString &logFile, const QString &termInvoiceScript,
                           const QString &activityInvoiceScript, const QString &courseCostsScript,
                           Default_Values_Record &record)
{
    // Ties each key to its new value and to the field it belongs in. value and field are
    // references, so the second loop assigns straight into record; a new setting needs one more
    // row here and nothing in the loops.
    const struct { const char *key; const QString &value; QString &field; } writes[] = {
        {"$GD", reportDir, record.Report_Dir},
        {"$XD", reportFormatDir, record.Report_Format_Dir},
        {"$RL", reportListFile, record.Report_List_File},
        {"$UD", scriptDir, record.Script_Dir},
        {"$LF", logFile, record.Log_File},
        {"$CT", termInvoiceScript, record.Term_Invoice_Script},
        {"$CA", activityInvoiceScript, record.Activity_Invoice_Script},
        {"$CC", courseCostsScript, record.Course_Costs_Script},
    };
    // One change of the store: every value is written, or none.
    QList<QPair<QString, QString>> values;
    for (const auto &write : writes)
        values.append({QString::fromLatin1(write.key), write.value});
    Pending_Error error;
    if (!writeKeys(values, error)) {
        // Code 0 makes Report_Error add the number and text held in error to both the log line and
        // the box.
        Report_Error(0, QStringLiteral("Could NOT replace default values "), 16, QStringLiteral("globals"),
                     QString(), error);
        return bx::kFalse16;
    }
    // Runs only after the store took all the values, so after a failed write record still holds
    // what it held before.
    for (const auto &write : writes)
        write.field = write.value;
    return bx::kTrue16;
}

qint16 Save_Default_Database(const QString &path)
{
    Pending_Error error;
    if (!writeKeys({{QStringLiteral("$DF"), path}}, error)) {
        Report_Error(0, QStringLiteral("Could NOT replace database key "), 16, QStringLiteral("globals"),
                     QString(), error);
        return bx::kFalse16;
    }
    Default_Values.Default_Database = path;
    // Code 300000 is neither 0 nor 300009, so no pending error is added, and not 200000, so the
    // user sees a box as well as the log line.
    Report_Error(300000, QStringLiteral("The default database has been changed to ") + path, 64,
                 QStringLiteral("globmain"), QString());
    return bx::kTrue16;
}
