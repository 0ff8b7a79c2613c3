#include "shell/screens/LogViewer.h"

#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"

#include <QDir>
#include <QFileInfo>

using namespace bx::forms;

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

const ScreenSpec kScreen{.name = "frm_auditlog", .caption = "Audit Log Viewer", .left = 492, .top = 1872,
                         .width = 9360, .height = 5832, .controlBox = false, .minButton = false};

const ControlSpec kControls[] = {
    {.kind = Kind::TextBox, .name = "txt_Audit", .left = 105, .top = 240, .width = 8250, .height = 5235,
     .tabIndex = 0, .locked = true, .multiLine = true, .scrollBars = HorizontalBar},
    {.kind = Kind::CommandButton, .name = "cmd_Up", .caption = "Page &Up", .left = 8490, .top = 750,
     .width = 705, .height = 510, .tabIndex = 1},
    {.kind = Kind::CommandButton, .name = "cmd_Down", .caption = "Page &Down", .left = 8460, .top = 1665,
     .width = 765, .height = 510, .tabIndex = 2},
};

const MenuSpec kMenus[] = {
    {.name = "mnu_exit", .caption = "E&xit"},
    {.name = "mnu_help", .caption = "&Help"},
};

constexpr qint32 kHelpContext = 1010;

// Why the log could not be opened, numbered as the program's file errors are.
struct Open_Failure
{
    long number;
    QString description;
};

Open_Failure openFailure(const QFile &file)
{
    const QString path = file.fileName();
    const QFileInfo info(path);
    if (bx::trimBlanks(path).isEmpty())
        return {52, QStringLiteral("Bad file name or number")};
    if (info.isDir())
        return {75, QStringLiteral("Path/File access error")};
    if (!info.exists())
        return QFileInfo(info.absolutePath()).isDir() ? Open_Failure{53, QStringLiteral("File not found")}
                                                      : Open_Failure{76, QStringLiteral("Path not found")};
    if (file.error() == QFileDevice::PermissionsError)
        return {70, QStringLiteral("Permission denied")};
    return {75, QStringLiteral("Path/File access error")};
}

// A UTF-8 continuation byte (10xxxxxx).
bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// How many bytes at the end of text begin a character that the text does not finish.
qsizetype unfinishedCharacter(const QByteArray &text)
{
    qsizetype start = text.size();
    while (start > 0 && text.size() - start < 3 && isContinuation(text.at(start - 1)))
        --start;
    if (start == 0)
        return 0;
    const auto lead = static_cast<unsigned char>(text.at(start - 1));
    const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const qsizetype have = text.size() - (start - 1);
    return have < length ? have : 0;
}

// How many bytes at the start of text end a character begun before it.
qsizetype finishingBytes(const QByteArray &text)
{
    qsizetype count = 0;
    while (count < text.size() && count < 3 && isContinuation(text.at(count)))
        ++count;
    return count;
}

} // namespace

const QByteArray frm_auditlog::kBeginningMarker = QByteArrayLiteral("  --  Beginning of File  --  ");
const QByteArray frm_auditlog::kEndMarker = QByteArrayLiteral("  --  End of File  --  ");

frm_auditlog::frm_auditlog() : Screen(kScreen, kControls, kMenus)
{
    onClick("cmd_Up", [this] { cmd_Up_Click(); });
    onClick("cmd_Down", [this] { cmd_Down_Click(); });
    onClick("mnu_exit", [this] { mnu_exit_Click(); });
    onClick("mnu_help", [this] { Show_Help(*this, 1, kHelpContext); });
}

void frm_auditlog::load()
{
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
}

void frm_auditlog::activate()
{
    textBox("txt_Audit")->setText(QString());
    m_head.clear();
    m_tail.clear();
    m_pageText.clear();
    if (!Open_Log_File()) {
        // Nothing to page through.
        button("cmd_Up")->setEnabled(false);
        button("cmd_Down")->setEnabled(false);
        return;
    }
    m_pageCount = qint32(1 + m_file.size() / kPageSize);
    if (!Read_Log_Page(Read_Last)) {
        Screens::unload(*this);
        return;
    }
    Split_Log_Page(m_head, m_tail);
    Show_Text(m_pageText + m_tail);
}

