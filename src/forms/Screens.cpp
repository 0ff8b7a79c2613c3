/*
 * Keeps the registry of loaded screens and runs each one from loading through activation and modal
 * showing to deletion, with small helpers for the mouse pointer and the Tab key at the end. All
 * state is file-level, and screens are held through QPointer, so a deleted one reads as null
 * instead of dangling. becameVisible and becameHidden move the active screen, and hiding or
 * forgetting a screen also ends its modal loop. An unload asks the screen first, then drops it
 * from the registry, hides it and queues its deletion; once shutdown has begun, a refusal no
 * longer counts.
 */
#include "forms/Screens.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>
#include <algorithm>
#include <deque>

namespace bx::forms {

namespace {

struct Loaded
{
    std::type_index type;
    QPointer<Screen> screen;
};

// One modal showing in progress (they nest).
struct ModalFrame
{
    QPointer<Screen> screen;
    QEventLoop *loop = nullptr;
    // Records that the screen closed before its loop existed, when there was nothing to quit yet.
    bool done = false;
};

std::vector<Loaded> g_loaded;
QPointer<Screen> g_active;
// The frames live on the stacks of running showModal calls; each call removes its own before it
// returns.
std::vector<ModalFrame *> g_modal;
std::deque<std::function<void(Screen &)>> g_whenModal;
bool g_shuttingDown = false;
bool g_shutdownRunning = false;
bool g_eventLoopRunning = false;

void endModal(const Screen &screen)
{
    // Every frame is checked, not just the innermost, because a screen lower in the nesting can
    // close first. Its loop then returns once the loops above it have ended.
    for (ModalFrame *frame : g_modal) {
        if (frame->screen == &screen) {
            frame->done = true;
            if (frame->loop)
                frame->loop->quit();
        }
    }
}

} // namespace

void Screens::hookApplication()
{
    static bool hooked = false;
    if (hooked)
        return;
    hooked = true;
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(qApp, &QApplication::focusChanged, qApp, &Screen::focusMoved);
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager &manager) {
        // loadedScreens() is a copy, so unloading does not disturb the iteration, and isLoaded
        // skips a screen that an earlier handler already took down. One refusal stops the session
        // end; screens unloaded before it stay unloaded.
        for (Screen *screen : loadedScreens()) {
            if (isLoaded(*screen) && !unload(*screen, UnloadMode::SessionEnd)) {
                manager.cancel();
                return;
            }
        }
    });
#endif
}

Screen *Screens::find(std::type_index type)
{
    for (const Loaded &entry : g_loaded) {
        if (entry.type == type && entry.screen)
            return entry.screen;
    }
    return nullptr;
}

void Screens::loaded(std::type_index type, Screen *screen)
{
    // Registered before load() runs, so a get() of the same type from inside load() finds this
    // instance instead of creating a second one.
    g_loaded.push_back({type, screen});
    screen->load();
}

bool Screens::isLoaded(const Screen &screen)
{
    return std::any_of(g_loaded.begin(), g_loaded.end(), [&](const Loaded &e) { return e.screen == &screen; });
}

std::vector<Screen *> Screens::loadedScreens()
{
    std::vector<Screen *> screens;
    for (const Loaded &entry : g_loaded) {
        if (entry.screen)
            screens.push_back(entry.screen);
    }
    return screens;
}

Screen *Screens::active() { return g_active; }

void Screens::activateScreen(Screen &screen)
{
    // Set before the handler runs, so active() already names this screen inside activate(), and a
    // handler that activates another screen has the last word.
    g_active = &screen;
    screen.activate();
}

void Screens::becameVisible(Screen &screen, bool wasHidden)
{
    if (wasHidden || g_active != &screen)
        activateScreen(screen);
}

void Screens::becameHidden(Screen &screen)
{
    if (g_active == &screen)
        g_active = nullptr;
    endModal(screen);
}

void Screens::forget(Screen &screen)
{
    // Also sweeps out entries whose screen has been deleted and whose pointer is now null.
    g_loaded.erase(std::remove_if(g_loaded.begin(), g_loaded.end(),
                                  [&](const Loaded &e) { return !e.screen || e.screen == &screen; }),
                   g_loaded.end());
    if (g_active == &screen)
        g_active = nullptr;
    endModal(screen);
}

