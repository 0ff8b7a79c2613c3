/*
 * Tests messageBox along two routes. While a ScriptedMessages object is alive, boxes are recorded
 * and answered from a queue, and surprises go to a failure reporter. Without one, a real
 * QMessageBox opens and blocks its caller, so a polling timer inspects it and clicks a button from
 * within the modal loop. The last tests cover placement: first as a calculation on rectangles,
 * then with a shown box that must stay off the area a KeepClear object holds during its lifetime.
 */
#include "TestScreens.h"

#include "forms/MessageBox.h"
#include "forms/TestDriver.h"

#include <gtest/gtest.h>

using namespace formstest;

TEST(ScriptedMessages, RecordsEveryBoxAndAnswersFromTheQueue)
{
    ScriptedMessages boxes;
    // Answers are queued before the boxes come and are used in the same order: No goes to the
    // delete question, OK to the notice.
    boxes.answer(ReplyNo);
    boxes.answer(ReplyOk);
    EXPECT_EQ(messageBox("Do you really want to delete Smith", MsgQuestionYesNo, "Bursalix 2.2"), ReplyNo);
    EXPECT_EQ(messageBox("There are no records", MsgOk, "Bursalix 2.2"), ReplyOk);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].style, 36);
    EXPECT_EQ(boxes.boxes()[0].title, "Bursalix 2.2");
    EXPECT_EQ(boxes.boxes()[0].reply, ReplyNo);
    EXPECT_EQ(boxes.texts(), QStringList({"Do you really want to delete Smith", "There are no records"}));
    EXPECT_EQ(boxes.unexpected(), 0);
    EXPECT_EQ(boxes.pendingAnswers(), 0);
}

TEST(ScriptedMessages, AnUnexpectedBoxOrAnUnusedAnswerIsAFailure)
{
    QStringList failures;
    // Collects the reports, which would otherwise fail this very test. The lambda refers to the
    // local list, so it must be replaced before the list goes out of scope.
    setTestFailureReporter([&](const QString &message) { failures << message; });
    {
        ScriptedMessages boxes;
        // With nothing queued, the box is reported as a failure but still returns a reply that
        // fits its buttons.
        EXPECT_EQ(messageBox("Have you finished working with BURSALIX?", MsgQuestionYesNo, "t"), ReplyYes);
        EXPECT_EQ(boxes.unexpected(), 1);
        boxes.answer(ReplyYes);
        EXPECT_EQ(messageBox("Please select a file", MsgInformation, "t"), ReplyOk);   // Yes does not fit an OK box
        // Stays unused, so the end of this block reports it as the third failure, after the
        // unexpected box and the unfitting answer. The block must therefore close before the
        // reporter is put back.
        boxes.answer(ReplyNo);
    }
    setTestFailureReporter([](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    ASSERT_EQ(failures.size(), 3);
    EXPECT_TRUE(failures[0].contains("Have you finished working with BURSALIX?"));
    EXPECT_TRUE(failures[1].contains("Please select a file"));
    EXPECT_TRUE(failures[2].contains("never came"));
}

TEST(ScriptedMessages, NestRestoringTheServiceBefore)
{
    ScriptedMessages outer;
    {
        ScriptedMessages inner;
        inner.answer(ReplyOk);
        messageBox("inner", MsgOk, "t");
    }
    // With inner gone, outer answers again. The box that inner took is not in outer's record.
    outer.answer(ReplyNo);
    EXPECT_EQ(messageBox("outer", MsgExclamationYesNo, "t"), ReplyNo);
    EXPECT_EQ(outer.texts(), QStringList({"outer"}));
}

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

// Shows a real box and returns its reply; once the box is up, onUp gets it
// (and closes it).
int showRealBox(const QString &text, int style, const QString &title, const std::function<void(QMessageBox &)> &onUp)
{
    QTimer poll;
    // messageBox does not return until the box is closed, so the inspection has to run from a
    // timer inside its event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *seen = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A tick can come before the box is on view; the next one tries again 5 ms later.
        if (!seen || !seen->isVisible())
            return;
        // Stopped before the callback, because a callback may leave the box open for a while and a
        // further tick would then call it a second time.
        poll.stop();
        onUp(*seen);
    });
    poll.start(5);
    return messageBox(text, style, title);
}

} // namespace

