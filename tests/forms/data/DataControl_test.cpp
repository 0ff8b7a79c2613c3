/*
 * Runs a DataControl, bound to the boxes of a real screen, against a real database file. The suite
 * builds one template file, each test works on its own copy, and the tests drive the boxes through
 * the driver or call the control directly. What was stored is checked with scalar(), which reads
 * through Main_Database and not through the control under test. The fixture sets the globals
 * Main_Workspace, Main_Database, Database_Path and App_Title, so two of these tests cannot share a
 * process at the same time. The last test needs no database, as it only turns values into text.
 */
#include "database/SchemaCreation.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Recordset.h"
#include "engine/Transaction.h"
#include "engine/Workspace.h"
#include "forms/DataControl.h"
#include "forms/Screens.h"
#include "forms/TestDriverGTest.h"
#include "shell/Globals.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

using namespace bx::forms;
using bx::engine::RecordsetType;
namespace option = bx::engine::option;

namespace {

// A screen with boxes to bind; the data control is a member, as the
// program's screens hold theirs.
class frm_Bound : public Screen
{
public:
    frm_Bound() : Screen(kScreen, kControls) {}

    DataControl data{QStringLiteral("data_Rows"), QStringLiteral("Rows")};

    static constexpr ScreenSpec kScreen{.name = "frm_Bound", .caption = "Bound", .width = 6000, .height = 3600};
    // txt_Id is hidden and bound to the key in openFamilies(), which lets a test read the id of
    // the row on show from a box, as it reads the other columns.
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::TextBox, .name = "txt_Name", .left = 120, .top = 120, .width = 2400, .height = 315, .tabIndex = 0},
        {.kind = Kind::TextBox, .name = "txt_Address", .left = 120, .top = 540, .width = 2400, .height = 315, .tabIndex = 1},
        {.kind = Kind::TextBox, .name = "txt_Notes", .left = 120, .top = 960, .width = 2400, .height = 600, .tabIndex = 2, .multiLine = true},
        {.kind = Kind::TextBox, .name = "txt_Other", .left = 120, .top = 1680, .width = 2400, .height = 315, .tabIndex = 3},
        {.kind = Kind::CheckBox, .name = "chk_Flag", .caption = "Flag", .left = 120, .top = 2100, .width = 1800, .height = 285, .tabIndex = 4},
        {.kind = Kind::TextBox, .name = "txt_Id", .left = 3000, .top = 120, .width = 1200, .height = 315, .visible = false},
    };
};

