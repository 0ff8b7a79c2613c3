// Writes a PNG of two screens built from tables, so that a person can see that
// the layer draws them as forms: build/screens/<screen name>.png.
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace bx::forms;

namespace {

// Check boxes, option buttons and frames below name this colour again, so that they blend into the
// form. Its low three bytes read the same in either direction, so the order of red and blue makes
// no difference.
constexpr quint32 kGreen = 0x02C0FFC0;

// A record screen: navigation, fields with their labels, a status frame, buttons and menus.
class frm_Sample_Record : public Screen
{
public:
    // The tables are all this class supplies: the base builds the controls and menus from them,
    // and no handler is attached, so pressing a button here runs no code of the screen.
    frm_Sample_Record() : Screen(kScreen, kControls, kMenus) {}

    // Measures are in twips, 1440 to the inch: 9600 by 6300 is 640 by 420 pixels at 96 dots per
    // inch.
    static constexpr ScreenSpec kScreen{.name = "frm_Sample_Record", .caption = "Families", .left = 1200, .top = 900,
                                        .width = 9600, .height = 6300, .controlBox = false, .backColour = kGreen};
    // A control with a container is placed relative to it: txt_Status at top 270 in frame_status,
    // itself at 5040, lies 5310 down the form. Each frame is listed before the controls that name
    // it. Controls that share a name are told apart by index, as the two txt_Phone boxes and three
    // opt_Pay buttons are. Tab indexes run from 0 to 19 without a gap or a repeat; labels, frames,
    // the line and txt_Status have none. A new control between two others means renumbering those
    // after it.
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::Frame, .name = "frame_Navigation", .left = 120, .top = 60, .width = 6000, .height = 1020, .backColour = kGreen},
        {.kind = Kind::ComboBox, .name = "cmb_Names", .left = 120, .top = 240, .width = 5760, .height = 315, .container = "frame_Navigation", .tabIndex = 0},
        {.kind = Kind::CommandButton, .name = "cmd_First", .caption = "&First", .left = 120, .top = 600, .width = 1320, .height = 330, .container = "frame_Navigation", .tabIndex = 1},
        {.kind = Kind::CommandButton, .name = "cmd_Prev", .caption = "&Previous", .left = 1560, .top = 600, .width = 1320, .height = 330, .container = "frame_Navigation", .tabIndex = 2},
        {.kind = Kind::CommandButton, .name = "cmd_Next", .caption = "&Next", .left = 3000, .top = 600, .width = 1320, .height = 330, .container = "frame_Navigation", .tabIndex = 3},
        {.kind = Kind::CommandButton, .name = "cmd_Last", .caption = "&Last", .left = 4440, .top = 600, .width = 1320, .height = 330, .container = "frame_Navigation", .tabIndex = 4},
        {.kind = Kind::CommandButton, .name = "cmd_Add", .caption = "&Add New", .left = 7200, .top = 180, .width = 1800, .height = 420, .tabIndex = 5},
        {.kind = Kind::CommandButton, .name = "cmd_Delete", .caption = "&Delete", .left = 7200, .top = 660, .width = 1800, .height = 420, .tabIndex = 6},
        {.kind = Kind::Label, .name = "lbl_Name", .caption = "Family Name :", .left = 120, .top = 1380, .width = 1680, .height = 255, .alignment = AlignRight},
        {.kind = Kind::TextBox, .name = "txt_Family_Name", .caption = "Smith", .left = 1920, .top = 1320, .width = 3600, .height = 315, .tabIndex = 7, .maxLength = 255},
        {.kind = Kind::Label, .name = "lbl_Address", .caption = "Address :", .left = 120, .top = 1800, .width = 1680, .height = 255, .alignment = AlignRight},
        {.kind = Kind::TextBox, .name = "txt_Address", .caption = "12 High Street\r\nLittle Town", .left = 1920, .top = 1740, .width = 3600, .height = 1000, .tabIndex = 8, .multiLine = true, .scrollBars = VerticalBar},
        {.kind = Kind::Label, .name = "lbl_Post_Code", .caption = "Post Code :", .left = 120, .top = 2880, .width = 1680, .height = 255, .alignment = AlignRight},
        {.kind = Kind::TextBox, .name = "txt_Post_Code", .caption = "AB1 2CD", .left = 1920, .top = 2820, .width = 1800, .height = 315, .tabIndex = 9, .backColour = 0x02FFC0C0},
        {.kind = Kind::Label, .name = "lbl_Phone", .caption = "Phone :", .left = 120, .top = 3300, .width = 1680, .height = 255, .alignment = AlignRight},
        {.kind = Kind::TextBox, .name = "txt_Phone", .index = 0, .caption = "01234 567890", .left = 1920, .top = 3240, .width = 1740, .height = 315, .tabIndex = 10},
        {.kind = Kind::TextBox, .name = "txt_Phone", .index = 1, .left = 3780, .top = 3240, .width = 1740, .height = 315, .tabIndex = 11},
        {.kind = Kind::CheckBox, .name = "chk_Marker", .caption = "Send notices", .left = 5880, .top = 1380, .width = 2400, .height = 285, .tabIndex = 12, .value = 1, .backColour = kGreen},
        {.kind = Kind::Frame, .name = "frame_Pay", .caption = "Pays by", .left = 5880, .top = 1800, .width = 3120, .height = 1335, .backColour = kGreen},
        {.kind = Kind::OptionButton, .name = "opt_Pay", .index = 0, .caption = "Cheque", .left = 180, .top = 300, .width = 2700, .height = 285, .container = "frame_Pay", .tabIndex = 13, .value = 1, .backColour = kGreen},
        {.kind = Kind::OptionButton, .name = "opt_Pay", .index = 1, .caption = "Cash", .left = 180, .top = 600, .width = 2700, .height = 285, .container = "frame_Pay", .tabIndex = 14, .backColour = kGreen},
        {.kind = Kind::OptionButton, .name = "opt_Pay", .index = 2, .caption = "Bank transfer", .left = 180, .top = 900, .width = 2700, .height = 285, .container = "frame_Pay", .tabIndex = 15, .backColour = kGreen},
        {.kind = Kind::Label, .name = "lbl_Members", .caption = "Members :", .left = 5880, .top = 3300, .width = 1500, .height = 255},
        {.kind = Kind::ListBox, .name = "lst_Members", .left = 5880, .top = 3600, .width = 3120, .height = 1200, .tabIndex = 16},
        {.kind = Kind::Label, .name = "lbl_Discount", .caption = "Discount :", .left = 120, .top = 3780, .width = 1680, .height = 255, .alignment = AlignRight},
        {.kind = Kind::HScrollBar, .name = "scr_Discount", .left = 1920, .top = 3780, .width = 3600, .height = 255, .tabIndex = 17, .max = 100, .value = 25, .largeChange = 10},
        {.kind = Kind::Line, .name = "Line1", .x1 = 120, .y1 = 4920, .x2 = 9000, .y2 = 4920},
        {.kind = Kind::Frame, .name = "frame_status", .caption = "Status Message", .left = 120, .top = 5040, .width = 6000, .height = 720, .backColour = kGreen},
        {.kind = Kind::TextBox, .name = "txt_Status", .caption = "Smith updated successfully", .left = 120, .top = 270, .width = 5760, .height = 315, .container = "frame_status", .tabStop = false, .locked = true},
        {.kind = Kind::CommandButton, .name = "cmd_Update", .caption = "&Update", .left = 6360, .top = 5160, .width = 1260, .height = 480, .tabIndex = 18},
        {.kind = Kind::CommandButton, .name = "cmd_Cancel", .caption = "&Cancel", .left = 7740, .top = 5160, .width = 1260, .height = 480, .tabIndex = 19},
    };
    // The & stands before the access key, so "E&xit" answers to X and "&Help" to H.
    static constexpr MenuSpec kMenus[] = {
        {.name = "mnu_Exit", .caption = "E&xit"},
        {.name = "mnu_Help", .caption = "&Help"},
    };
};

