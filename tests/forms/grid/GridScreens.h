/*
 * Creates a small school database and provides the screens and fixture that work on it. makeSchool
 * writes and closes the file and hands back just its path; frm_Grids joins its two grids to data
 * controls on construction, and its open method points them at such a path and loads the rows.
 * GridScreenTest runs these steps in order when a test calls openSchool, and closes both data
 * controls afterwards. frm_Tabs has no data control of its own, so a test can bind its fields as
 * it needs.
 */
#pragma once
// A small school file and the screens that show it in grids and tabs, for
// the grid and tab control tests.
#include "engine/Database.h"
#include "engine/Workspace.h"
#include "forms/DataControl.h"
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <memory>
#include <ostream>

namespace gridtest {

using namespace bx::forms;

// A file with pupils (Ann .. Fay, in that order by Pid) and two activity dates.
inline QString makeSchool(const bx::test::ScratchDir &dir, int morePupils = 0)
{
    const QString path = dir.file(QStringLiteral("grid.mdb"));
    auto db = bx::engine::Workspace::defaultWorkspace().createDatabase(path);
    // Pid is a counter and the inserts below leave it out, so pupils are numbered in the order
    // they are inserted.
    db->execute(QStringLiteral("CREATE TABLE Pupils (Pid COUNTER CONSTRAINT pk_pupils PRIMARY KEY, "
                               "DisplayName TEXT(50), Born DATETIME, Fee CURRENCY)"));
    // The date is the key: two activities cannot share a date, and one without a date cannot be
    // stored. The refused-row tests rest on this.
    db->execute(QStringLiteral("CREATE TABLE Activity_Titles (ActT_Date DATETIME CONSTRAINT pk_titles PRIMARY KEY, "
                               "ActT_Title TEXT(50))"));
    const char *names[] = {"Ann", "Bob", "Cat", "Dan", "Eve", "Fay"};
    // Serves as both the day of birth in March 2015 and the factor for the fee: Ann gets 1 March
    // and 12.50, Fay 6 March and 75.00.
    int day = 1;
    for (const char *name : names) {
        // Date literals between # signs put the month first, so #3/2/2015# is 2 March.
        db->execute(QStringLiteral("INSERT INTO Pupils (DisplayName, Born, Fee) VALUES (\"%1\", #3/%2/2015#, %3)")
                        .arg(QString::fromLatin1(name))
                        .arg(day)
                        .arg(day * 12.5));
        ++day;
    }
    if (morePupils > 0) {
        auto &workspace = bx::engine::Workspace::defaultWorkspace();
        // One transaction around the loop spares a commit for each row, which counts when many
        // pupils are asked for.
        workspace.beginTransaction();
        // The number is padded to five digits, from "Pupil 00000", so names sort in number order.
        // Born and Fee stay null in these rows.
        for (int i = 0; i < morePupils; ++i)
            db->execute(QStringLiteral("INSERT INTO Pupils (DisplayName) VALUES (\"Pupil %1\")").arg(i, 5, 10, QLatin1Char('0')));
        workspace.commitTransaction();
    }
    db->execute(QStringLiteral("INSERT INTO Activity_Titles (ActT_Date, ActT_Title) VALUES (#6/1/2025#, \"Summer Show\")"));
    db->execute(QStringLiteral("INSERT INTO Activity_Titles (ActT_Date, ActT_Title) VALUES (#12/1/2025#, \"Winter Exams\")"));
    // Closed here because the caller gets only the path and opens the file anew.
    db->close();
    return path;
}

// A read-only pupil list and an editable date list, as the register screens have them.
class frm_Grids : public Screen
{
public:
    // The base class builds the controls from the tables first, then the data control members are
    // constructed. Both therefore exist when the body looks up the grids by name and joins them.
    frm_Grids() : Screen(kScreen, kControls)
    {
        dataGrid("dbg_Pupil")->setDataControl(&data_Pupils);
        dataGrid("DBG_Dates")->setDataControl(&Data_Dates);
    }

    DataControl data_Pupils{QStringLiteral("data_Pupils"), QStringLiteral("Pupils")};
    DataControl Data_Dates{QStringLiteral("Data_Dates"), QStringLiteral("Dates")};

    // Each refresh comes after the path, source and options are set, since it loads the rows from
    // them. The dates get neither the snapshot type nor the read-only setting of the pupils, as
    // their grid has to write.
    void open(const QString &path)
    {
        data_Pupils.setDatabaseName(path);
        data_Pupils.setRecordSource(QStringLiteral("SELECT * FROM Pupils ORDER BY Pid"));
        data_Pupils.setRecordsetType(bx::engine::RecordsetType::Snapshot);
        data_Pupils.setReadOnly(true);
        data_Pupils.setOptions(544);
        data_Pupils.refresh();
        Data_Dates.setDatabaseName(path);
        Data_Dates.setRecordSource(QStringLiteral("SELECT * FROM Activity_Titles ORDER BY ActT_Date"));
        Data_Dates.setOptions(32);
        Data_Dates.refresh();
    }

