/*
 * Checks the txg_ grid functions against a fake host of header boxes, cell boxes and two scroll
 * bars, with message boxes answered from a queue. A test builds the host and initialises the
 * shared Grid_State through make() or small(), adds rows, calls a grid function or moves a bar,
 * and then compares the grid's state with what the boxes hold. Boxes count from 0, across and then
 * down, while grid rows and columns count from 1: with three headers, box 4 is row 2, column 2.
 * Replies must be queued before the call that reports a fault.
 */
#include "FakeGridHost.h"

#include "forms/MessageBox.h"
#include "forms/TestDriverGTest.h"
#include "shell/Globals.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace resultstest;
using bx::forms::ReplyOk;

namespace {

constexpr quint32 kRed = 0x000000FF;

// In these tests type 0 is a shown, locked column, type 1 a shown column that can be typed in and
// type 2 a hidden one. The number in the title is taken before the push, so the first title is "
// Col 1 ", and the layout test expects its outer blanks to be trimmed.
std::vector<Grid_Column> columns(std::initializer_list<qint16> types, qint16 draggable = 0)
{
    std::vector<Grid_Column> definitions;
    for (qint16 type : types)
        definitions.push_back({.Title = QStringLiteral(" Col %1 ").arg(definitions.size() + 1), .Col_Type = type,
                               .Draggable = draggable});
    return definitions;
}

// The texts name the cell they were made for, so a moved or swapped cell can be recognised later:
// rowValues(2, 3) gives r2c1, r2c2 and r2c3. A count other than the grid's column count makes a
// short or an overlong row.
QStringList rowValues(int row, int count)
{
    QStringList values;
    for (int column = 1; column <= count; ++column)
        values << QStringLiteral("r%1c%2").arg(row).arg(column);
    return values;
}

class TextGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log lies in this test's own scratch directory, so reports() reads no lines written
        // by another test.
        Log_File_Path = scratch.file("grid.log");
        App_Title = QStringLiteral("Bursalix 2.2");
    }
    // The path is a global, so without this it would carry over into whatever runs next.
    void TearDown() override { Log_File_Path.clear(); }

    // A grid on `headers` header boxes and `elements` cell boxes, initialised
    // with the definitions; the reports it gives are answered.
    FakeGridHost &make(int headers, int elements, const std::vector<Grid_Column> &definitions, qint16 highlight = 1,
                       int reports = 0)
    {
        // The replies have to be waiting before txg_Initialise runs, because its reports open
        // their boxes during that call.
        for (int i = 0; i < reports; ++i)
            messages.answer(ReplyOk);
        // A second make() in the same test destroys the previous host, so a reference returned
        // earlier must not be used after it. The Grid_State stays the same object and is
        // initialised over its old contents.
        host = std::make_unique<FakeGridHost>(grid, headers, elements);
        txg_Initialise(*host, grid, highlight, definitions);
        return *host;
    }
    // Three header boxes, four rows of boxes.
    FakeGridHost &small(const std::vector<Grid_Column> &definitions, qint16 highlight = 1)
    {
        return make(3, 12, definitions, highlight);
    }
    // Row_Count is -1 and not 0 while the grid is empty, so the first row gets its number 1 as a
    // special case and later ones get Row_Count + 1. With two rows present, addRows(1) adds r3c1,
    // r3c2 and so on. The rows go in with -1 as third argument and are painted by the single
    // redisplay at the end.
    void addRows(int count)
    {
        for (int row = 1; row <= count; ++row)
            txg_add_row(*host, grid, -1, rowValues(grid.Row_Count == -1 ? 1 : grid.Row_Count + 1, grid.Col_Count));
        txg_redisplay(*host, grid);
    }
    // What each report wrote after the module code: the message and the where text.
    QStringList reports() const
    {
        QStringList lines;
        // The first 13 characters of a log line are cut off as the module code, so the expected
        // texts start at the message itself.
        for (const QString &line : bx::test::logLines(Log_File_Path))
            lines << line.mid(13);
        return lines;
    }
    // Expects the reports and takes them off, checking each was a stop box.
    void expectReports(const QStringList &expected)
    {
        // The whole list is compared, so a missing, extra or reordered report fails the test, not
        // just a wrong text.
        EXPECT_EQ(reports(), expected);
        for (const auto &box : messages.boxes())
            EXPECT_EQ(box.style, 16) << box.text.toStdString();
        // Without this a later reports() in the same test would find the old lines again. The
        // boxes kept in messages are not taken off, so a later call checks the style of the
        // earlier ones too.
        QFile::remove(Log_File_Path);
    }
    // Takes box numbers from 0, not grid rows: with three headers, texts(3, 3) is the second row
    // of boxes, whichever grid row the window shows there.
    QStringList texts(int from, int count)
    {
        QStringList shown;
        for (int i = from; i < from + count; ++i)
            shown << host->element(i).boxText;
        return shown;
    }

    bx::test::ScratchDir scratch;
    bx::forms::ScriptedMessages messages;
    Grid_State grid;
    // Declared after grid and therefore destroyed before it, so the grid the host was built on
    // outlives the host.
    std::unique_ptr<FakeGridHost> host;
};

} // namespace