// A file chooser: files, drive and folders, file type and a new name.
class frm_Sample_Chooser : public Screen
{
public:
    // Built from its tables alone like the record screen. Nothing here links the drive, folder and
    // file lists or the file type, so a test has to set each of them.
    frm_Sample_Chooser() : Screen(kScreen, kControls, kMenus) {}

    static constexpr ScreenSpec kScreen{.name = "frm_Sample_Chooser", .caption = "Select a New File", .left = 1500,
                                        .top = 1200, .width = 7440, .height = 5100, .controlBox = false, .backColour = kGreen};
    // Tab indexes need not follow the order of the table: txt_New_File is listed eighth but has
    // index 0. Two columns share the width, from 120 to 3600 and from 3840 to 7200; cmd_Cancel
    // ends on the right edge too, at 5640 + 1560.
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::Label, .name = "lbl_Existing", .caption = "Existing Files :", .left = 120, .top = 120, .width = 3000, .height = 255},
        {.kind = Kind::FileList, .name = "lst_File", .left = 120, .top = 420, .width = 3480, .height = 2700, .tabIndex = 1},
        {.kind = Kind::DriveList, .name = "lst_Drive", .left = 3840, .top = 420, .width = 3360, .height = 315, .tabIndex = 2},
        {.kind = Kind::FolderList, .name = "lst_Directory", .left = 3840, .top = 840, .width = 3360, .height = 2280, .tabIndex = 3},
        {.kind = Kind::Label, .name = "lbl_Type", .caption = "Files of Type :", .left = 120, .top = 3240, .width = 3000, .height = 255},
        {.kind = Kind::ComboBox, .name = "cmb_file_type", .left = 120, .top = 3510, .width = 3480, .height = 315, .tabIndex = 4, .style = DropDownList},
        {.kind = Kind::Label, .name = "lbl_New_Name", .caption = "New File Name:", .left = 3840, .top = 3240, .width = 3000, .height = 255},
        {.kind = Kind::TextBox, .name = "txt_New_File", .caption = "backup.mdb", .left = 3840, .top = 3510, .width = 3360, .height = 315, .tabIndex = 0},
        {.kind = Kind::CommandButton, .name = "cmd_Select", .caption = "&Select", .left = 3840, .top = 4080, .width = 1560, .height = 420, .tabIndex = 5, .isDefault = true},
        {.kind = Kind::CommandButton, .name = "cmd_Cancel", .caption = "&Cancel", .left = 5640, .top = 4080, .width = 1560, .height = 420, .tabIndex = 6, .isCancel = true},
    };
    // The first item is disabled, so the picture also shows how a greyed menu entry is drawn
    // beside an enabled one.
    static constexpr MenuSpec kMenus[] = {
        {.name = "mnu_exit", .caption = "Exit", .enabled = false},
        {.name = "mnu_Help", .caption = "&Help"},
    };
};

