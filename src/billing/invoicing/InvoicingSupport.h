#pragma once
#include <QString>

// What the automated-invoicing and selection screens share.
namespace bx::invoicing {

inline const QString kCrLf = QStringLiteral("\r\n");

// A box titled App_Title; the answer is left in Msg_Reply and returned.
int showBox(const QString &text, int style);

} // namespace bx::invoicing
