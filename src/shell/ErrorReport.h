#pragma once
#include <QString>

// The run-time error in flight when a procedure reports a failure: its number
// and description (number 0 or less: none). Handed to Report_Error explicitly.
struct Pending_Error
{
    long number = 0;
    QString description;
};

#include <exception>

namespace bx {
// The error in flight from a caught exception, as Report_Error takes it: the
// engine's number and text for an engine error, else 3000 and its text.
Pending_Error pendingError(const std::exception &error);
} // namespace bx

// The one error and event report: appends a line to the log and, unless the
// code is 200000 (log only), shows a message box titled App_Title with the
// given style; the reply is left in Msg_Reply.
//   code 0 and 300009: the pending error is added to the line and the box, and
//     the error list of Main_Workspace to the line when its last entry is
//     another error than the pending one;
//   every other code: the message as passed.
// `where` is usually the calling procedure's name. A null QString() means no
// where text (the line ends in " ."); an empty one ("") is a where text that
// is empty (the line ends in " :  .").
void Report_Error(long code, const QString &message, int style, const QString &moduleCode,
                  const QString &where, const Pending_Error &pending = {});

// Appends one line to the log file (Log_File_Path): the date and time, " -- "
// and the text, in UTF-8 with CR LF. Does nothing when the path is blank; never
// fails visibly.
void Write_Log_Line(const QString &text);
