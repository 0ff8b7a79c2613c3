#pragma once
#include <QString>

// What the automated-invoicing and selection screens share.
namespace bx::invoicing {

inline const QString kCrLf = QStringLiteral("\r\n");

// A box titled App_Title; the answer is left in Msg_Reply and returned.
int showBox(const QString &text, int style);

// Hides or shows the loaded screen of that system name (the screens that open
// these two sit above them, so they are found by name). Nothing is shown once
// the program shuts down.
void hideScreenNamed(const QString &name);
void showScreenNamed(const QString &name);

} // namespace bx::invoicing
