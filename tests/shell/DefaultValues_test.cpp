/*
 * Checks how the program's default values are read from the settings store, created on a first run
 * and saved again. Tests prepare the store, or point it at a file that cannot be written, and
 * queue the message-box answers before the call that shows the boxes. They then compare three
 * things that must agree: the record in memory, the keys in the store and the quit flag. In the
 * save calls and in the flag, -1 means yes or done and 0 means no or failed.
 */
#include "ShellFixture.h"

#include "platform/Settings.h"
#include "shell/DefaultValues.h"

#include <QDir>

using bx::platform::readSetting;
using bx::platform::writeSetting;

namespace {

// The keys whose presence the tests count. Save_Default_Values writes all of them but $DF, which
// Save_Default_Database writes.
const char *const kKeys[] = {"$GD", "$XD", "$RL", "$UD", "$DF", "$LF", "$CT", "$CA", "$CC"};

// Asks for each key with a fallback that no test stores, so an answer other than the fallback
// means that the key is there. This tells a value really written from one only worked out in the
// record.
int keysInStore()
{
    int count = 0;
    for (const char *key : kKeys)
        count += readSetting(QString::fromLatin1(key), QStringLiteral("<none>")) != QStringLiteral("<none>");
    return count;
}

} // namespace

// The single key $DF is enough to skip the first-run question. No answer is queued, because no box
// may appear.
TEST_F(ShellTest, StoreWithOnlyTheDatabaseIsNoFirstRun)
{
    ASSERT_TRUE(writeSetting(QStringLiteral("$DF"), QStringLiteral("/home/office/School.mdb")));
    Read_Default_Values(Default_Values);
    EXPECT_TRUE(messages->boxes().empty());
    EXPECT_EQ(Run_Flags.Quit_Requested, 0);
    EXPECT_EQ(Default_Values.Default_Database, QStringLiteral("/home/office/School.mdb"));
    EXPECT_EQ(Default_Values.Report_Dir, QString());
    EXPECT_EQ(Default_Values.Log_File, QString());
    // The derived files lie below the (empty) folders; they are not written back.
    EXPECT_EQ(Default_Values.Term_Invoice_Script, QStringLiteral("/InTerms.sql"));
    EXPECT_EQ(Default_Values.Activity_Invoice_Script, QStringLiteral("/InActDts.sql"));
    EXPECT_EQ(Default_Values.Course_Costs_Script, QStringLiteral("/CrsCosts.sql"));
    EXPECT_EQ(Default_Values.Report_List_File, QStringLiteral("/zrepfmt.lst"));
    // The four file names worked out above live only in the record; had they been saved too, the
    // count would be 5.
    EXPECT_EQ(keysInStore(), 1);
}

// The two blanks in $GD are neither trimmed nor taken as missing, and no first run starts although
// $DF is absent. A stored $CT wins over the name built from the script folder, while the absent
// $CA is built from $UD: /srv/scripts plus /InActDts.sql.
TEST_F(ShellTest, ValuesOfBlanksCountAsValues)
{
    ASSERT_TRUE(writeSetting(QStringLiteral("$GD"), QStringLiteral("  ")));
    ASSERT_TRUE(writeSetting(QStringLiteral("$UD"), QStringLiteral("/srv/scripts")));
    ASSERT_TRUE(writeSetting(QStringLiteral("$CT"), QStringLiteral("/srv/other/Terms.sql")));
    Read_Default_Values(Default_Values);
    EXPECT_TRUE(messages->boxes().empty());
    EXPECT_EQ(Default_Values.Report_Dir, QStringLiteral("  "));
    EXPECT_EQ(Default_Values.Term_Invoice_Script, QStringLiteral("/srv/other/Terms.sql"));
    EXPECT_EQ(Default_Values.Activity_Invoice_Script, QStringLiteral("/srv/scripts/InActDts.sql"));
}