// Every test has its own copy of a database made by the program's own
// schema creation, holding three families, two teachers and a course.
class DataControlTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite, so the schema is created a single time and
    // each test pays only for a file copy. Main_Workspace is set first because the code below
    // opens the new file through it.
    static void SetUpTestSuite()
    {
        Main_Workspace = &bx::engine::Workspace::defaultWorkspace();
        App_Title = QStringLiteral("Bursalix 2.2");
        s_template = new bx::test::ScratchDir;
        const QString path = s_template->file("school.mdb");
        {
            // The one queued reply is for the message box that creation shows. The braces end the
            // scripted messages here, before a test's own driver brings its own.
            ScriptedMessages creationBox;
            creationBox.answer(ReplyOk);
            ASSERT_EQ(DB_Create_Database(path), bx::kTrue16);
        }
        auto db = Main_Workspace->openDatabase(path);
        // The tests lean on these rows: ids 1 to 3 are also the name order, only Adams has notes,
        // and teacher 2 has neither name nor surname. The doubled quote in the SQL text stores the
        // name O"Neill with a single quote mark. A further family would change the counts of 3
        // expected below.
        for (const char *sql : {
                 R"(INSERT INTO Families (Family_id, Family_Name, Family_Address, Family_Notes) VALUES (1, "Adams", "1 Road", "Line one"))",
                 R"(INSERT INTO Families (Family_id, Family_Name, Family_Address) VALUES (2, "Brown", "2 Road"))",
                 R"(INSERT INTO Families (Family_id, Family_Name, Family_Address) VALUES (3, "O""Neill", "3 Road"))",
                 R"(INSERT INTO Teachers (Teacher_id, Teacher_Name, Teacher_SurName, Teacher_NickName) VALUES (1, "Tina", "Toes", "Miss Tina"))",
                 R"(INSERT INTO Teachers (Teacher_id, Teacher_NickName) VALUES (2, "Mr Blank"))",
                 R"(INSERT INTO Courses (Course_id, Course_Title, Day_of_Week, Course_LessonPrice, Course_Cancelled, Course_Time) VALUES (1, "Ballet", 2, 4.1, True, #1/1/2024 9:30#))",
             })
            db->execute(QString::fromUtf8(sql), option::FailOnError);
        // Closed before SetUp() copies the file, so that no copy is taken while this handle still
        // has it open.
        db->close();
    }

    static void TearDownTestSuite()
    {
        delete s_template;
        s_template = nullptr;
    }

    void SetUp() override
    {
        // The copy has the same file name as the template but lies in this test's own directory.
        // QFile::copy never overwrites and returns false if the target exists, hence the check.
        path = scratch.file("school.mdb");
        ASSERT_TRUE(QFile::copy(s_template->file("school.mdb"), path));
        Main_Database = Main_Workspace->openDatabase(path);
        Database_Path = path;
        screen.show();
        data.setDatabaseName(path);
        // These options reach the recordset when refresh() opens it; the first test reads them
        // back from there.
        data.setOptions(option::SeeChanges | option::Consistent);
    }

    void TearDown() override
    {
        // A test that stopped half-way may have left nested transactions, and one rollback ends
        // only one level, so this loops until none is open.
        while (Main_Workspace->transactionLevel() > 0)
            Main_Workspace->rollbackTransaction();
        // Has to come before close(), which raises validate once more; a handler still connected
        // would then use variables of a test body that has already returned.
        data.disconnect();   // the tests' handlers looked at their own locals
        data.close();
        // The control is closed first and the database after it, since the control works on the
        // connection of this open file.
        Main_Database->close();
        Main_Database.reset();
        Database_Path.clear();
    }

    // Binds before refresh(), so the first filling already covers all four boxes. That refresh
    // raises reposition once: a handler connected before this call sees it, one connected after
    // does not.
    void openFamilies()
    {
        data.setRecordSource(QStringLiteral("Qry_Select_Family_Details"));
        data.bind(*screen.textBox("txt_Name"), QStringLiteral("Family_Name"));
        data.bind(*screen.textBox("txt_Address"), QStringLiteral("Family_Address"));
        data.bind(*screen.textBox("txt_Notes"), QStringLiteral("Family_Notes"));
        data.bind(*screen.textBox("txt_Id"), QStringLiteral("Family_id"));
        data.refresh();
    }

    QString text(const char *box) const { return screen.textBox(QString::fromLatin1(box))->text(); }
    // Gives the first column of the first row, or an invalid QVariant when there are no rows.
    // isNull() is true in both cases, so a test for Null should also know that the row exists.
    QVariant scalar(const QString &sql) const
    {
        auto rows = Main_Database->openRecordset(sql, RecordsetType::Snapshot);
        return rows->eof() ? QVariant() : rows->value(0);
    }
    // Replaces a box's text as the user does: everything selected, then typed over.
    void retype(const char *box, const QString &typed)
    {
        // Without selectAll() the typed text would join the old text instead of replacing it.
        driver.focus(screen, QString::fromLatin1(box));
        screen.textBox(QString::fromLatin1(box))->selectAll();
        driver.type(screen, QString::fromLatin1(box), typed);
    }

    bx::test::ScratchDir scratch;
    QString path;
    // Connections made with this context end with the fixture at the latest.
    QObject scope;   // the context of the tests' handlers
    TestDriver driver;
    // Must stand before data, whose initialiser reads screen; members are initialised in the order
    // they are declared.
    frm_Bound &screen = Screens::get<frm_Bound>();
    DataControl &data = screen.data;

