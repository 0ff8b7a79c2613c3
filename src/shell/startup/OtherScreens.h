#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace bx::forms {
class Screen;
}

namespace bx::startup {

// The screens that start-up and the main menu open, by their system names.
// Loads the screen (its load runs) and returns it, or returns nullptr while
// that screen is not part of the program yet: its button or menu entry then
// does nothing. The one list of them is in OtherScreens.cpp.
bx::forms::Screen *loadScreen(const QString &name);
// The system names of those screens, written or not.
QStringList screenNames();

// Tests: a stand-in loader for one screen; an empty loader restores the program's own.
using ScreenLoader = std::function<bx::forms::Screen *()>;
void setScreenLoader(const QString &name, ScreenLoader loader);

} // namespace bx::startup
