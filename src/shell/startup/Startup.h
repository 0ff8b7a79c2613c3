#pragma once
#include <QString>
#include <QtGlobal>

namespace bx::forms {
class Screen;
}

// Runs the whole program: start-up, the main menu's event loop and shutdown.
int runBursalix(int argc, char **argv);

// The one way in: shows the splash screen, builds App_Title, refuses a second
// instance, checks the shell library, reads the settings, sets the log file
// and the palette flag, takes the workspace and opens the default database,
// then shows the main menu. On any failure it ends through Close_Down, with
// no screen left.
void Start_Up();

// Shows the main menu modeless.
void Show_Main_Menu();

// Opens Default_Values.Default_Database, or lets the user choose one on the
// database change screen; without a database sets Quit_Requested.
void Open_Default_Database();

// -1 when the shell library loads; otherwise shows why and returns 0.
qint16 Check_Libraries();

// -1 when the library loads; otherwise 0, with name, " Error. " and the
// loader's reason in message.
qint16 Check_Library(const QString &name, QString &message);

// -1 when the display is palette-based (indexed colour).
qint16 Has_Palette_Display();

// The one way out: unloads form and then every other loaded screen (nothing
// is shown or asked any more), closes the database and the workspace.
void Close_Down(bx::forms::Screen &form);
