#pragma once
#include <QString>

// What the automated-invoicing and selection screens share.
namespace bx::invoicing {

inline const QString kCrLf = QStringLiteral("\r\n");

} // namespace bx::invoicing
