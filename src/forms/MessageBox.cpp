/*
 * Asks the user a question or shows a notice through one replaceable service. Each call goes to
 * the installed service, or to the Qt message box when none is installed. The scripted service
 * installs itself for its lifetime, answers from a queue, records each box and reports mismatches
 * as test failures. A separate scope object names a screen area that the Qt box moves away from
 * once it is up. Both kinds of scope object put back the previous state when destroyed, so nested
 * ones must end in reverse order.
 */
#include "forms/MessageBox.h"

#include "forms/Screens.h"
#include "forms/TestDriver.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>

namespace bx::forms {

namespace {

// The low three bits choose the buttons; masking keeps the icon and default-button bits out of the
// comparison, so 0x123 compares as 3.
bool isYesNo(int style) { return (style & 7) == MsgYesNo; }
bool isYesNoCancel(int style) { return (style & 7) == MsgYesNoCancel; }

// The answers that a box of this style can give.
bool fitsStyle(int style, int reply)
{
    if (isYesNoCancel(style))
        return reply == ReplyYes || reply == ReplyNo || reply == ReplyCancel;
    if (isYesNo(style))
        return reply == ReplyYes || reply == ReplyNo;
    // Any other button set is treated as a plain OK box, as the Qt box does.
    return reply == ReplyOk;
}

// A default QRect is not valid, which means that no area is to be kept clear.
QRect g_keepClear;

} // namespace

KeepClear::KeepClear(const QRect &area) : m_previous(g_keepClear) { g_keepClear = area; }
KeepClear::~KeepClear() { g_keepClear = m_previous; }
QRect KeepClear::area() { return g_keepClear; }

// Tries below, above, right, then left of the area, taking the first side with room. On a 1000 x
// 800 screen at 0,0, with the area at 100,300 sized 400 x 200, a 300 x 150 box goes below, at
// 150,500. One 350 high fits neither below nor above (300 free each) and goes right, at 500,225.
QPoint placeClearOf(const QSize &box, const QRect &keepClear, const QRect &available)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow; a box larger than the screen starts at its left or top edge. The + 1 is there
    // because QRect's right() and bottom() are inclusive.
    const auto clampX = [&](int x) { return std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - box.width())); };
    const auto clampY = [&](int y) { return std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - box.height())); };
    const int centredX = keepClear.left() + (keepClear.width() - box.width()) / 2;
    const int centredY = keepClear.top() + (keepClear.height() - box.height()) / 2;
    if (available.bottom() + 1 - (keepClear.bottom() + 1) >= box.height())
        return QPoint(clampX(centredX), keepClear.bottom() + 1);
    if (keepClear.top() - available.top() >= box.height())
        return QPoint(clampX(centredX), keepClear.top() - box.height());
    if (available.right() + 1 - (keepClear.right() + 1) >= box.width())
        return QPoint(keepClear.right() + 1, clampY(centredY));
    if (keepClear.left() - available.left() >= box.width())
        return QPoint(keepClear.left() - box.width(), clampY(centredY));
    // No side has room, so the box may cover part of the area.
    return QPoint(clampX(centredX), available.top());
}

int titleBarWidth(const QWidget &window, const QString &title)
{
    // The title's text, and room for the window's icon and its buttons.
    QFont font = window.font();
    font.setBold(true);
    // Allows four bar heights, each at least 20 pixels: a bar of 30 adds 120, one of 12 adds 80.
    const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QFontMetrics(font).horizontalAdvance(title) + 4 * std::max(bar, 20);
}

