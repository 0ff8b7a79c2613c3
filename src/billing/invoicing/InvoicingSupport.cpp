/*
 * Shows message boxes and leaves each reply in the shared Msg_Reply as well as returning it, and
 * hides or shows another screen by name. The screen is looked up among the loaded ones, so a name
 * that is not loaded does nothing.
 */
#include "billing/invoicing/InvoicingSupport.h"

#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/Globals.h"

namespace bx::invoicing {

int showBox(const QString &text, int style)
{
    Msg_Reply = qint16(bx::forms::messageBox(text, style, App_Title));
    return Msg_Reply;
}

namespace {
bx::forms::Screen *loadedScreen(const QString &name)
{
    for (bx::forms::Screen *screen : bx::forms::Screens::loadedScreens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}
} // namespace

void hideScreenNamed(const QString &name)
{
    if (bx::forms::Screen *screen = loadedScreen(name))
        bx::forms::Screens::hide(*screen);
}

void showScreenNamed(const QString &name)
{
    if (bx::forms::Screens::shuttingDown())
        return;
    if (bx::forms::Screen *screen = loadedScreen(name))
        bx::forms::Screens::show(*screen);
}

} // namespace bx::invoicing