TEST_F(ShellTest, FirstRunAnsweredYesWritesTheDefaultsBelowTheApplicationFolder)
{
    // Only keys outside the test are set: still a first run.
    ASSERT_TRUE(writeSetting(QStringLiteral("$RL"), QStringLiteral("/old/list.lst")));
    // Answers are queued in the order of the boxes: Yes for the question, then Ok for the notice
    // about the new database.
    messages->answer(bx::forms::ReplyYes);
    messages->answer(bx::forms::ReplyOk);
    // Cleared first, so that the 0 expected below shows that this run asked for no quit.
    Run_Flags.Quit_Requested = 0;
    Read_Default_Values(Default_Values);

    // An assertion that stops the test, since the lines below index both boxes.
    ASSERT_EQ(messages->boxes().size(), 2u);
    EXPECT_EQ(messages->boxes()[0].text, QStringLiteral("Could not open the Registry, section for bursalix32v2\r\n"
                                                        "Is this the first time that you have run this program?"));
    EXPECT_EQ(messages->boxes()[0].style, 36);
    EXPECT_EQ(messages->boxes()[1].style, 64);
    // Msg_Reply keeps the answer to the last box, so the Yes to the question has been replaced by
    // now.
    EXPECT_EQ(Msg_Reply, bx::forms::ReplyOk);
    EXPECT_EQ(Run_Flags.Quit_Requested, 0);

    const QString p = scratch.file("app");
    EXPECT_EQ(messages->boxes()[1].text, "The default database has been changed to " + p + "/database/Demo.mdb");
    // Pairs each key with its record field through a member pointer, so one loop can compare the
    // store and the record with the same value. The $RL entry also proves that the old
    // /old/list.lst was overwritten.
    const struct { const char *key; QString Default_Values_Record::*field; QString value; } expected[] = {
        {"$GD", &Default_Values_Record::Report_Dir, p},
        {"$XD", &Default_Values_Record::Report_Format_Dir, p + "/repfmts"},
        {"$RL", &Default_Values_Record::Report_List_File, p + "/repfmts/zrepfmt.lst"},
        {"$UD", &Default_Values_Record::Script_Dir, p + "/scripts"},
        {"$DF", &Default_Values_Record::Default_Database, p + "/database/Demo.mdb"},
        {"$LF", &Default_Values_Record::Log_File, p + "/bursalix32v2.log"},
        {"$CT", &Default_Values_Record::Term_Invoice_Script, p + "/scripts/InTerms.sql"},
        {"$CA", &Default_Values_Record::Activity_Invoice_Script, p + "/scripts/InActDts.sql"},
        {"$CC", &Default_Values_Record::Course_Costs_Script, p + "/scripts/CrsCosts.sql"},
    };
    for (const auto &e : expected) {
        EXPECT_EQ(readSetting(QString::fromLatin1(e.key)), e.value) << e.key;
        EXPECT_EQ(Default_Values.*e.field, e.value) << e.key;
    }
    EXPECT_TRUE(QFileInfo(p).isDir());        // seeded from the shipped data
}

// Answering No shows no second box, leaves the store empty and sets the quit flag.
TEST_F(ShellTest, FirstRunAnsweredNoEndsWithoutWriting)
{
    messages->answer(bx::forms::ReplyNo);
    Read_Default_Values(Default_Values);
    EXPECT_EQ(messages->boxes().size(), 1u);
    EXPECT_EQ(Run_Flags.Quit_Requested, -1);
    EXPECT_EQ(keysInStore(), 0);
}

// Glob_Read_Defaults on an empty store asks nothing and writes nothing, unlike
// Read_Default_Values. It still fills in the derived names, here an empty script folder plus
// /InTerms.sql.
TEST_F(ShellTest, SettingsEditorsReReadNeverRunsTheFirstRun)
{
    Default_Values_Record copy;
    Glob_Read_Defaults(copy);
    EXPECT_TRUE(messages->boxes().empty());
    EXPECT_EQ(Run_Flags.Quit_Requested, 0);
    EXPECT_EQ(keysInStore(), 0);
    EXPECT_EQ(copy.Term_Invoice_Script, QStringLiteral("/InTerms.sql"));
}

