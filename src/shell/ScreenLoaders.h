#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace bx::forms {
class Screen;
}

// The program's screens by their system names. A screen cannot name a screen
// of a library above its own (the invoices screen the receipts screen, the
// reports screen the selection screen, any screen the main menu): it reaches
// it here. Start-up gives every program screen its loader; tests put
// stand-ins in their place.
namespace bx::screens {

using ScreenLoader = std::function<bx::forms::Screen *()>;

// Start-up: the program's loader of a screen. An empty loader says that the
// screen is not part of the program yet: loading it gives nullptr.
void registerScreen(const QString &name, ScreenLoader loader);

// The names of every screen that has a program loader, sorted.
QStringList registeredScreens();

// Tests: a stand-in loader for one screen; an empty loader restores the program's own.
void setStandIn(const QString &name, ScreenLoader loader);

// The loaded screen of that name, else the one its loader loads (its load
// runs); nullptr when neither.
bx::forms::Screen *loadScreen(const QString &name);

// The loaded screen of that name; nullptr while it is not loaded.
bx::forms::Screen *loadedScreen(const QString &name);

// Hides or shows the loaded screen of that name (the caller that opened a
// screen, the main menu); nothing when it is not loaded, and nothing is shown
// once the program shuts down.
void hideScreen(const QString &name);
void showScreen(const QString &name);

} // namespace bx::screens
