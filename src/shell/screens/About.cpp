/*
 * Shows the program's name, version, company texts and file places in labels. The static tables
 * describe the window, its labels and its menus; the constructor hands them to the base class and
 * ties the menus to their actions. load then scales and colours the screen and fills the empty
 * value labels by name, so the names in the table and in load must agree.
 */
#include "shell/screens/About.h"

#include "forms/Screens.h"
#include "platform/AppInfo.h"
#include "platform/Help.h"
#include "platform/Settings.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"

#include <exception>

using namespace bx::forms;

namespace {

// The window has no control box and no minimise button; the mnu_exit menu unloads it.
const ScreenSpec kScreen{.name = "frm_About", .caption = "About", .left = 0, .top = 1248, .width = 9480,
                         .height = 5172, .controlBox = false, .minButton = false};

// Each value stands in a bordered label, its right-aligned caption (transparent) to its left.
const ControlSpec kControls[] = {
    {.kind = Kind::Label, .name = "Label1", .caption = "Name :", .left = 105, .top = 195, .width = 1050,
     .height = 495, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_App_Name", .left = 1230, .top = 195, .width = 3495, .height = 495,
     .border = true, .backColour = ButtonFace},
    {.kind = Kind::Label, .name = "Label2", .caption = "Company:", .left = 105, .top = 795, .width = 1050,
     .height = 495, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_company_name", .left = 1230, .top = 795, .width = 3495, .height = 495,
     .border = true, .backColour = ButtonFace},
    {.kind = Kind::Label, .name = "Label3", .caption = "Legal Notice :", .left = 495, .top = 1530, .width = 675,
     .height = 855, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_copyright", .left = 1230, .top = 1515, .width = 3495, .height = 855,
     .border = true, .backColour = ButtonFace},
    {.kind = Kind::Label, .name = "Label4", .caption = "Revision :", .left = 4620, .top = 195, .width = 1050,
     .height = 495, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_app_revision", .left = 5730, .top = 195, .width = 1695, .height = 495,
     .border = true, .backColour = ButtonFace},
    {.kind = Kind::Label, .name = "Label5", .caption = "Comments :", .left = 4620, .top = 795, .width = 1050,
     .height = 495, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_comments", .left = 5730, .top = 795, .width = 3495, .height = 495,
     .border = true, .backColour = ButtonFace},
    {.kind = Kind::Label, .name = "Label6", .caption = "Trademarks :", .left = 4620, .top = 1515, .width = 1050,
     .height = 495, .visible = false, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_trademarks", .left = 5730, .top = 1515, .width = 3495, .height = 855,
     .visible = false, .border = true, .backColour = ButtonFace},
    {.kind = Kind::Label, .name = "Label7", .caption = "Ini File :", .left = 4620, .top = 2895, .width = 1050,
     .height = 495, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_ini_file", .left = 5730, .top = 2895, .width = 3495, .height = 495,
     .border = true, .backColour = ButtonFace},
    {.kind = Kind::Label, .name = "Label8", .caption = "Help File :", .left = 4620, .top = 3495, .width = 1050,
     .height = 495, .alignment = AlignRight},
    {.kind = Kind::Label, .name = "lbl_helpfile", .left = 5730, .top = 3495, .width = 3495, .height = 495,
     .border = true, .backColour = ButtonFace},
};

// The ampersand marks the letter after it as the access key. The constructor ties its actions to
// these names, so a renamed entry must be renamed there too.
const MenuSpec kMenus[] = {
    {.name = "mnu_exit", .caption = "E&xit"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// The topic id that Show_Help gets with command 1. It must not be 0, which Show_Help turns away
// for that command.
constexpr qint32 kHelpContext = 1080;

} // namespace

// Both handlers capture this, so they act on the very screen that owns the menus. Help is called
// with the screen as its owner and leaves it open.
frm_About::frm_About() : Screen(kScreen, kControls, kMenus)
{
    onClick("mnu_exit", [this] { Screens::unload(*this); });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, kHelpContext); });
}

void frm_About::load()
{
    // A std::exception from the set-up or from filling a label becomes an error report here and
    // does not leave load, so the screen can still be shown.
    try {
        // This also writes the program's background colour into the shared Form_Back_Colour.
        Glob_Setup_Form(*this, -1, Form_Back_Colour);
        const bx::platform::AppInfo &app = bx::platform::appInfo();
        label("lbl_App_Name")->setCaption(app.title);
        // The three numbers are joined by points: major 2, minor 2 and revision 5 read 2.2.5. The
        // message box title shows only the first two.
        label("lbl_app_revision")->setCaption(QString::number(app.major) + QLatin1Char('.')
                                              + QString::number(app.minor) + QLatin1Char('.')
                                              + QString::number(app.revision));
        label("lbl_company_name")->setCaption(app.companyName);
        label("lbl_copyright")->setCaption(app.legalCopyright);
        // kControls makes this label and its caption invisible, so the text is set but does not
        // show until both are made visible there.
        label("lbl_trademarks")->setCaption(app.legalTrademarks);
        label("lbl_comments")->setCaption(app.comments);
        // The files as they really are on this system: the help file that the
        // help engine opens and the settings store's file.
        label("lbl_helpfile")->setCaption(bx::platform::helpFilePath());
        label("lbl_ini_file")->setCaption(bx::platform::settingsLocation());
    } catch (const std::exception &error) {
        // The labels filled so far stay.
        Report_Error(0, QStringLiteral("Unexpected error "), 64, QStringLiteral("fAbout"), QString(),
                     Pending_Error{5, QString::fromUtf8(error.what())});
    }
}
