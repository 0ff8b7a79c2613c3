#include "shell/ScreenLoaders.h"

#include "forms/Screens.h"

#include <QHash>

namespace bx::screens {

namespace {

QHash<QString, ScreenLoader> &programLoaders()
{
    // A function-local static is built on first use, whatever the order in which other static
    // objects start.
    static QHash<QString, ScreenLoader> loaders;
    return loaders;
}

QHash<QString, ScreenLoader> &standIns()
{
    static QHash<QString, ScreenLoader> loaders;
    return loaders;
}

} // namespace

void registerScreen(const QString &name, ScreenLoader loader)
{
    programLoaders().insert(name, std::move(loader));
}

QStringList registeredScreens()
{
    QStringList names = programLoaders().keys();
    names.sort();
    return names;
}

void setStandIn(const QString &name, ScreenLoader loader)
{
    if (loader)
        standIns().insert(name, std::move(loader));
    else
        standIns().remove(name);
}

bx::forms::Screen *loadScreen(const QString &name)
{
    if (bx::forms::Screen *screen = loadedScreen(name))
        return screen;
    // value() of an unknown name gives an empty loader, which the next line turns into nullptr.
    const ScreenLoader loader = standIns().contains(name) ? standIns().value(name) : programLoaders().value(name);
    return loader ? loader() : nullptr;
}

bx::forms::Screen *loadedScreen(const QString &name)
{
    for (bx::forms::Screen *screen : bx::forms::Screens::loadedScreens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

void hideScreen(const QString &name)
{
    if (bx::forms::Screen *screen = loadedScreen(name))
        bx::forms::Screens::hide(*screen);
}

void showScreen(const QString &name)
{
    if (bx::forms::Screens::shuttingDown())
        return;
    if (bx::forms::Screen *screen = loadedScreen(name))
        bx::forms::Screens::show(*screen);
}

} // namespace bx::screens
