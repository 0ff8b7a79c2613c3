// Every screen's access keys (Alt and a letter or digit) run one thing each:
// a key that a menu-bar entry and a control both carry goes to the menu
// entry, never to both by turns. Walks the main menu and every screen that
// start-up registers, so a screen written later is walked too.
#include "StartupTestSupport.h"

#include "database/DatabaseServices.h"
#include "engine/Workspace.h"
#include "shell/ScreenLoaders.h"
#include "shell/startup/MainMenu.h"
#include "support/SchoolDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTest>
#include <algorithm>
#include <vector>

using namespace bx::forms;

namespace {

// Answers every box as the first button would, quietly: the walk is about keys.
class AnyAnswer : public MessageService
{
public:
    AnyAnswer() : m_previous(messageService()) { setMessageService(this); }
    ~AnyAnswer() override { setMessageService(m_previous); }
    int show(const QString &, int style, const QString &) override
    {
        return (style & 7) == MsgYesNo || (style & 7) == MsgYesNoCancel ? ReplyNo : ReplyOk;
    }

private:
    MessageService *m_previous;
};

// Holds back every access key that is pressed, noting whether the window
// system found one owner for it or several (which it serves by turns).
class ShortcutWatch : public QObject
{
public:
    ShortcutWatch() { qApp->installEventFilter(this); }
    ~ShortcutWatch() override { qApp->removeEventFilter(this); }
    int delivered = 0;
    int ambiguous = 0;
    QObject *receiver = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        ++delivered;
        receiver = watched;
        if (static_cast<QShortcutEvent *>(event)->isAmbiguous())
            ++ambiguous;
        return true;   // the key runs nothing here
    }
};

// The keys a screen's captions offer, with how many menu-bar entries and
// controls carry each (shown and enabled ones only).
struct OfferedKey
{
    QKeySequence key;
    int menuEntries = 0;
    int controls = 0;
};

std::vector<OfferedKey> offeredKeys(Screen &screen)
{
    std::vector<OfferedKey> keys;
    const auto add = [&](const QString &caption, bool menuEntry) {
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (key.isEmpty())
            return;
        auto it = std::find_if(keys.begin(), keys.end(), [&](const OfferedKey &k) { return k.key == key; });
        if (it == keys.end())
            it = keys.insert(keys.end(), OfferedKey{key});
        ++(menuEntry ? it->menuEntries : it->controls);
    };
    if (auto *bar = screen.findChild<QMenuBar *>()) {
        for (const QAction *entry : bar->actions())
            if (entry->isVisible() && entry->isEnabled())
                add(entry->text(), true);
    }
    for (Control *c : screen.controls()) {
        auto *button = qobject_cast<QAbstractButton *>(c->widget());
        if (button && button->isVisible() && button->isEnabled())
            add(button->text(), false);
    }
    return keys;
}

class AccessKeysTest : public bx::test::StartupTest
{
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        Main_Workspace = &bx::engine::Workspace::defaultWorkspace();
        App_Title = QStringLiteral("Bursalix 2.2");
        bx::test::createSchoolDatabase(scratch.file("school.mdb"), "records/school.sql");
        Log_File_Path = scratch.file("keys.log");
        ASSERT_EQ(DB_Open_Database(scratch.file("school.mdb")), bx::kTrue16);
    }
    void TearDown() override
    {
        DB_Close_Database();
        StartupTest::TearDown();
    }

    // Presses every key the screen offers; each must reach one owner.
    void walk(Screen &screen)
    {
        SCOPED_TRACE(screen.name().toStdString());
        screen.activateWindow();
        QApplication::setActiveWindow(&screen);
        TestDriver::settle();
        for (const OfferedKey &offered : offeredKeys(screen)) {
            // Several controls alone on one key share it as the platform
            // always did: each press moves the focus on to the next of them.
            if (offered.menuEntries == 0 && offered.controls > 1)
                continue;
            SCOPED_TRACE(offered.key.toString().toStdString());
            ShortcutWatch watch;
            QTest::keyClick(&screen, Qt::Key(offered.key[0].key()), offered.key[0].keyboardModifiers());
            EXPECT_EQ(watch.delivered, 1);
            EXPECT_EQ(watch.ambiguous, 0);
            if (offered.menuEntries)
                EXPECT_TRUE(qobject_cast<QMenuBar *>(watch.receiver)) << "the menu entry takes the key";
        }
        ++walked;
    }

    int walked = 0;
};

} // namespace

TEST_F(AccessKeysTest, EveryScreensAccessKeysRunOneThingEach)
{
    AnyAnswer answers;
    Screen &mainMenu = Screens::get<frm_Main_Menu>();
    mainMenu.setVisible(true);
    walk(mainMenu);
    for (const QString &name : bx::screens::registeredScreens()) {
        Screen *screen = bx::screens::loadScreen(name);
        if (!screen)
            continue;   // not written yet
        Screens::show(*screen);
        TestDriver::settle();
        if (screen->isVisible())
            walk(*screen);
        else
            ADD_FAILURE() << name.toStdString() << " did not stay shown";
        Screens::unload(*screen);
        TestDriver::settle();
    }
    EXPECT_GE(walked, 10);
}

// The rule follows a caption that changes: the clash goes as the caption does.
TEST_F(AccessKeysTest, AChangedCaptionIsRuledAgain)
{
    static constexpr ScreenSpec kScreen{.name = "frm_Keys", .caption = "Keys", .width = 4000, .height = 2000};
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::CommandButton, .name = "cmd_First", .caption = "&First", .left = 120, .top = 120, .width = 1500, .height = 420},
    };
    static constexpr MenuSpec kMenus[] = {{.name = "mnu_Family", .caption = "&Family"}};
    struct frm_Keys : Screen
    {
        frm_Keys() : Screen(kScreen, kControls, kMenus) {}
    };
    auto &screen = Screens::get<frm_Keys>();
    CommandButton &first = *screen.button("cmd_First");
    EXPECT_EQ(first.caption(), "&First");   // the caption stays as written
    EXPECT_TRUE(first.button()->shortcut().isEmpty());
    first.setCaption(QStringLiteral("Fi&rst"));
    EXPECT_EQ(first.button()->shortcut(), QKeySequence(QStringLiteral("Alt+R")));
    first.setCaption(QStringLiteral("&Form"));
    EXPECT_TRUE(first.button()->shortcut().isEmpty());
}
