#include "records/RecordPattern.h"

#include "engine/sql/DbError.h"
#include "forms/Controls.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/Globals.h"

#include <QLocale>

namespace bx::records {

void markPending(bx::forms::Control &field) { field.setBackColour(kPendingColour); }
void clearMark(bx::forms::Control &field) { field.setBackColour(kStoredColour); }
bool isMarkedPending(const bx::forms::Control &field) { return field.backColour() == kPendingColour; }

int showBox(const QString &text, int style)
{
    Msg_Reply = qint16(bx::forms::messageBox(text, style, App_Title));
    return Msg_Reply;
}

bool askSaveChanges()
{
    return showBox(QStringLiteral("You have made changes that") + QStringLiteral(" have not been stored in the database.")
                       + kCrLf + QStringLiteral("Do you wish to save the changes?"),
                   bx::forms::MsgQuestionYesNo)
           == bx::forms::ReplyYes;
}


bx::forms::Screen *loadedScreen(const QString &name)
{
    for (bx::forms::Screen *screen : bx::forms::Screens::loadedScreens())
        if (screen->name() == name)
            return screen;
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

bool isNumericText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        QLocale::system().toDouble(trimmed, &ok);
    return ok;
}

} // namespace bx::records
