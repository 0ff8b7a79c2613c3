/*
 * Builds the central screen from constant tables and turns each button or menu click into loading
 * another screen by name. The constructor only connects handlers; a target screen is fetched by
 * loadScreen when its click comes, given any starting values, and passed to Open_Modeless or
 * Open_Modal. The global Run_Flags, Default_Values and Selection_Criteria link the menu with
 * start-up and the other screens. Leaving goes through queryUnload to Close_Down, and activate
 * takes the same way out when it finds Quit_Requested set.
 */
#include "shell/startup/MainMenu.h"

#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/FileNames.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/ScreenLoaders.h"
#include "shell/Selection.h"
#include "shell/startup/Startup.h"

#include <QKeySequence>
#include <QPushButton>

using namespace bx::forms;
using bx::screens::loadScreen;

namespace {

const ScreenSpec kScreen{.name = "frm_Main_Menu", .caption = "BURSALIX Main Menu", .left = -156, .top = 744,
                         .width = 9456, .height = 6312, .fontSize = 18};

// Stated on each button inside a frame because the screen's own fontSize is 18. The controls
// outside the frames state sizes of their own, such as 9.6 for cmd_Init_Pupil_List.
constexpr double kButtonFont = 12;

// A control with a container is placed relative to that frame: cmd_Exam at left 375 in Frame3 at
// 2745 stands at 3120 on the screen. Moving a frame therefore moves its buttons too. The names are
// the keys used by onClick, frame, label and button below, so a rename must be made in both
// places. cmd_Init_Pupil_List and lbl_Current_DB_Name have no caption here because activate fills
// them in.
const ControlSpec kControls[] = {
    {.kind = Kind::Frame, .name = "Frame1", .left = 132, .top = 936, .width = 2436, .height = 3396, .tabIndex = 0},
    {.kind = Kind::CommandButton, .name = "cmd_Pupils", .caption = "&Pupils", .left = 315, .top = 300,
     .width = 1840, .height = 600, .container = "Frame1", .tabIndex = 1, .fontSize = kButtonFont},
    {.kind = Kind::CommandButton, .name = "cmd_Families", .caption = "&Families", .left = 300, .top = 1065,
     .width = 1840, .height = 600, .container = "Frame1", .tabIndex = 2, .fontSize = kButtonFont},
    {.kind = Kind::CommandButton, .name = "cmd_Import", .caption = "&Import Pupils", .left = 300, .top = 1860,
     .width = 1840, .height = 600, .container = "Frame1", .tabIndex = 3, .fontSize = kButtonFont},
    {.kind = Kind::CommandButton, .name = "cmd_Teachers", .caption = "T&eachers", .left = 300, .top = 2568,
     .width = 1840, .height = 600, .container = "Frame1", .tabIndex = 4, .fontSize = kButtonFont},

    {.kind = Kind::Frame, .name = "Frame2", .left = 3405, .top = 150, .width = 2520, .height = 2850, .tabIndex = 5},
    {.kind = Kind::CommandButton, .name = "cmd_Courses", .caption = "&Courses", .left = 300, .top = 300,
     .width = 1920, .height = 600, .container = "Frame2", .tabIndex = 6, .fontSize = kButtonFont},
    {.kind = Kind::CommandButton, .name = "cmd_Reg_Course", .caption = "Course Re&gister", .left = 300,
     .top = 1065, .width = 1920, .height = 600, .container = "Frame2", .tabIndex = 7, .fontSize = kButtonFont},
    {.kind = Kind::CommandButton, .name = "cmd_Dates", .caption = "Term &Dates", .left = 300, .top = 1830,
     .width = 1920, .height = 600, .container = "Frame2", .tabIndex = 8, .fontSize = kButtonFont},

    {.kind = Kind::Frame, .name = "Frame3", .left = 2745, .top = 3285, .width = 3590, .height = 2700, .tabIndex = 9},
    {.kind = Kind::CommandButton, .name = "cmd_Exam", .caption = "&Activities", .left = 375, .top = 300,
     .width = 2840, .height = 600, .container = "Frame3", .tabIndex = 10, .fontSize = kButtonFont},
    {.kind = Kind::CommandButton, .name = "cmd_Exam_Register", .caption = "Register for Acti&vities", .left = 375,
     .top = 1080, .width = 2840, .height = 600, .container = "Frame3", .tabIndex = 11, .fontSize = kButtonFont},
    {.kind = Kind::CommandButton, .name = "cmd_Exam_Times", .caption = "&Times and Results", .left = 375,
     .top = 1815, .width = 2840, .height = 600, .container = "Frame3", .tabIndex = 12, .fontSize = kButtonFont},

    {.kind = Kind::Frame, .name = "Frame4", .left = 6570, .top = 3300, .width = 2445, .height = 2700, .tabIndex = 13},
    {.kind = Kind::CommandButton, .name = "cmd_Standard_Text", .caption = "Report &Messages", .left = 315,
     .top = 180, .width = 1840, .height = 700, .container = "Frame4", .tabIndex = 14, .fontSize = kButtonFont},
    {.kind = Kind::CommandButton, .name = "cmd_Select_Parameters", .caption = "Report   &Selections", .left = 300,
     .top = 1050, .width = 1840, .height = 700, .container = "Frame4", .tabIndex = 15, .fontSize = kButtonFont},
    {.kind = Kind::CommandButton, .name = "cmd_Reports", .caption = "&Run Reports", .left = 300, .top = 1875,
     .width = 1840, .height = 700, .container = "Frame4", .tabIndex = 16, .fontSize = kButtonFont},

    {.kind = Kind::Frame, .name = "Frame5", .left = 6585, .top = 150, .width = 2440, .height = 2850, .tabIndex = 17},
    {.kind = Kind::CommandButton, .name = "cmd_Receipts", .caption = "Mone&y Received", .left = 300, .top = 300,
     .width = 1840, .height = 700, .container = "Frame5", .tabIndex = 18, .fontSize = kButtonFont},
    {.kind = Kind::CommandButton, .name = "cmd_Invoices", .caption = "Manua&l  Invoices", .left = 300, .top = 1140,
     .width = 1840, .height = 700, .container = "Frame5", .tabIndex = 19, .fontSize = kButtonFont},
    {.kind = Kind::CommandButton, .name = "cmd_Auto_Invoice", .caption = "A&utomated Invoices", .left = 300,
     .top = 1950, .width = 1840, .height = 700, .container = "Frame5", .tabIndex = 20, .fontSize = kButtonFont},

    {.kind = Kind::CommandButton, .name = "cmd_Init_Pupil_List", .left = 480, .top = 4515, .width = 2040,
     .height = 888, .tabIndex = 21, .fontSize = 9.6},
    {.kind = Kind::Label, .name = "Label1", .caption = "Current Database Name :", .left = 108, .top = 96,
     .width = 2010, .height = 255, .alignment = AlignRight, .fontSize = 7.8},
    {.kind = Kind::Label, .name = "lbl_Current_DB_Name", .left = 168, .top = 420, .width = 2000, .height = 300,
     .autoSize = true, .fontSize = 12},
    {.kind = Kind::Label, .name = "lbl_hold_position", .left = 6555, .top = 3330, .width = 1275, .height = 285,
     .visible = false},
};

// The parent is given by name and stands before its entries. The four mnu_Help entries share one
// name and differ by index, which is what their common click handler receives; a new one needs its
// own index and a case in mnu_Help_Click.
const MenuSpec kMenus[] = {
    {.name = "cmd_exit", .caption = "E&xit"},
    {.name = "mnu_Options", .caption = "&Options"},
    {.name = "mnu_Change_Defaults", .caption = "Change &Defaults", .parent = "mnu_Options"},
    {.name = "mnu_Options_Line1", .caption = "-", .parent = "mnu_Options"},
    {.name = "mnu_Change_Database", .caption = "&Change Database", .parent = "mnu_Options"},
    {.name = "mnu_Refresh_Database", .caption = "Re&fresh Database", .parent = "mnu_Options"},
    {.name = "mnu_Repair_Database", .caption = "&Repair Database", .parent = "mnu_Options"},
    {.name = "mnu_Backup_Database", .caption = "&Backup Database", .parent = "mnu_Options"},
    {.name = "mnu_Upgrade_Database", .caption = "&Upgrade Database", .parent = "mnu_Options"},
    {.name = "mnu_Options_Line2", .caption = "-", .parent = "mnu_Options"},
    {.name = "mnu_Database_Statistics", .caption = "Database &Statistics", .parent = "mnu_Options"},
    {.name = "mnu_View_Log", .caption = "&View Log"},
    {.name = "mnu_Help_Top", .caption = "&Help"},
    {.name = "mnu_Help", .index = 1, .caption = "How to &Get Help", .parent = "mnu_Help_Top"},
    {.name = "mnu_Help", .index = 2, .caption = "About This &Screen", .parent = "mnu_Help_Top"},
    {.name = "mnu_Help", .index = 3, .caption = "Help on &Bursalix", .parent = "mnu_Help_Top"},
    {.name = "mnu_Help", .index = 4, .caption = "Windows &Help on Help", .parent = "mnu_Help_Top"},
    {.name = "mnu_Help_Line", .caption = "-", .parent = "mnu_Help_Top"},
    {.name = "mnu_About", .caption = "&About", .parent = "mnu_Help_Top"},
};

// Help topic numbers, passed to Show_Help by the first two help entries.
constexpr qint32 kHelpHowToGetHelp = 1000;
constexpr qint32 kHelpContext = 1070;

// The frames' colours: pure ones on a palette display, else pastel ones.
struct Frame_Colours
{
    // Must be the name of a frame in kControls, since load looks the frame up by it.
    const char *frame;
    quint32 palette;
    quint32 otherwise;
};
// The colour bytes run blue, green, red from high to low, the reverse of the usual web order:
// 0x00FF0000 is blue and 0x0000FFFF is yellow.
const Frame_Colours kFrameColours[] = {
    {"Frame1", 0x00FF00FF, 0x02FFC0FF},   // magenta
    {"Frame2", 0x0000FFFF, 0x02C0FFFF},   // yellow
    {"Frame3", 0x00FF0000, 0x02FFC0C0},   // blue
    {"Frame4", 0x0000FF00, 0x02008000},   // green
    {"Frame5", 0x00FFFF00, 0x02FFFFC0},   // cyan
};

// The control of another subsystem's screen that the main menu sets before showing it.
template <class C>
C *member(Screen &screen, const char *name)
{
    // The cast gives null both when the screen has no control of this name and when the control is
    // of another class. A debug build stops at the assertion; a release build returns the null, so
    // callers test the result before using it.
    auto *control = dynamic_cast<C *>(screen.control(QString::fromLatin1(name)));
    Q_ASSERT_X(control, screen.name().toLatin1().constData(), name);
    return control;
}

// frm_DBControl opened on one of its actions.
Screen *Load_Database_Control(const char *option)
{
    // The screen is loaded but not yet shown, so the option is already chosen when the user first
    // sees it. A null screen is handed on as it is, and Open_Modal then does nothing.
    Screen *screen = loadScreen(QStringLiteral("frm_DBControl"));
    if (screen) {
        if (auto *action = member<OptionButton>(*screen, option))
            action->setValue(true);
    }
    return screen;
}

} // namespace

