/*
 * Builds a scratch school database for each test and runs tables of stored-query cases against it.
 * SetUp creates the database, points the shell's globals at it and loads the schema; the
 * catalogue, the school and the invoices are then added on top, in that order where the later rows
 * refer to earlier ids. runSelects and runActions take each case through its setup statements,
 * parameters and query inside a transaction, and compare the outcome as text. That text comes from
 * render for one value, rowsOf for the rows and joined for a whole result, so the expected rows
 * must follow render's format exactly.
 */
#include "CatalogueFixture.h"

#include "database/catalogue/Catalogue.h"
#include "engine/Options.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "engine/Transaction.h"
#include "engine/sql/Values.h"
#include "shell/Globals.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>

namespace bx::test {

namespace {

// Turns rows into one block of text, so that a mismatch prints both whole results. The list is
// taken by value, so sorting leaves the caller's rows alone. Duplicates are kept: two equal rows
// against one expected row still differ.
std::string joined(QStringList rows, bool sorted)
{
    if (sorted)
        std::sort(rows.begin(), rows.end());
    return rows.join(QLatin1Char('\n')).toStdString();
}

// Lower-cases the names so that column checks ignore letter case, while their number and order
// still count: "Owed,Id" matches "owed,id" but not "id,owed".
std::string lowered(const QStringList &names) { return names.join(QLatin1Char(',')).toLower().toStdString(); }

// Reports an engine error as a non-fatal failure, so the loop over the cases goes on with the next
// one.
void failWith(const char *label, const DbException &e)
{
    ADD_FAILURE() << label << ": engine error " << e.number() << " " << e.description().toStdString();
}

} // namespace

// The type tests run from Null through Currency to the built-in types, and whatever is left falls
// back on QVariant's own text. Changing a format here changes what the expected rows of the cases
// have to say.
QString render(const QVariant &value)
{
    // Null needs a mark of its own, because an empty text renders as nothing. The seeded results
    // hold both: one Results_Time_txt is Null and another is "".
    if (!value.isValid() || value.isNull())
        return QStringLiteral("~");
    // Currency is a registered type and has no constant among the built-in QMetaType values, so it
    // is tested ahead of the switch. In the default branch, toString() gives an empty text for a
    // custom type that has no registered converter.
    if (value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>().toString();
    switch (value.typeId()) {
    // True is written as -1, the numeric value Access gives it, so a Yes/No column reads the same
    // as an integer holding -1.
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        // Twelve significant digits hide binary rounding noise: 0.1 + 0.2 renders as "0.3" and 7.5
        // as "7.5". From 1e12 upwards the 'g' format switches to exponent form.
        return QString::number(value.toDouble(), 'g', 12);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        // Seconds appear when they are not zero: 09:30:00 gives "09:30" and 09:30:05 gives
        // "09:30:05".
        const QString time = when.time().toString(when.time().second() ? "HH:mm:ss" : "HH:mm");
        // 30 December 1899 is day zero of Access dates, the date part that a bare time carries.
        // Midnight on that day is excluded here and so renders as the date "1899-12-30".
        if (when.date() == QDate(1899, 12, 30) && when.time() != QTime(0, 0))
            return time;   // a time of day alone
        // A date stored with a midnight time renders like a plain QDate, so cases can write
        // "2024-03-10" whichever of the two types the engine returns.
        if (when.time() == QTime(0, 0))
            return when.date().toString(Qt::ISODate);
        return when.date().toString(Qt::ISODate) + QLatin1Char(' ') + time;
    }
    default:
        return value.toString();
    }
}

// Reads from the first row to the end whatever the current position, and leaves the recordset at
// its end. The column order is that of show, or of the recordset itself when show is empty.
QStringList rowsOf(engine::Recordset &recordset, const QStringList &show)
{
    const QStringList columns = show.isEmpty() ? recordset.fieldNames() : show;
    QStringList rows;
    // Both flags set together mean that there are no rows; the function returns before it tries to
    // move to a first one.
    if (recordset.bof() && recordset.eof())
        return rows;
    recordset.moveFirst();
    while (!recordset.eof()) {
        QStringList values;
        for (const QString &column : columns)
            values << render(recordset.value(column));
        rows << values.join(QLatin1Char('|'));
        recordset.moveNext();
    }
    return rows;
}

// A fatal failure in here makes googletest skip the test body, but TearDown still runs.
void CatalogueDatabase::SetUp()
{
    // The message recorder is in place before any database work, and TearDown removes it last, so
    // it covers the whole life of the workspace and the database.
    m_messages = std::make_unique<forms::ScriptedMessages>();
    m_workspace = std::make_unique<engine::Workspace>();
    m_db = m_workspace->createDatabase(m_scratch.file(QStringLiteral("school.mdb")));
    // Main_Workspace merely borrows the object that m_workspace owns, so it must be cleared before
    // that owner lets go. Code that works through the globals reaches this test's database from
    // here on.
    Main_Workspace = m_workspace.get();
    Main_Database = m_db;
    // The path is a global that outlives a single test, so a value left by an earlier one would
    // carry over.
    Log_File_Path.clear();

    QFile schema(fixturePath(QStringLiteral("catalogue/schema.sql")));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&schema);
    // The script is read one line at a time and each line is executed as a complete statement. A
    // statement in schema.sql therefore has to fit on one line, and a "--" comment needs a line of
    // its own; after a statement it would be passed to the engine.
    while (!in.atEnd()) {
        QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        // Drops the one closing semicolon, so the engine receives the bare statement.
        if (line.endsWith(QLatin1Char(';')))
            line.chop(1);
        try {
            m_db->execute(line, engine::option::FailOnError);
        } catch (const DbException &e) {
            // FAIL returns from SetUp at the first bad statement, printing it with the engine's
            // reason, since later tables may depend on the one that failed.
            FAIL() << "schema: " << e.description().toStdString() << "\n" << line.toStdString();
        }
    }
}