private:
    static inline bx::test::ScratchDir *s_template = nullptr;
};

} // namespace

TEST_F(DataControlTest, RecordSourcesAreTablesStoredQueriesOrSqlText)
{
    // The same three families must come back from a table name, a stored query and SQL text.
    // refresh() opens the new source each time and lands on the first row.
    for (const char *source : {"Families", "Qry_Select_Family_Details", "Select * from Families order by Family_Name"}) {
        data.setRecordSource(QString::fromLatin1(source));
        data.refresh();
        EXPECT_EQ(data.recordCount(), 3) << source;
        EXPECT_EQ(data.value(QStringLiteral("Family_Name")).toString(), "Adams") << source;
        // The edit modes seen in these tests are 0 for none, 1 for an edit and 2 for an addition.
        EXPECT_EQ(data.editMode(), 0);
    }
    // Its handle shares the open file's one connection.
    EXPECT_TRUE(data.isOpen());
    // Nothing above chose a recordset type, so this fixes Dynaset as the default.
    EXPECT_EQ(data.recordset()->type(), RecordsetType::Dynaset);
    EXPECT_EQ(data.recordset()->options(), option::SeeChanges | option::Consistent);
}

TEST_F(DataControlTest, ReadOnlyAndSnapshotsRefuseChanges)
{
    data.setRecordSource(QStringLiteral("Families"));
    data.setReadOnly(true);
    // Each change of setting is followed by refresh(), because the checks look at the recordset
    // that it opens.
    data.refresh();
    EXPECT_FALSE(data.recordset()->updatable());
    // Caught by hand instead of with EXPECT_THROW, so that the error number can be checked as
    // well.
    try {
        data.addNew();
        FAIL() << "a read-only control added a row";
    } catch (const bx::DbException &e) {
        EXPECT_EQ(e.number(), bx::engine::err::ReadOnly);
    }
    // Read-only is lifted before the snapshot is opened, so the type alone accounts for the second
    // refusal.
    data.setReadOnly(false);
    data.setRecordsetType(RecordsetType::Snapshot);
    data.refresh();
    EXPECT_FALSE(data.recordset()->updatable());
    data.setRecordsetType(RecordsetType::Dynaset);
    data.refresh();
    EXPECT_TRUE(data.recordset()->updatable());
}

TEST_F(DataControlTest, TheRowIsCurrentAndTheBoxesFilledBeforeRepositionIsRaised)
{
    QStringList seen;
    // Connected before openFamilies() to catch the reposition of the first refresh. Each entry
    // pairs the control's row with the text of the box; if the event came before the filling, the
    // second half would still show the previous row.
    QObject::connect(&data, &DataControl::reposition, &scope, [&] {
        seen << (data.hasCurrentRecord() ? data.value(QStringLiteral("Family_Name")).toString() : QStringLiteral("none"))
                    + "/" + text("txt_Name");
    });
    openFamilies();
    data.moveNext();
    data.moveLast();
    // From O"Neill, the last row, this first step past the end is allowed and leaves no current
    // row; the next movePrevious() comes back to O"Neill.
    data.moveNext();   // past the end: no current row, blank boxes
    data.movePrevious();
    data.moveFirst();
    data.movePrevious();   // before the start
    // Seven entries: one from the refresh and one from each of the six moves.
    EXPECT_EQ(seen, QStringList({"Adams/Adams", "Brown/Brown", "O\"Neill/O\"Neill", "none/", "O\"Neill/O\"Neill",
                                 "Adams/Adams", "none/"}));
    data.moveFirst();
    EXPECT_EQ(text("txt_Address"), "1 Road");
    EXPECT_EQ(text("txt_Id"), "1");
    EXPECT_EQ(text("txt_Notes"), "Line one");
}

