// Statements of the dialect against the school schema: result names,
// inserts by name, updates and deletes over joins, stored queries as
// sources, exact money and the text collation.
#include "SqlTestDatabase.h"

#include <gtest/gtest.h>

using namespace bx;

namespace {

// GoogleTest builds a new fixture for every test, so each one starts with an empty schema and with
// ids counting from 1. Rows are not part of the setup: a test that needs them calls seedRecords
// first.
class Statements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.createSchema();
        db.addFixtureQueries();
    }

    test::SqlTestDatabase::Result run(const QString &text, const QVariantMap &parameters = {})
    {
        return db.run(text, parameters);
    }
    // Looks the statement up by its stored name without regard to case. A name that is not in the
    // fixture gives empty text, so a typing error shows up as a DbException 3129 and not as an
    // empty result.
    test::SqlTestDatabase::Result runQuery(const char *name, const QVariantMap &parameters = {})
    {
        return db.run(db.query(QLatin1String(name)), parameters);
    }
    // Goes round the translator and shows what is stored, for example -1 for a Yes/No field or
    // 45306.0 for a date. dialectRows below sends its text through the translator instead.
    QList<QVariantList> rows(const QString &sql) { return db.rawRows(sql); }
    QList<QVariantList> dialectRows(const QString &text) { return db.run(text).rows; }

    // Two families, three pupils, two courses, a term.
    void seedRecords()
    {
        // The tests count on the ids that follow from this order: Smith is family 1 and brown 2;
        // Ann, bob and Cy are pupils 1 to 3; Ballet is course 1 and Tap 2. The small letters in
        // "brown" and "bob" matter to the sorting tests, and the "12.50" in Tap's Course_Type to
        // the one on alternate costs.
        run("INSERT INTO Families (Family_Name, Family_Address) VALUES (\"Smith\", \"1 High St\")");
        run("INSERT INTO Families (Family_Name, Family_Address) VALUES (\"brown\", \"2 Low Rd\")");
        run("INSERT INTO Pupils (Pupil_FirstName, Pupil_SurName, Pupil_Family_Id) VALUES (\"Ann\", \"Smith\", 1)");
        run("INSERT INTO Pupils (Pupil_FirstName, Pupil_SurName, Pupil_Family_Id) VALUES (\"bob\", \"Smith\", 1)");
        run("INSERT INTO Pupils (Pupil_FirstName, Pupil_SurName, Pupil_Family_Id) VALUES (\"Cy\", \"Brown\", 2)");
        run("INSERT INTO Courses (Course_Title, Day_of_Week, Course_LessonPrice, Lesson_Duration, Course_Type) "
            "VALUES (\"Ballet\", 2, 5.5, 60, \"\")");
        run("INSERT INTO Courses (Course_Title, Day_of_Week, Course_LessonPrice, Lesson_Duration, Course_Type) "
            "VALUES (\"Tap\", 3, 0, 45, \"12.50\")");
        run("INSERT INTO Term_Dates (Term_Name, Term_Start, Term_End) VALUES (\"Spring\", #1/8/2024#, #3/28/2024#)");
    }

    void addInvoice(int family, const char *reason)
    {
        // Date literals put the month first, so this is 15 January 2024, stored as day 45306.
        run(QStringLiteral("INSERT INTO Invoices (Invoice_Family_Id, Invoice_Date, Invoice_Reason) VALUES (%1, #1/15/2024#, \"%2\")")
                .arg(family)
                .arg(QLatin1String(reason)));
    }
    void addLine(int invoice, const char *amount)
    {
        // The amount is passed as text and pasted in as a literal, so the translator sees "0.1"
        // just as written and not a double printed back.
        run(QStringLiteral("INSERT INTO Invoice_Lines (Inv_Line_Inv_id, Description, Amount) VALUES (%1, \"x\", %2)")
                .arg(invoice)
                .arg(QLatin1String(amount)));
    }
    void addReceipt(int invoice, const char *amount)
    {
        run(QStringLiteral("INSERT INTO Receipts (Receipt_Invoice_id, Receipt_Amount) VALUES (%1, %2)")
                .arg(invoice)
                .arg(QLatin1String(amount)));
    }

    test::SqlTestDatabase db;
};

} // namespace

TEST_F(Statements, ResultColumnsAreNamedAsTheOriginalNamesThem)
{
    seedRecords();
    struct Case { const char *statement; QStringList names; };
    // Unnamed expressions are numbered from 1000 among themselves, not by their place: in the
    // first case 1 + 1 and Count(*) are the third and fourth columns but become Expr1000 and
    // Expr1001. A plain column takes the spelling of the schema. A name that occurs twice gets its
    // table alias in front, so there are R.Pupil_id and P.Pupil_id, while Course_id stays bare.
    const Case cases[] = {
        {"SELECT P.Pupil_FirstName, Pupil_id AS Pid, 1 + 1, Count(*) FROM Pupils P GROUP BY P.Pupil_FirstName, Pupil_id",
         {"Pupil_FirstName", "Pid", "Expr1000", "Expr1001"}},
        {"SELECT pupil_firstname FROM Pupils", {"Pupil_FirstName"}},
        {"SELECT [Pupils].[Pupil_id], Pupils.Pupil_FirstName & \"!\" FROM Pupils", {"Pupil_id", "Expr1000"}},
        {"SELECT R.Pupil_id, P.Pupil_id, R.Course_id FROM Register_Courses R, Pupils P",
         {"R.Pupil_id", "P.Pupil_id", "Course_id"}},
        {"SELECT * FROM Register_Courses R, Tmp_Pupils T", {"Register_id", "Pupil_id", "Course_id", "Tmp_Pupil_id", "Tmp_Family_id"}},
        {"SELECT T.*, Term_Name AS N FROM Term_Dates T", {"Term_Id", "Term_Name", "Term_Start", "Term_End", "N"}},
        {"SELECT Count(*) AS count FROM Invoices WHERE Invoice_Term_id = 3;", {"count"}},
    };
    for (const Case &c : cases) {
        // The names are checked twice, as the translator reports them and as SQLite returns them
        // after a run, so the generated SQL has to carry the same names.
        const sql::Translation t = sql::translate(QString::fromUtf8(c.statement), db);
        EXPECT_EQ(t.columnNames, c.names) << c.statement;
        EXPECT_EQ(run(c.statement).columns, c.names) << c.statement;
    }
    const sql::Translation t = sql::translate(db.query("Qry_Select_Pupil_Details"), db);
    // The columns of Pupils start at index 12. Index 13 is therefore their second,
    // Pupil_FirstName, and 3 + 12 = 15 their fourth, the birth date. DisplayName comes last and is
    // computed, so it has a type but no table of origin.
    EXPECT_EQ(t.columnNames.size(), 12 + 18 + 1);
    EXPECT_EQ(t.columnNames.back(), "DisplayName");
    EXPECT_EQ(t.columnTypes[3 + 12], DataType::DateTime);          // Pupil_Birthdate
    EXPECT_EQ(t.columnTypes.back(), DataType::Text);
    EXPECT_EQ(t.columnOrigins[13].table, "Pupils");
    EXPECT_EQ(t.columnOrigins[13].column, "Pupil_FirstName");
    EXPECT_TRUE(t.columnOrigins.back().table.isEmpty());
}

