#pragma once
#include <QString>

// The run-time error in flight when a procedure reports a failure: its number
// and description (number 0: none). Handed to Report_Error explicitly.
struct Pending_Error
{
    long number = 0;
    QString description;
};

// The one error and event report: appends a line to the log and, unless the
// code is 200000 (log only), shows a message box titled App_Title with the
// given style; the reply is left in Msg_Reply.
void Report_Error(long code, const QString &message, int style, const QString &moduleCode,
                  const QString &where, const Pending_Error &pending = {});

// Appends one line to the log file; never fails visibly.
void Write_Log_Line(const QString &text);
