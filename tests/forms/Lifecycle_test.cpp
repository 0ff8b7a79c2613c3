#include "TestScreens.h"

#include "forms/MessageBox.h"
#include "forms/TestDriver.h"

#include <QApplication>
#include <QCloseEvent>
#include <gtest/gtest.h>

using namespace formstest;

namespace {

// A screen whose lifecycle handlers a test fills in.
class frm_Hooks : public Screen
{
public:
    frm_Hooks() : Screen(ScreenSpec{.name = "frm_Hooks", .caption = "Hooks"}, {}) {}
    void activate() override
    {
        ++activations;
        if (onActivate)
            onActivate();
    }
    void queryUnload(bool &cancel, UnloadMode mode) override
    {
        if (onQueryUnload)
            onQueryUnload(cancel, mode);
    }
    void unload(bool &cancel) override
    {
        if (onUnload)
            onUnload(cancel);
    }
    int activations = 0;
    std::function<void()> onActivate;
    std::function<void(bool &, UnloadMode)> onQueryUnload;
    std::function<void(bool &)> onUnload;
};

} // namespace

TEST(Lifecycle, ActivationIsTheProgramsNotTheWindowManagers)
{
    TestDriver driver;
    auto &entry = Screens::get<frm_Entry>();
    entry.onClick("cmd_Update", [] { messageBox("Saved", MsgInformation, "Bursalix 2.2"); });
    entry.onClick("cmd_Cancel", [&] {
        Screens::showModal(Screens::get<frm_Dialog>());
        entry.log.events << "back from the dialog";
    });
    entry.show();
    EXPECT_EQ(entry.log.lifecycle(), QStringList({"load", "activate"}));

    driver.messages().answer(ReplyOk);
    driver.click(entry, "cmd_Update");   // a message box is no activation
    entry.activateWindow();              // nor is the window manager's focus
    QApplication::setActiveWindow(&entry);
    TestDriver::settle();
    EXPECT_EQ(entry.log.count("activate"), 1);

    driver.whenModal([&](Screen &dialog) {
        EXPECT_EQ(dialog.name(), "frm_Dialog");
        EXPECT_EQ(static_cast<frm_Dialog &>(dialog).activations, 1);
        driver.click(dialog, "cmd_OK");   // unloads it
    });
    driver.click(entry, "cmd_Cancel");
    // Back from the modal screen it opened: activated again, before the opener's code goes on.
    EXPECT_EQ(entry.log.lifecycle(), QStringList({"load", "activate", "activate", "back from the dialog"}));
    EXPECT_EQ(Screens::find<frm_Dialog>(), nullptr);
}

TEST(Lifecycle, ModalShowingReturnsWhenTheScreenHidesAndItStaysLoaded)
{
    TestDriver driver;
    auto &dialog = Screens::get<frm_Dialog>();
    driver.whenModal([&](Screen &shown) { driver.click(shown, "cmd_Hide"); });
    Screens::showModal(dialog);
    EXPECT_TRUE(Screens::isLoaded(dialog));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.windowModality(), Qt::NonModal);

    driver.whenModal([&](Screen &shown) { driver.pressKey(shown, "txt_Answer", Qt::Key_Escape); });   // the cancel button
    Screens::showModal(dialog);
    EXPECT_EQ(dialog.activations, 2);   // shown again
    EXPECT_EQ(dialog.loads, 1);
}

TEST(Lifecycle, AModelessScreenHidesItsOpenerAndShowsItAgainOnClose)
{
    TestDriver driver;
    auto &entry = Screens::get<frm_Entry>();
    entry.onClick("cmd_Update", [&] {
        Screens::get<frm_Dialog>().show();
        entry.hide();
    });
    entry.show();
    driver.click(entry, "cmd_Update");
    auto *dialog = Screens::find<frm_Dialog>();
    ASSERT_TRUE(dialog);
    dialog->onClick("cmd_OK", [&] {
        Screens::unload(*dialog);
        entry.show();
    });
    EXPECT_FALSE(entry.isVisible());
    EXPECT_EQ(Screens::active(), dialog);

    driver.click(*dialog, "cmd_OK");
    EXPECT_EQ(entry.log.count("activate"), 2);
    EXPECT_EQ(Screens::active(), &entry);
    entry.show();   // already the active screen: nothing
    EXPECT_EQ(entry.log.count("activate"), 2);
}

TEST(Lifecycle, UnloadAsksWithItsCauseAndEitherStepCanCancel)
{
    TestDriver driver;
    auto &entry = Screens::get<frm_Entry>();
    entry.show();

    entry.refuseQueryUnload = true;
    EXPECT_FALSE(Screens::unload(entry));
    entry.close();   // the close box
    EXPECT_EQ(entry.log.lifecycle(), QStringList({"load", "activate", "queryUnload 1", "queryUnload 0"}));
    EXPECT_TRUE(entry.isVisible());

    entry.refuseQueryUnload = false;
    entry.refuseUnload = true;
    EXPECT_FALSE(Screens::unload(entry));
    EXPECT_TRUE(Screens::isLoaded(entry));

    entry.refuseUnload = false;
    EXPECT_TRUE(Screens::unload(entry));
    EXPECT_FALSE(entry.isVisible());
    EXPECT_EQ(Screens::find<frm_Entry>(), nullptr);
    // Used again after its unload, it loads afresh.
    auto &again = Screens::get<frm_Entry>();
    EXPECT_EQ(again.log.events, QStringList({"load"}));
}

TEST(Lifecycle, ShutdownUnloadsEveryScreenOnceWithoutAQuestion)
{
    TestDriver driver;
    auto &menu = Screens::get<frm_Hooks>();
    auto &dialog = Screens::get<frm_Dialog>();   // loaded, never shown
    auto &entry = Screens::get<frm_Entry>();
    menu.show();
    entry.show();
    entry.hide();   // loaded and hidden

    // The menu asks when the program closes it, but not while shutting down;
    // its unload would show another screen, which shutting down prevents.
    int questions = 0;
    menu.onQueryUnload = [&](bool &cancel, UnloadMode) {
        if (!Screens::shuttingDown()) {
            ++questions;
            cancel = messageBox("Have you finished working with BURSALIX?", MsgQuestionYesNo, "Bursalix 2.2") != ReplyYes;
        }
        if (!cancel)
            Screens::shutdown(&menu);   // entered again while it runs: nothing
    };
    menu.onUnload = [&](bool &cancel) {
        entry.show();
        cancel = true;   // refused, but the program is ending
    };

    driver.messages().answer(ReplyNo);
    EXPECT_FALSE(Screens::unload(menu));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Screens::loadedScreens().size(), 3u);
    EXPECT_FALSE(Screens::shuttingDown());

    driver.messages().answer(ReplyYes);
    EXPECT_TRUE(Screens::unload(menu));
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(Screens::shuttingDown());
    EXPECT_TRUE(Screens::loadedScreens().empty());
    EXPECT_EQ(dialog.queries, 1);
    EXPECT_EQ(entry.log.count("queryUnload 1"), 1);
    EXPECT_EQ(entry.log.count("activate"), 1);   // not shown again
    EXPECT_EQ(Screens::exec(), 0);               // the event loop is over at once
}

TEST(Lifecycle, AScreenUnloadedByItsOwnActivationEndsItsModalShowing)
{
    TestDriver driver;
    auto &viewer = Screens::get<frm_Hooks>();
    viewer.onActivate = [&] { Screens::unload(viewer); };
    Screens::showModal(viewer);   // returns without a loop to end
    EXPECT_EQ(Screens::find<frm_Hooks>(), nullptr);
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}