TEST_F(Statements, PupilDisplayNamesSortWithoutRegardToCase)
{
    seedRecords();
    // The shown name is made of first name, family name and surname, hence "Cy brown Brown".
    // Comparing bytes would put the capital S of Smith before the small b of brown and move Cy to
    // the end.
    const auto result = runQuery("Qry_Select_Pupils");
    ASSERT_EQ(result.rows.size(), 3);
    EXPECT_EQ(result.rows[0][1].toString(), "Cy brown Brown");     // "brown" sorts before "Smith"
    EXPECT_EQ(result.rows[1][1].toString(), "Ann Smith Smith");
    EXPECT_EQ(result.rows[2][1].toString(), "bob Smith Smith");
    // Both sides of the match ignore case: the keys f_name and F_ADDRESS against the declared
    // parameters, and the values "SMITH" and "1 high st" against the stored "Smith" and "1 High
    // St".
    const auto found = runQuery("Qry_Select_Family_id", {{"f_name", "SMITH"}, {"F_ADDRESS", "1 high st"}});
    ASSERT_EQ(found.rows.size(), 1);
    EXPECT_EQ(found.rows[0][0].toInt(), 1);
}

TEST_F(Statements, InsertFromSelectMatchesColumnsByNameOrElseByPosition)
{
    seedRecords();
    // The aliases name the target columns in the reverse of the table's order. Matched by name, Cy
    // gives pupil 3 and family 2; matched by position the row would read 2, 3.
    run("INSERT INTO Tmp_Pupils SELECT Pupil_Family_id AS tmp_Family_id, Pupil_id AS tmp_Pupil_id FROM Pupils");
    EXPECT_EQ(rows("SELECT Tmp_Pupil_id, Tmp_Family_id FROM Tmp_Pupils ORDER BY 1"),
              (QList<QVariantList>{{1, 1}, {2, 1}, {3, 2}}));
    run("DELETE * FROM Tmp_Pupils;");
    // Neither Pupil_id nor Pupil_Family_id is a column of Tmp_Pupils, so here the values go in by
    // position: first the pupil, then the family.
    run("INSERT INTO Tmp_Pupils SELECT Pupil_id, Pupil_Family_id FROM Pupils WHERE pupil_id = 3;");
    EXPECT_EQ(rows("SELECT Tmp_Pupil_id, Tmp_Family_id FROM Tmp_Pupils"), (QList<QVariantList>{{3, 2}}));
    run("INSERT INTO Tmp_Terms (tmp_Term_id) VALUES (1 );");
    EXPECT_EQ(rows("SELECT Tmp_Term_id FROM Tmp_Terms"), (QList<QVariantList>{{1}}));

    try {
        // An alias that names no target column is refused with 3127. The plain names above matched
        // no column either, yet they were taken by position.
        run("INSERT INTO Tmp_Pupils SELECT Pupil_id AS Nobody FROM Pupils");
        FAIL();
    } catch (const DbException &e) {
        EXPECT_EQ(e.number(), 3127);
        EXPECT_TRUE(e.description().contains("'Nobody'"));
    }

    // A stored insert whose select takes its values from parameters.
    run("INSERT INTO Exams (Exam_Title, Exam_Type, Exam_Price) VALUES (\"Grade 1\", 1, 20)");
    runQuery("Qry_Insert_Pupil_doing_Activity", {{"p_Exam_id", 1}, {"p_Pupil_Id", 2}, {"p_Exam_Date", 45306.0}});
    // There is no exam 9. This run adds no row and does not throw, so the check below finds the
    // first run's row alone.
    runQuery("Qry_Insert_Pupil_doing_Activity", {{"p_Exam_id", 9}, {"p_Pupil_Id", 2}, {"p_Exam_Date", 45306.0}});
    EXPECT_EQ(rows("SELECT Results_Pupil_id, Results_Exam_id, Results_Date FROM Exam_Results"),
              (QList<QVariantList>{{2, 1, 45306.0}}));
}