// Reads the saved picture back from disk and checks its size against the screen. The drawing
// itself is not compared, so a wrong colour or a misplaced control passes and is left to the
// person looking.
void expectPicture(const QString &path, const Screen &screen)
{
    const QImage image(path);
    // A null image means the file is missing or cannot be decoded. ASSERT leaves only this helper,
    // not the calling test, so calls to it are best kept as the last step.
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    EXPECT_EQ(image.size(), screen.size());
}

} // namespace

// Fills the lists, which the tables cannot do, then shows the screen and saves its picture. The
// entries are sample data that agree with the text already in the fields.
TEST(ScreensPng, RecordScreen)
{
    TestDriver driver;
    auto &screen = Screens::get<frm_Sample_Record>();
    ComboBox *names = screen.comboBox("cmb_Names");
    for (const char *name : {"Adams", "Brown", "Smith"})
        names->addItem(name);
    // Chosen to match the "Smith" that the table puts in txt_Family_Name, so the picture shows one
    // consistent record.
    names->setText("Smith");
    for (const char *member : {"SMITH Anna", "SMITH John", "SMITH Lucy"})
        screen.listBox("lst_Members")->addItem(member);
    screen.show();
    // Focus is set between show and grab, so the picture has it on this field and not on
    // cmb_Names, which has tab index 0.
    driver.focus(screen, "txt_Family_Name");
    // grab returns the path of the file it wrote, and the check reads that same file.
    expectPicture(driver.grab(screen, bx::test::screensDir()), screen);
}

// Works on a scratch folder with known contents, so the lists in the picture do not depend on the
// files of the machine. Only the drive list is left as it comes.
TEST(ScreensPng, FileChooser)
{
    TestDriver driver;
    bx::test::ScratchDir dir;
    // Opening for writing creates each file empty, and the temporary QFile closes it at the end of
    // the statement. notes.txt is there to be filtered out by the pattern, and "Old.MDB" lets the
    // picture show how upper case is treated; no check covers either.
    for (const char *name : {"Demo.mdb", "School 2023.mdb", "notes.txt", "Old.MDB"})
        QFile(dir.file(name)).open(QIODevice::WriteOnly);
    // Subfolders give the folder list something to show below the scratch folder.
    for (const char *folder : {"backups", "reports"})
        QDir(dir.path()).mkdir(folder);

    auto &screen = Screens::get<frm_Sample_Chooser>();
    ComboBox *types = screen.comboBox("cmb_file_type");
    // The text in brackets is only a label: choosing a type does not filter the files here, so the
    // pattern is set separately below and must be kept in step with item 0.
    types->insertItem(0, "Database Files (*.mdb)");
    types->insertItem(1, "All Files (*.*)");
    types->setListIndex(0);
    screen.fileList("lst_File")->setPattern("*.mdb");
    // Both lists get the same path by hand, since this screen has no code that passes a change in
    // the folder list on to the file list.
    screen.folderList("lst_Directory")->setPath(dir.path());
    screen.fileList("lst_File")->setPath(dir.path());
    screen.show();
    // The name must exist in the folder and match the pattern, or the list has no such entry to
    // choose.
    driver.choose(screen, "lst_File", "Demo.mdb");
    // Done after the choice, so the picture shows the chosen file in a list without the focus and
    // the caret in the name field.
    driver.focus(screen, "txt_New_File");
    expectPicture(driver.grab(screen, bx::test::screensDir()), screen);
}