TEST_F(DataControlTest, AChangedFlagIsSetByAnyChangeAfterTheLastFilling)
{
    openFamilies();
    TextBox &name = *screen.textBox("txt_Name");
    TextBox &notes = *screen.textBox("txt_Notes");
    EXPECT_FALSE(data.dataChanged(name));
    driver.type(screen, "txt_Name", "s");
    EXPECT_TRUE(data.dataChanged(name));
    EXPECT_FALSE(data.dataChanged(notes));
    // Text set by code counts as a change just like typed text; only a filling by the control
    // itself leaves the flag clear.
    notes.setText(QStringLiteral("set by code"));
    EXPECT_TRUE(data.dataChanged(notes));

    // Fills the boxes from the current row again without moving, which also clears the flags.
    data.updateControls();   // the typed text is thrown away
    EXPECT_EQ(name.text(), "Adams");
    EXPECT_FALSE(data.dataChanged(name));
    EXPECT_FALSE(data.dataChanged(notes));

    driver.type(screen, "txt_Name", "s");
    data.moveNext();   // a move fills the boxes again
    EXPECT_FALSE(data.dataChanged(name));
    // The flag can be set without touching the text; later tests use this to force a box to be
    // stored.
    data.setDataChanged(name, true);
    EXPECT_TRUE(data.dataChanged(name));
    EXPECT_EQ(data.boundColumn(name), "Family_Name");
    // openFamilies() does not bind txt_Other, and an unbound box gives an empty column name, not
    // an error.
    EXPECT_EQ(data.boundColumn(*screen.textBox("txt_Other")), "");
}

TEST_F(DataControlTest, FindsGoByTypedValueOrByCriteriaBuiltFromIds)
{
    openFamilies();
    // The value is passed apart from the column, so the quote mark needs no doubling. The match
    // also ignores case: o"neill finds O"Neill.
    EXPECT_TRUE(data.findFirst(QStringLiteral("Family_Name"), QStringLiteral("o\"neill")));   // a quote is only a value
    EXPECT_EQ(text("txt_Id"), "3");
    EXPECT_FALSE(data.findFirst(QStringLiteral("Family_Name"), QStringLiteral("Nobody")));
    EXPECT_EQ(text("txt_Id"), "3");   // no match: the row stays
    EXPECT_TRUE(data.findFirst(QStringLiteral("Family_id"), 2));
    EXPECT_EQ(text("txt_Name"), "Brown");
    EXPECT_TRUE(data.findFirst(QStringLiteral("Family_id = 1")));
    EXPECT_EQ(text("txt_Name"), "Adams");
    // Searches onward from the current row, Adams, which is why the find before it went back to id
    // 1.
    EXPECT_TRUE(data.findNext(QStringLiteral("Family_id"), 3));
    EXPECT_EQ(text("txt_Name"), "O\"Neill");

    // The lambda moves the control to Brown and takes the bookmark there. moveFirst() then leaves
    // that row, so setBookmark() has a real way to go.
    const QByteArray brown = [&] {
        data.findFirst(QStringLiteral("Family_id"), 2);
        return data.bookmark();
    }();
    data.moveFirst();
    data.setBookmark(brown);
    EXPECT_EQ(text("txt_Name"), "Brown");

    // A clone moves on its own.
    auto names = data.clone();
    // The clone starts before the first row, not on the control's row, so it must be moved before
    // a value is read.
    EXPECT_TRUE(names->bof());
    names->moveLast();
    EXPECT_EQ(names->value(QStringLiteral("Family_Name")).toString(), "O\"Neill");
    EXPECT_EQ(text("txt_Name"), "Brown");
    EXPECT_EQ(data.value(QStringLiteral("Family_Name")).toString(), "Brown");
}

