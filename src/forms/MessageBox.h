#pragma once
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

class QWidget;

namespace bx::forms {

// Style flags of a message box, as the program passes them.
enum MsgStyle : int {
    MsgOk = 0,                 // OK
    MsgYesNoCancel = 3,        // Yes / No / Cancel
    MsgYesNo = 4,              // Yes / No
    MsgStop = 16,              // OK with the stop icon
    MsgQuestionYesNo = 36,     // Yes / No with the question icon
    MsgInformation = 64,       // OK with the information icon
    MsgExclamationYesNo = 68,  // Yes / No with the information icon, as the program uses 68
};

// Replies, as the program tests them.
enum MsgReply : int { ReplyOk = 1, ReplyCancel = 2, ReplyYes = 6, ReplyNo = 7 };

// The one service through which every message box is shown. The text is
// always plain text; CR LF (or LF) breaks a line.
class MessageService
{
public:
    virtual ~MessageService() = default;
    virtual int show(const QString &text, int style, const QString &title) = 0;
};

// Shows a box through the installed service and returns its reply.
int messageBox(const QString &text, int style, const QString &title);

// The width a window needs for its whole title on its title bar.
int titleBarWidth(const QWidget &window, const QString &title);

// While one lives, message boxes are placed so as not to cover that part of
// the display (global pixels): a question about what a screen shows leaves
// it readable. The innermost one counts.
class KeepClear
{
public:
    explicit KeepClear(const QRect &area);
    ~KeepClear();
    KeepClear(const KeepClear &) = delete;
    KeepClear &operator=(const KeepClear &) = delete;
    // The area to keep clear now; empty when none.
    static QRect area();

private:
    QRect m_previous;
};

// Where a box of that size (frame included) goes so as not to cover keepClear:
// below it, else above, else to its right, else to its left, each inside the
// available area; where none fits, at the area's top, over as little as may be.
QPoint placeClearOf(const QSize &box, const QRect &keepClear, const QRect &available);

// Installs a service (tests install a ScriptedMessages); nullptr restores the real one.
void setMessageService(MessageService *service);
// The service installed now; nullptr while the real one is in use.
MessageService *messageService();

// A scripted stand-in for tests: records every box and answers from a queue.
// A box with no answer queued is an unexpected box: it is recorded, answered
// with the box's default (OK or Yes), counted in unexpected() and reported as a
// test failure (see TestDriver.h); so is an answer that the box cannot give,
// and answers still queued when the script ends.
class ScriptedMessages : public MessageService
{
public:
    struct Box { QString text; int style; QString title; int reply; };
    ScriptedMessages();                 // installs itself
    ~ScriptedMessages() override;       // restores the real service
    void answer(int reply) { m_answers.push_back(reply); }
    int show(const QString &text, int style, const QString &title) override;
    const std::vector<Box> &boxes() const { return m_boxes; }
    QStringList texts() const;          // the boxes' texts, in order
    int unexpected() const { return m_unexpected; }
    int pendingAnswers() const { return int(m_answers.size()); }

private:
    std::deque<int> m_answers;
    std::vector<Box> m_boxes;
    int m_unexpected = 0;
    MessageService *m_previous = nullptr;
};

} // namespace bx::forms