    static constexpr ScreenSpec kScreen{.name = "frm_Grids", .caption = "Grids", .width = 9600, .height = 5400,
                                        .backColour = 0x02C0FFC0};
    // Columns find their data by field name, so their order need not follow the table. Pid is
    // carried along but not shown.
    static constexpr GridColumn kPupilColumns[] = {
        {.caption = "Name", .field = "DisplayName", .width = 1800},
        {.caption = "Born", .field = "Born", .width = 1200, .format = "Medium Date"},
        {.caption = "Fee", .field = "Fee", .width = 1200, .format = "Currency"},
        {.caption = "pid", .field = "Pid", .visible = false},
    };
    // The place in this table is the column number the tests use: 0 is the date, 1 the title.
    static constexpr GridColumn kDateColumns[] = {
        {.caption = "Date", .field = "ActT_Date", .width = 1300, .format = "Medium Date"},
        {.caption = "Title", .field = "ActT_Title", .width = 2200},
    };
    // The column tables must stay above this one, because a static constexpr initializer can use
    // only members already declared. Adding, deleting and updating are switched on for DBG_Dates
    // alone. Both the date grid (5100 + 4200) and the status box (120 + 9180) end at 9300.
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::DataGrid, .name = "dbg_Pupil", .caption = "Pupil List", .left = 120, .top = 120, .width = 4800,
         .height = 3000, .tabIndex = 0, .columns = kPupilColumns},
        {.kind = Kind::DataGrid, .name = "DBG_Dates", .caption = "Activity Dates", .left = 5100, .top = 120,
         .width = 4200, .height = 3000, .tabIndex = 1, .columns = kDateColumns, .allowAddNew = true,
         .allowDelete = true, .allowUpdate = true},
        {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 3300, .width = 9180, .height = 315,
         .tabIndex = 2},
    };
};

// A test on the grid screen over a school file of its own, which openSchool
// makes and opens; the screen's rows are closed after the test.
class GridScreenTest : public ::testing::Test
{
protected:
    // Not called by this class itself: each test, or the SetUp of a derived fixture, calls it and
    // may ask for more pupils.
    void openSchool(int morePupils = 0)
    {
        path = makeSchool(scratch, morePupils);
        screen.show();
        screen.open(path);
    }
    void TearDown() override
    {
        // The fixture's members are destroyed after TearDown, so the recordsets let go of the file
        // before its scratch directory object ends.
        screen.data_Pupils.close();
        screen.Data_Dates.close();
    }

    bx::test::ScratchDir scratch;
    QString path;
    TestDriver driver;
    // A reference to a screen held by Screens; the fixture does not own it, so what it opens there
    // must be closed in TearDown.
    frm_Grids &screen = Screens::get<frm_Grids>();
    QStringList events;
};

// Seven tabs with fields on them, one of them bound, as the report text screen has them.
class frm_Tabs : public Screen
{
public:
    frm_Tabs() : Screen(kScreen, kControls) {}

    static constexpr ScreenSpec kScreen{.name = "frm_Tabs", .caption = "Report Text", .width = 7200, .height = 4200,
                                        .backColour = 0x02C0FFC0};
    // A control's tab number is its caption's place here, counted from 0, so "Values" is tab 6.
    // Inserting a caption shifts the ones after it, and the tab numbers below must follow.
    static constexpr const char *kTabs[] = {"&Courses", "&Exams", "&Shows", "&Outings", "Com&petitions", "Spa&re", "Values"};
    // The text boxes on tabs 0, 1 and 6 share the same left and top, so they would cover one
    // another if more than one tab were shown. txt_School_Name names no container and lies outside
    // the tabs.
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::TextBox, .name = "txt_School_Name", .left = 120, .top = 120, .width = 3000, .height = 315},
        {.kind = Kind::TabControl, .name = "SSTab1", .left = 120, .top = 600, .width = 6900, .height = 3300,
         .tabs = kTabs},
        {.kind = Kind::Label, .name = "lbl_Course", .caption = "Course Payment Details :", .left = 120, .top = 600,
         .width = 2000, .height = 255, .container = "SSTab1"},
        {.kind = Kind::TextBox, .name = "txt_Course_Payment_Details", .left = 2200, .top = 600, .width = 4400,
         .height = 900, .container = "SSTab1", .multiLine = true, .tab = 0},
        {.kind = Kind::Label, .name = "lbl_Exam", .caption = "Exam Payment Details :", .left = 120, .top = 600,
         .width = 2000, .height = 255, .container = "SSTab1", .tab = 1},
        {.kind = Kind::TextBox, .name = "txt_Exam_Payment", .left = 2200, .top = 600, .width = 4400, .height = 900,
         .container = "SSTab1", .multiLine = true, .tab = 1},
        {.kind = Kind::TextBox, .name = "txt_Discount_Value", .index = 0, .left = 2200, .top = 600, .width = 2000,
         .height = 315, .container = "SSTab1", .tab = 6},
    };
};

} // namespace gridtest