// Undoes SetUp in reverse: the globals first, then the database, the workspace and the message
// recorder. Resetting a pointer that an incomplete SetUp left empty does nothing. The scratch
// directory is a member, so it is destroyed after all of these.
void CatalogueDatabase::TearDown()
{
    Main_Database.reset();
    Main_Workspace = nullptr;
    m_db.reset();
    m_workspace.reset();
    m_messages.reset();
}

void CatalogueDatabase::writeCatalogue()
{
    // DB_Create_Queries reports success as -1, not as 1 or true. It is given no database, so SetUp
    // has to have set the globals beforehand.
    ASSERT_EQ(DB_Create_Queries(), -1);
    // Lists the text of each box before the assertion below ends the function; on its own, that
    // assertion would not show what the messages said.
    for (const auto &box : m_messages->boxes())
        ADD_FAILURE() << "unexpected message: " << box.text.toStdString();
    ASSERT_TRUE(m_messages->boxes().empty());
}

// Lets a DbException pass to the caller. Inside a case the runner catches it and names the case;
// while seeding it leaves the test and googletest reports it.
void CatalogueDatabase::exec(const QString &statement)
{
    m_db->execute(statement, engine::option::FailOnError);
}

// Stops at the first statement that throws, so the later ones do not run on incomplete data.
void CatalogueDatabase::execAll(const QStringList &statements)
{
    for (const QString &statement : statements)
        exec(statement);
}

QStringList CatalogueDatabase::rowsOf(const QString &select)
{
    auto recordset = m_db->openRecordset(select, engine::RecordsetType::Snapshot);
    // The test:: prefix is needed because this member hides the free function of the same name.
    // The empty list asks for every column.
    return test::rowsOf(*recordset, {});
}

