#pragma once
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "platform/ApplicationFolder.h"
#include "platform/Help.h"
#include "platform/Settings.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/screens/SelectFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Scratch settings store, application folder and log for the chooser and
// settings editor tests; the shared records start as at start-up.
class ChooserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(scratch.file("app"));
        bx::forms::Screen::setDisplaySizeTwips(QSize(9600, 7200));   // as designed: unscaled
        App_Title = QStringLiteral("Bursalix 2.2");
        Log_File_Path = scratch.file("old.log");
        File_Request = File_Request_Record();
        Default_Values = Default_Values_Record();
    }
    void TearDown() override
    {
        bx::platform::helpEngine().call(nullptr, QString(), bx::platform::HelpEngine::Quit, 0);
        Help_Open = 0;
        Log_File_Path.clear();
        File_Request = File_Request_Record();
        Default_Values = Default_Values_Record();
    }

    // A folder below the scratch folder, made with the given empty files.
    QString folder(const QString &name, const QStringList &files = {})
    {
        const QString path = scratch.file(name);
        QDir().mkpath(path);
        for (const QString &file : files)
            bx::test::touch(path + QLatin1Char('/') + file);
        return path;
    }

    // The request as a caller fills it: no removable rules, no filters.
    static void request(const QString &startPath, qint16 wantFile, qint16 existingOnly, qint16 newOnly)
    {
        File_Request.Start_Path = startPath;
        File_Request.Want_File = wantFile;
        File_Request.Existing_Only = existingOnly;
        File_Request.New_Only = newOnly;
        File_Request.Removable_Drives_Only = 0;
        File_Request.Removable_Dirs_Only = 0;
        File_Request.Filters.fill(File_Filter());
    }

    // Shows the chooser modally; action drives it and must close it.
    void runChooser(const std::function<void(frm_Select_File &)> &action)
    {
        driver.whenModal([action](bx::forms::Screen &screen) { action(static_cast<frm_Select_File &>(screen)); });
        bx::forms::Screens::showModal(bx::forms::Screens::get<frm_Select_File>());
    }

    static QStringList fileEntries(frm_Select_File &chooser)
    {
        QStringList names;
        const bx::forms::FileList &files = *chooser.fileList("lst_File");
        for (int i = 0; i < files.count(); ++i)
            names << files.list(i);
        return names;
    }

    // The last message box shown (an empty one when none was), so that a
    // missing box fails the test instead of ending it.
    bx::forms::ScriptedMessages::Box lastBox()
    {
        const auto &boxes = driver.messages().boxes();
        return boxes.empty() ? bx::forms::ScriptedMessages::Box{QString(), -1, QString(), 0} : boxes.back();
    }

    static QString readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The scratch folder as the chooser names it (links resolved away, as
    // the folder list cleans paths).
    QString root() const { return QDir::cleanPath(scratch.path()); }

    bx::test::ScratchDir scratch;
    bx::test::ScratchSettings settings{scratch.file("settings.conf"), scratch.file("app")};
    bx::forms::TestDriver driver;
};
