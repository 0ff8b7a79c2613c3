/*
 * Checks the file, folder and drive list controls, the first two against a real scratch folder on
 * disk, and tests wildcard matching on its own. One small screen holds a control of each kind, and
 * its handlers write changes and clicks into a log as lines of text. The tests set paths and
 * patterns directly or act through the driver, then compare the control's state and the log, so a
 * missing, extra or misordered event fails too.
 */
#include "TestScreens.h"

#include "forms/TestDriver.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace formstest;

namespace {

class frm_Files : public Screen
{
public:
    frm_Files() : Screen(ScreenSpec{.name = "frm_Files"}, kControls)
    {
        // The handlers read the control back, so a logged line also proves that the control
        // already holds its new state when the event fires.
        onChange("lst_Drive", [this] { log.events << "drive " + driveList("lst_Drive")->drive(); });
        onChange("lst_Directory", [this] { log.events << "folder " + folderList("lst_Directory")->path(); });
        onChange("lst_File", [this] { log.events << "files " + fileList("lst_File")->pattern(); });
        onClick("lst_File", [this] { log.events << "file " + fileList("lst_File")->fileName(); });
    }
    EventLog log;
    // Static because the base constructor receives this table before the screen's own members are
    // constructed.
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::FileList, .name = "lst_File", .left = 120, .top = 120, .width = 3000, .height = 3000},
        {.kind = Kind::DriveList, .name = "lst_Drive", .left = 3360, .top = 120, .width = 3000, .height = 315},
        {.kind = Kind::FolderList, .name = "lst_Directory", .left = 3360, .top = 540, .width = 3000, .height = 2580},
    };
};


// The temporary QFile closes at the end of the statement and leaves an empty file.
void touch(const QString &path) { QFile(path).open(QIODevice::WriteOnly); }

} // namespace

TEST(FilePattern, MatchesWithoutRegardToCaseAndStarDotStarIsEveryFile)
{
    struct Case { const char *name; const char *pattern; bool matches; };
    // Semicolons separate alternatives and one match is enough; a blank after the semicolon and
    // letter case don't count, so notes.txt fits "*.mdb; *.TXT". A pattern has to cover the whole
    // name: demo.mdb.bak fails "*.mdb". The ? stands for a single character, so fees1.sql fits
    // "fees?.sql" but fees12.sql does not.
    const Case cases[] = {
        {"Demo.mdb", "*.mdb", true},
        {"DEMO.MDB", "*.mdb", true},
        {"demo.mdb.bak", "*.mdb", false},
        {"notes.txt", "*.mdb;*.txt", true},
        {"notes.txt", "*.mdb; *.TXT", true},
        {"README", "*.*", true},          // no extension, still every file
        {"README", "*", true},
        {"README", "", true},
        {"fees.sql", "fees.*", true},
        {"fees1.sql", "fees?.sql", true},
        {"fees12.sql", "fees?.sql", false},
        {"a.csv", "*.mdb;*.txt", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(matchesFilePattern(c.name, c.pattern), c.matches) << c.name << " / " << c.pattern;
}

TEST(FileControls, FileListShowsTheMatchingFilesOfItsFolder)
{
    TestDriver driver;
    bx::test::ScratchDir dir;
    for (const char *name : {"a.mdb", "B.MDB", "notes.txt", "README", ".hidden.mdb"})
        touch(dir.file(name));
    QDir(dir.path()).mkdir("sub.mdb");   // folders are not files

    auto &screen = Screens::get<frm_Files>();
    FileList *files = screen.fileList("lst_File");
    ASSERT_TRUE(files->setPath(dir.path()));
    auto shown = [&] {
        QStringList names;
        for (int i = 0; i < files->count(); ++i)
            names << files->list(i);
        return names;
    };
    // Sorting ignores case, otherwise B.MDB and README would come before a.mdb. The hidden file is
    // left out.
    EXPECT_EQ(shown(), QStringList({"a.mdb", "B.MDB", "notes.txt", "README"}));
    files->setPattern("*.mdb");
    EXPECT_EQ(shown(), QStringList({"a.mdb", "B.MDB"}));
    files->setPattern("*.TXT;*.mdb");
    EXPECT_EQ(shown(), QStringList({"a.mdb", "B.MDB", "notes.txt"}));
    EXPECT_EQ(files->fileName(), "");

    screen.show();
    // Setting a pattern raises a change event, so the log is emptied to leave just the steps
    // below.
    screen.log.events.clear();
    driver.choose(screen, "lst_File", "B.MDB");
    EXPECT_EQ(files->fileName(), "B.MDB");
    // The name is found without regard to case but reported in its spelling on disk. Selecting by
    // code raises the same click event as the user's choice.
    EXPECT_TRUE(files->setFileName("notes.TXT"));
    EXPECT_EQ(files->fileName(), "notes.txt");
    files->setPattern("*.*");
    EXPECT_EQ(screen.log.events, QStringList({"file B.MDB", "file notes.txt", "files *.*"}));

    QString error;
    // A refused path gives a reason and leaves the control on its old folder.
    EXPECT_FALSE(files->setPath(dir.file("missing"), &error));
    EXPECT_EQ(error, "Path not found");
    EXPECT_EQ(files->path(), QDir(dir.path()).absolutePath());
}

TEST(FileControls, FolderListKeepsTheHighlightedFolderApartFromTheOpenOne)
{
    TestDriver driver;
    bx::test::ScratchDir dir;
    const QString root = QDir(dir.path()).absolutePath();
    QDir(root).mkdir("Beta");
    QDir(root).mkdir("alpha");

    auto &screen = Screens::get<frm_Files>();
    FolderList *folders = screen.folderList("lst_Directory");
    ASSERT_TRUE(folders->setPath(root));
    // Subfolders come as full paths, sorted without regard to case.
    EXPECT_EQ(folders->subFolders(), QStringList({root + "/alpha", root + "/Beta"}));
    EXPECT_EQ(folders->highlighted(), root);

    screen.show();
    screen.log.events.clear();
    driver.choose(screen, "lst_Directory", "Beta");
    EXPECT_EQ(folders->highlighted(), root + "/Beta");
    EXPECT_EQ(folders->path(), root);   // highlighted, not opened
    EXPECT_TRUE(screen.log.events.isEmpty());

    // The double click moves path and highlight together and raises the one change event.
    driver.doubleClick(screen, "lst_Directory", "alpha");
    EXPECT_EQ(folders->path(), root + "/alpha");
    EXPECT_EQ(folders->highlighted(), root + "/alpha");
    EXPECT_EQ(screen.log.events, QStringList({"folder " + root + "/alpha"}));

    QString error;
    EXPECT_FALSE(folders->setPath(root + "/gone", &error));
    EXPECT_EQ(error, "Path not found");
    EXPECT_EQ(folders->path(), root + "/alpha");
}

TEST(FileControls, DriveListHoldsTheRootAndFindsTheDriveOfAPath)
{
    TestDriver driver;
    auto &screen = Screens::get<frm_Files>();
    DriveList *drives = screen.driveList("lst_Drive");
    EXPECT_EQ(drives->list(0), "/");
    EXPECT_EQ(drives->drive(), "/");
    drives->setDrive("");   // a split path's drive part is empty
    // A full path is reduced to its drive, here "/". That is already the current one, so no change
    // event follows.
    drives->setDrive("/usr/share");
    EXPECT_EQ(drives->drive(), "/");
    EXPECT_TRUE(screen.log.events.isEmpty());
}