// Needs the tables from SetUp and expects them to be empty, because later rows refer to earlier
// ones by number: the first family inserted must get id 1, the second id 2. Inserting a row in the
// middle shifts the ids after it, so new rows belong at the end of their group.
void CatalogueDatabase::seedSchool()
{
    // Literals between # signs are month first, so #03/10/2024# is 10 March, while the Hols_Str
    // texts are day first: "12/02/2024" is the holiday stored as #02/12/2024#. Day numbers count
    // from Sunday as 1, so 2 is Monday, and 8 January 2024 is one. The holiday of 1 April falls
    // between the two terms.
    execAll({
        // Teachers 1 and 2.
        R"(INSERT INTO Teachers (Teacher_Name, Teacher_SurName, Teacher_NickName) VALUES ("Ann", "Tutor", "Miss Ann"))",
        R"(INSERT INTO Teachers (Teacher_Name, Teacher_SurName, Teacher_NickName) VALUES ("Bob", "Coach", "Mr Bob"))",
        // Families 1 Adams, 2 Brown, 3 Clark.
        R"(INSERT INTO Families (Family_Name, Family_Address, Family_PostCode) VALUES ("Adams", "1 Oak Road", "AB1 1AA"))",
        R"(INSERT INTO Families (Family_Name, Family_Address, Family_PostCode) VALUES ("Brown", "2 Elm Street", "AB2 2BB"))",
        R"(INSERT INTO Families (Family_Name, Family_Address, Family_PostCode) VALUES ("Clark", "3 Ash Lane", "AB3 3CC"))",
        // Pupils 1 Amy and 2 Ben Adams, 3 Cara Brown, 4 Dora Clark; the
        // surnames differ from the family names so that DisplayName shows both.
        R"(INSERT INTO Pupils (Pupil_FirstName, Pupil_SurName, Pupil_Family_Id) VALUES ("Amy", "Ames", 1))",
        R"(INSERT INTO Pupils (Pupil_FirstName, Pupil_SurName, Pupil_Family_Id) VALUES ("Ben", "Ames", 1))",
        R"(INSERT INTO Pupils (Pupil_FirstName, Pupil_SurName, Pupil_Family_Id) VALUES ("Cara", "Brook", 2))",
        R"(INSERT INTO Pupils (Pupil_FirstName, Pupil_SurName, Pupil_Family_Id) VALUES ("Dora", "Clay", 3))",
        // Courses: 1 Ballet (Monday, a lesson price), 2 Jazz (Tuesday, no price,
        // alternative cost "40"), 3 Tap (suppressed), 4 Modern (cancelled),
        // 5 Drama (Monday, no price, an alternative cost that is no number).
        R"(INSERT INTO Courses (Course_Title, Lesson_Duration, Day_of_Week, Course_LessonPrice, Course_Type, Course_Suppressed, Course_Cancelled) VALUES ("Ballet", 60, 2, 5, Null, False, False))",
        R"(INSERT INTO Courses (Course_Title, Lesson_Duration, Day_of_Week, Course_LessonPrice, Course_Type, Course_Suppressed, Course_Cancelled) VALUES ("Jazz", 45, 3, 0, "40", False, False))",
        R"(INSERT INTO Courses (Course_Title, Lesson_Duration, Day_of_Week, Course_LessonPrice, Course_Type, Course_Suppressed, Course_Cancelled) VALUES ("Tap", 30, 2, 4, Null, True, False))",
        R"(INSERT INTO Courses (Course_Title, Lesson_Duration, Day_of_Week, Course_LessonPrice, Course_Type, Course_Suppressed, Course_Cancelled) VALUES ("Modern", 60, 4, 6, Null, False, True))",
        R"(INSERT INTO Courses (Course_Title, Lesson_Duration, Day_of_Week, Course_LessonPrice, Course_Type, Course_Suppressed, Course_Cancelled) VALUES ("Drama", 60, 2, Null, "ask", False, False))",
        // The course register: Amy Ballet, Ben Jazz, Cara Ballet, Ben Tap, Dora Modern.
        "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (1, 1)",
        "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (2, 2)",
        "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (3, 1)",
        "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (2, 3)",
        "INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (4, 4)",
        // Activities: 1 an exam, 2 a show, 3 an outing, 4 a competition.
        R"(INSERT INTO Exams (Exam_Type, Exam_Title, Exam_Dance, Exam_Level, Exam_Duration, Exam_Price, Exam_Expenses, Exam_Teacher) VALUES (1, "Grade 1 Ballet", "Ballet", 1, 15, 20, 5, 1))",
        R"(INSERT INTO Exams (Exam_Type, Exam_Title, Exam_Dance, Exam_Level, Exam_Duration, Exam_Price, Exam_Expenses, Exam_Teacher) VALUES (2, "Summer Show", "Mixed", 0, 120, 0, 0, 2))",
        R"(INSERT INTO Exams (Exam_Type, Exam_Title, Exam_Dance, Exam_Level, Exam_Duration, Exam_Price, Exam_Expenses, Exam_Teacher) VALUES (3, "Zoo Trip", "Outing", 0, 240, 10, 0, Null))",
        R"(INSERT INTO Exams (Exam_Type, Exam_Title, Exam_Dance, Exam_Level, Exam_Duration, Exam_Price, Exam_Expenses, Exam_Teacher) VALUES (4, "Jazz Festival", "Jazz", 2, 10, 0, 3, 2))",
        // Results 1 to 8: the exam and the competition on 10 March, the show on
        // 20 July, the outing on 5 May, an exam on 1 June (a date without a title).
        R"(INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date, Results_Time_txt, Results_Order, Results_Mark, Results_Grade) VALUES (1, 1, #03/10/2024#, "10:00", 2, 80, "B"))",
        R"(INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date, Results_Time_txt, Results_Order) VALUES (2, 1, #03/10/2024#, "09:30", 1))",
        R"(INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date, Results_Time_txt) VALUES (3, 4, #03/10/2024#, Null))",
        R"(INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date, Results_Time_txt) VALUES (1, 2, #07/20/2024#, "18:00"))",
        R"(INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date, Results_Time_txt) VALUES (2, 2, #07/20/2024#, ""))",
        R"(INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date, Results_Time_txt) VALUES (3, 2, #07/20/2024#, "18:30"))",
        R"(INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date, Results_Time_txt) VALUES (3, 3, #05/05/2024#, "08:00"))",
        R"(INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date, Results_Time_txt) VALUES (4, 1, #06/01/2024#, "11:00"))",
        R"(INSERT INTO Activity_Titles (ActT_Date, ActT_Title) VALUES (#03/10/2024#, "Spring Exams"))",
        R"(INSERT INTO Activity_Titles (ActT_Date, ActT_Title) VALUES (#07/20/2024#, "Summer Show Night"))",
        R"(INSERT INTO Activity_Titles (ActT_Date, ActT_Title) VALUES (#05/05/2024#, "Zoo Day"))",
        // Terms 1 Spring and 2 Summer; lesson counts on Monday (2), Tuesday (3)
        // and Wednesday (4) in spring, on Monday only in summer.
        R"(INSERT INTO Term_Dates (Term_Name, Term_Start, Term_End) VALUES ("Spring 2024", #01/08/2024#, #03/28/2024#))",
        R"(INSERT INTO Term_Dates (Term_Name, Term_Start, Term_End) VALUES ("Summer 2024", #04/15/2024#, #07/19/2024#))",
        R"(INSERT INTO Number_Lessons (Term_Id, Day_Number, Num_Lessons, First_Date, Last_Date, Hols_Str) VALUES (1, 2, 10, #01/08/2024#, #03/25/2024#, "12/02/2024"))",
        R"(INSERT INTO Number_Lessons (Term_Id, Day_Number, Num_Lessons, First_Date, Last_Date, Hols_Str) VALUES (1, 3, 11, #01/09/2024#, #03/26/2024#, "13/02/2024"))",
        R"(INSERT INTO Number_Lessons (Term_Id, Day_Number, Num_Lessons, First_Date, Last_Date, Hols_Str) VALUES (1, 4, 9, #01/10/2024#, #03/27/2024#, "none"))",
        R"(INSERT INTO Number_Lessons (Term_Id, Day_Number, Num_Lessons, First_Date, Last_Date, Hols_Str) VALUES (2, 2, 12, #04/15/2024#, #07/15/2024#, "none"))",
        "INSERT INTO Holidays (Day_Off) VALUES (#02/12/2024#)",
        "INSERT INTO Holidays (Day_Off) VALUES (#02/13/2024#)",
        "INSERT INTO Holidays (Day_Off) VALUES (#04/01/2024#)",
    });
}