const QString frm_Main_Menu::kStoringCaption = QStringLiteral("List of Pupils' Register Changes are being stored");
const QString frm_Main_Menu::kNotStoringCaption = QStringLiteral("Dont Save a List of Pupils' Register Changes");

frm_Main_Menu::frm_Main_Menu() : Screen(kScreen, kControls, kMenus)
{
    // Captures nothing, so each handler can keep its own copy through [=]. Capturing it by
    // reference would leave the handlers with a dangling reference once the constructor returns.
    const auto screen = [](const char *name) { return loadScreen(QString::fromLatin1(name)); };

    onClick("cmd_Pupils", [=, this] { Open_Modeless(screen("frm_Pupil")); });
    // txt_Xfer_Id is emptied before the screen is shown, so that opening it from here does not
    // start from an id left in that box.
    onClick("cmd_Families", [=, this] {
        Screen *family = screen("frm_Family");
        if (family) {
            if (auto *xfer = member<TextBox>(*family, "txt_Xfer_Id"))
                xfer->setText(QString());
        }
        Open_Modeless(family);
    });
    onClick("cmd_Import", [=, this] { Open_Modal(screen("frm_Pupil_Import")); });
    onClick("cmd_Teachers", [=, this] { Open_Modeless(screen("frm_Teachers")); });

    onClick("cmd_Courses", [=, this] { Open_Modeless(screen("frm_Courses")); });
    onClick("cmd_Reg_Course", [=, this] { Open_Modal(screen("frm_Register")); });
    onClick("cmd_Dates", [=, this] { Open_Modeless(screen("frm_Dates")); });

    onClick("cmd_Exam", [=, this] { Open_Modeless(screen("frm_Exam")); });
    onClick("cmd_Exam_Register", [=, this] { Open_Modal(screen("frm_ExamRegister")); });
    onClick("cmd_Exam_Times", [=, this] { Open_Modal(screen("frm_ExamTimes")); });

    // Loaded before the main menu hides: its load takes the main menu's place.
    onClick("cmd_Standard_Text", [=, this] { Open_Modal(screen("frm_Standard_Text")); });
    // The check box is set between loading and showing, so the screen already knows its caller
    // when it comes up.
    onClick("cmd_Select_Parameters", [=, this] {
        Screen *selection = screen("frm_Report_Params");
        if (selection) {
            if (auto *home = member<CheckBox>(*selection, "chk_calling_screen_home"))
                home->setValue(1);   // called by the main menu
        }
        Open_Modeless(selection);
    });
    onClick("cmd_Reports", [=, this] { Open_Modeless(screen("frm_Reports")); });

    // The hand-over is reset before the screen is loaded, so code that runs during the load
    // already finds -1 for both ids and this menu as the opener. The invoices button keeps the
    // same order.
    onClick("cmd_Receipts", [=, this] {
        Reset_Hand_Over();
        Open_Modeless(screen("frm_Receipts"));
    });
    onClick("cmd_Invoices", [=, this] {
        Reset_Hand_Over();
        Open_Modeless(screen("frm_Invoices"));
    });
    onClick("cmd_Auto_Invoice", [=, this] { Open_Modeless(screen("frm_Auto_Invoice")); });

    onClick("cmd_Init_Pupil_List", [this] { cmd_Init_Pupil_List_Click(); });

    // Unloads the menu instead of calling Close_Down directly, so that queryUnload can ask the
    // user first and the exit can still be cancelled.
    onClick("cmd_exit", [this] { Screens::unload(*this); });
    onClick("mnu_Change_Defaults", [=, this] { Open_Modal(screen("frm_Change_Defaults")); });
    onClick("mnu_Change_Database", [=, this] { Open_Modal(screen("frm_DBChange")); });
    onClick("mnu_Refresh_Database", [this] { Open_Modal(Load_Database_Control("opt_refresh")); });
    onClick("mnu_Repair_Database", [this] { Open_Modal(Load_Database_Control("opt_repair")); });
    onClick("mnu_Backup_Database", [this] { Open_Modal(Load_Database_Control("opt_backup")); });
    onClick("mnu_Upgrade_Database", [this] { Open_Modal(Load_Database_Control("opt_Upgrade")); });
    onClick("mnu_Database_Statistics", [=, this] { Open_Modal(screen("frm_db_stats")); });
    onClick("mnu_View_Log", [=, this] { Open_Modal(screen("frm_auditlog")); });
    onClick("mnu_Help", [this](int index) { mnu_Help_Click(index); });
    onClick("mnu_About", [=, this] { Open_Modal(screen("frm_About")); });
}

