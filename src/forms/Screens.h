#pragma once
#include "forms/Screen.h"

#include <functional>
#include <typeindex>
#include <vector>

namespace bx::forms {

// The loaded screens of the program, one instance per screen class, and the
// lifecycle the program sees:
// - get<T>() loads a screen on first use (its load() runs) and returns it;
// - show() shows it modeless; showModal() shows it and returns when it hides
//   or unloads (a nested event loop);
// - activate() runs when a screen is shown while hidden (first show, or shown
//   again), when show() is called on a shown screen that is not the active
//   one, and when a modal screen that it opened closes while it is shown.
//   Never for a message box, never because the window manager focused it.
// - unload() asks queryUnload(cause) and unload(); either can cancel. The
//   screen is then hidden and deleted later; the next get<T>() loads afresh.
// - shutdown() unloads every loaded screen once with shuttingDown() true;
//   then nothing is shown any more and exec() returns.
// No window being visible never ends the program.
class Screens
{
public:
    template<class T> static T &get()
    {
        if (Screen *s = find(typeid(T)))
            return static_cast<T &>(*s);
        T *screen = new T;
        loaded(typeid(T), screen);
        return *screen;
    }
    template<class T> static T *find() { return static_cast<T *>(find(typeid(T))); }

    static void show(Screen &screen) { screen.show(); }
    static void showModal(Screen &screen);
    static void hide(Screen &screen) { screen.hide(); }
    static bool unload(Screen &screen, UnloadMode mode = UnloadMode::Code); // false: cancelled
    static bool isLoaded(const Screen &screen);
    static std::vector<Screen *> loadedScreens();   // in the order of loading
    static Screen *active();                          // the screen last activated, while shown

    // Unloads first (when given) and then every other loaded screen, each once;
    // a screen cannot cancel this. Entered again while it runs, it does nothing.
    static void shutdown(Screen *first = nullptr);
    static bool shuttingDown();
    // Runs the program's event loop until the shutdown (at once when it is over).
    static int exec();

    // For the test driver: a callback run inside the next modal loop, once it has started.
    static void whenModal(std::function<void(Screen &)> callback);
    // For tests: deletes every screen at once (no events) and forgets the run's state.
    static void resetForTests();

private:
    friend class Screen;
    static Screen *find(std::type_index type);
    static void loaded(std::type_index type, Screen *screen);
    static void becameVisible(Screen &screen, bool wasHidden);
    static void becameHidden(Screen &screen);
    static void forget(Screen &screen);
    static void activateScreen(Screen &screen);
    static void hookApplication();
};

// The mouse pointer: the hourglass on or off, one state (setting it twice and
// clearing it once leaves the normal pointer).
void setHourglass(bool on);
bool hourglass();

// Sends one Tab keystroke to the control that has the focus (after the
// current handler, as a typed key would come): the focus moves to the next
// control in tab order.
void sendTab();

} // namespace bx::forms