// Invoice 1 (Adams, spring term): lines 116, receipts 100 + 16 (paid).
// Invoice 2 (Adams, 10 March): lines 20 + 5 + 7.5 (one without a pupil), receipt 32.5 (paid).
// Invoice 3 (Brown, neither term nor date): line 12.25, no receipt.
// Invoice 4 (Clark, spring term): no lines, no receipts.
// Invoice 5 (Clark): line 100, no receipt. Invoice 6 (Clark): line 50, receipt 150.
void CatalogueDatabase::seedInvoices()
{
    // Run seedSchool first, as the rows use its family, pupil, course, activity and term ids; the
    // invoices in turn are numbered 1 to 6 by their order here. Paid can differ between invoice
    // and family: Clark's invoice 5 lacks its 100 and invoice 6 has 100 too much, yet the family's
    // lines (100 + 50) equal its receipt of 150. Adams balances both ways, with 116 + 32.5 = 148.5
    // on each side.
    execAll({
        R"(INSERT INTO Invoices (Invoice_Family_Id, Invoice_Term_Id, Invoice_Date, Invoice_Reason, Invoice_Generated) VALUES (1, 1, #01/10/2024#, "Invoice for Spring 2024", 0))",
        R"(INSERT INTO Invoices (Invoice_Family_Id, Invoice_Activity_Date, Invoice_Date, Invoice_Reason, Invoice_Generated) VALUES (1, #03/10/2024#, #03/01/2024#, "Invoice for Spring Exams", 0))",
        R"(INSERT INTO Invoices (Invoice_Family_Id, Invoice_Date, Invoice_Reason, Invoice_Notes, Invoice_Generated) VALUES (2, #02/01/2024#, "Costume", "made by hand", 1))",
        R"(INSERT INTO Invoices (Invoice_Family_Id, Invoice_Term_Id, Invoice_Date, Invoice_Reason, Invoice_Generated) VALUES (3, 1, #01/10/2024#, "Invoice for Spring 2024", 0))",
        R"(INSERT INTO Invoices (Invoice_Family_Id, Invoice_Date, Invoice_Reason, Invoice_Generated) VALUES (3, #02/05/2024#, "Shoes", 1))",
        R"(INSERT INTO Invoices (Invoice_Family_Id, Invoice_Date, Invoice_Reason, Invoice_Generated) VALUES (3, #02/06/2024#, "Tights", 1))",
        R"(INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Course_id, Inv_Line_Type, Description, Amount) VALUES (1, 1, 1, 3, "Amy's Ballet", 50))",
        R"(INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Course_id, Inv_Line_Type, Description, Amount) VALUES (1, 2, 2, 3, "Ben's Jazz", 66))",
        R"(INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Exam_id, Inv_Line_Type, Description, Amount) VALUES (2, 1, 1, 1, "Amy's Grade 1 Ballet", 20))",
        R"(INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Pupil_id, Inv_Line_Exam_id, Inv_Line_Type, Description, Amount) VALUES (2, 2, 1, 2, "Ben's Grade 1 Ballet Expenses", 5))",
        R"(INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Type, Description, Amount) VALUES (2, 6, "Cost per Pupil Expenses", 7.5))",
        R"(INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Type, Description, Amount) VALUES (3, 0, "Costume hire", 12.25))",
        R"(INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Type, Description, Amount) VALUES (5, 0, "Shoes", 100))",
        R"(INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Inv_Line_Type, Description, Amount) VALUES (6, 0, "Tights", 50))",
        R"(INSERT INTO Receipts (Receipt_Invoice_id, Receipt_Date, Receipt_Amount, Receipt_Method) VALUES (1, #01/20/2024#, 100, "Cash"))",
        R"(INSERT INTO Receipts (Receipt_Invoice_id, Receipt_Date, Receipt_Amount, Receipt_Method) VALUES (1, #02/01/2024#, 16, "Cheque"))",
        R"(INSERT INTO Receipts (Receipt_Invoice_id, Receipt_Date, Receipt_Amount, Receipt_Method) VALUES (2, #03/05/2024#, 32.5, "Card"))",
        R"(INSERT INTO Receipts (Receipt_Invoice_id, Receipt_Date, Receipt_Amount, Receipt_Method) VALUES (6, #02/10/2024#, 150, "Cash"))",
    });
}