TEST_F(Statements, UpdateOverAJoinChangesTheTargetEvenWhenItIsSecond)
{
    seedRecords();
    // The four courses now have the types "", "12.50", "n/a" and "10.123456". Two of them read as
    // numbers, which is why two changes are expected below.
    run("INSERT INTO Courses (Course_Title, Day_of_Week, Course_Type) VALUES (\"Jazz\", 4, \"n/a\")");
    run("INSERT INTO Courses (Course_Title, Day_of_Week, Course_Type) VALUES (\"Modern\", 5, \"10.123456\")");
    // Every course starts with a cost of 0, so a row the update should have left alone can be told
    // from one it changed. Courses 1 and 3 must still show 0.0 afterwards.
    for (int course = 1; course <= 4; ++course)
        run(QStringLiteral("INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost) VALUES (%1, 1, 0)").arg(course));
    // The text is converted to money on assignment and keeps four decimals, so "10.123456" is
    // stored as 10.1235.
    const auto result = runQuery("Qry_Setup_Alternate_Course_Costs");
    EXPECT_EQ(result.changes, 2);
    EXPECT_EQ(rows("SELECT Tmp_Course_id, Tmp_Cost FROM Tmp_CourseCosts ORDER BY 1"),
              (QList<QVariantList>{{1, 0.0}, {2, 12.5}, {3, 0.0}, {4, 10.1235}}));

    // The target first: every result row of the date takes its activity's teacher.
    run("INSERT INTO Teachers (Teacher_NickName) VALUES (\"Miss A\")");
    run("INSERT INTO Exams (Exam_Title, Exam_Type, Exam_Teacher) VALUES (\"Show\", 2, 1)");
    // Both results belong to the exam that Miss A teaches and differ in their dates. The parameter
    // 45306.0 is 15 January, so pupil 1's row gets the teacher and pupil 2's, a day later, stays
    // Null.
    run("INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (1, 1, #1/15/2024#)");
    run("INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (2, 1, #1/16/2024#)");
    EXPECT_EQ(runQuery("Qry_Update_Exam_Teachers", {{"par_startDate", 45306.0}}).changes, 1);
    EXPECT_EQ(rows("SELECT Results_Pupil_id, Results_Teacher_id FROM Exam_Results ORDER BY 1"),
              (QList<QVariantList>{{1, 1}, {2, QVariant()}}));
}

TEST_F(Statements, AssignmentsConvertAsTheOriginalDoes)
{
    seedRecords();
    // The upgrade steps write the system row with dates given as text.
    run("INSERT INTO Sys_tab (s_DB_Type) VALUES (8)");
    // Text assigned to a date column becomes a day number. 30 December 1899 is day 0, so a stored
    // 0.0 is a real date here and not a missing one. The single space must survive as text and not
    // be trimmed away.
    run("UPDATE sys_tab SET  s_DB_Type = 9, s_Creation_Date = \"01/15/2024\", s_backup_date = \"12/30/1899\", "
        "s_backup_filename = \" \"  ; ");
    EXPECT_EQ(rows("SELECT s_DB_Type, s_Creation_Date, s_Backup_Date, s_Backup_filename FROM Sys_tab"),
              (QList<QVariantList>{{9, 45306.0, 0.0, " "}}));
    // Money is rounded to 1/10,000; Yes/No is -1/0 and never Null; whole numbers are rounded.
    addInvoice(1, "Test");
    // 10.123456 has more decimals than money keeps and is stored as 10.1235. Dividing that by 3 in
    // the update below gives 3.3745, again held to four decimals.
    runQuery("Qry_Insert_Receipt", {{"p_invoice_id", 1}, {"p_Amount", 10.123456}, {"p_date", 45306.0}});
    EXPECT_EQ(rows("SELECT Receipt_Amount FROM Receipts"), (QList<QVariantList>{{10.1235}}));
    run("UPDATE Receipts SET Receipt_Amount = Receipt_Amount / 3");
    EXPECT_EQ(rows("SELECT Receipt_Amount FROM Receipts"), (QList<QVariantList>{{3.3745}}));
    // The 1 is stored as -1 and the Null as 0. A half goes to the even neighbour, so 2.5 becomes 2
    // and not 3. The seeds hold two courses, which makes this one number 3.
    run("INSERT INTO Courses (Course_Title, Day_of_Week, Course_Suppressed, Course_Cancelled, Lesson_Duration) "
        "VALUES (\"Flags\", 1, 1, Null, 2.5)");
    EXPECT_EQ(rows("SELECT Course_Suppressed, Course_Cancelled, Lesson_Duration FROM Courses WHERE Course_id = 3"),
              (QList<QVariantList>{{-1, 0, 2}}));
    try {
        // Text that does not read as a number cannot go into a numeric column and fails with 3464;
        // it is not stored as 0.
        run("UPDATE Courses SET Lesson_Duration = \"long\"");
        FAIL();
    } catch (const DbException &e) {
        EXPECT_EQ(e.number(), 3464);
    }
}

TEST_F(Statements, DeleteStarFromAndDeleteOverJoins)
{
    seedRecords();
    run("INSERT INTO Holidays (Day_Off) VALUES (#1/1/2024#)");
    run("INSERT INTO Holidays (Day_Off) VALUES (#1/2/2024#)");
    // Day 45292 is 1 January 2024 and 45293 the day after. Both holidays are found, so the range
    // includes its two ends.
    EXPECT_EQ(runQuery("Qry_Select_Holidays", {{"p_start_date", 45292.0}, {"p_end_date", 45293.0}}).rows.size(), 2);
    EXPECT_EQ(runQuery("Qry_Delete_Holiday", {{"p_date", 45292.0}}).changes, 1);
    EXPECT_EQ(run("DELETE * from Holidays;").changes, 1);

    run("INSERT INTO Tmp_Pupils SELECT Pupil_id AS tmp_Pupil_id, Pupil_Family_id AS tmp_Family_id FROM Pupils;");
    // Tmp_Pupils.* names the table that loses rows; Pupils serves only to choose them. "BOB"
    // matches the stored "bob", so pupil 2 goes and 1 and 3 remain.
    EXPECT_EQ(run("DELETE Tmp_Pupils.* FROM Tmp_Pupils INNER JOIN Pupils ON Tmp_Pupils.Tmp_Pupil_id = Pupils.Pupil_id "
                  "WHERE Pupils.Pupil_FirstName = \"BOB\"").changes,
              1);
    EXPECT_EQ(rows("SELECT Tmp_Pupil_id FROM Tmp_Pupils ORDER BY 1"), (QList<QVariantList>{{1}, {3}}));
    try {
        // A bare star over a join does not say which table to delete from, so the statement is
        // refused with 3128.
        run("DELETE * FROM Tmp_Pupils INNER JOIN Pupils ON Tmp_Pupils.Tmp_Pupil_id = Pupils.Pupil_id");
        FAIL();
    } catch (const DbException &e) {
        EXPECT_EQ(e.number(), 3128);
    }

    // Invoices with neither lines nor receipts go; one with a receipt only stays.
    addInvoice(1, "empty");
    // Invoice ids follow the order of these calls: 1 stays empty, 2 gets the line and 3 the
    // receipt.
    addInvoice(1, "lines");
    addInvoice(2, "receipt");
    addLine(2, "5");
    addReceipt(3, "5");
    EXPECT_EQ(runQuery("Qry_Delete_Lone_Invoices").changes, 1);
    EXPECT_EQ(rows("SELECT Invoice_id FROM Invoices ORDER BY 1"), (QList<QVariantList>{{2}, {3}}));
}