TEST_F(ShellTest, FirstRunWhoseDefaultsCannotBeSavedEnds)
{
    // A plain file stands where the settings file would need a folder, so saving fails even for
    // root, whom folder permissions would not stop.
    QFile blocker(scratch.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    bx::platform::setSettingsFileName(scratch.file("blocker/bursalix32v2.conf"));
    messages->answer(bx::forms::ReplyYes);
    messages->answer(bx::forms::ReplyOk);
    Read_Default_Values(Default_Values);
    // A failed save ends the program in the same way as the answer No.
    EXPECT_EQ(Run_Flags.Quit_Requested, -1);
    ASSERT_EQ(messages->boxes().size(), 2u);
    EXPECT_TRUE(messages->boxes()[1].text.startsWith(QStringLiteral("Could NOT replace default values \r\n")));
    EXPECT_EQ(messages->boxes()[1].style, 16);
    EXPECT_EQ(Default_Values.Report_Dir, QString());    // the first write failed: no field changed
}

// The arguments follow the order of kKeys with $DF left out. The database is not among them, so
// its field keeps /kept.mdb and its key stays absent: 9 keys less 1 gives 8.
TEST_F(ShellTest, SaveDefaultValuesWritesEightKeysAndTheirFields)
{
    Default_Values_Record record;
    record.Default_Database = QStringLiteral("/kept.mdb");
    EXPECT_EQ(Save_Default_Values("/gd", "/xd", "/rl", "/ud", "/lf", "/ct", "/ca", "/cc", record), -1);
    EXPECT_EQ(record.Report_Dir, QStringLiteral("/gd"));
    EXPECT_EQ(record.Course_Costs_Script, QStringLiteral("/cc"));
    EXPECT_EQ(record.Default_Database, QStringLiteral("/kept.mdb"));
    EXPECT_EQ(keysInStore(), 8);
    EXPECT_EQ(readSetting(QStringLiteral("$DF"), QStringLiteral("<none>")), QStringLiteral("<none>"));
    EXPECT_TRUE(messages->boxes().empty());
}

// A save must succeed as a whole or change nothing. The first save puts short values in the store;
// the second fails on its log path of 40001 characters, which cannot fit into 16 KiB, and the
// first values must survive.
TEST_F(ShellTest, SaveDefaultValuesOnANearlyFullDiskWritesNoneOfThem)
{
    bx::test::SmallDisk disk(scratch.file("small"));
    if (!disk.mounted())
        GTEST_SKIP() << "needs a small file system of its own (root)";
    bx::platform::setSettingsFileName(disk.file(QStringLiteral("bursalix32v2.conf")));
    Default_Values_Record record;
    ASSERT_EQ(Save_Default_Values("/gd", "/xd", "/rl", "/ud", "/lf", "/ct", "/ca", "/cc", record), -1);
    disk.fill(16 * 1024);   // room for the short values, not for a long log path

    messages->answer(bx::forms::ReplyOk);
    const QString longPath = QLatin1Char('/') + QString(40000, QLatin1Char('l'));
    EXPECT_EQ(Save_Default_Values("/gd2", "/xd2", "/rl2", "/ud2", longPath, "/ct2", "/ca2", "/cc2", record), 0);
    ASSERT_EQ(messages->boxes().size(), 1u);
    EXPECT_TRUE(messages->boxes()[0].text.startsWith(QStringLiteral("Could NOT replace default values ")));
    // These four values come before the log path in the argument list, so a save that wrote key by
    // key would already have replaced them. The expected old value is made from the key itself:
    // $GD without its $ and in lower case gives /gd.
    for (const char *key : {"$GD", "$XD", "$RL", "$UD"})
        EXPECT_EQ(readSetting(QString::fromLatin1(key)), QLatin1Char('/') + QString::fromLatin1(key + 1).toLower()) << key;
    EXPECT_EQ(record.Report_Dir, QStringLiteral("/gd"));
}

// A successful change updates the store and the global record, shows a box and logs a line; a
// failed one is shown and logged too but leaves the record at /new.mdb.
TEST_F(ShellTest, SaveDefaultDatabaseReportsTheChangeOrTheFailure)
{
    Default_Values.Default_Database = QStringLiteral("/old.mdb");
    messages->answer(bx::forms::ReplyOk);
    EXPECT_EQ(Save_Default_Database(QStringLiteral("/new.mdb")), -1);
    EXPECT_EQ(Default_Values.Default_Database, QStringLiteral("/new.mdb"));
    EXPECT_EQ(readSetting(QStringLiteral("$DF")), QStringLiteral("/new.mdb"));
    EXPECT_EQ(logLines(), QStringList{"globmain   : The default database has been changed to /new.mdb ."});

    // The store is blocked only now, after the first save has gone through.
    QFile blocker(scratch.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    bx::platform::setSettingsFileName(scratch.file("blocker/bursalix32v2.conf"));
    messages->answer(bx::forms::ReplyOk);
    EXPECT_EQ(Save_Default_Database(QStringLiteral("/other.mdb")), 0);
    EXPECT_EQ(Default_Values.Default_Database, QStringLiteral("/new.mdb"));
    // Boxes add up over the test, so the failure is the second one, at index 1.
    ASSERT_EQ(messages->boxes().size(), 2u);
    EXPECT_TRUE(messages->boxes()[1].text.startsWith(QStringLiteral("Could NOT replace database key \r\n")));
    EXPECT_TRUE(logLines().last().startsWith(QStringLiteral("globals    : ")));
}
