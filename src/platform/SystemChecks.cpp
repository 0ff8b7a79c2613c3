/*
 * Answers two start-up questions, each through a replaceable function kept in a function-local
 * static: a function that has been set decides alone, and without one the built-in answer applies.
 */
#include "platform/SystemChecks.h"

#include <QGuiApplication>
#include <QScreen>

namespace bx::platform {

namespace {

constexpr int kLoadedHandle = 33;   // the smallest value that counts as a handle

LibraryLoader &libraryLoader()
{
    static LibraryLoader loader;
    return loader;
}

PaletteTest &paletteTest()
{
    static PaletteTest test;
    return test;
}

} // namespace

int loadLibraryCode(const QString &name)
{
    if (libraryLoader())
        return libraryLoader()(name);
    return kLoadedHandle;
}

void setLibraryLoader(LibraryLoader loader)
{
    libraryLoader() = std::move(loader);
}

bool hasPaletteDisplay()
{
    if (paletteTest())
        return paletteTest()();
    // Without a primary screen the answer is false; a depth of 8 counts as palette-based, 24 does
    // not.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->depth() <= 8;
}

void setPaletteTest(PaletteTest test)
{
    paletteTest() = std::move(test);
}

} // namespace bx::platform