TEST_F(DataControlTest, AnAdditionStoresTheChangedBoxesAndGivesItsId)
{
    openFamilies();
    // Brown is chosen because it is not the first row: a control that simply went back to the
    // start after the addition would show Adams and fail below.
    data.moveNext();   // Brown is current
    data.addNew();
    EXPECT_EQ(data.editMode(), 2);
    EXPECT_EQ(text("txt_Name"), "");   // the new row shows blank
    EXPECT_EQ(text("txt_Id"), "");
    driver.type(screen, "txt_Name", "Clark");
    driver.type(screen, "txt_Address", "4 Road");
    // Two steps: storeBoundValues() copies the changed boxes into the pending row, and update()
    // writes that row to the file.
    data.storeBoundValues();
    data.update();
    EXPECT_EQ(data.editMode(), 0);
    const int id = data.lastInsertId().toInt();
    EXPECT_GT(id, 3);
    EXPECT_EQ(text("txt_Name"), "Brown");   // back on the row that was current before
    EXPECT_EQ(scalar(QStringLiteral("SELECT Family_Name FROM Families WHERE Family_id = %1").arg(id)).toString(), "Clark");
    // txt_Notes was never touched, so nothing was stored for it and the column stays Null. The
    // check above has already shown that the row exists.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Family_Notes FROM Families WHERE Family_id = %1").arg(id)).isNull());

    // Reads the rows again before counting: three families and the new one make 4.
    data.requery();
    EXPECT_EQ(data.recordCount(), 4);
    EXPECT_TRUE(data.findFirst(QStringLiteral("Family_id"), id));
    EXPECT_EQ(text("txt_Name"), "Clark");
}

TEST_F(DataControlTest, ACancelledAdditionReturnsToTheRowThatWasCurrent)
{
    openFamilies();
    data.moveLast();
    int repositions = 0;
    // Connected after moveLast(), so only the events of the addition are counted.
    QObject::connect(&data, &DataControl::reposition, &scope, [&] { ++repositions; });
    data.addNew();
    driver.type(screen, "txt_Name", "Nobody");
    data.cancelUpdate();
    EXPECT_EQ(data.editMode(), 0);
    EXPECT_EQ(text("txt_Name"), "O\"Neill");
    EXPECT_FALSE(data.dataChanged(*screen.textBox("txt_Name")));
    // One for going to the blank new row and one for coming back to O"Neill.
    EXPECT_EQ(repositions, 2);
    EXPECT_EQ(data.recordCount(), 3);

    // A cancelled edit keeps the row and shows it as stored.
    data.edit();
    EXPECT_EQ(data.editMode(), 1);
    retype("txt_Name", "Changed");
    data.cancelUpdate();
    EXPECT_EQ(text("txt_Name"), "O\"Neill");
    // Still 2: a cancelled edit refills the boxes but never leaves the row, so no reposition is
    // raised.
    EXPECT_EQ(repositions, 2);
}

