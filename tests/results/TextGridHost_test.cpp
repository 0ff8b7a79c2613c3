// The text grid on a screen's own text boxes and scroll bars.
#include "activities/results/TextGridHost.h"

#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace bx::forms;

namespace {

// Two columns of two rows of boxes, both bars, and a button to move to.
class frm_Grid : public Screen
{
public:
    frm_Grid() : Screen(kScreen, kControls), host(*this, grid)
    {
        // The columns must be set up before rows are added, and the redisplay at the end brings
        // the rows into the boxes.
        txg_Initialise(host, grid, 1, {{"A", kTxgEditable, -1}, {"B", kTxgEditable, -1}});
        // Three rows for two rows of boxes, so that there is something to scroll. Row 2 holds "a2"
        // and "b2".
        for (int row = 1; row <= 3; ++row)
            txg_add_row(host, grid, -1, {QStringLiteral("a%1").arg(row), QStringLiteral("b%1").arg(row)});
        txg_redisplay(host, grid);
    }
    static constexpr ScreenSpec kScreen{.name = "frm_Grid", .width = 4000, .height = 3000};
    // The cell boxes have no position here because the grid places them under the headers. Their
    // indexes run along the rows: 0 and 1 are the first visible row, 2 and 3 the second.
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::TextBox, .name = "txg_hdr", .index = 0, .left = 120, .top = 120, .width = 1200, .height = 300},
        {.kind = Kind::TextBox, .name = "txg_hdr", .index = 1, .left = 1400, .top = 120, .width = 1200, .height = 300},
        {.kind = Kind::TextBox, .name = "txg_element", .index = 0, .tabIndex = 1},
        {.kind = Kind::TextBox, .name = "txg_element", .index = 1, .tabIndex = 2},
        {.kind = Kind::TextBox, .name = "txg_element", .index = 2, .tabIndex = 3},
        {.kind = Kind::TextBox, .name = "txg_element", .index = 3, .tabIndex = 4},
        {.kind = Kind::VScrollBar, .name = "txg_VScroll", .width = 255, .tabStop = false},
        {.kind = Kind::HScrollBar, .name = "txg_HScroll", .tabStop = false},
        {.kind = Kind::CommandButton, .name = "cmd_Other", .caption = "Other", .left = 120, .top = 2000,
         .width = 1200, .height = 420, .tabIndex = 5},
    };

    // Declared before the host, which is given a reference to it: members are built in this order
    // and destroyed in reverse.
    Grid_State grid;
    Txg_Screen_Host host;
};

class TextGridHostTest : public ::testing::Test
{
protected:
    frm_Grid &open()
    {
        frm_Grid &screen = Screens::get<frm_Grid>();
        Screens::show(screen);
        TestDriver::settle();
        return screen;
    }
    // Mouse and drop events are sent to the line edit inside the control, since that is the widget
    // that would receive them from Qt.
    static QLineEdit *edit(frm_Grid &screen, int element) { return screen.textBox("txg_element", element)->lineEdit(); }
    // A press and a release that arrive together.
    static void clickBox(frm_Grid &screen, int element)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(edit(screen, element), &press);
        QApplication::sendEvent(edit(screen, element), &release);
        TestDriver::settle();
    }

    TestDriver driver;
};

} // namespace

TEST_F(TextGridHostTest, EnterMovesOnAndLeavingABoxStoresItsText)
{
    frm_Grid &screen = open();
    // The typed x is added to the "b1" in the box, and the Enter moves the focus to the next box.
    // That move is what stores the text; Cells takes the column first, so column 2 of row 1 is
    // read below.
    driver.type(screen, "txg_element", "x\r", 1);
    EXPECT_TRUE(screen.textBox("txg_element", 2)->hasFocus());
    EXPECT_EQ(screen.grid.Cells(2, 1), "b1x");
    EXPECT_EQ(screen.textBox("txg_element", 1)->text(), "b1x");
}

TEST_F(TextGridHostTest, TheBarsMoveTheWindow)
{
    frm_Grid &screen = open();
    // The bar's value is the number of the top row, so it runs up to 3, the last row, although two
    // rows are visible.
    EXPECT_EQ(screen.scrollBar("txg_VScroll")->max(), 3);
    EXPECT_FALSE(screen.scrollBar("txg_HScroll")->visible());
    screen.scrollBar("txg_VScroll")->setValue(2);
    // With row 2 on top the four boxes show a2, b2, a3 and b3.
    EXPECT_EQ(screen.grid.Top_Row, 2);
    EXPECT_EQ(screen.textBox("txg_element", 0)->text(), "a2");
    EXPECT_EQ(screen.textBox("txg_element", 3)->text(), "b3");
    // The boxes stand under their headers, a pitch apart.
    EXPECT_EQ(screen.textBox("txg_element", 3)->left(), 1400);
    // The header stands at 120 and the rows follow at a pitch of 320: the first at 440, the second
    // at 760.
    EXPECT_EQ(screen.textBox("txg_element", 3)->top(), 120 + 2 * 320);
}

TEST_F(TextGridHostTest, ClicksAndDropsReachTheGridWhenPassed)
{
    frm_Grid &screen = open();
    clickBox(screen, 2);   // clicks not passed: no highlight
    EXPECT_EQ(screen.grid.Highlighted_Row, -1);

    screen.host.passClicksAndDrags();
    clickBox(screen, 2);
    EXPECT_EQ(screen.grid.Highlighted_Row, 2);
    // Box 3 lies in the same row 2 as box 2, and a click in the highlighted row takes the
    // highlight away again.
    clickBox(screen, 3);
    EXPECT_EQ(screen.grid.Highlighted_Row, -1);

    // A cell of row 1 dropped on the other cell of its row swaps them.
    auto *mime = new QMimeData;
    // The data names the grid by its host's address and the dragged box by its index, here 0 for
    // "a1".
    mime->setData("application/x-bursalix-grid-cell", QByteArray::number(quintptr(&screen.host)) + ":0");
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(edit(screen, 1), &enter);
    // Entering with a cell of this grid colours the box as a target; the drop below has to set the
    // colour back.
    EXPECT_EQ(screen.textBox("txg_element", 1)->backColour(), kTxgDropTargetColour);
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(edit(screen, 1), &drop);
    EXPECT_EQ(screen.grid.Cells(1, 1), "b1");
    EXPECT_EQ(screen.grid.Cells(2, 1), "a1");
    EXPECT_EQ(screen.textBox("txg_element", 1)->text(), "a1");
    EXPECT_EQ(screen.textBox("txg_element", 1)->backColour(), kTxgDefaultColour);

    // Text dragged in from elsewhere changes nothing.
    QMimeData text;
    // Plain text lacks the grid's own data format. Box 0 shows "b1" since the swap and must keep
    // it.
    text.setText("outside");
    QDropEvent outside(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(edit(screen, 0), &outside);
    EXPECT_EQ(screen.textBox("txg_element", 0)->text(), "b1");
    // Drag and drop events do not take ownership of their mime data, so the test deletes it after
    // the last event that uses it.
    delete mime;
}