// Relies on Start_Up having set Run_Flags.Palette_Display before the menu is first shown. The
// frames are coloured after the general form setup, so their colours are the last ones set: Frame1
// gets 0x00FF00FF on a palette display and 0x02FFC0FF otherwise.
void frm_Main_Menu::load()
{
    m_firstActivation = bx::kTrue16;
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
    for (const Frame_Colours &colours : kFrameColours) {
        frame(QString::fromLatin1(colours.frame))
            ->setBackColour(Run_Flags.Palette_Display == bx::kTrue16 ? colours.palette : colours.otherwise);
    }
}

void frm_Main_Menu::activate()
{
    // Tested before anything else, because Close_Down shuts this screen down as well; the return
    // keeps the code below from working on its controls afterwards.
    if (Run_Flags.Quit_Requested == bx::kTrue16) {
        Close_Down(*this);
        return;
    }
    // Only the first activation after a load names this menu as the current screen. Later ones
    // leave Current_Screen alone, and Reset_Hand_Over sets it again where a screen needs it.
    if (m_firstActivation == bx::kTrue16) {
        m_firstActivation = bx::kFalse16;
        Selection_Criteria.Current_Screen = this;
    }
    // Only the file name is shown, without its folder: a path ending in data\school.mdb gives
    // school.mdb. It is read again at each activation, so a default database changed in the
    // meantime appears when the menu returns.
    File_Name_Parts parts;
    Glob_Split_File_Name(Default_Values.Default_Database, parts);
    label("lbl_Current_DB_Name")->setCaption(parts.Name + parts.Dot + parts.Ext);
    button("cmd_Init_Pupil_List")->setVisible(true);
    frame("Frame5")->setVisible(true);
    // The hidden label serves as a position marker: it moves Frame4 from its table value of 3300
    // to 3330. Repeating this at each activation changes nothing further.
    frame("Frame4")->setTop(label("lbl_hold_position")->top());
    Set_Collecting_Caption();
}