TEST_F(DataControlTest, AnEditWritesOnlyTheBoxesThatChanged)
{
    data.setRecordSource(QStringLiteral("Qry_Order_Courses"));
    data.bind(*screen.textBox("txt_Name"), QStringLiteral("Course_Title"));
    data.bind(*screen.textBox("txt_Address"), QStringLiteral("Course_LessonPrice"));
    data.bind(*screen.textBox("txt_Other"), QStringLiteral("Course_Time"));
    data.bind(*screen.checkBox("chk_Flag"), QStringLiteral("Course_Cancelled"));
    data.refresh();
    EXPECT_EQ(text("txt_Address"), "4.1");
    EXPECT_EQ(text("txt_Other"), "01 Jan 2024 09:30:00");
    // A True column sets the check box to 1, which is the box's own value for checked.
    EXPECT_EQ(screen.checkBox("chk_Flag")->value(), 1);
    // Kept as the stored value, not as text, so that even a small shift of the time would be
    // noticed.
    const QVariant timeBefore = scalar(QStringLiteral("SELECT Course_Time FROM Courses"));

    data.edit();
    retype("txt_Name", "Modern");
    screen.checkBox("chk_Flag")->setValue(0);
    data.storeBoundValues();
    data.update();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Course_Title FROM Courses")).toString(), "Modern");
    EXPECT_EQ(scalar(QStringLiteral("SELECT Course_Cancelled FROM Courses")).toBool(), false);
    // txt_Other was on show during the edit but not changed, so its text never went back through a
    // conversion.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Course_Time FROM Courses")), timeBefore);
    EXPECT_FALSE(data.dataChanged(*screen.textBox("txt_Name")));   // refilled after storing

    // Shown text goes back in as the same value.
    data.edit();
    // Sets the flags without changing the text, so the store has to turn "01 Jan 2024 09:30:00"
    // and "4.1" back into values.
    data.setDataChanged(*screen.textBox("txt_Other"), true);
    data.setDataChanged(*screen.textBox("txt_Address"), true);
    data.storeBoundValues();
    data.update();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Course_Time FROM Courses")), timeBefore);
    // The price is compared with a tolerance because it is read back as a double, where 4.1 has no
    // exact form.
    EXPECT_NEAR(scalar(QStringLiteral("SELECT Course_LessonPrice FROM Courses")).toDouble(), 4.1, 1e-6);
}

TEST_F(DataControlTest, AnEmptyBoxStoresNullSoEmptyNamesNeverClash)
{
    data.setRecordSource(QStringLiteral("Select * from Teachers order by teacher_nickname"));
    data.bind(*screen.textBox("txt_Name"), QStringLiteral("Teacher_Name"));
    data.bind(*screen.textBox("txt_Address"), QStringLiteral("Teacher_SurName"));
    data.bind(*screen.textBox("txt_Other"), QStringLiteral("Teacher_NickName"));
    data.refresh();
    ASSERT_TRUE(data.findFirst(QStringLiteral("Teacher_id"), 1));

    // Tina loses her names (one box emptied, one of blanks): both go in as Null,
    // so she does not clash with Mr Blank, who has none either.
    data.edit();
    retype("txt_Name", "");
    // Makes sure that the box is empty, whatever typing an empty string did to the selected text.
    screen.textBox("txt_Name")->setText(QString());
    retype("txt_Address", "   ");
    data.storeBoundValues();
    data.update();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Teacher_Name FROM Teachers WHERE Teacher_id = 1")).isNull());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Teacher_SurName FROM Teachers WHERE Teacher_id = 1")).isNull());

    // A third nameless teacher too.
    data.addNew();
    driver.type(screen, "txt_Other", "Mrs Third");
    screen.textBox("txt_Name")->setText(QString());
    // The new row's box is blank already, so the flag is set by hand; otherwise the column might
    // be left out of the store and the test would not show what an empty box stores.
    data.setDataChanged(*screen.textBox("txt_Name"), true);
    data.storeBoundValues();
    data.update();
    // Tina, Mr Blank and Mrs Third: three Nulls in the same column without a clash.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Teachers WHERE Teacher_Name Is Null")).toInt(), 3);
}

TEST_F(DataControlTest, AStoreThatFailsLeavesTheRowPending)
{
    openFamilies();
    data.edit();
    retype("txt_Name", "Brown");
    retype("txt_Address", "2 Road");   // Brown at 2 Road exists
    data.storeBoundValues();
    try {
        // The clash is reported here and not by storeBoundValues(), which only fills the pending
        // row.
        data.update();
        FAIL() << "a duplicate family was stored";
    } catch (const bx::DbException &e) {
        EXPECT_EQ(e.number(), bx::engine::err::DuplicateKey);
    }
    // The edit is still open after the failure, so the caller can correct the boxes and call
    // update() again, or call cancelUpdate().
    EXPECT_EQ(data.editMode(), 1);
    EXPECT_EQ(text("txt_Name"), "Brown");   // what was typed stays on show
    EXPECT_EQ(scalar(QStringLiteral("SELECT Family_Name FROM Families WHERE Family_id = 1")).toString(), "Adams");
}