// One Grid_State goes through the whole table, so each case also shows that initialising clears
// what the case before left. A faulty definition is reported once and the grid still ends up with
// usable counts.
TEST_F(TextGridTest, InitialisationReportsEachFaultyDefinitionAndGoesOn)
{
    std::vector<Grid_Column> fewer = columns({0, 1});
    std::vector<Grid_Column> nine = columns({0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The bad type stands in fourth place, beyond the three header boxes, so the check has to
    // cover the definitions and not just the visible columns.
    std::vector<Grid_Column> badType = columns({0, 1, 1, 0, 3});
    const struct {
        const char *name;
        int headers, elements;
        std::vector<Grid_Column> definitions;
        qint16 highlight;
        QStringList reports;
        // Whole rows of boxes: 99 / 9 gives 11, and 100 / 9 gives 11 as well, with the odd box
        // left over.
        int visibleRows;
        // The type the grid keeps after the check; the invalid 5 is turned into 0.
        qint16 highlightType;
        // Follows the number of definitions and not of header boxes, except that an empty list
        // still leaves one column.
        qint16 colCount;
    } cases[] = {
        {"nine boxes by eleven", 9, 99, nine, 1, {}, 11, 1, 9},
        {"one cell box too many", 9, 100, nine, 2,
         {"Programming Error - wrong number of txg_elements for number of txg_hdrs : txg_initialise 5 ."}, 11, 2, 9},
        {"shown after hidden", 3, 6, columns({0, 2, 1}), 1,
         {"Programming Error - cannot have a visible column after an invisible one! : txg_initialise 3 ."}, 2, 1, 3},
        {"a type of 3 at position 4", 3, 6, badType, 1,
         {"Programming Error - invalid col_type at 4 : txg_initialise 2 ."}, 2, 1, 5},
        {"highlight type 5", 3, 6, columns({0, 1, 1}), 5,
         {"Programming Error - invalid highlight type : txg_Initialise ."}, 2, 0, 3},
        {"no definitions", 1, 2, {}, 0, {"Programming Error - less than one column : txg_initialise 4 ."}, 2, 0, 1},
        {"fewer definitions than header boxes", 3, 6, fewer, 1,
         {"Programming Error - fewer column definitions than txg_hdrs : txg_initialise 6 ."}, 2, 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Queues exactly as many replies as the case has reports, which is none for the valid
        // definition.
        make(c.headers, c.elements, c.definitions, c.highlight, int(c.reports.size()));
        expectReports(c.reports);
        EXPECT_EQ(grid.Visible_Rows, c.visibleRows);
        EXPECT_EQ(grid.Visible_Cols, c.headers);
        EXPECT_EQ(grid.Highlight_Type, c.highlightType);
        EXPECT_EQ(grid.Col_Count, c.colCount);
        // Here -1 stands for a grid without rows, also after a faulty definition.
        EXPECT_EQ(grid.Row_Count, -1);
        // A busy flag left set would make the grid ignore later clicks and edits, as the tests
        // below show for Display_Busy.
        EXPECT_FALSE(grid.Display_Busy || grid.VScroll_Busy || grid.HScroll_Busy);
    }
    // The header boxes without a definition stand for hidden columns, and the
    // grid displays and scrolls without reading past its two columns.
    make(3, 6, fewer, 1, 1);
    EXPECT_TRUE(host->header(1).shown);
    EXPECT_FALSE(host->header(2).shown);
    // Boxes 2 and 5 are the third column in the two rows of boxes, the one that has no definition.
    EXPECT_FALSE(host->element(2).shown);
    EXPECT_FALSE(host->element(5).shown);
    EXPECT_EQ(host->header(2).boxText, "");
    addRows(2);
    // Col_Count is 2 here, so addRows gives two values a row and the third box stays blank.
    EXPECT_EQ(texts(0, 6), QStringList({"r1c1", "r1c2", "", "r2c1", "r2c2", ""}));
    EXPECT_TRUE(host->element(2).locked);
}

// The expected positions are worked out from the first header's top and height, the gap of 20
// between rows and the gap of 40 beside the bars.
TEST_F(TextGridTest, InitialisationLaysOutTheBoxesUnderTheHeaders)
{
    FakeGridHost &screen = make(3, 6, columns({0, 1, 1}));
    // The heights are changed after make() and the same host is initialised again directly.
    // Another make() would build a new host and lose them.
    screen.header(0).h = 300;
    for (int j = 1; j < 3; ++j)
        screen.header(j).h = 500;   // every header takes the first one's height
    txg_Initialise(screen, grid, 1, columns({0, 1, 1}));
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(screen.header(j).h, 300);
        EXPECT_EQ(screen.header(j).colour, kTxgHeaderColour);
        // The definition says " Col 1 " with blanks round it, and the header shows it trimmed.
        EXPECT_EQ(screen.header(j).boxText, QStringLiteral("Col %1").arg(j + 1));
        EXPECT_FALSE(screen.header(j).tabStop);
    }
    // Row r of boxes stands r pitches of (300 + 20) below the headers' top of 600.
    EXPECT_EQ((std::array{screen.element(4).l, screen.element(4).t, screen.element(4).w, screen.element(4).h}),
              (std::array{screen.header(1).l, 600 + 2 * 320, 600, 300}));
    EXPECT_EQ(screen.element(0).t, 920);
    EXPECT_EQ(screen.element(4).colour, kTxgDefaultColour);
    // The vertical bar beside the last header, as high as the boxes; the
    // horizontal bar under them, as wide as they are and hidden: no more shown columns than boxes.
    EXPECT_EQ((std::array{screen.vbar.l, screen.vbar.t, screen.vbar.h}),
              (std::array{screen.header(2).l + 600 + 40, 920, 320 + 300}));
    EXPECT_EQ(screen.vbar.large, 2);
    // The top is 1240 + 300 + 40 = 1580. The width runs from the first header's left edge at 108
    // to the right edge of the last header.
    EXPECT_EQ((std::array{screen.hbar.l, screen.hbar.t, screen.hbar.w, screen.hbar.h}),
              (std::array{108, 1240 + 300 + 40, screen.header(2).l + 600 - 108, screen.vbar.w}));
    EXPECT_EQ((std::array{screen.hbar.lo, screen.hbar.hi, screen.hbar.large}), (std::array{1, 3, 3}));
    EXPECT_FALSE(screen.hbar.shown);
}

// Nine columns fit nine header boxes, so there is no horizontal scrolling and the hidden ninth
// column keeps its place for good. Its header and boxes are therefore taken off the screen, not
// just left blank.
TEST_F(TextGridTest, AHiddenLastColumnHidesItsBoxesWhenAllColumnsFit)
{
    FakeGridHost &screen = make(9, 99, columns({0, 1, 1, 1, 1, 1, 1, 0, 2}));
    EXPECT_FALSE(screen.hbar.shown);
    EXPECT_FALSE(screen.header(8).shown);
    // The ninth box of a row has i % 9 == 8: boxes 8, 17, 26 and so on up to 98.
    for (int i = 0; i < 99; ++i)
        EXPECT_EQ(screen.element(i).shown, i % 9 != 8) << i;
    EXPECT_TRUE(screen.header(7).shown);
}

TEST_F(TextGridTest, TheEmptyGridShowsLockedEmptyBoxesAndIgnoresTheVerticalBar)
{
    FakeGridHost &screen = small(columns({0, 1, 1}));
    // Text left in a box from before must go even though the grid has no row to paint over it.
    screen.element(4).boxText = "left over";
    txg_clear(screen, grid);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(screen.element(i).boxText, "");
        EXPECT_TRUE(screen.element(i).locked);
        EXPECT_FALSE(screen.element(i).tabStop);
    }
    // The range is widened by hand so that 3 lies within it. The grid has to ignore the move
    // because it has no rows, not because the bar cannot reach 3.
    screen.vbar.hi = 5;
    screen.vbar.moveTo(3);
    EXPECT_EQ(grid.Top_Row, 1);
    // The placeholder row has colours, so reading and painting it is safe.
    quint32 colour = 0;
    // Row 1 can be read although Row_Count is -1, and the check at the end shows that this makes
    // no report.
    txg_get_element_colour(grid, 1, 3, colour);
    EXPECT_EQ(colour, kTxgDefaultColour);
    txg_change_colour(screen, grid, 1, kRed, 2);
    txg_get_element_colour(grid, 1, 2, colour);
    EXPECT_EQ(colour, kRed);
    EXPECT_EQ(screen.element(1).colour, kTxgDefaultColour);   // still nothing shown
    EXPECT_TRUE(reports().isEmpty());
}

// With two data rows in a window of four, the boxes cover an editable cell, a locked one, a hidden
// column and rows without data.
TEST_F(TextGridTest, TheDisplayShowsCellsColoursAndEditableColumns)
{
    FakeGridHost &screen = small(columns({0, 1, 2}));
    addRows(2);
    txg_change_colour(screen, grid, 2, kRed, 2);
    EXPECT_EQ(texts(0, 6), QStringList({"r1c1", "r1c2", "", "r2c1", "r2c2", ""}));   // column 3 is hidden
    EXPECT_TRUE(screen.element(0).locked);
    EXPECT_FALSE(screen.element(0).tabStop);
    // Column 2 has type 1, so its box is unlocked and takes part in tabbing, unlike column 1 of
    // type 0.
    EXPECT_FALSE(screen.element(1).locked);
    EXPECT_TRUE(screen.element(1).tabStop);
    EXPECT_TRUE(screen.element(2).locked);
    EXPECT_EQ(screen.element(4).colour, kRed);
    EXPECT_EQ(screen.element(3).colour, kTxgDefaultColour);
    EXPECT_EQ(texts(6, 6), QStringList({"", "", "", "", "", ""}));
    // Column 2 can be typed in, but box 7 lies in the third row, which has no data, so it is
    // locked all the same.
    EXPECT_TRUE(screen.element(7).locked);

    qint16 row = 0, column = 0;
    // Box 4 gives row 4 / 3 + 1 = 2 and column 4 % 3 + 1 = 2. Box 7 falls in row 3 of a grid with
    // two rows and gives -1 for both.
    txg_element_to_cell(grid, 4, row, column);
    EXPECT_EQ((std::pair{row, column}), (std::pair<qint16, qint16>{2, 2}));
    txg_element_to_cell(grid, 7, row, column);
    EXPECT_EQ((std::pair{row, column}), (std::pair<qint16, qint16>{-1, -1}));
    // The position counts from 1 within the window, so with Top_Row at 1 it equals the row number.
    // A row that is not on show, or the -1 that stands for no row, gives -1.
    EXPECT_EQ(txg_row_position(grid, 2), 2);
    EXPECT_EQ(txg_row_position(grid, 5), -1);
    EXPECT_EQ(txg_row_position(grid, -1), -1);
}

TEST_F(TextGridTest, BothHighlightTypesPaintTheirBoxes)
{
    // Type 1 paints the whole row, boxes beyond the last column too.
    FakeGridHost &screen = make(3, 6, columns({0, 1}), 1, 1);
    // The two definitions for three headers were reported by make(), and that line is dropped
    // here.
    QFile::remove(Log_File_Path);
    addRows(2);
    txg_highlight(screen, grid, 2);
    EXPECT_EQ(grid.Highlighted_Row, 2);
    // Highlighting a row without naming a column makes column 1 the current one.
    EXPECT_EQ((std::pair{grid.Current_Row, grid.Current_Col}), (std::pair<qint16, qint16>{2, 1}));
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(screen.element(i).colour, kTxgHighlightColour) << i;
    EXPECT_EQ(screen.element(5).boxText, "");
    EXPECT_TRUE(screen.element(5).locked);
    EXPECT_EQ(screen.element(0).colour, kTxgDefaultColour);
    // A column under type 1 changes nothing, not even the boxes.
    screen.element(0).boxText = "typed";
    // The word "typed" is in the box but not in the grid, so any repaint would replace it with
    // r1c1. That it survives shows that the call returned before displaying.
    txg_highlight(screen, grid, 1, 2);
    EXPECT_EQ(grid.Highlighted_Row, 2);
    EXPECT_EQ(screen.element(0).boxText, "typed");

    // Type 2 paints one cell in each row.
    small(columns({0, 1, 1}), 2);
    // small() has replaced the host, so from here on the boxes are reached through host and no
    // longer through screen.
    addRows(2);
    // Row 1, column 3 is box 2 and row 2, column 1 is box 3. The second call leaves the first
    // highlight alone, because type 2 keeps one column per row in Highlight_Col.
    txg_highlight(*host, grid, 1, 3);
    txg_highlight(*host, grid, 2, 1);
    EXPECT_EQ(host->element(2).colour, kTxgHighlightColour);
    EXPECT_EQ(host->element(3).colour, kTxgHighlightColour);
    EXPECT_EQ(host->element(1).colour, kTxgDefaultColour);
    txg_remove_highlight(*host, grid, 1);
    EXPECT_EQ(host->element(2).colour, kTxgDefaultColour);
    EXPECT_EQ(host->element(3).colour, kTxgHighlightColour);
}

TEST_F(TextGridTest, TheVerticalBarMovesTheWindowDownToTheLastRowAlone)
{
    FakeGridHost &screen = small(columns({0, 1, 1}));
    addRows(6);
    // The bar runs up to the row count and not to the last full window, which is what lets row 6
    // stand alone at the top.
    EXPECT_EQ((std::pair{screen.vbar.lo, screen.vbar.hi}), (std::pair{1, 6}));
    screen.vbar.moveTo(3);
    EXPECT_EQ(grid.Top_Row, 3);
    EXPECT_EQ(texts(0, 3), QStringList({"r3c1", "r3c2", "r3c3"}));
    // With row 3 at the top, the fourth row of boxes (9 to 11) shows row 3 + 3 = 6.
    EXPECT_EQ(texts(9, 3), QStringList({"r6c1", "r6c2", "r6c3"}));
    screen.vbar.moveTo(6);
    EXPECT_EQ(texts(0, 3), QStringList({"r6c1", "r6c2", "r6c3"}));
    for (int i = 3; i < 12; ++i) {
        EXPECT_EQ(screen.element(i).boxText, "");
        EXPECT_TRUE(screen.element(i).locked);
    }
    EXPECT_FALSE(grid.Display_Busy);
}

TEST_F(TextGridTest, TheHorizontalBarScrollsColumnsAndShowsAHiddenOneBlank)
{
    FakeGridHost &screen = small(columns({0, 1, 1, 1, 2}));
    EXPECT_TRUE(screen.hbar.shown);
    // The range ends at 4, the number of shown columns. At that number of columns against three
    // header boxes, the bar is needed.
    EXPECT_EQ(screen.hbar.hi, 4);
    EXPECT_TRUE(screen.header(2).shown);
    addRows(2);
    screen.hbar.moveTo(2);
    EXPECT_EQ(grid.Left_Col, 2);
    EXPECT_EQ(screen.header(0).boxText, "Col 2");
    EXPECT_EQ(texts(3, 3), QStringList({"r2c2", "r2c3", "r2c4"}));
    // The three boxes now stand for columns 3, 4 and 5. Column 5 is hidden but keeps its box on
    // show, blank and locked, since another scroll may need that box.
    screen.hbar.moveTo(3);
    EXPECT_EQ(screen.header(2).boxText, "");   // the hidden column
    EXPECT_EQ(texts(0, 3), QStringList({"r1c3", "r1c4", ""}));
    EXPECT_TRUE(screen.element(2).locked);
    EXPECT_FALSE(screen.element(2).tabStop);
    EXPECT_FALSE(screen.element(1).locked);
}

// Cells takes the column first and the row second, so Cells(9, 3) is the ninth cell of row 3.
TEST_F(TextGridTest, AddingRowsTakesTheValuesInOrderAndReportsTheSurplus)
{
    FakeGridHost &screen = make(9, 18, columns({0, 0, 0, 0, 0, 0, 0, 0, 0}));
    txg_clear(screen, grid);
    txg_add_row(screen, grid, 0, rowValues(1, 9));
    EXPECT_EQ(grid.Row_Count, 1);
    EXPECT_EQ(screen.vbar.hi, 1);
    // The current cell ends on the last value stored, here column 9 of row 1.
    EXPECT_EQ((std::pair{grid.Current_Row, grid.Current_Col}), (std::pair<qint16, qint16>{1, 9}));
    EXPECT_EQ(screen.element(8).boxText, "r1c9");   // repainted
    messages.answer(ReplyOk);
    // Ten values for nine columns: the row is still added with the first nine, and the tenth is
    // reported and dropped.
    txg_add_row(screen, grid, 0, rowValues(2, 10));
    expectReports({"Programming Error - too much or too little data for a row : txg_add_row ."});
    EXPECT_EQ(screen.vbar.hi, 2);
    // Eight values leave the ninth cell empty. Despite the wording of the message a short row
    // makes no report, as the empty log at the end of the test confirms.
    txg_add_row(screen, grid, -1, rowValues(3, 8));
    EXPECT_EQ(grid.Cells(9, 3), "");
    EXPECT_EQ(grid.Cells(8, 3), "r3c8");
    EXPECT_EQ(grid.Cells(9, 2), "r2c9");
    EXPECT_FALSE(grid.Display_Busy || grid.VScroll_Busy);

    // Amending with one value changes the first cell and keeps the rest of the row.
    txg_amend_row(screen, grid, 3, {"new"});
    EXPECT_EQ(grid.Cells(1, 3), "new");
    EXPECT_EQ(grid.Cells(2, 3), "r3c2");
    txg_amend_row(screen, grid, 7, {"ignored"});   // no report
    txg_clear_row(screen, grid, 2);
    EXPECT_EQ(grid.Cells(9, 2), "");
    EXPECT_TRUE(reports().isEmpty());
}

// Removing the last row leaves the placeholder row behind, and the next row added reuses number 1.
// A Highlight_Col of 2 left there would paint a new row nobody has highlighted.
TEST_F(TextGridTest, ANewRowStartsWithoutTheCellHighlightOfTheRowBefore)
{
    FakeGridHost &screen = small(columns({0, 1, 1}), 2);
    addRows(1);
    txg_highlight(screen, grid, 1, 2);
    txg_remove_row(screen, grid, 1);   // the only row: the grid is empty again
    EXPECT_EQ(grid.Row_Count, -1);
    EXPECT_EQ(screen.vbar.hi, screen.vbar.lo);
    addRows(1);
    EXPECT_EQ(grid.row(1).Highlight_Col, -1);
    EXPECT_EQ(screen.element(1).colour, kTxgDefaultColour);
}

TEST_F(TextGridTest, RemovingARowMovesTheLaterOnesUpWithTheirColoursAndHighlights)
{
    FakeGridHost &screen = small(columns({0, 1, 1}), 1);
    addRows(5);
    txg_change_colour(screen, grid, 3, kRed, 3);
    txg_highlight(screen, grid, 4);
    // Set by hand because the grid has highlight type 1, where txg_highlight refuses a column. The
    // value must travel with its row like the texts and colours.
    grid.row(5).Highlight_Col = 2;
    // Rows 3, 4 and 5 become 2, 3 and 4. The red cell, the highlighted row and the column set by
    // hand are therefore looked for one row higher below.
    txg_remove_row(screen, grid, 2);
    EXPECT_EQ(grid.Row_Count, 4);
    EXPECT_EQ(screen.vbar.hi, 4);
    EXPECT_EQ(texts(3, 3), QStringList({"r3c1", "r3c2", "r3c3"}));
    EXPECT_EQ(grid.row(2).colour(3), kRed);
    EXPECT_EQ(grid.row(4).Highlight_Col, 2);
    EXPECT_EQ(grid.Highlighted_Row, 3);
    EXPECT_EQ(screen.element(6).colour, kTxgHighlightColour);
    // Removing the highlighted row itself takes the highlight away; it does not pass to the row
    // that moves up into its place.
    txg_remove_row(screen, grid, 3);
    EXPECT_EQ(grid.Highlighted_Row, -1);

    // With the window at the last rows, removing rows leaves it past them.
    screen.vbar.moveTo(3);
    // Three rows are left and the third is at the top. Once it is removed, Top_Row stays at 3
    // above a count of 2, so the boxes are blank until the bar is moved.
    txg_remove_row(screen, grid, 3);
    EXPECT_EQ(grid.Top_Row, 3);
    EXPECT_EQ(texts(0, 12), QStringList(12, QString()));
    screen.vbar.moveTo(1);
    EXPECT_EQ(texts(0, 3), QStringList({"r1c1", "r1c2", "r1c3"}));

    messages.answer(ReplyOk);
    txg_remove_row(screen, grid, 3);
    expectReports({"Programming Error - invalid row number : txg_remove_row ."});
    EXPECT_EQ(grid.Row_Count, 2);
}

TEST_F(TextGridTest, ClicksToggleTheRowOrTheCellHighlight)
{
    FakeGridHost &screen = make(3, 6, columns({0, 1}), 1, 1);
    addRows(2);
    txg_element_click(screen, grid, 1);
    EXPECT_EQ(grid.Highlighted_Row, 1);
    txg_element_click(screen, grid, 4);
    EXPECT_EQ(grid.Highlighted_Row, 2);
    // Box 3 is in the same row as box 4, so with type 1 a click anywhere in the highlighted row
    // takes the highlight off.
    txg_element_click(screen, grid, 3);
    EXPECT_EQ(grid.Highlighted_Row, -1);
    // A click that arrives while the grid is painting must change nothing; otherwise this one
    // would highlight row 2 again.
    grid.Display_Busy = -1;
    txg_element_click(screen, grid, 3);
    EXPECT_EQ(grid.Highlighted_Row, -1);
    grid.Display_Busy = 0;

    make(3, 9, columns({0, 1}), 2, 1);
    addRows(2);
    txg_element_click(*host, grid, 4);
    EXPECT_EQ(grid.row(2).Highlight_Col, 2);
    EXPECT_EQ(host->element(4).colour, kTxgHighlightColour);
    txg_element_click(*host, grid, 4);
    EXPECT_EQ(grid.row(2).Highlight_Col, -1);
    // Box 3 highlights column 1, so the click after it has a highlight to remove. Box 5 would be
    // column 3 of a grid with two.
    txg_element_click(*host, grid, 3);
    txg_element_click(*host, grid, 5);   // beyond the last column: the row's highlight goes
    EXPECT_EQ(grid.row(2).Highlight_Col, -1);
    EXPECT_EQ((std::pair{grid.Current_Row, grid.Current_Col}), (std::pair<qint16, qint16>{2, -1}));
    txg_element_click(*host, grid, 7);   // no data row: nothing
    EXPECT_EQ(grid.Current_Row, 2);
}

TEST_F(TextGridTest, LeavingABoxStoresItsTextAndGivesThePreviousOne)
{
    FakeGridHost &screen = make(3, 6, columns({0, 1, 1, 2}), 1);
    addRows(2);
    screen.element(4).boxText = "typed";
    QString old;
    // Stores the box's text in the cell under it and hands back what the cell held before.
    txg_element_change(screen, grid, 4, old);
    EXPECT_EQ(old, "r2c2");
    EXPECT_EQ(grid.Cells(2, 2), "typed");
    EXPECT_EQ((std::pair{grid.Current_Row, grid.Current_Col}), (std::pair<qint16, qint16>{2, 2}));

    // The box alone does not tell the column. Box 2 with the window at column 2 is column 4, which
    // is hidden, and at column 3 it would be column 5 of four.
    const struct { const char *name; int element; int leftCol; } nowhere[] = {
        {"a hidden column", 2, 2},
        {"beyond the last column", 2, 3},
        {"no data row", 0, 1},
    };
    for (const auto &c : nowhere) {
        SCOPED_TRACE(c.name);
        if (c.element == 0)
            txg_clear(screen, grid);
        // Moving the bar repaints the boxes, so the text has to be typed after it.
        screen.hbar.moveTo(c.leftCol);
        screen.element(c.element).boxText = "typed";
        old = "before";
        txg_element_change(screen, grid, c.element, old);
        EXPECT_EQ(old, "");
        EXPECT_EQ(screen.element(c.element).boxText, "");
        // The hidden fourth column of row 1 must not pick up the typed text. After txg_clear there
        // is no row left to compare.
        if (grid.Row_Count != -1)
            EXPECT_EQ(grid.Cells(4, 1), "r1c4");
    }

    addRows(1);
    grid.Display_Busy = -1;
    screen.element(1).boxText = "while busy";
    old = "as given";
    txg_element_change(screen, grid, 1, old);
    // While the grid is busy neither the caller's text nor the cell is touched, unlike the cases
    // above, where the old text comes back empty.
    EXPECT_EQ(old, "as given");
    EXPECT_EQ(grid.Cells(2, 1), "r1c2");
}

TEST_F(TextGridTest, DroppingACellOnAnotherOfItsRowSwapsTextsColoursAndHighlight)
{
    // D is marked draggable but hidden, so refusing it below depends on its type and not on its
    // Draggable value.
    FakeGridHost &screen = make(4, 8, {{"A", 0, -1}, {"B", 1, -1}, {"C", 1, 0}, {"D", 2, -1}}, 2);
    addRows(2);
    txg_change_colour(screen, grid, 1, kRed, 1);
    txg_highlight(screen, grid, 1, 1);

    txg_start_drag(screen, grid, 0);
    EXPECT_EQ(screen.dragsBegun, std::vector<int>{0});
    txg_start_drag(screen, grid, 2);   // not draggable
    EXPECT_EQ(screen.dragsBegun, std::vector<int>{0});

    txg_drag_over(screen, grid, 1, 0, kTxgDragEnter);
    EXPECT_EQ(screen.element(1).colour, kTxgDropTargetColour);
    txg_drag_over(screen, grid, 1, 0, kTxgDragLeave);
    EXPECT_EQ(screen.element(1).colour, kTxgDefaultColour);
    // The leave before this restored the colour, so the drag enters again and the drop falls on a
    // box painted as target.
    txg_drag_over(screen, grid, 1, 0, kTxgDragEnter);
    txg_drag_drop(screen, grid, 1, 0);
    EXPECT_EQ(texts(0, 2), QStringList({"r1c2", "r1c1"}));
    EXPECT_EQ(grid.row(1).colour(1), kTxgDefaultColour);
    EXPECT_EQ(grid.row(1).colour(2), kRed);
    EXPECT_EQ(grid.row(1).Highlight_Col, 2);
    // The current cell becomes the target of the drop, where the dragged text now is.
    EXPECT_EQ((std::pair{grid.Current_Row, grid.Current_Col}), (std::pair<qint16, qint16>{1, 2}));

    const struct { const char *name; int target; int source; } refused[] = {
        {"another row", 4, 0},
        {"a column that is not draggable", 2, 0},
        {"a hidden column", 3, 0},
        {"the source itself", 0, 0},
        {"not a cell box", 1, -1},
    };
    // Both calls are made for each pair, so a refused target must neither be painted nor take part
    // in a swap. With four headers, box 4 is the first cell of row 2.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        txg_drag_over(screen, grid, c.target, c.source, kTxgDragEnter);
        txg_drag_drop(screen, grid, c.target, c.source);
        EXPECT_EQ(texts(0, 6), QStringList({"r1c2", "r1c1", "r1c3", "", "r2c1", "r2c2"}));
        EXPECT_NE(screen.element(c.target).colour, kTxgDropTargetColour);
    }
}