void CatalogueDatabase::runSelects(const std::vector<SelectCase> &cases)
{
    for (const SelectCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Stands outside the try block, so it also covers a case that throws. The query and the
        // recordset belong to the inner block and are destroyed before the transaction ends.
        engine::ScopedTransaction transaction(*m_workspace);
        try {
            execAll(c.setup);
            // Setup statements have already run at this point, so the query sees their rows.
            // Parameters are set before the recordset is opened.
            engine::QueryDef query = m_db->queryDef(QString::fromUtf8(c.query));
            for (const Param &p : c.params)
                query.setParameter(p.name, p.value);
            auto recordset = query.openRecordset(engine::RecordsetType::Snapshot);
            if (!c.columns.isEmpty())
                EXPECT_EQ(lowered(recordset->fieldNames()), lowered(c.columns)) << c.label;
            // Falls back from show to columns; when both are empty, as a SELECT * case may leave
            // them, rowsOf takes every column.
            const QStringList rows = test::rowsOf(*recordset, c.show.isEmpty() ? c.columns : c.show);
            // Both sides get the same treatment: an ordered case compares the rows as they come
            // and so tests the ORDER BY too, while an unordered one sorts actual and expected rows
            // alike.
            EXPECT_EQ(joined(rows, !c.ordered), joined(c.rows, !c.ordered)) << c.label;
        } catch (const DbException &e) {
            failWith(c.label, e);
        }
    }
}

