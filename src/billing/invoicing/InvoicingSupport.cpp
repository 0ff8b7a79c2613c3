#include "billing/invoicing/InvoicingSupport.h"

#include "forms/MessageBox.h"
#include "shell/Globals.h"

namespace bx::invoicing {

int showBox(const QString &text, int style)
{
    Msg_Reply = qint16(bx::forms::messageBox(text, style, App_Title));
    return Msg_Reply;
}

} // namespace bx::invoicing
