/*
 * Checks what Report_Error writes to the log and shows in a message box for different codes,
 * pending errors and engine failures. The log path, the main workspace and the last reply are
 * globals shared with the code under test, so tests set them before the call and read the results
 * afterwards. A box needs an answer queued before the report; a report that only logs must have
 * none.
 */
#include "ShellFixture.h"

#include "engine/Workspace.h"

#include <QLocale>
#include <QRegularExpression>

// The code decides how much is told. With 0 and 300009 the pending error goes into both the log
// line and the box, and the engine's error list into the log line only. With 200000 and 300000
// both are left out, and 200000 shows no box either.
TEST_F(ShellTest, LogLineAndBoxForEachKindOfReport)
{
    // An earlier failed engine call leaves its error in the workspace's list.
    bx::engine::Workspace workspace;
    // The failed open leaves exactly one error in the workspace, which the cases use as the
    // engine's list.
    EXPECT_THROW(workspace.openDatabase(scratch.file("missing.mdb")), bx::DbException);
    ASSERT_EQ(workspace.errors().size(), 1);
    const bx::DbError engineError = workspace.errors().first();
    // The text that the log line carries for the engine's list. It is left out when the pending
    // error is the engine's own error, which would otherwise be told twice.
    const QString listed = " Num:" + QString::number(engineError.number) + " Descr: " + engineError.description;

    // A null where adds nothing to the line, but an empty one still adds its separator: "Could not
    // open  ." against "Could not open  :  .". In the same way a null box means that no box may
    // appear.
    const struct {
        const char *name;
        long code;
        QString module;
        QString where;
        Pending_Error pending;
        bool afterEngineFailure;
        QString line;      // %E: the engine's list
        QString box;       // null: no box
    } cases[] = {
        {"code 0 with a pending error", 0, "gendbs", "DB_Open", {53, "File not found"}, false,
         "gendbs     : 53 : File not found : Could not open  : DB_Open .", "Could not open \r\n53 : File not found"},
        {"code 0 without one, like 300000", 0, "globals", QString(), {}, false,
         "globals    : Could not open  .", "Could not open "},
        {"code 0 after an earlier engine failure", 0, "fpupils", "Load", {13, "Type mismatch"}, true,
         "fpupils    : 13 : Type mismatch : Could not open %E : Load .", "Could not open \r\n13 : Type mismatch"},
        {"code 0 for the engine's own error", 0, "gendbde", "Load", {engineError.number, engineError.description}, true,
         "gendbde    : " + QString::number(engineError.number) + " : " + engineError.description
             + " : Could not open  : Load .",
         "Could not open \r\n" + QString::number(engineError.number) + " : " + engineError.description},
        {"code 0 with no pending error after an engine failure", 0, "gendbde", QString(), {}, true,
         "gendbde    : Could not open %E .", "Could not open "},
        {"300009 as 0", 300009, "fExam", "dbg_Exam_Error = 7", {94, "Invalid use of Null"}, true,
         "fExam      : 94 : Invalid use of Null : Could not open %E : dbg_Exam_Error = 7 .",
         "Could not open \r\n94 : Invalid use of Null"},
        {"200000 logs only", 200000, "fDBCtrl", "Form_QueryUnload err = 5", {5, "ignored"}, true,
         "fDBCtrl    : Could not open  : Form_QueryUnload err = 5 .", QString()},
        {"300000 shows the message exactly", 300000, "globmain", QString(), {5, "ignored"}, true,
         "globmain   : Could not open  .", "Could not open "},
        {"a module code of 12 is cut to 10, an empty where is a where", 300007, "abcdefghijkl", "", {}, false,
         "abcdefghij : Could not open  :  .", "Could not open "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with no log, so that the whole file must equal one expected line.
        QFile::remove(Log_File_Path);
        // The last case has no engine failure, so this global ends as null and does not keep
        // pointing to the local workspace.
        Main_Workspace = c.afterEngineFailure ? &workspace : nullptr;
        const std::size_t boxesBefore = messages->boxes().size();
        if (!c.box.isNull())
            messages->answer(bx::forms::ReplyOk);
        Report_Error(c.code, QStringLiteral("Could not open "), 16, c.module, c.where, c.pending);
        // The replacement works on a copy, because replace() changes the string itself and the
        // case is const.
        EXPECT_EQ(logLines(), QStringList{QString(c.line).replace("%E", listed)});
        if (c.box.isNull()) {
            EXPECT_EQ(messages->boxes().size(), boxesBefore);
        } else {
            ASSERT_EQ(messages->boxes().size(), boxesBefore + 1);
            const auto &box = messages->boxes().back();
            EXPECT_EQ(box.text, c.box);
            EXPECT_EQ(box.style, 16);
            EXPECT_EQ(box.title, QStringLiteral("Bursalix 2.2"));
        }
    }
}

TEST_F(ShellTest, ReplyOfTheBoxIsLeftInMsgReply)
{
    messages->answer(bx::forms::ReplyNo);
    Report_Error(300000, QStringLiteral("Delete?"), 36, QStringLiteral("x"), QString());
    EXPECT_EQ(Msg_Reply, bx::forms::ReplyNo);
    // Clears the reply of the first report; otherwise the old ReplyNo could not be told from a new
    // one.
    Msg_Reply = 0;
    Report_Error(200000, QStringLiteral("notice"), 0, QStringLiteral("x"), QString());
    EXPECT_EQ(Msg_Reply, 0);                  // no box, no reply
}

TEST_F(ShellTest, LogIsUtf8WithCrLfAndTheLocalesDateAndTime)
{
    // The text holds one character of two bytes and one of three in UTF-8, so another encoding
    // would show in the raw bytes compared below.
    Report_Error(200000, QString::fromUtf8("Fran\xc3\xa7oise \xe2\x82\xac"), 0, QStringLiteral("fpupils"), QString());
    Report_Error(200000, QStringLiteral("second"), 0, QStringLiteral("fpupils"), QString());
    QFile log(Log_File_Path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    // Each line ends in CR LF, so cutting at LF leaves the CR at the end of both lines and an
    // empty third piece.
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 3);               // two lines and nothing after the last line end
    EXPECT_TRUE(lines[0].endsWith('\r') && lines[1].endsWith('\r'));
    EXPECT_EQ(bytes.count('\r'), 2);
    EXPECT_TRUE(lines[0].contains("fpupils    : Fran\xc3\xa7oise \xe2\x82\xac ."));

    const QString line = QString::fromUtf8(lines[0]);
    // The date and time are what stands before the first " -- " of the line.
    const QString stamp = line.left(line.indexOf(QStringLiteral(" -- ")));
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_TRUE(stamp.startsWith(date + QLatin1Char(' '))) << stamp.toStdString();
    EXPECT_TRUE(stamp.contains(QRegularExpression(QStringLiteral("\\d:\\d\\d:\\d\\d")))) << stamp.toStdString();
}

TEST_F(ShellTest, LogThatCannotBeWrittenNeverStopsTheReport)
{
    // Four paths that cannot be logged to: null, only blanks, a file in a folder that does not
    // exist, and a folder itself. The box must still come up for each.
    for (const QString &path : {QString(), QStringLiteral("   "), scratch.file("no/such/folder/x.log"), scratch.path()}) {
        Log_File_Path = path;
        messages->answer(bx::forms::ReplyOk);
        Report_Error(300000, QStringLiteral("shown anyway"), 64, QStringLiteral("x"), QString());
        ASSERT_FALSE(messages->boxes().empty());
        EXPECT_EQ(messages->boxes().back().text, QStringLiteral("shown anyway"));
    }
    // The report must neither make the missing folder nor create a file whose name is three
    // blanks.
    EXPECT_FALSE(QFile::exists(scratch.file("no/such/folder/x.log")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("   ")));
}