TEST_F(Statements, StoredQueriesNamedAsSourcesAreInlined)
{
    seedRecords();
    run("INSERT INTO Number_Lessons (Term_Id, Day_Number, Num_Lessons) VALUES (1, 2, 10)");
    run("INSERT INTO Number_Lessons (Term_Id, Day_Number, Num_Lessons) VALUES (1, 3, 11)");
    // Ballet is held on day 2 at 5.5 a lesson, and day 2 has 10 lessons: 10 * 5.5 = 55. Tap has a
    // price of 0 and gets no cost row at all.
    runQuery("Qry_Setup_Course_Costs");
    EXPECT_EQ(rows("SELECT Tmp_Course_id, Tmp_Term_id, Tmp_Cost FROM Tmp_CourseCosts"),
              (QList<QVariantList>{{1, 1, 55.0}}));
    const auto printed = runQuery("Qry_Print_Course_Costs");
    EXPECT_EQ(printed.columns, (QStringList{"Term_Id", "Course_id", "Day_Number", "First_Date", "Last_Date",
                                            "Hols_Str", "Num_Lessons", "Tmp_Cost"}));
    // Both courses are printed although one has a cost. The course without a cost row must still
    // appear, with Null in Tmp_Cost, rather than drop out of the join.
    ASSERT_EQ(printed.rows.size(), 2);
    EXPECT_EQ(printed.rows[0][7].toDouble(), 55.0);
    EXPECT_TRUE(printed.rows[1][7].isNull());

    // A query naming itself, directly or through another, is refused.
    db.addQuery("Qry_Loop_A", "SELECT * FROM Qry_Loop_B");
    // addQuery just stores the text, so the circle goes unnoticed until a statement names one of
    // the two queries and the translator follows it. It must then stop with 3103 and not go on
    // inlining.
    db.addQuery("Qry_Loop_B", "SELECT * FROM Qry_Loop_A");
    try {
        run("SELECT * FROM Qry_Loop_A");
        FAIL();
    } catch (const DbException &e) {
        EXPECT_EQ(e.number(), 3103);
    }
    // A stored query's parameters become the statement's own.
    db.addQuery("Qry_Named", "PARAMETERS p_Name Text; SELECT Pupil_id FROM Pupils WHERE Pupil_FirstName = p_Name");
    // The outer text declares nothing, yet its translation lists p_Name, spelled as the inner
    // query declares it. Callers bind it as they would a parameter of their own, again without
    // regard to case.
    const sql::Translation t = sql::translate("SELECT Q.Pupil_id FROM Qry_Named AS Q", db);
    ASSERT_EQ(t.parameters.size(), 1u);
    EXPECT_EQ(t.parameters[0].name, "p_Name");
    EXPECT_EQ(run("SELECT Q.Pupil_id FROM Qry_Named AS Q", {{"P_NAME", "cy"}}).rows, (QList<QVariantList>{{3}}));
}

TEST_F(Statements, MoneyIsSummedExactly)
{
    seedRecords();
    addInvoice(1, "tenths");
    // Ten lines of 0.1 must come to exactly the 1 that was received. If the sum fell short in its
    // last digit, the invoice would move from the paid list to the unpaid one.
    for (int i = 0; i < 10; ++i)
        addLine(1, "0.1");
    addReceipt(1, "1");
    EXPECT_EQ(runQuery("Qry_Select_Invoice_Amount", {{"par_Invoice_id", 1}}).rows, (QList<QVariantList>{{1.0}}));
    EXPECT_EQ(runQuery("Qry_Select_Paid_Invoices").rows, (QList<QVariantList>{{1}}));
    EXPECT_TRUE(runQuery("Qry_Select_Unpaid_Invoices").rows.isEmpty());
    // A plain double sum would not come to exactly 1.
    EXPECT_NE(rows("SELECT sum(Amount) FROM Invoice_Lines").front().front().toDouble(), 1.0);
    // There is no invoice 99, but a total without groups still returns one row, and its value is
    // Null and not 0.
    EXPECT_EQ(runQuery("Qry_Select_Invoice_Amount", {{"par_Invoice_id", 99}}).rows, (QList<QVariantList>{{QVariant()}}));
}

TEST_F(Statements, SettledFamiliesAreFoundThroughChainedQueries)
{
    seedRecords();
    // Family 1: one invoice of 100 without receipts, another of 50 that received 150.
    addInvoice(1, "a");
    addLine(1, "100");
    addInvoice(1, "b");
    addLine(2, "50");
    addReceipt(2, "150");
    // Family 2: its only unpaid invoice has no receipts.
    addInvoice(2, "c");
    addLine(3, "30");
    // The balance is struck per family and not per invoice. Family 1 owes 100 + 50 = 150 and has
    // paid 150, so it is settled although neither invoice matches its own receipts. Family 2 owes
    // 30, has paid nothing and is left out.
    const auto result = runQuery("Qry_Select_Invoices_Balance_Zero");
    EXPECT_EQ(result.columns, (QStringList{"Family_id", "SumOwed", "SumPaid"}));
    EXPECT_EQ(result.rows, (QList<QVariantList>{{1, 150.0, 150.0}}));
    // Taken one by one, all three invoices are listed: two have no receipts, and the other
    // received 150 against 50, which does not count as paid here.
    const auto unpaid = runQuery("Qry_Select_Unpaid_Invoices");
    EXPECT_EQ(unpaid.rows.size(), 3);
}

