/*
 * Checks where the help file is looked for and how the help engine answers its commands. The tests
 * write a small HTML file, send commands through call() and read the outcome from its result,
 * currentSection() and window(). The window lives from a successful command until Quit or until
 * the screen it was opened for is deleted.
 */
#include "platform/AppInfo.h"
#include "platform/ApplicationFolder.h"
#include "platform/Help.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

using bx::platform::HelpEngine;

namespace {

// The sections cover three kinds of target: a heading with a numeric id, an anchor's name in front
// of a heading, and an id made of words. The numbers 1000 and 1050 are what the tests pass as
// context ids.
QString writeHelpFile(const bx::test::ScratchDir &dir)
{
    const QString path = dir.file("Bursalixhelp.html");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("<html><head><title>Bursalix Help</title></head><body>"
               "<h1>Contents</h1><p>Start here.</p>"
               "<h2 id=\"1000\">How to get help</h2><p>Press F1.</p>"
               "<a name=\"1050\"></a><h2>Change Defaults</h2><p>Settings.</p>"
               "<h2 id=\"help-on-help\">Using help</h2><p>Scroll.</p>"
               "</body></html>");
    return path;
}

} // namespace

TEST(Help, HelpFileIsTheProgramsNameAsHtmlInTheApplicationFolder)
{
    bx::test::ScratchDir folder;
    bx::platform::setApplicationFolder(folder.path());
    EXPECT_EQ(bx::platform::helpFilePath(), folder.file("Bursalixhelp.html"));
    // The folder is held for the whole process, so the override must not outlive the scratch
    // folder it points to.
    bx::platform::setApplicationFolder(QString());
}

TEST(Help, SectionsAreFoundByContextId)
{
    bx::test::ScratchDir dir;
    const QString file = writeHelpFile(dir);
    HelpEngine engine;
    QWidget screen;

    EXPECT_TRUE(engine.call(&screen, file, HelpEngine::ShowContext, 1000));
    ASSERT_NE(engine.window(), nullptr);
    EXPECT_TRUE(engine.window()->isVisible());
    EXPECT_EQ(engine.currentSection(), QStringLiteral("1000"));

    EXPECT_TRUE(engine.call(&screen, file, HelpEngine::ShowContext, 1050));
    EXPECT_EQ(engine.currentSection(), QStringLiteral("1050"));
    // No section has 1999; the refusal leaves the reader at 1050 instead of falling back to the
    // contents.
    EXPECT_FALSE(engine.call(&screen, file, HelpEngine::ShowContext, 1999));
    EXPECT_EQ(engine.currentSection(), QStringLiteral("1050"));

    EXPECT_TRUE(engine.call(&screen, file, HelpEngine::Contents, 0));
    EXPECT_EQ(engine.currentSection(), QString());
    EXPECT_TRUE(engine.call(&screen, file, HelpEngine::HelpOnHelp, 0));
    EXPECT_EQ(engine.currentSection(), QStringLiteral("help-on-help"));

    EXPECT_TRUE(engine.call(&screen, file, HelpEngine::Quit, 0));
    EXPECT_EQ(engine.window(), nullptr);
}

TEST(Help, MissingFileIsRefusedAndOpensNoWindow)
{
    bx::test::ScratchDir dir;
    HelpEngine engine;
    EXPECT_FALSE(engine.call(nullptr, dir.file("Bursalixhelp.html"), HelpEngine::ShowContext, 1000));
    EXPECT_FALSE(engine.call(nullptr, dir.file("Bursalixhelp.html"), HelpEngine::Contents, 0));
    EXPECT_EQ(engine.window(), nullptr);
}

TEST(Help, WindowClosedWithItsScreenIsOpenedAgain)
{
    bx::test::ScratchDir dir;
    const QString file = writeHelpFile(dir);
    HelpEngine engine;
    // On the heap, so that the test itself decides when the screen dies.
    auto *screen = new QWidget;
    ASSERT_TRUE(engine.call(screen, file, HelpEngine::ShowContext, 1000));
    delete screen;                          // the help window went with its screen
    EXPECT_EQ(engine.window(), nullptr);
    EXPECT_TRUE(engine.call(nullptr, file, HelpEngine::ShowContext, 1050));
    EXPECT_NE(engine.window(), nullptr);
    engine.call(nullptr, file, HelpEngine::Quit, 0);
}
