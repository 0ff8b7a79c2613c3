#pragma once
#include "forms/Screen.h"

#include <QByteArray>
#include <QFile>

// frm_auditlog: the log file, page by page, starting at its end, in a
// read-only box. Only one page of the file is held at a time; the line that a
// page boundary cuts in two is shown joined. Opened modally; it needs nothing
// from its opener.
class frm_auditlog : public bx::forms::Screen
{
public:
    frm_auditlog();

    // The size of a page of the log, in bytes.
    static constexpr qint64 kPageSize = 2096;

    static const QByteArray kBeginningMarker;
    static const QByteArray kEndMarker;

    void load() override;
    void activate() override;

private:
    enum Read_Mode : quint8 { Read_Next = 1, Read_Previous = 2, Read_First = 3, Read_Last = 4 };

    void cmd_Up_Click();
    void cmd_Down_Click();
    void mnu_exit_Click();

    qint16 Open_Log_File();
    qint16 Read_Log_Page(Read_Mode mode);
    void Split_Log_Page(QByteArray &head, QByteArray &tail);
    void Show_Text(const QByteArray &text);

    // The log as the viewer reads it: opened read-only, so the error report
    // goes on appending meanwhile.
    QFile m_file;
    qint32 m_currentPage = 0;
    qint32 m_pageCount = 0;
    // The page read last, its part before its first line end (that line end
    // included) and its part after its last line end. Kept as bytes: the log
    // is UTF-8, and only whole lines are decoded for display, so that a
    // character cut by a page boundary comes back whole.
    QByteArray m_pageText;
    QByteArray m_head;
    QByteArray m_tail;
};