void CatalogueDatabase::runActions(const std::vector<ActionCase> &cases)
{
    for (const ActionCase &c : cases) {
        SCOPED_TRACE(c.label);
        engine::ScopedTransaction transaction(*m_workspace);
        try {
            execAll(c.setup);
            engine::QueryDef query = m_db->queryDef(QString::fromUtf8(c.query));
            for (const Param &p : c.params)
                query.setParameter(p.name, p.value);
            // An error of 0 means that the query has to succeed, so the affected count is compared
            // only in the other branch.
            if (c.error) {
                try {
                    query.execute(engine::option::FailOnError);
                    // Reached when execute returns normally, which is a failure for a case that
                    // expects an error.
                    ADD_FAILURE() << c.label << ": expected engine error " << c.error;
                } catch (const DbException &e) {
                    // The expected exception ends here rather than in the outer catch, so the
                    // check select below still runs and can show what the refused query left
                    // behind.
                    EXPECT_EQ(e.number(), c.error) << c.label << ": " << e.description().toStdString();
                }
            } else {
                query.execute(engine::option::FailOnError);
                EXPECT_EQ(query.recordsAffected(), c.affected) << c.label;
            }
            // Runs in the same transaction and therefore sees the changes before they are rolled
            // back. Rows are compared unsorted, so a check that returns several rows needs an
            // ORDER BY of its own.
            if (c.check)
                EXPECT_EQ(joined(rowsOf(QString::fromUtf8(c.check)), false), joined(c.rows, false)) << c.label;
        } catch (const DbException &e) {
            failWith(c.label, e);
        }
    }
}

} // namespace bx::test