TEST_F(DataControlTest, ValidateIsToldTheActionAndTheControlNeverStoresOnItsOwn)
{
    openFamilies();
    std::vector<DataAction> actions;
    bool answerSave = false;
    // Connected after openFamilies(), so the list starts with the first move. answerSave is
    // captured by reference, which lets the second half of the test change the answer without a
    // new handler.
    QObject::connect(&data, &DataControl::validate, &scope, [&](DataAction action, bool &save) {
        // save comes in false every time, even after a call that answered true.
        EXPECT_FALSE(save);
        actions.push_back(action);
        save = answerSave;
    });
    driver.type(screen, "txt_Name", "XX");
    data.moveNext();
    data.movePrevious();
    data.moveLast();
    data.moveFirst();
    data.findFirst(QStringLiteral("Family_id"), 2);
    data.setBookmark(data.bookmark());
    data.addNew();
    data.cancelUpdate();
    // Eight calls but seven actions: cancelUpdate() does not ask.
    EXPECT_EQ(actions, std::vector<DataAction>({DataAction::MoveNext, DataAction::MovePrevious, DataAction::MoveLast,
                                                DataAction::MoveFirst, DataAction::Find, DataAction::Bookmark,
                                                DataAction::AddNew}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Families WHERE Family_Name Like 'Adams*'")).toInt(), 1);
    // The typed XX was on show when moveNext() was called, and with save left false it was
    // dropped.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Family_Name FROM Families WHERE Family_id = 1")).toString(), "Adams");

    // A handler that answers save has the changed boxes stored first.
    actions.clear();
    answerSave = true;
    data.moveFirst();
    retype("txt_Notes", "Saved on the move");
    // The note goes to the row being left, Adams, and not to Brown, which the move makes current.
    data.moveNext();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Family_Notes FROM Families WHERE Family_id = 1")).toString(), "Saved on the move");
    retype("txt_Notes", "Saved by updateRecord");
    // Stores the changed box of the current row, now Brown, without a call to edit() or a move.
    data.updateRecord();
    EXPECT_EQ(actions.back(), DataAction::Update);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Family_Notes FROM Families WHERE Family_id = 2")).toString(), "Saved by updateRecord");
    data.close();
    EXPECT_EQ(actions.back(), DataAction::Close);
}

TEST_F(DataControlTest, ErrorsOfItsOwnWorkGoToTheErrorEvent)
{
    data.setRecordSource(QStringLiteral("Families"));
    data.bind(*screen.textBox("txt_Name"), QStringLiteral("Family_Name"));
    data.bind(*screen.textBox("txt_Other"), QStringLiteral("No_Such_Column"));
    int response = DataErrContinue;
    QList<int> numbers;
    // The answer starts as DataErrDisplay, so a handler that does nothing lets the control show
    // the error.
    QObject::connect(&data, &DataControl::error, &scope, [&](int number, int &answer) {
        EXPECT_EQ(answer, DataErrDisplay);
        numbers << number;
        answer = response;
    });
    data.refresh();   // quiet: the handler dealt with it
    // The unknown column is reported once and does not stop the filling: txt_Name still gets its
    // value.
    EXPECT_EQ(numbers, QList<int>({bx::engine::err::ItemNotFound}));
    EXPECT_EQ(text("txt_Name"), "Adams");
    EXPECT_EQ(text("txt_Other"), "");
    EXPECT_TRUE(driver.messages().boxes().empty());

    response = DataErrDisplay;   // the control shows it itself
    // Queued before the move, because the message box appears while moveNext() is running.
    driver.messages().answer(ReplyOk);
    // The move fills the boxes again and so meets the unknown column a second time.
    data.moveNext();
    ASSERT_EQ(driver.messages().boxes().size(), 1u);
    EXPECT_EQ(driver.messages().boxes()[0].style, MsgStop);

    // Called by code, a failure is the caller's.
    response = DataErrContinue;
    data.moveLast();
    // The step past the last row is allowed; the next one starts where there is no row and throws,
    // even though the handler is answering DataErrContinue.
    data.moveNext();
    EXPECT_THROW(data.moveNext(), bx::DbException);
}

TEST_F(DataControlTest, ItWorksInsideTheProgramsTransaction)
{
    openFamilies();
    {
        bx::engine::ScopedTransaction transaction(*Main_Workspace);
        ASSERT_TRUE(data.findFirst(QStringLiteral("Family_id"), 2));
        data.deleteRecord();
        // The control stays on the row it deleted, which is only marked as deleted until the
        // control moves or reads its rows again.
        EXPECT_TRUE(data.recordset()->isDeleted());
        // Main_Database sees 2 families before anything is committed, because both work in the
        // same workspace transaction.
        EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Families")).toInt(), 2);
        transaction.rollback();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM Families")).toInt(), 3);
    // The rollback restored the file; requery() makes the control read its rows again, so that its
    // own count is checked too.
    data.requery();
    EXPECT_EQ(data.recordCount(), 3);
}

TEST_F(DataControlTest, AnEmptySetHasNoCurrentRowAndBlankBoxes)
{
    // The rows go before openFamilies(), so the control opens on an empty set.
    Main_Database->execute(QStringLiteral("DELETE * FROM Families"), option::FailOnError);
    openFamilies();
    EXPECT_TRUE(data.isEmpty());
    EXPECT_FALSE(data.hasCurrentRecord());
    EXPECT_EQ(text("txt_Name"), "");
    // With rows, one step past the end is allowed; with no rows there is no current row to step
    // from, so the first move throws.
    EXPECT_THROW(data.moveNext(), bx::DbException);

    // Closed: nothing is held on the file, and it opens again.
    data.close();
    // These questions can still be put to a closed control and get plain answers.
    EXPECT_FALSE(data.isOpen());
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(data.editMode(), 0);
    // The record source outlives close(), so refresh() alone opens the rows again.
    data.refresh();
    EXPECT_TRUE(data.isOpen());
}

TEST(DataControlText, ValuesShowAsTheEngineReadsThemBack)
{
    const QDateTime day(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(DataControl::displayText(QVariant()), "");
    EXPECT_EQ(DataControl::displayText(QStringLiteral(" a ")), " a ");
    EXPECT_EQ(DataControl::displayText(12), "12");
    EXPECT_EQ(DataControl::displayText(2.5), "2.5");
    // Currency counts in ten-thousandths: 125000 units are 12.5, shown without trailing zeros.
    EXPECT_EQ(DataControl::displayText(QVariant::fromValue(bx::Currency::fromUnits(125000))), "12.5");
    EXPECT_EQ(DataControl::displayText(true), "True");
    // A time of midnight is left off, so a plain date shows no 00:00:00.
    EXPECT_EQ(DataControl::displayText(day), "05 Mar 2024");
    EXPECT_EQ(DataControl::displayText(QDateTime(QDate(2024, 3, 5), QTime(14, 5), Qt::UTC)), "05 Mar 2024 14:05:00");
    // 30 December 1899 is the engine's day zero, so such a value is taken as a time alone and
    // shown without date or seconds.
    EXPECT_EQ(DataControl::displayText(QDateTime(QDate(1899, 12, 30), QTime(9, 30), Qt::UTC)), "09:30");
    // Day zero at midnight could be read either way; it shows as a time, not as an empty text.
    EXPECT_EQ(DataControl::displayText(bx::zeroDate()), "00:00");
}