TEST_F(Statements, ShowInvoicesChargeEachPupilOfTheFamily)
{
    seedRecords();
    // The charge is 7.5 for each pupil, so family 1 with two pupils should pay 15.0 and family 2
    // with one pupil 7.5.
    run("INSERT INTO Standard_Values (stndrd_id, Show_Cost_per_Pupil) VALUES (1, 7.5)");
    run("INSERT INTO Exams (Exam_Title, Exam_Type) VALUES (\"Summer Show\", 2)");
    run("INSERT INTO Activity_Titles (ActT_Date, ActT_Title) VALUES (#6/1/2024#, \"Summer\")");
    for (int pupil = 1; pupil <= 3; ++pupil)
        run(QStringLiteral("INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date) VALUES (%1, 1, #6/1/2024#)")
                .arg(pupil));
    // Three results share one exam and one date, and DISTINCT reduces them to a single activity.
    // The check further down expects one invoice per family for it.
    run("INSERT INTO Tmp_Activities SELECT DISTINCT Results_Exam_id AS tmp_Activity_Id, Results_Date AS tmp_Date "
        "FROM Exam_Results WHERE Results_Date IN ( #06/01/2024# ) ;");
    run("INSERT INTO Tmp_Pupils SELECT Pupil_id AS tmp_Pupil_id, Pupil_Family_id AS tmp_Family_id FROM Pupils;");
    // The invoices have to be made before the expenses, because the lines written by the next
    // query refer to them by id.
    runQuery("Qry_Setup_Invoice_ActivityDates");
    // Invoice_Date is what NOW was bound to, time of day included, while the activity date is the
    // whole day 45444, 1 June 2024.
    EXPECT_EQ(rows("SELECT Invoice_Family_Id, Invoice_Date, Invoice_Activity_Date, Invoice_Reason, Invoice_Generated "
                   "FROM Invoices ORDER BY 1"),
              (QList<QVariantList>{{1, db.now, 45444.0, "Invoice for Summer", 0},
                                   {2, db.now, 45444.0, "Invoice for Summer", 0}}));
    runQuery("Qry_Setup_Invoice_Show_Expenses");
    // One line covers the whole family, so it names no pupil and Inv_Line_Pupil_id is Null.
    EXPECT_EQ(rows("SELECT Inv_Line_Inv_id, Inv_Line_Type, Description, Amount, Inv_Line_Pupil_id FROM Invoice_Lines ORDER BY 1"),
              (QList<QVariantList>{{1, 6, "Cost per Pupil Expenses", 15.0, QVariant()},
                                   {2, 6, "Cost per Pupil Expenses", 7.5, QVariant()}}));
}

TEST_F(Statements, TermInvoicesAndTheirLines)
{
    seedRecords();
    // Ann and bob, both of family 1, take Ballet, but the Tmp_Pupils insert below chooses Ann
    // alone. This is how the test tells charging the family from charging the chosen pupil.
    run("INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (1, 1)");
    run("INSERT INTO Register_Courses (Pupil_id, Course_id) VALUES (2, 1)");
    run("INSERT INTO Tmp_Terms SELECT Term_id AS tmp_Term_id FROM Term_Dates;");
    run("INSERT INTO Tmp_Courses SELECT Course_id AS tmp_Course_id FROM Courses;");
    run("INSERT INTO Tmp_Pupils SELECT Pupil_id AS tmp_Pupil_id, Pupil_Family_id AS tmp_Family_id FROM Pupils WHERE pupil_id = 1;");
    run("INSERT INTO Tmp_CourseCosts (Tmp_Course_id, Tmp_Term_id, Tmp_Cost) VALUES (1, 1, 55)");
    // Fills Invoices from the chosen terms and pupils. It must come before
    // Qry_Setup_Invoice_Courses, whose lines hang on the invoice made here.
    runQuery("Qry_Setup_Invoice_Terms");
    EXPECT_EQ(rows("SELECT Invoice_Family_Id, Invoice_Term_Id, Invoice_Reason FROM Invoices"),
              (QList<QVariantList>{{1, 1, "Invoice for Spring"}}));
    try { // the unique key refuses the same invoices again
        // SQLite undoes the whole failed insert, so there is still one invoice when the lines are
        // added.
        runQuery("Qry_Setup_Invoice_Terms");
        FAIL();
    } catch (const DbException &e) {
        EXPECT_EQ(e.number(), 3022);
    }
    runQuery("Qry_Setup_Invoice_Courses");
    // Both pupils of the family are charged, though only one was chosen.
    EXPECT_EQ(rows("SELECT Inv_Line_Pupil_id, Inv_Line_Type, Description, Amount FROM Invoice_Lines ORDER BY 1"),
              (QList<QVariantList>{{1, 3, "Ann's Ballet", 55.0}, {2, 3, "bob's Ballet", 55.0}}));
    const auto check = runQuery("Qry_Check_Courses_Invoiced");
    EXPECT_EQ(check.rows.size(), 2);
}

