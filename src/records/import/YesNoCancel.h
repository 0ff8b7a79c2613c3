#pragma once
#include <QString>

namespace bx::forms {
class MessageService;
}

namespace bx::records {

// The Cancel reply of a Yes / No / Cancel box.
inline constexpr int kReplyCancel = 2;

// A Yes / No / Cancel box without an icon (style 3), which the program's
// message service does not offer yet: plain text, the given title; returns
// Yes 6, No 7 or Cancel 2 (closing the box counts as Cancel).
int yesNoCancelBox(const QString &text, const QString &title);

// Tests: a service that answers these boxes in place of the real one
// (nullptr restores it). It is asked with style 3.
void setYesNoCancelService(bx::forms::MessageService *service);

} // namespace bx::records