void frm_Main_Menu::queryUnload(bool &cancel, UnloadMode mode)
{
    // An open help window goes with the main menu, even when the user then stays.
    Show_Help(*this, 2, 0);
    // Close_Down at the end of this method starts that pass, which takes in this screen too;
    // without the test the question and the closing would be gone through a second time.
    if (Screens::shuttingDown())
        return;   // the shutdown pass itself: nothing more to ask or do
    // The question is asked only for an unload made by code while no quit is requested; every
    // other case goes straight to Close_Down. The answer arrives in the global Msg_Reply, and
    // anything but Yes keeps the menu open.
    if (mode == UnloadMode::Code && Run_Flags.Quit_Requested == bx::kFalse16) {
        bx::showBox(QStringLiteral("Have you finished working with BURSALIX?"), MsgQuestionYesNo);
        if (Msg_Reply != ReplyYes) {
            cancel = true;
            return;
        }
    }
    Close_Down(*this);
}

// Switches collecting on or off. The list is emptied only on switching on, so after switching off
// it can still be used until the next switch on. A flag value other than kTrue16 counts as off.
void frm_Main_Menu::cmd_Init_Pupil_List_Click()
{
    if (Run_Flags.Store_Changed_Pupils != bx::kTrue16) {
        Run_Flags.Store_Changed_Pupils = bx::kTrue16;
        Glob_Clear_Changed_Pupils();
    } else {
        Run_Flags.Store_Changed_Pupils = bx::kFalse16;   // the list is kept
    }
    Set_Collecting_Caption();
}

