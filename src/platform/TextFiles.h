#pragma once
#include <QByteArray>
#include <QString>

namespace bx::platform {

// The text of a file written on the office's machines: a UTF-8 byte-order
// mark is skipped; the bytes are read as UTF-8 when they are valid UTF-8 and
// as Windows-1252 otherwise (editors and spreadsheets there save in either).
QString decodeOfficeText(const QByteArray &bytes);

} // namespace bx::platform
