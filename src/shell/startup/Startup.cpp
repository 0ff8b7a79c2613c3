#include "shell/startup/Startup.h"

#include "database/DatabaseServices.h"
#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "platform/AppInfo.h"
#include "platform/InstanceLock.h"
#include "platform/SystemChecks.h"
#include "shell/DefaultValues.h"
#include "shell/FileNames.h"
#include "shell/Globals.h"
#include "shell/ScreenLoaders.h"
#include "shell/Selection.h"
#include "shell/startup/MainMenu.h"
#include "shell/startup/OtherScreens.h"
#include "shell/startup/Splash.h"

#include <QApplication>
#include <exception>

using namespace bx::forms;

namespace {

// The shell services that deleting database files relies on. On Linux they
// are part of the program, and the loader's answer says so.
const QString kShellLibrary = QStringLiteral("shell32.dll");

QString Library_Error_Text(int code)
{
    switch (code) {
    case 0: return QStringLiteral("0: System is out of memory, executable file is corrupt or relocations are invalid");
    case 2: return QStringLiteral("2: File not found");
    case 3: return QStringLiteral("3: Path not found");
    case 5: return QStringLiteral("5: Sharing or network protection error on file ");
    case 8: return QStringLiteral("8: Insufficient Memory");
    case 10: return QStringLiteral("10: Incorrect Windows Version of file ");
    case 12: return QStringLiteral("12: File was designed for a different operating system");
    case 13: return QStringLiteral("13: File was designed for MS Dos 4.0");
    case 15: return QStringLiteral("15: File was designed for an earlier version of Windows");
    case 20: return QStringLiteral("20: File or one called by it is corrupt");
    case 21: return QStringLiteral("21: File requires Windows 32-bit extensions.");
    default:
        return QStringLiteral(" The reason it would not load is unclear. Error Number: ") + QString::number(code);
    }
}

void Show_Stop(const QString &text)
{
    bx::showBox(text, MsgStop);
}

bool Quitting()
{
    return Run_Flags.Quit_Requested == bx::kTrue16;
}

// The database change screen, shown modally when start-up has no database.
// The splash screen makes way for it.
void Show_Database_Change_Screen()
{
    Screen *change = bx::screens::loadScreen(QStringLiteral("frm_DBChange"));
    if (!change)
        return;
    if (frm_Startup *splash = Screens::find<frm_Startup>())
        Screens::hide(*splash);
    Screens::showModal(*change);
}

} // namespace

int runBursalix(int argc, char **argv)
{
    QApplication app(argc, argv);
    Start_Up();
    return Screens::exec();   // at once when start-up has already shut down
}

void Start_Up()
{
    bx::startup::registerProgramScreens();
    Run_Flags.Quit_Requested = bx::kFalse16;
    frm_Startup &splash = Screens::get<frm_Startup>();
    Screens::show(splash);
    // Start-up runs before the event loop: let the splash screen come up now.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    Default_Values.Default_Database.clear();
    Default_Values.Log_File.clear();
    Glob_Reset_Selection();

    const bx::platform::AppInfo &app = bx::platform::appInfo();
    App_Title = app.title + QLatin1Char(' ') + QString::number(app.major) + QLatin1Char('.')
        + QString::number(app.minor);

    if (bx::platform::anotherInstanceRunning()) {
        Show_Stop(QStringLiteral("Cannot run more than one instance of this program. ") + QStringLiteral("\r\n")
                  + QStringLiteral("Ending this instance."));
        Close_Down(splash);
        return;
    }
    if (!Check_Libraries()) {
        Close_Down(splash);
        return;
    }
    Read_Default_Values(Default_Values);
    if (Quitting()) {
        Close_Down(splash);
        return;
    }
    // From here on the error report writes log lines.
    Log_File_Path = Default_Values.Log_File;
    Run_Flags.Palette_Display = Has_Palette_Display();

    DB_Open_Workspace();
    if (Quitting()) {
        Close_Down(splash);
        return;
    }

    Open_Default_Database();
    if (Quitting()) {
        Close_Down(splash);
        return;
    }
    Show_Main_Menu();
    Screens::unload(splash);
}

void Show_Main_Menu()
{
    Screens::show(Screens::get<frm_Main_Menu>());
}

void Open_Default_Database()
{
    const QString path = Default_Values.Default_Database;
    QString errorText;
    // Each test only when the one before passed: no file test for an empty
    // name, no open for a missing file.
    if (bx::trimBlanks(path).isEmpty() || Glob_File_Exists(path, errorText) != 1 || !DB_Open_Database(path))
        Show_Database_Change_Screen();
    if (!bx::trimBlanks(Database_Path).isEmpty())
        return;
    Show_Stop(QStringLiteral("A database is needed but has not been given,") + QStringLiteral(" so shutting down"));
    Run_Flags.Quit_Requested = bx::kTrue16;
}

qint16 Check_Libraries()
{
    QString name = kShellLibrary;
    QString message;
    if (Check_Library(name, message))
        return bx::kTrue16;
    Show_Stop(QStringLiteral("Error in library file ") + message);
    return bx::kFalse16;
}

qint16 Check_Library(const QString &name, QString &message)
{
    const int code = bx::platform::loadLibraryCode(name);
    if (code > 32)
        return bx::kTrue16;   // it loaded, and was freed again at once
    message = name + QStringLiteral(" Error. ") + Library_Error_Text(code);
    return bx::kFalse16;
}

qint16 Has_Palette_Display()
{
    return bx::platform::hasPaletteDisplay() ? bx::kTrue16 : bx::kFalse16;
}

void Close_Down(Screen &form)
{
    setHourglass(false);
    // The given screen first, then every other one, with nothing shown or
    // asked any more; entered again while it runs, this does nothing.
    Screens::shutdown(&form);
    DB_Close_Database();
    try {
        if (Main_Workspace)
            Main_Workspace->closeAll();
    } catch (const std::exception &) {
        // Closing the workspace at the end may fail; nothing is left to tell.
    }
    Main_Workspace = nullptr;
}