// The caption states the present setting, not what a click would do. It is called from activate as
// well as after a click, so the button also follows a flag changed elsewhere.
void frm_Main_Menu::Set_Collecting_Caption()
{
    button("cmd_Init_Pupil_List")
        ->setCaption(Run_Flags.Store_Changed_Pupils == bx::kTrue16 ? kStoringCaption : kNotStoringCaption);
}

void frm_Main_Menu::mnu_Help_Click(int index)
{
    // Entries 1 and 2 open a topic by its number, so About This Screen asks for 1070; entries 3
    // and 4 need no topic and pass 0. An unknown index is ignored.
    switch (index) {
    case 1: Show_Help(*this, 1, kHelpHowToGetHelp); break;
    case 2: Show_Help(*this, 1, kHelpContext); break;
    case 3: Show_Help(*this, 3, 0); break;
    case 4: Show_Help(*this, 4, 0); break;
    default: break;
    }
}

void frm_Main_Menu::Open_Modeless(Screen *screen)
{
    if (screen)
        Screens::show(*screen);
}

void frm_Main_Menu::Open_Modal(Screen *screen)
{
    // Must come before the hide: with no screen to run, the menu would otherwise be hidden for
    // nothing. The argument is already loaded by then, so loading takes place while the menu is
    // still visible.
    if (!screen)
        return;
    Screens::hide(*this);
    Screens::showModal(*screen);
    Screens::show(*this);
}

void frm_Main_Menu::Reset_Hand_Over()
{
    // -1 stands for no invoice and no family chosen.
    Selection_Criteria.Sel_Invoice_id = -1;
    Selection_Criteria.Sel_Family_id = -1;
    Selection_Criteria.Current_Screen = this;
}
