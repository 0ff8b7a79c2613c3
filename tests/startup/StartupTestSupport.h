#pragma once
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "platform/ApplicationFolder.h"
#include "platform/Help.h"
#include "platform/InstanceLock.h"
#include "platform/Settings.h"
#include "platform/SystemChecks.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/ScreenLoaders.h"
#include "shell/startup/OtherScreens.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace bx::test {

// A screen of another subsystem, stood in for by the test: it has the
// controls that the main menu sets, and records how it was shown.
template <const char *Name>
class StandIn : public bx::forms::Screen
{
public:
    StandIn() : Screen(bx::forms::ScreenSpec{.name = Name, .caption = Name}, kControls) {}

    static inline int loads = 0;
    static inline int activations = 0;
    static inline bool shownModally = false;
    static inline std::function<void(StandIn &)> onActivate;
    static inline std::function<void(StandIn &)> onUnload;

    static void reset()
    {
        loads = activations = 0;
        shownModally = false;
        onActivate = nullptr;
        onUnload = nullptr;
    }
    // Makes loadScreen(Name) load this stand-in.
    static void standIn()
    {
        reset();
        bx::screens::setStandIn(QString::fromLatin1(Name),
                                     [] { return &bx::forms::Screens::get<StandIn>(); });
    }

    void load() override { ++loads; }
    void activate() override
    {
        ++activations;
        shownModally = windowModality() == Qt::ApplicationModal;
        if (onActivate)
            onActivate(*this);
    }
    void unload(bool &) override
    {
        if (onUnload)
            onUnload(*this);
    }

private:
    static inline const bx::forms::ControlSpec kControls[] = {
        {.kind = bx::forms::Kind::TextBox, .name = "txt_Xfer_Id", .caption = "12", .visible = false},
        {.kind = bx::forms::Kind::CheckBox, .name = "chk_calling_screen_home", .visible = false},
        {.kind = bx::forms::Kind::OptionButton, .name = "opt_backup", .visible = false},
        {.kind = bx::forms::Kind::OptionButton, .name = "opt_refresh", .visible = false},
        {.kind = bx::forms::Kind::OptionButton, .name = "opt_repair", .visible = false},
        {.kind = bx::forms::Kind::OptionButton, .name = "opt_Upgrade", .visible = false},
    };
};

// The message boxes, scripted, with the screens that were on view when each came.
class WatchedMessages : public bx::forms::ScriptedMessages
{
public:
    int show(const QString &text, int style, const QString &title) override
    {
        QStringList visible;
        for (bx::forms::Screen *screen : bx::forms::Screens::loadedScreens()) {
            if (screen->isVisible())
                visible << screen->name();
        }
        screensOnView.push_back(visible);
        return ScriptedMessages::show(text, style, title);
    }
    std::vector<QStringList> screensOnView;
};

// Every test of start-up and the main menu works on scratch settings, a
// scratch application folder and a scratch runtime folder, never the user's.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString runtime = scratch.file("run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        bx::platform::setPaletteTest([] { return false; });
        // Screens as designed: a 640 x 480 display leaves them unscaled.
        bx::forms::Screen::setDisplaySizeTwips(QSize(9600, 7200));
        // The main menu opens the program's screens, as after start-up.
        bx::startup::registerProgramScreens();
        resetGlobals();
    }
    void TearDown() override
    {
        bx::platform::helpEngine().call(nullptr, QString(), bx::platform::HelpEngine::Quit, 0);
        for (const char *name : {"frm_DBChange", "frm_DBControl", "frm_Family", "frm_Report_Params",
                                 "frm_Invoices", "frm_Receipts", "frm_ExamRegister", "frm_Pupil"})
            bx::screens::setStandIn(QString::fromLatin1(name), nullptr);
        bx::platform::setPaletteTest(nullptr);
        bx::platform::setLibraryLoader(nullptr);
        resetGlobals();
    }

    static void resetGlobals()
    {
        Run_Flags = Run_Flags_Record();
        Default_Values = Default_Values_Record();
        Log_File_Path.clear();
        Database_Path.clear();
        App_Title.clear();
        Msg_Reply = 0;
        Help_Open = 0;
        Selection_Criteria = Selection_Criteria_Record();
        Changed_Pupils.reset();
    }

    // A store that has been through its first run: the log in the scratch folder.
    void writeSettings(const QString &defaultDatabase)
    {
        ASSERT_TRUE(bx::platform::writeSetting(QStringLiteral("$GD"), appFolder));
        ASSERT_TRUE(bx::platform::writeSetting(QStringLiteral("$LF"), logFile()));
        ASSERT_TRUE(bx::platform::writeSetting(QStringLiteral("$DF"), defaultDatabase));
    }
    QString logFile() const { return scratch.file("bursalix32v2.log"); }
    QString logText() const
    {
        QFile log(logFile());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    ScratchDir scratch;
    const QString settingsFile = scratch.file("config/bursalix32v2.conf");
    const QString appFolder = scratch.file("app");
    ScratchSettings settings{settingsFile, appFolder};
    bx::forms::TestDriver driver;
};

} // namespace bx::test