TEST_F(Statements, ParametersAreDeclaredTypedAndInOrder)
{
    // The parameters keep the order of their declaration, which is what lets the checks below pick
    // them by index. Only the translation is examined, so no rows are needed.
    const sql::Translation t = sql::translate(db.query("Qry_Insert_Invoice_Line"), db);
    ASSERT_EQ(t.parameters.size(), 7u);
    EXPECT_EQ(t.parameters[0].name, "par_Invoice_id");
    EXPECT_EQ(t.parameters[4].type, DataType::Byte);
    EXPECT_EQ(t.parameters[5].type, DataType::Currency);
    EXPECT_EQ(t.parameters[6].type, DataType::Text);
    EXPECT_EQ(t.kind, sql::StatementKind::Insert);
    EXPECT_EQ(t.targetTable, "Invoice_Lines");
    // The type names do not map one to one: Short and SmallInt are both DataType::Integer, whereas
    // Integer is DataType::Long. The length in Text ( 50 ) is accepted. The select uses only a,
    // yet all nine declared parameters must be reported.
    const sql::Translation p = sql::translate(
        "PARAMETERS a Short, b SmallInt, c Integer, d Single, e Double, f DateTime, g Memo, h YesNo, i Text ( 50 ); "
        "SELECT a AS x", db);
    const DataType expected[] = {DataType::Integer, DataType::Integer, DataType::Long, DataType::Single,
                                 DataType::Double, DataType::DateTime, DataType::Memo, DataType::Boolean,
                                 DataType::Text};
    ASSERT_EQ(p.parameters.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(p.parameters[i].type, expected[i]) << i;
}

TEST_F(Statements, EveryFixtureStatementTranslatesAndRuns)
{
    seedRecords();
    const QStringList names = {"Qry_Insert_Sys", "Qry_Update_Sys", "Qry_Select_Pupil_Details", "Qry_Exam_Results_Formats",
                               "Qry_Setup_Default_Course_Costs", "Qry_Setup_Alternate_Costs_Insert",
                               "Qry_Select_Invoices_Show", "Qry_Select_Pupil_Count_Show", "Qry_Insert_Invoice_Line"};
    for (const QString &name : names) {
        // Some of these statements write rows. The savepoint takes them back after each turn, so
        // no statement depends on what an earlier one left behind.
        db.raw("SAVEPOINT each");
        try {
            // One map serves all the statements: step looks up the parameters that a translation
            // declares, ignores other keys and binds Null for those not given.
            run(db.query(name), {{"par_Invoice_id", 1}, {"ss_DB_Type", 9}});
        } catch (const DbException &e) {
            // 3201 is a broken foreign key and 3058 a Null where none is allowed. Both arise while
            // rows are being written, so the SQL had compiled. SQL that SQLite cannot compile
            // comes with number 0 and fails the test.
            if (e.number() != 3201 && e.number() != 3058) // refused rows are fine here: it ran
                ADD_FAILURE() << name.toStdString() << ": " << e.description().toStdString();
        }
        db.raw("ROLLBACK TO each");
        db.raw("RELEASE each");
    }
}

TEST_F(Statements, ResultsTimesAreReadAsTimes)
{
    seedRecords();
    // The duration is in minutes. Starting at 10:30, which is 10.5 / 24 = 0.4375 of a day, 50
    // minutes add 50 / 1440 and the exam ends at 11:20.
    run("INSERT INTO Exams (Exam_Title, Exam_Type, Exam_Duration) VALUES (\"Grade 2\", 1, 50)");
    run("INSERT INTO Exam_Results (Results_Pupil_id, Results_Exam_id, Results_Date, Results_Time_txt) "
        "VALUES (1, 1, #1/15/2024#, \"10:30\")");
    const auto r = runQuery("Qry_Exam_Results_Formats");
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.columns, (QStringList{"Results_id", "Results_Time_txt", "Exam_Duration", "Results_start_date",
                                      "Results_end_date", "Results_start_dbl", "Results_end_dbl",
                                      "Five_Min_Break_dbl", "Results_end_txt"}));
    EXPECT_DOUBLE_EQ(r.rows[0][3].toDouble(), 0.4375);
    EXPECT_NEAR(r.rows[0][4].toDouble(), 0.4375 + 50.0 / 1440, 1e-9);
    EXPECT_NEAR(r.rows[0][7].toDouble(), 5.0 / 1440, 1e-12);
    EXPECT_EQ(r.rows[0][8].toString(), "11:20");
}

TEST_F(Statements, CriteriaTranslateOverARowsColumns)
{
    seedRecords();
    run("INSERT INTO Holidays (Day_Off) VALUES (#1/15/2024#)");
    run("INSERT INTO Holidays (Day_Off) VALUES (#1/16/2024#)");
    const auto holidays = db.table("Holidays");
    // The 3 is the number of the first placeholder, so a criterion can be placed in a statement
    // that already uses ?1 and ?2. The column is found in the list passed in and takes its
    // spelling from there, and the date becomes a bound value instead of text in the SQL.
    const sql::Criterion c = sql::translateCriterion("day_off = #01/15/2024#", holidays->columns, 3);
    EXPECT_EQ(c.sql, "(\"Day_Off\" = ?3)");
    ASSERT_EQ(c.bindings.size(), 1u);
    EXPECT_DOUBLE_EQ(c.bindings[0].constant.toDouble(), 45306.0);
    const auto pupils = db.table("Pupils");
    const sql::Criterion name = sql::translateCriterion("Pupil_FirstName Like \"A*\" And Pupil_Family_Id = 1",
                                                        pupils->columns);
    // The pattern and the number 1 are bound separately. Without a starting number the
    // placeholders begin at ?1.
    EXPECT_EQ(name.bindings.size(), 2u);
    EXPECT_TRUE(name.sql.contains("bx_like(\"Pupil_FirstName\", ?1)"));
    // An unfinished comparison, a second statement and an unknown column must each be refused. A
    // criterion is an expression and nothing may follow it.
    for (const char *bad : {"day_off = ", "day_off = 1; DROP TABLE Holidays", "nothing = 1"}) {
        try {
            sql::translateCriterion(QString::fromUtf8(bad), holidays->columns);
            ADD_FAILURE() << bad;
        } catch (const DbException &e) {
            EXPECT_TRUE(e.number() == 3077 || e.number() == 3061) << bad << e.number();
        }
    }
}