namespace {

// The platform's boxes, shown with Qt's: plain text, icon and buttons by style.
class RealMessages : public MessageService
{
public:
    int show(const QString &text, int style, const QString &title) override
    {
        QWidget *parent = Screens::active() ? Screens::active() : QApplication::activeWindow();
        QMessageBox box(parent);
        box.setWindowTitle(title);
        // Without this Qt would guess the format and could read text with tags as markup.
        box.setTextFormat(Qt::PlainText);
        QString lines = text;
        // Pairs go first; otherwise each "\r\n" would turn into two line breaks.
        lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        lines.replace('\r', '\n');
        box.setText(lines);
        // The icon bits are compared as one number: 48 is 16 and 32 together, so testing single
        // bits would confuse the icons.
        switch (style & 0x70) {
        case 16: box.setIcon(QMessageBox::Critical); break;
        case 32: box.setIcon(QMessageBox::Question); break;
        case 48: box.setIcon(QMessageBox::Warning); break;
        case 64: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        if (isYesNoCancel(style)) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Yes);
            // Esc or closing the window then answers Cancel.
            box.setEscapeButton(QMessageBox::Cancel);
        } else if (isYesNo(style)) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            // Only the yes/no box heeds the 0x100 bit; with Cancel present, Yes stays the default.
            box.setDefaultButton((style & 0x100) ? QMessageBox::No : QMessageBox::Yes);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
            box.setDefaultButton(QMessageBox::Ok);
        }
        // A box is never narrower than its title (a short message would cut it).
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addItem(new QSpacerItem(titleBarWidth(box, title), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
        const QRect keepClear = KeepClear::area();
        if (keepClear.isValid()) {
            // Once the box is up and has its size: off what it asks about.
            QTimer::singleShot(0, &box, [&box, keepClear] {
                const QScreen *screen = box.screen();
                const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), keepClear.bottomRight());
                box.move(placeClearOf(box.frameGeometry().size(), keepClear, available));
            });
        }
        box.exec();
        const auto clicked = box.standardButton(box.clickedButton());
        // Whatever is not an expected button falls to the last reply: Cancel here, No for a yes/no
        // box.
        if (isYesNoCancel(style))
            return clicked == QMessageBox::Yes ? ReplyYes : clicked == QMessageBox::No ? ReplyNo : ReplyCancel;
        if (isYesNo(style))
            return clicked == QMessageBox::Yes ? ReplyYes : ReplyNo;
        return ReplyOk;
    }
};

RealMessages g_real;
MessageService *g_service = nullptr;

} // namespace

int messageBox(const QString &text, int style, const QString &title)
{
    return (g_service ? g_service : &g_real)->show(text, style, title);
}

// The service is not owned and must stay alive while installed; nullptr brings the Qt boxes back.
void setMessageService(MessageService *service) { g_service = service; }

MessageService *messageService() { return g_service; }

ScriptedMessages::ScriptedMessages() : m_previous(g_service) { g_service = this; }

// Answers left over mean that an expected box never came, which is reported as a failure.
ScriptedMessages::~ScriptedMessages()
{
    if (!m_answers.empty())
        reportTestFailure(QStringLiteral("%1 answer(s) queued for message boxes that never came").arg(m_answers.size()));
    g_service = m_previous;
}

int ScriptedMessages::show(const QString &text, int style, const QString &title)
{
    // The fallback reply, returned when no answer is queued or the queued one does not fit, so the
    // caller can carry on.
    int reply = isYesNo(style) || isYesNoCancel(style) ? ReplyYes : ReplyOk;
    if (m_answers.empty()) {
        ++m_unexpected;
        // Title and text go in with one arg() call, so a "%3" inside the title is not replaced by
        // the text.
        reportTestFailure(QStringLiteral("Unexpected message box (style %1, title \"%2\"): \"%3\"")
                              .arg(style).arg(title, text));
    } else {
        const int answer = m_answers.front();
        // Taken off before the check, so an answer that does not fit is used up and the next box
        // gets the next answer.
        m_answers.pop_front();
        if (fitsStyle(style, answer))
            reply = answer;
        else
            reportTestFailure(QStringLiteral("Answer %1 does not fit the box of style %2: \"%3\"")
                                  .arg(answer).arg(style).arg(text));
    }
    // Unexpected boxes are recorded too, with the reply actually returned.
    m_boxes.push_back({text, style, title, reply});
    return reply;
}

QStringList ScriptedMessages::texts() const
{
    QStringList texts;
    for (const Box &box : m_boxes)
        texts << box.text;
    return texts;
}

} // namespace bx::forms