void Screens::showModal(Screen &screen)
{
    if (g_shuttingDown)
        return;
    const QPointer<Screen> opener = g_active && g_active->isVisible() ? g_active : nullptr;
    const QPointer<Screen> shown = &screen;
    // Qt applies a new modality only when a window is shown, so a visible screen is hidden first.
    if (screen.isVisible())
        screen.hide();
    screen.setWindowModality(Qt::ApplicationModal);
    ModalFrame frame{shown};
    g_modal.push_back(&frame);
    screen.show();   // its activation runs here
    // The activation may already have hidden or unloaded the screen. Nothing would then quit the
    // loop, so it is not started.
    if (shown && shown->isVisible() && !frame.done) {
        QEventLoop loop;
        frame.loop = &loop;
        if (!g_whenModal.empty()) {
            auto callback = std::move(g_whenModal.front());
            g_whenModal.pop_front();
            // With the loop as context, the callback is dropped if the loop ends before the timer
            // fires.
            QTimer::singleShot(0, &loop, [callback, shown] {
                if (shown)
                    callback(*shown);
            });
        }
        loop.exec(QEventLoop::DialogExec);
    }
    g_modal.erase(std::find(g_modal.begin(), g_modal.end(), &frame));
    // Restored so that a later plain show() does not block the other screens.
    if (shown && !shown->isVisible())
        shown->setWindowModality(Qt::NonModal);
    // Back from a modal screen: the screen that opened it is the active one again.
    if (opener && opener->isVisible() && isLoaded(*opener) && !g_shuttingDown)
        activateScreen(*opener);
}

bool Screens::unload(Screen &screen, UnloadMode mode)
{
    if (!isLoaded(screen))
        return true;
    if (screen.m_unloading)
        return false;   // already on its way out
    // Stops a handler that unloads its own screen from starting a second round; the inner call
    // returns false. It is reset only when the unload is cancelled.
    screen.m_unloading = true;
    // Either handler may delete the screen. The guard is then null, no member is touched again,
    // and the screen counts as unloaded.
    const QPointer<Screen> guard = &screen;
    bool cancel = false;
    screen.queryUnload(cancel, mode);
    if (guard && (!cancel || g_shuttingDown)) {
        cancel = false;
        screen.unload(cancel);
    }
    if (!guard)
        return true;
    if (cancel && !g_shuttingDown) {
        screen.m_unloading = false;
        return false;
    }
    // Removed before hiding, so from here on a lookup by type no longer returns the outgoing
    // screen.
    g_loaded.erase(std::remove_if(g_loaded.begin(), g_loaded.end(), [&](const Loaded &e) { return e.screen == &screen; }),
                   g_loaded.end());
    screen.hide();
    // Deleted once its own handler (which may be what unloaded it) has returned.
    screen.deleteLater();
    return true;
}

void Screens::shutdown(Screen *first)
{
    if (g_shutdownRunning)
        return;
    g_shutdownRunning = true;
    g_shuttingDown = true;
    // Remembers who was asked, so a screen that stays registered because it is already unloading
    // further up the stack is not picked forever. A deleted screen's entry turns null, so a new
    // screen at the same address is not mistaken for it.
    std::vector<QPointer<Screen>> visited;
    auto visit = [&](Screen *screen) {
        visited.emplace_back(screen);
        unload(*screen);
    };
    if (first && isLoaded(*first))
        visit(first);
    // The list is read afresh each round, because unload handlers can load or remove other
    // screens.
    for (;;) {
        Screen *next = nullptr;
        for (Screen *screen : loadedScreens()) {
            if (std::find(visited.begin(), visited.end(), screen) == visited.end()) {
                next = screen;
                break;
            }
        }
        if (!next)
            break;
        visit(next);
    }
    g_shutdownRunning = false;
    // Without a running loop there is nothing to exit; a later exec() returns 0 at once.
    if (g_eventLoopRunning)
        QCoreApplication::exit(0);
}

bool Screens::shuttingDown() { return g_shuttingDown; }

int Screens::exec()
{
    if (g_shuttingDown)
        return 0;
    g_eventLoopRunning = true;
    const int result = QApplication::exec();
    g_eventLoopRunning = false;
    return result;
}

void Screens::whenModal(std::function<void(Screen &)> callback) { g_whenModal.push_back(std::move(callback)); }

void Screens::resetForTests()
{
    g_whenModal.clear();
    const std::vector<Screen *> screens = loadedScreens();
    g_loaded.clear();
    for (Screen *screen : screens)
        delete screen;
    // Carries out the deletions that unload() left queued with deleteLater().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_active = nullptr;
    g_shuttingDown = false;
    g_shutdownRunning = false;
    Screen::setDisplaySizeTwips({});
    setHourglass(false);
}

void setHourglass(bool on)
{
    if (on) {
        if (!QGuiApplication::overrideCursor())
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        // Qt stacks override cursors, so the whole stack is popped, including any pushed
        // elsewhere.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
}

bool hourglass()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

void sendTab()
{
    if (QWidget *focus = QApplication::focusWidget())
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

} // namespace bx::forms