void frm_auditlog::cmd_Up_Click()
{
    if (!Read_Log_Page(Read_Previous))
        return;
    QByteArray head;
    QByteArray tail;
    Split_Log_Page(head, tail);
    // The old head finishes the line that this page's tail begins.
    Show_Text(m_pageText + tail + m_head);
    m_head = head;
    m_tail = tail;
}

void frm_auditlog::cmd_Down_Click()
{
    if (!Read_Log_Page(Read_Next))
        return;
    QByteArray head;
    QByteArray tail;
    Split_Log_Page(head, tail);
    // The old tail and the new head are the two halves of the line cut by the boundary.
    Show_Text(m_tail + head + m_pageText);
    m_head = head;
    m_tail = tail;
}

void frm_auditlog::mnu_exit_Click()
{
    m_file.close();
    Screens::unload(*this);
}

qint16 frm_auditlog::Open_Log_File()
{
    m_file.close();
    m_file.setFileName(Log_File_Path);
    if (bx::trimBlanks(Log_File_Path).isEmpty() || QFileInfo(Log_File_Path).isDir()
        || !m_file.open(QIODevice::ReadOnly)) {
        const Open_Failure failure = openFailure(m_file);
        bx::showBox(QStringLiteral("Could not open Audit Log File, error:") + QString::number(failure.number)
                        + QStringLiteral(" - ") + failure.description,
                    MsgStop);
        return bx::kFalse16;
    }
    return bx::kTrue16;
}

qint16 frm_auditlog::Read_Log_Page(Read_Mode mode)
{
    qint32 page = m_currentPage;
    switch (mode) {
    case Read_First: page = 1; break;
    case Read_Last: page = m_pageCount; break;
    case Read_Next: page = m_currentPage + 1; break;
    case Read_Previous: page = qMax(m_currentPage - 1, 1); break;
    }

    QByteArray buffer;
    if (m_file.seek(qint64(page - 1) * kPageSize))
        buffer = m_file.read(kPageSize);
    if (m_file.error() != QFileDevice::NoError) {
        bx::showBox(QStringLiteral("Could not read Audit Log File, error:57 - Device I/O error"), MsgStop);
        m_file.unsetError();
        return bx::kFalse16;   // the page shown stays the current one
    }
    m_currentPage = page;
    // A page that the file fills only in part is the end of the file.
    const bool reachedEnd = buffer.size() < kPageSize;
    const qsizetype nul = buffer.indexOf('\0');
    m_pageText = nul >= 0 ? buffer.left(nul) : buffer;

    button("cmd_Up")->setEnabled(true);
    button("cmd_Down")->setEnabled(true);
    if (m_currentPage == 1) {
        m_pageText = kCrLf + kBeginningMarker + kCrLf + m_pageText;
        button("cmd_Up")->setEnabled(false);
    }
    if (reachedEnd) {
        m_pageText += kCrLf + kEndMarker + kCrLf;
        button("cmd_Down")->setEnabled(false);
    }
    return bx::kTrue16;
}

void frm_auditlog::Split_Log_Page(QByteArray &head, QByteArray &tail)
{
    head.clear();
    tail.clear();
    if (m_pageText.isEmpty())
        return;
    const qsizetype first = m_pageText.indexOf(kCrLf);
    if (first >= 0) {
        const qsizetype last = m_pageText.lastIndexOf(kCrLf);
        head = m_pageText.left(first + 2);
        tail = m_pageText.mid(last + 2);
        m_pageText = m_pageText.mid(first + 2, last - first);
        return;
    }
    // A page inside a line longer than a page: it is shown once, as it
    // stands; only the bytes of a character that a boundary cuts go with
    // the neighbouring page, so that the character is decoded whole.
    head = m_pageText.left(finishingBytes(m_pageText));
    tail = m_pageText.right(unfinishedCharacter(m_pageText.mid(head.size())));
    m_pageText = m_pageText.mid(head.size(), m_pageText.size() - head.size() - tail.size());
}

void frm_auditlog::Show_Text(const QByteArray &text)
{
    textBox("txt_Audit")->setText(QString::fromUtf8(text));
}