TEST(RealMessageBox, ShowsPlainTextLinesUnderTheTitleWithTheStylesIconAndButtons)
{
    // Each row gives a style with the icon, the set of buttons and the reply expected from
    // clicking the default button.
    struct Case { int style; QMessageBox::Icon icon; QMessageBox::StandardButtons buttons; int reply; };
    const Case cases[] = {
        {MsgOk, QMessageBox::NoIcon, QMessageBox::Ok, ReplyOk},
        {MsgYesNoCancel, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, ReplyYes},
        {MsgYesNo, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, ReplyYes},
        {MsgStop, QMessageBox::Critical, QMessageBox::Ok, ReplyOk},
        {MsgQuestionYesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, ReplyYes},
        {MsgInformation, QMessageBox::Information, QMessageBox::Ok, ReplyOk},
        {MsgExclamationYesNo, QMessageBox::Information, QMessageBox::Yes | QMessageBox::No, ReplyYes},
    };
    for (const Case &c : cases) {
        bool seen = false;
        QString text, title;
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        // The text carries tags and a CRLF to show how both are treated: the tags stay as literal
        // characters, and "\r\n" reaches the box as "\n".
        const int reply = showRealBox("<b>Cannot run</b> more than one instance of this program. \r\nEnding this instance.",
                                      c.style, "Bursalix 2.2", [&](QMessageBox &box) {
                                          seen = true;
                                          text = box.text();
                                          title = box.windowTitle();
                                          format = box.textFormat();
                                          icon = box.icon();
                                          buttons = box.standardButtons();
                                          box.defaultButton()->click();   // Enter: Yes on a Yes/No box
                                      });
        ASSERT_TRUE(seen) << c.style;
        EXPECT_EQ(reply, c.reply) << c.style;
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(text, "<b>Cannot run</b> more than one instance of this program. \nEnding this instance.");
        EXPECT_EQ(title, "Bursalix 2.2");
        EXPECT_EQ(icon, c.icon) << c.style;
        EXPECT_EQ(buttons, c.buttons) << c.style;
    }
}

TEST(RealMessageBox, IsAtLeastAsWideAsItsTitle)
{
    const QString title = QStringLiteral("Bursalix 2.2 - Pupil Import Of The Autumn Term");
    int width = 0, needed = 0;
    showRealBox("Done", MsgOk, title, [&](QMessageBox &box) {
        // Both widths are measured while the box is up, since they depend on the live window.
        width = box.width();
        needed = titleBarWidth(box, title);
        box.defaultButton()->click();
    });
    EXPECT_GT(needed, QFontMetrics(QApplication::font()).horizontalAdvance(title));
    EXPECT_GE(width, needed);
}

TEST(RealMessageBox, IsPlacedClearOfWhatItAsksAbout)
{
    const QRect display(0, 0, 1280, 1000);
    const QSize box(300, 120);
    struct Case { const char *where; QRect keepClear; QPoint at; };
    // The rows follow the order of preference: below, above, right, left, then the top. Below is
    // centred on the kept area: x = 100 + (600 - 300) / 2 = 250, y = 100 + 400 = 500. In the
    // second row, below would end at 960 + 120 = 1080, past 1000, so the box goes above at 400 -
    // 120 = 280. In the last row, centring gives x = 1040, which is pulled back to 1280 - 300 =
    // 980.
    const Case cases[] = {
        {"below", QRect(100, 100, 600, 400), QPoint(250, 500)},
        {"above, no room below", QRect(100, 400, 600, 560), QPoint(250, 280)},
        {"to the right, no room above or below", QRect(0, 50, 700, 900), QPoint(700, 440)},
        {"to the left", QRect(400, 50, 880, 900), QPoint(100, 440)},
        {"at the top when nothing fits", QRect(0, 0, 1280, 1000), QPoint(490, 0)},
        {"below, kept inside the display", QRect(1100, 100, 180, 300), QPoint(980, 400)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        const QPoint at = placeClearOf(box, c.keepClear, display);
        EXPECT_EQ(at, c.at);
        EXPECT_TRUE(display.contains(QRect(at, box)));
    }
    EXPECT_FALSE(KeepClear::area().isValid());
    {
        // The area is set for this object's scope and is invalid again once the block ends.
        const KeepClear clear(QRect(1, 2, 3, 4));
        EXPECT_EQ(KeepClear::area(), QRect(1, 2, 3, 4));
    }
    EXPECT_FALSE(KeepClear::area().isValid());
}

TEST(RealMessageBox, AShownBoxLeavesTheKeptAreaUncovered)
{
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    // Keeps the upper half of the screen clear, which leaves the lower half for the box. The
    // object must outlive the final check, which reads the area again.
    const KeepClear clear(QRect(screen.left(), screen.top(), screen.width(), screen.height() / 2));
    QRect frame;
    showRealBox("Is this the header record?", MsgYesNoCancel, "Bursalix 2.2", [&frame](QMessageBox &box) {
        QTimer::singleShot(20, &box, [&frame, &box] {   // once it has been placed
            frame = box.frameGeometry();
            box.defaultButton()->click();
        });
    });
    // An empty rectangle intersects nothing, so the next check would pass without proof if the
    // frame had never been read.
    ASSERT_TRUE(frame.isValid());
    EXPECT_FALSE(frame.intersects(KeepClear::area())) << frame.y();
}