TEST_F(Statements, OtherSelectForms)
{
    seedRecords();
    // A third family, "SMITH", differs from "Smith" in case alone and has no pupils. Grouping must
    // count the two together, while the outer join and Not In cases must find family 3.
    run("INSERT INTO Families (Family_Name, Family_Address) VALUES (\"SMITH\", \"3 New St\")");
    struct Case { const char *statement; QList<QVariantList> rows; };
    // Cy falls outside Between "B" And "C" because a longer word sorts after its own beginning.
    // Text may stand in single or double quotes, and a number in ORDER BY means the position of a
    // column.
    const Case cases[] = {
        {"SELECT TOP 2 Pupil_FirstName FROM Pupils ORDER BY Pupil_FirstName DESC", {{"Cy"}, {"bob"}}},
        {"SELECT Family_Name, Count(*) AS n FROM Families GROUP BY Family_Name ORDER BY Family_Name", {{"brown", 1}, {"Smith", 2}}},
        {"SELECT DISTINCT UCase(Family_Name) AS n FROM Families ORDER BY UCase(Family_Name) DESC", {{"SMITH"}, {"BROWN"}}},
        {"SELECT F.Family_id FROM Families F WHERE Exists (SELECT * FROM Pupils P WHERE P.Pupil_Family_Id = F.Family_id) "
         "ORDER BY F.Family_id", {{1}, {2}}},
        {"SELECT Family_id FROM Families WHERE Family_id Not In (SELECT Pupil_Family_Id FROM Pupils)", {{3}}},
        {"SELECT F.Family_id, P.Pupil_id FROM Pupils AS P RIGHT JOIN Families AS F ON P.Pupil_Family_Id = F.Family_id "
         "WHERE P.Pupil_id Is Null", {{3, QVariant()}}},
        {"SELECT Q.n FROM (SELECT Count(*) AS n FROM Pupils) AS Q", {{3}}},
        {"SELECT Min(Pupil_FirstName) AS a, Max(Pupil_FirstName) AS b FROM Pupils", {{"Ann", "Cy"}}},
        {"SELECT Pupil_FirstName FROM Pupils WHERE Pupil_FirstName Between \"B\" And \"C\"", {{"bob"}}},
        {"SELECT Course_Title FROM Courses WHERE Course_Title Like \"b*\" Or Course_Title = 'TAP' ORDER BY 1 DESC", {{"Tap"}, {"Ballet"}}},
        {"SELECT Pupil_id, Pupil_FirstName FROM Pupils ORDER BY 2", {{1, "Ann"}, {2, "bob"}, {3, "Cy"}}},
        {"SELECT Pupil_id FROM Pupils WHERE Pupil_FirstName = (SELECT Max(Pupil_FirstName) FROM Pupils)", {{3}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(QString::fromUtf8(c.statement)).rows, c.rows) << c.statement;
    addInvoice(1, "a");
    addLine(1, "0.1");
    addLine(1, "0.2");
    const sql::Translation avg = sql::translate("SELECT Avg(Amount) AS a, Sum(Amount) AS s FROM Invoice_Lines", db);
    EXPECT_EQ(avg.columnTypes, (std::vector<DataType>{DataType::Currency, DataType::Currency}));
    // Added as doubles, 0.1 and 0.2 give 0.30000000000000004. Sum and Avg stay Currency, so
    // exactly 0.3 and 0.15 are expected.
    EXPECT_EQ(run("SELECT Avg(Amount) AS a, Sum(Amount) AS s FROM Invoice_Lines").rows, (QList<QVariantList>{{0.15, 0.3}}));
}

// Letters with a stroke or a ligature sort beside their base letters, as the
// original's sort order has them, not after Z.
TEST_F(Statements, LettersWithAStrokeOrALigatureSortBesideTheirBaseLetters)
{
    run("CREATE TABLE Names (N TEXT(20))");
    // The literals are split after \x9f because a hex escape takes in every hex digit that
    // follows, and the e or a of the next letter would become part of it.
    for (const char *name : {"Zeta", "Oscar", "\xc3\x98stergaard", "Ovid", "Aesop", "\xc3\x86gir", "Afton",
                             "Stra\xc3\x9f" "e", "Strasse", "Stra\xc3\x9f" "a", "Oeil", "\xc5\x92uvre", "Ofelia"})
        run(QStringLiteral("INSERT INTO Names (N) VALUES (\"%1\")").arg(QString::fromUtf8(name)));
    QStringList order;
    // This is plain SQLite, so the order comes from the collation that CREATE TABLE gave the
    // column and not from anything the translator adds to ORDER BY.
    for (const QVariantList &row : rows("SELECT N FROM Names ORDER BY N"))
        order << row[0].toString();
    // Ligatures sort as their two letters: the first name reads as Aegir and so precedes Aesop,
    // and the sharp s counts as ss. Strasse and its spelling with a sharp s are then equal letter
    // for letter, and the plain spelling comes first.
    EXPECT_EQ(order, QStringList({QString::fromUtf8("\xc3\x86gir"), "Aesop", "Afton", "Oeil", QString::fromUtf8("\xc5\x92uvre"),
                                  "Ofelia", "Oscar", QString::fromUtf8("\xc3\x98stergaard"), "Ovid",
                                  QString::fromUtf8("Stra\xc3\x9f" "a"), "Strasse", QString::fromUtf8("Stra\xc3\x9f" "e"),
                                  "Zeta"}));
}

TEST_F(Statements, DistinctRowGivesEachRowOfTheSelectedTablesOnce)
{
    seedRecords();
    // Smith has two pupils: the join shows the family twice.
    EXPECT_EQ(dialectRows("SELECT Families.Family_Name FROM Families INNER JOIN Pupils ON Pupils.Pupil_Family_Id = "
                   "Families.Family_id ORDER BY Family_Name").size(), 3);
    // Fields come from Families alone, so the three joined rows shrink to one per family. Ordered
    // by name without regard to case, brown (2) stands before Smith (1).
    const QList<QVariantList> families = dialectRows("SELECT DISTINCTROW Families.* FROM Families INNER JOIN Pupils ON "
                                                     "Pupils.Pupil_Family_Id = Families.Family_id ORDER BY Family_Name");
    ASSERT_EQ(families.size(), 2);
    EXPECT_EQ(families[0][0], 2);
    EXPECT_EQ(families[1][0], 1);
    // Fields of both tables: every joined row is a row of its own.
    EXPECT_EQ(dialectRows("SELECT DISTINCTROW Family_Name, Pupil_FirstName FROM Families INNER JOIN Pupils ON "
                   "Pupils.Pupil_Family_Id = Families.Family_id").size(), 3);
    // Two families of one name are two rows, unlike DISTINCT.
    run("INSERT INTO Families (Family_Name, Family_Address) VALUES (\"Smith\", \"9 Elm Way\")");
    // The new family needs a pupil, or the join would not show it. The join now has four rows from
    // three families with two different names: DISTINCTROW gives 3 and DISTINCT gives 2.
    run("INSERT INTO Pupils (Pupil_FirstName, Pupil_SurName, Pupil_Family_Id) VALUES (\"Di\", \"Smith\", 3)");
    EXPECT_EQ(dialectRows("SELECT DISTINCTROW Families.Family_Name FROM Families INNER JOIN Pupils ON "
                   "Pupils.Pupil_Family_Id = Families.Family_id").size(), 3);
    EXPECT_EQ(dialectRows("SELECT DISTINCT Families.Family_Name FROM Families INNER JOIN Pupils ON "
                   "Pupils.Pupil_Family_Id = Families.Family_id").size(), 2);
}

TEST_F(Statements, TopKeepsEveryRowEqualToTheLastInTheOrder)
{
    seedRecords();
    // Ann and bob are both Smiths: the second place is shared.
    EXPECT_EQ(dialectRows("SELECT TOP 2 Pupil_FirstName FROM Pupils ORDER BY Pupil_SurName").size(), 3);
    // Cy is the only Brown, so nothing ties with the first place and one row is enough.
    EXPECT_EQ(dialectRows("SELECT TOP 1 Pupil_FirstName FROM Pupils ORDER BY Pupil_SurName"), (QList<QVariantList>{{"Cy"}}));
    // The second sort key breaks the tie between the Smiths. Descending, bob comes before Ann and
    // takes the second place alone, so exactly two rows come back.
    EXPECT_EQ(dialectRows("SELECT TOP 2 Pupil_FirstName FROM Pupils ORDER BY Pupil_SurName, Pupil_FirstName DESC"),
              (QList<QVariantList>{{"Cy"}, {"bob"}}));
    EXPECT_EQ(dialectRows("SELECT TOP 2 Pupil_FirstName FROM Pupils").size(), 2);   // no order: the first rows
}

// Long generated statements: screens and reports build criteria of many terms.
TEST_F(Statements, LongChainsAndListsTranslateAndRun)
{
    // SQLite limits the depth of an expression, by default to 1000. Chains nested term by term
    // would break that limit at the greater lengths below, though their meaning is flat.
    seedRecords();
    // Builds n terms from the pattern, with %1 replaced by 0 to n - 1, and puts the separator
    // between them.
    const auto joined = [](int n, const QString &pattern, const QString &separator) {
        QStringList terms;
        for (int i = 0; i < n; ++i)
            terms << pattern.arg(i);
        return terms.join(separator);
    };
    // The ids run from 0, so families 1 and 2 are among the terms at every length and the answer
    // is 2 each time.
    for (int n : {90, 1000, 10000})
        EXPECT_EQ(dialectRows("SELECT Family_id FROM Families WHERE "
                              + joined(n, QStringLiteral("Family_id = %1"), QStringLiteral(" OR ")))
                      .size(),
                  2)
            << n;
    // The terms exclude 0 to 1999, and with them both families.
    EXPECT_EQ(dialectRows("SELECT Family_id FROM Families WHERE Family_id > 0 AND "
                          + joined(2000, QStringLiteral("Family_id <> %1"), QStringLiteral(" AND ")))
                  .size(),
              0);
    // 0 to 93 add up to 93 * 94 / 2 = 4371.
    EXPECT_EQ(db.value("SELECT " + joined(94, QStringLiteral("%1"), QStringLiteral(" + ")) + " AS x"), 93 * 94 / 2);
    // The result 1000 - 4371 = -3371 holds only if the chain is worked from the left. Grouped from
    // the right, the signs would alternate.
    EXPECT_EQ(db.value("SELECT 1000 - " + joined(94, QStringLiteral("%1"), QStringLiteral(" - ")) + " AS x"),
              1000 - 93 * 94 / 2);
    // Joining "0" to "199" shows that no term is lost or moved when a long chain is regrouped.
    EXPECT_EQ(db.value("SELECT " + joined(200, QStringLiteral("\"%1\""), QStringLiteral(" & ")) + " AS x").toString(),
              joined(200, QStringLiteral("%1"), QString()));
    // A chain made of nothing but Nulls stays Null and does not turn into empty text.
    EXPECT_TRUE(db.value("SELECT Null & Null & Null AS x").isNull());
    // 100000 values are far more than SQLite lets a statement bind by default. Both family ids are
    // in the list, so IN finds two rows and NOT IN none.
    const QString ids = joined(100000, QStringLiteral("%1"), QStringLiteral(", "));
    EXPECT_EQ(dialectRows("SELECT Family_id FROM Families WHERE Family_id IN (" + ids + ")").size(), 2);
    EXPECT_EQ(dialectRows("SELECT Family_id FROM Families WHERE Family_id NOT IN (" + ids + ")").size(), 0);
    EXPECT_EQ(dialectRows("SELECT Family_id FROM Families WHERE Family_Name IN ("
                          + joined(600, QStringLiteral("\"x%1\""), QStringLiteral(", ")) + ", \"SMITH\")")
                  .size(),
              1);   // text compares without regard to case
}