TEST_F(TextGridTest, GettersAndSettersReportRowsAndColumnsThatDoNotExist)
{
    FakeGridHost &screen = small(columns({0, 1, 1}), 2);
    addRows(2);
    QString text = "kept";
    quint32 colour = 7;
    qint16 highlighted = 5;
    txg_highlight(screen, grid, 2, 3);
    txg_get_data(grid, 2, 3, text, colour, highlighted);
    // The highlighted cell still gives its own colour, since the highlight is returned separately,
    // with -1 for yes.
    EXPECT_EQ((std::tuple{text, colour, highlighted}), (std::tuple{QString("r2c3"), kTxgDefaultColour, qint16(-1)}));
    txg_set_data(screen, grid, 1, 1, "set");
    EXPECT_EQ(screen.element(0).boxText, "set");
    // Setting a cell in a missing row is ignored silently, but it resets the current row to -1.
    txg_set_data(screen, grid, 3, 1, "ignored");   // no report
    EXPECT_EQ(grid.Current_Row, -1);

    // One reply for each of the nine reports expected below, in the order of the calls.
    for (int i = 0; i < 9; ++i)
        messages.answer(ReplyOk);
    text = "kept";
    colour = 7;
    txg_get_data(grid, 3, 1, text, colour, highlighted);
    EXPECT_EQ(grid.Current_Row, -1);
    txg_get_data(grid, 1, 0, text, colour, highlighted);
    EXPECT_EQ(grid.Current_Col, -1);
    // A getter that reports a fault leaves the caller's variables as they were, here "kept" and
    // further down the colour 7.
    EXPECT_EQ(text, "kept");
    txg_get_element_colour(grid, 0, 1, colour);
    txg_get_element_colour(grid, 1, 4, colour);
    txg_change_colour(screen, grid, 3, kRed);
    txg_change_colour(screen, grid, 1, kRed, 4);
    txg_clear_row(screen, grid, 3);
    txg_highlight(screen, grid, 1, 4);
    txg_remove_highlight(screen, grid, 0);
    expectReports({
        "Programming Error - invalid row number : txg_get_data .",
        "Programming Error - invalid column number : txg_get_data 2 .",
        "Programming Error - invalid row number : txg_get_element_colour .",
        "Programming Error - invalid column number : txg_get_element_colour .",
        "Programming Error - invalid row number : txg_change_colour .",
        "Programming Error - invalid column number : txg_change_colour 2 .",
        "Programming Error - invalid row number : txg_clear_row .",
        "Programming Error - invalid column number : txg_highlight .",
        "Programming Error - invalid row number : txg_remove_highlight .",
    });
    EXPECT_EQ(colour, 7u);
    EXPECT_EQ(grid.row(1).colour(1), kTxgDefaultColour);
}
