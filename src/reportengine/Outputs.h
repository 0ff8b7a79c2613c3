#pragma once
#include "reportengine/Document.h"

#include <QByteArray>
#include <QString>

class QPrinter;

namespace bx::report {

// The content of a data file of one of the engine's file types (CR LF lines).
QByteArray fileContent(const Document &document, int fileType);

// Writes a file of the given type: to a temporary file beside the target,
// renamed into place when complete. Fails with FileWriteFailed.
void writeFile(const Document &document, int fileType, const QString &path);

// Prints every page on the printer, copies times where the printer cannot
// make copies itself. Fails with PrintFailed.
void printDocument(const Document &document, QPrinter &printer, int copies);

// Gives the printer the document's paper and orientation.
void setUpPrinter(const Document &document, QPrinter &printer);

} // namespace bx::report
