/*
 * Drives the invoice editor as a user would and compares both its controls and the stored rows.
 * Most tests go through edit(), which prepares the editor for a family, an invoice and a line,
 * runs the given steps while the modal screen is up and then leaves it. The background of
 * txt_Invoice_id and txt_Line_id tells whether invoice or line changes are pending: light blue
 * while they are, white when they are not. Replies to message boxes are queued with answer()
 * before the action that raises the box.
 */
#include "invoices/BillingFixture.h"

#include "billing/invoices/BillingScreens.h"
#include "billing/invoices/InvoiceLinesScreen.h"

#include <functional>

using namespace billingtest;
using namespace bx::billing;

namespace {

const QString kCrLfText = QStringLiteral("\r\n");

class InvoiceEditorTest : public BillingTest
{
protected:
    // Opens the editor as the invoices screen does, runs the steps while it is
    // up and then leaves it, dropping whatever is still pending.
    void edit(qint32 family, qint32 invoice, qint32 line, const std::function<void(frm_Invoice_Lines &)> &steps)
    {
        frm_Invoice_Lines &editor = Screens::get<frm_Invoice_Lines>();
        // Starts as false, so the check below proves that the editor itself reported being ready.
        qint16 ok = bx::kFalse16;
        editor.fIL_Display_Invoice(family, QStringLiteral("Adams"), QStringLiteral("1 High Street"), invoice, line, ok);
        // On failure this ends only the helper: the steps are then not run, but the calling test
        // goes on with its later checks.
        ASSERT_EQ(ok, bx::kTrue16);
        // Registered before showModal, which does not return until the editor has closed.
        driver.whenModal([&](Screen &) {
            steps(editor);
            // Only a pending invoice or line makes Exit ask whether to save, so the No is queued
            // only then; steps that stored or cancelled everything leave without a question.
            if (colour(editor, "txt_Invoice_id") != kWhite || colour(editor, "txt_Line_id") != kWhite)
                answer({ReplyNo});
            driver.click(editor, "mnu_Exit");
        });
        Screens::showModal(editor);
    }
    static QStringList items(Screen &s, const char *list) { return entries(*s.listBox(QString::fromLatin1(list))); }
    static int chosen(Screen &s, const char *list) { return s.listBox(QString::fromLatin1(list))->listIndex(); }
    static QString status(Screen &s) { return text(s, "txt_Status"); }
    void pick(Screen &s, const char *list, const QString &entry) { ASSERT_TRUE(driver.choose(s, list, entry)); }
    static QString twoLines(const char *a, const char *b) { return QString::fromUtf8(a) + kCrLfText + QString::fromUtf8(b); }
    // Relies on the highest id belonging to the row inserted last.
    static qint32 newestInvoice() { return scalar("SELECT Max(Invoice_id) FROM Invoices;").toInt(); }
};

} // namespace

TEST_F(InvoiceEditorTest, WithoutAFamilyTheEditorIsNotReady)
{
    frm_Invoice_Lines &editor = Screens::get<frm_Invoice_Lines>();
    // Both 0 and -1 mean that no family is chosen; -1 is also the value the fixture sets when a
    // screen is opened from the main menu.
    for (const qint32 family : {0, -1}) {
        // Set to true beforehand, so false afterwards shows that the call refused the family by
        // writing to ok.
        qint16 ok = bx::kTrue16;
        editor.fIL_Display_Invoice(family, "", "", 1, -1, ok);
        EXPECT_EQ(ok, bx::kFalse16);
    }
}

TEST_F(InvoiceEditorTest, EachWayOfOpeningShowsTheInvoiceAndTheLineAsAsked)
{
    edit(1, 0, -1, [&](frm_Invoice_Lines &e) {
        SCOPED_TRACE("a new invoice");
        EXPECT_EQ(e.windowTitle(), "Invoice Lines");
        EXPECT_EQ(text(e, "txt_Family_Name"), "Adams");
        EXPECT_EQ(status(e), "Adding a new Invoice");
        EXPECT_EQ(colour(e, "txt_Invoice_id"), kLightBlue);
        EXPECT_EQ(text(e, "txt_Date", 0), dateText(bx::localNow()));
        // Index 0 is the blank entry and the terms follow it newest first, so Autumn 2024 is index
        // 2 in the next block.
        EXPECT_EQ(items(e, "lst_Terms"), QStringList({"(Blank)", "Spring 2025", "Autumn 2024"}));
        EXPECT_EQ(items(e, "lst_Activity_Dates"),
                  QStringList({"(Blank)", "16 Nov 2024 Winter Show", "05 Oct 2024 Exam Day"}));
        EXPECT_EQ(chosen(e, "lst_Terms"), 0);
        EXPECT_EQ(chosen(e, "lst_Activity_Dates"), 0);
        EXPECT_TRUE(e.listBox("lst_Terms")->enabled());
        // Neither line button is available while the new invoice has not been stored.
        EXPECT_FALSE(e.button("cmd_Add_Line")->enabled());
        EXPECT_FALSE(e.button("cmd_Update_Line")->enabled());
        EXPECT_TRUE(e.textBox("txt_Reason", 0)->hasFocus());
    });
    edit(1, 1, -1, [&](frm_Invoice_Lines &e) {
        SCOPED_TRACE("a term invoice without a line");
        EXPECT_EQ(text(e, "txt_Date", 0), "02 Sep 2024");
        EXPECT_EQ(text(e, "txt_Reason", 0), "Invoice for Autumn 2024");
        EXPECT_EQ(text(e, "txt_Notes", 0), "Term fees");
        EXPECT_EQ(chosen(e, "lst_Terms"), 2);
        EXPECT_EQ(chosen(e, "lst_Activity_Dates"), 0);
        // An invoice opened from the database keeps its term and activity date, so both lists are
        // locked; one added in the same session may still change them.
        EXPECT_FALSE(e.listBox("lst_Terms")->enabled());
        EXPECT_FALSE(e.listBox("lst_Activity_Dates")->enabled());
        EXPECT_TRUE(e.button("cmd_Add_Line")->enabled());
        EXPECT_EQ(colour(e, "txt_Invoice_id"), kWhite);
        // An id of 0 on white means that no line is open and nothing is pending.
        EXPECT_EQ(text(e, "txt_Line_id"), "0");
        EXPECT_EQ(colour(e, "txt_Line_id"), kWhite);
        EXPECT_TRUE(e.textBox("txt_Amount", 0)->hasFocus());
    });
    edit(1, 1, 0, [&](frm_Invoice_Lines &e) {
        SCOPED_TRACE("a new line");
        EXPECT_EQ(status(e), "Adding a new Line");
        EXPECT_EQ(colour(e, "txt_Line_id"), kLightBlue);
        EXPECT_TRUE(e.listBox("lst_Pupils")->enabled());
        EXPECT_EQ(items(e, "lst_Pupils"), QStringList({"(Blank)", "Alan", "Amy"}));
        EXPECT_EQ(chosen(e, "lst_Pupils"), 0);
        // Courses depend on the pupil, so none can be listed before one is chosen.
        EXPECT_EQ(items(e, "lst_Courses"), QStringList({"(None)"}));
    });
    edit(1, 1, 1, [&](frm_Invoice_Lines &e) {
        SCOPED_TRACE("a course line");
        EXPECT_EQ(text(e, "txt_Amount", 0), "45.5");
        EXPECT_EQ(text(e, "txt_Description", 0), "Amy's Ballet");
        EXPECT_EQ(e.listBox("lst_Pupils")->text(), "Amy");
        // The pupil of a stored line is fixed; only a line being added can choose one, as in the
        // block above.
        EXPECT_FALSE(e.listBox("lst_Pupils")->enabled());
        EXPECT_EQ(items(e, "lst_Courses"), QStringList({"(Blank)", "Ballet", "Tap"}));
        EXPECT_EQ(e.listBox("lst_Courses")->text(), "Ballet");
        // Invoice 1 is for a term, so its lines can name courses but no activities; the next block
        // shows the reverse for an invoice with an activity date.
        EXPECT_EQ(items(e, "lst_Activities"), QStringList({"(Not Applicable)"}));
        driver.grab(e, bx::test::screensDir());
    });
    edit(1, 2, 5, [&](frm_Invoice_Lines &e) {
        SCOPED_TRACE("an activity line");
        EXPECT_EQ(chosen(e, "lst_Activity_Dates"), 1);
        EXPECT_EQ(items(e, "lst_Courses"), QStringList({"(Not Applicable)"}));
        EXPECT_EQ(items(e, "lst_Activities"), QStringList({"(Blank)", "Winter Show on 16/11/2024"}));
        EXPECT_EQ(chosen(e, "lst_Activities"), 1);
    });
    // The family passed in decides the pupil list, not the owner of the invoice: the invoices
    // screen lists invoice 3 under family 1, yet family 5 gives "(None)" here.
    edit(5, 3, 0, [&](frm_Invoice_Lines &e) {
        SCOPED_TRACE("an invoice for neither, a family without pupils");
        EXPECT_EQ(items(e, "lst_Pupils"), QStringList({"(None)"}));
        EXPECT_EQ(items(e, "lst_Courses"), QStringList({"(Not Applicable)"}));
        EXPECT_EQ(items(e, "lst_Activities"), QStringList({"(Not Applicable)"}));
    });
}

TEST_F(InvoiceEditorTest, ANewInvoiceIsStoredAsTheRowItsInsertMadeAndANewLineBegins)
{
    // An older hand-made invoice of the same family, date and reason.
    run("INSERT INTO Invoices (Invoice_id, Invoice_Family_Id, Invoice_Date, Invoice_Reason, Invoice_Generated) VALUES "
        "(40, 1, Date(), \"Extra\", 1);");
    edit(1, 0, -1, [&](frm_Invoice_Lines &e) {
        change(e, "txt_Reason", "Extra", 0);
        change(e, "txt_Notes", "Second copy", 0);
        driver.click(e, "cmd_Update");
        // Looked up by family, date and reason, the new invoice could be confused with row 40; the
        // id on show must be that of the row just inserted.
        const qint32 id = newestInvoice();
        EXPECT_GT(id, 40);
        EXPECT_EQ(text(e, "txt_Invoice_id"), QString::number(id));
        EXPECT_EQ(colour(e, "txt_Invoice_id"), kWhite);
        EXPECT_EQ(status(e), "Adding a new Line");
        EXPECT_EQ(colour(e, "txt_Line_id"), kLightBlue);
        EXPECT_TRUE(e.button("cmd_Update_Line")->enabled());
        // The line begun after storing an invoice starts with the first pupil, not with the blank
        // entry seen when the editor is opened on a new line.
        EXPECT_EQ(e.listBox("lst_Pupils")->text(), "Alan");
        EXPECT_TRUE(e.listBox("lst_Terms")->enabled());
        // In Access SQL a true IS NULL yields -1, so the expected text says that neither a term
        // nor an activity date was stored.
        EXPECT_EQ(column(QStringLiteral("SELECT Invoice_Notes & \"/\" & (Invoice_Term_Id IS NULL) & \"/\" & "
                                        "(Invoice_Activity_Date IS NULL) & \"/\" & Invoice_Generated FROM Invoices "
                                        "WHERE Invoice_id = %1;").arg(id)),
                  QStringList({"Second copy/-1/-1/1"}));
        EXPECT_TRUE(boxTexts().isEmpty());
    });
    // With neither a term nor an activity date, two invoices may share a reason; the duplicate
    // check that refuses a second invoice for the same term does not stop them.
    EXPECT_EQ(count("Invoices WHERE Invoice_Reason = \"Extra\""), 2);
}

TEST_F(InvoiceEditorTest, ATermAndAnActivityDateExcludeEachOther)
{
    edit(1, 0, -1, [&](frm_Invoice_Lines &e) {
        const QString both = twoLines("You cannot invoice for both a term and an activity date. ",
                                      "Choose either a term OR an activity date.");
        pick(e, "lst_Terms", "Spring 2025");
        // Queued first because the box opens inside pick, before it returns.
        answer({ReplyOk});
        pick(e, "lst_Activity_Dates", "05 Oct 2024 Exam Day");
        EXPECT_EQ(boxTexts().last(), both);
        // The earlier choice gives way: the other list drops to no selection at all, -1, rather
        // than to its blank entry at 0.
        EXPECT_EQ(chosen(e, "lst_Terms"), -1);
        answer({ReplyOk});
        pick(e, "lst_Terms", "Autumn 2024");
        // The second box can only appear if the activity date chosen above was kept, so it proves
        // that the newer choice wins.
        EXPECT_EQ(boxTexts().size(), 2);
        EXPECT_EQ(chosen(e, "lst_Activity_Dates"), -1);
        // Choosing "(Blank)" is no conflict.
        pick(e, "lst_Activity_Dates", "(Blank)");
        EXPECT_EQ(boxTexts().size(), 2);
    });
}

TEST_F(InvoiceEditorTest, ASecondInvoiceForTheSameTermAndReasonIsRefusedAndStaysForCorrection)
{
    // Family 1 already has this reason for Autumn 2024 as invoice 1, so the first Update must add
    // nothing and the second exactly one row.
    const int before = count("Invoices");
    edit(1, 0, -1, [&](frm_Invoice_Lines &e) {
        change(e, "txt_Reason", "Invoice for Autumn 2024", 0);
        pick(e, "lst_Terms", "Autumn 2024");
        answer({ReplyOk});
        driver.click(e, "cmd_Update");
        EXPECT_EQ(boxTexts(), QStringList({twoLines(
                                  "There is already an invoice with this combination of Reason/Term Name/Activity Date.",
                                  "Change the Reason and try again.")}));
        // Still pending with id 0: the refused invoice keeps what was typed, so one changed field
        // is enough to try again.
        EXPECT_EQ(colour(e, "txt_Invoice_id"), kLightBlue);
        EXPECT_EQ(text(e, "txt_Invoice_id"), "0");
        EXPECT_EQ(text(e, "txt_Reason", 0), "Invoice for Autumn 2024");
        // A transaction left open by the refusal would also enclose whatever is stored next.
        EXPECT_EQ(Main_Workspace->transactionLevel(), 0);
        change(e, "txt_Reason", "Autumn extras", 0);
        driver.click(e, "cmd_Update");
        EXPECT_EQ(text(e, "txt_Invoice_id"), QString::number(newestInvoice()));
    });
    EXPECT_EQ(count("Invoices"), before + 1);
    // The term chosen before the refusal is still in force at the second try; Autumn 2024 has id
    // 1.
    EXPECT_EQ(scalar("SELECT Invoice_Term_Id FROM Invoices WHERE Invoice_Reason = \"Autumn extras\";").toInt(), 1);
}

TEST_F(InvoiceEditorTest, TheDateIsCheckedWhenLeftAndWhenStored)
{
    edit(1, 0, -1, [&](frm_Invoice_Lines &e) {
        change(e, "txt_Date", "25/12/2024", 0);
        // Leaving the field rewrites a readable date, typed here as day/month/year, in the display
        // form.
        EXPECT_EQ(text(e, "txt_Date", 0), "25 Dec 2024");
        answer({ReplyOk});
        change(e, "txt_Date", "soon", 0);
        EXPECT_EQ(boxTexts().last(), "Invalid date");
        // An unreadable date keeps the focus in its field, so the user can correct it at once.
        EXPECT_TRUE(e.textBox("txt_Date", 0)->hasFocus());
        change(e, "txt_Date", "", 0);   // a blank date passes the field ...
        // Still only the box raised by "soon".
        EXPECT_EQ(boxTexts().size(), 1);
        change(e, "txt_Reason", "Costume", 0);
        answer({ReplyOk});
        driver.click(e, "cmd_Update");   // ... but is not stored
        EXPECT_EQ(boxTexts().last(), "Invalid date");
        retype(e, "txt_Date", "1 Feb 2025", 0);
        change(e, "txt_Reason", "  ", 0);
        answer({ReplyOk});
        // The date is readable again, so the check moves on to the reason, where spaces alone
        // count as empty.
        driver.click(e, "cmd_Update");
        EXPECT_EQ(boxTexts().last(), "There must be a reason");
    });
    // No attempt had both a valid date and a reason, so the invoice is still pending at the end
    // and edit() drops it with No.
    EXPECT_EQ(count("Invoices WHERE Invoice_Reason = \"Costume\""), 0);
}

TEST_F(InvoiceEditorTest, CancelTakesBackTheStoredValuesAndTheTermChosenBefore)
{
    edit(1, 0, -1, [&](frm_Invoice_Lines &e) {
        change(e, "txt_Reason", "Spring fees", 0);
        pick(e, "lst_Terms", "Spring 2025");
        driver.click(e, "cmd_Update");
        driver.click(e, "cmd_Line_Cancel");   // drop the new line begun after the invoice
        EXPECT_EQ(status(e), "Addition cancelled");

        // The invoice added here may still change its term; Cancel chooses the stored one again.
        pick(e, "lst_Terms", "Autumn 2024");
        driver.leave(e, "lst_Terms");
        // Only the term differs from the stored invoice so far, and that is enough to mark it as
        // pending.
        EXPECT_EQ(colour(e, "txt_Invoice_id"), kLightBlue);
        EXPECT_EQ(colour(e, "lst_Terms"), kLightBlue);
        change(e, "txt_Reason", "Other", 0);
        // Cancel goes back to the values last stored by Update, not to the empty form the editor
        // opened with.
        driver.click(e, "cmd_Cancel");
        EXPECT_EQ(status(e), "Change cancelled");
        EXPECT_EQ(e.listBox("lst_Terms")->text(), "Spring 2025");
        EXPECT_EQ(text(e, "txt_Reason", 0), "Spring fees");
        EXPECT_EQ(colour(e, "txt_Invoice_id"), kWhite);
        EXPECT_EQ(colour(e, "lst_Terms"), kWhite);
        // A second Cancel finds nothing pending and only reports that.
        driver.click(e, "cmd_Cancel");
        EXPECT_EQ(status(e), "Nothing to cancel");
    });
    // Spring 2025 has id 2; the Autumn 2024 chosen before Cancel did not reach the table.
    EXPECT_EQ(scalar("SELECT Invoice_Term_Id FROM Invoices WHERE Invoice_Reason = \"Spring fees\";").toInt(), 2);
}

TEST_F(InvoiceEditorTest, AfterACancelledAdditionTheInvoiceFieldsCannotBeEdited)
{
    edit(1, 0, -1, [&](frm_Invoice_Lines &e) {
        // Cancelling an invoice that was not yet stored leaves the editor with no invoice at all,
        // so typing has nothing to apply to.
        driver.click(e, "cmd_Cancel");
        EXPECT_EQ(status(e), "Addition cancelled");
        EXPECT_TRUE(e.button("cmd_Add_Line")->enabled());
        answer({ReplyOk});
        change(e, "txt_Reason", "Anything", 0);
        EXPECT_EQ(boxTexts(), QStringList({twoLines("There is nothing to edit. ", "Choose a invoice to edit, or press Add New")}));
        // The typed text is taken back, so nothing is pending and Update below has no work to do.
        EXPECT_EQ(text(e, "txt_Reason", 0), "");
        driver.click(e, "cmd_Update");
        EXPECT_EQ(status(e), "No changes to update");
    });
}

TEST_F(InvoiceEditorTest, AStoredInvoiceKeepsItsActivityDateWhenThatDateIsNoLongerListed)
{
    // Access date literals put the month first: this is 16 November, the activity date of invoice
    // 2.
    run("DELETE * FROM Activity_Titles WHERE ActT_Date = #11/16/2024#;");
    edit(1, 2, -1, [&](frm_Invoice_Lines &e) {
        // No selection, -1, must stay distinct from the blank entry at 0: storing it as blank
        // would wipe the invoice's activity date.
        EXPECT_EQ(chosen(e, "lst_Activity_Dates"), -1);
        change(e, "txt_Reason", "Winter Show costumes", 0);
        EXPECT_EQ(colour(e, "txt_Invoice_id"), kLightBlue);
        driver.click(e, "cmd_Update");
        EXPECT_EQ(status(e), "Invoice updated successfully");
        EXPECT_EQ(colour(e, "txt_Invoice_id"), kWhite);
    });
    // Only the reason was changed, so the date must still be midnight on the 16th although no list
    // entry stood for it.
    EXPECT_EQ(scalar("SELECT Invoice_Activity_Date FROM Invoices WHERE Invoice_id = 2;").toDateTime(),
              QDateTime(QDate(2024, 11, 16), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(scalar("SELECT Invoice_Reason & \"/\" & Invoice_Generated FROM Invoices WHERE Invoice_id = 2;").toString(),
              "Winter Show costumes/1");
}

TEST_F(InvoiceEditorTest, AnActivityDateIsStoredAsListedNotAsItsEntryReads)
{
    // An evening date: its entry shows the day only.
    run("INSERT INTO Activity_Titles (ActT_Date, ActT_Title) VALUES (#11/30/2024 18:30#, \"Evening Gala\");");
    edit(1, 0, -1, [&](frm_Invoice_Lines &e) {
        pick(e, "lst_Activity_Dates", "30 Nov 2024 Evening Gala");
        change(e, "txt_Reason", "Gala", 0);
        driver.click(e, "cmd_Update");
    });
    // Reading the date back from the entry's text would give midnight; 18:30 survives only if the
    // value behind the entry is stored.
    EXPECT_EQ(scalar("SELECT Invoice_Activity_Date FROM Invoices WHERE Invoice_Reason = \"Gala\";").toDateTime(),
              QDateTime(QDate(2024, 11, 30), QTime(18, 30), Qt::UTC));
}

TEST_F(InvoiceEditorTest, TheLineTypeFollowsWhatTheLineNames)
{
    // Type 8 names nobody, 7 a pupil alone, 3 a pupil with a course and 1 a pupil with an
    // activity; the last column gives the pupil, course and activity ids. A nullptr leaves a list
    // untouched while "(Blank)" picks its blank entry, so Amy with a blank course is still type 7.
    // The activity case needs invoice 2, because invoice 1 lists no activities.
    const struct { qint32 invoice; const char *pupil; const char *course; const char *activity; int type; const char *names; } cases[] = {
        {1, "(Blank)", nullptr, nullptr, 8, "Null/Null/Null"},
        {1, "Alan", nullptr, nullptr, 7, "2/Null/Null"},
        {1, "Amy", "(Blank)", nullptr, 7, "1/Null/Null"},
        {1, "Amy", "Tap", nullptr, 3, "1/2/Null"},
        {2, "Amy", nullptr, "Winter Show on 16/11/2024", 1, "1/Null/1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        edit(1, c.invoice, 0, [&](frm_Invoice_Lines &e) {
            pick(e, "lst_Pupils", QString::fromLatin1(c.pupil));
            if (c.course)
                pick(e, "lst_Courses", QString::fromLatin1(c.course));
            if (c.activity)
                pick(e, "lst_Activities", QString::fromLatin1(c.activity));
            change(e, "txt_Amount", "12.5", 0);
            change(e, "txt_Description", "Extra class", 0);
            driver.click(e, "cmd_Update_Line");
            EXPECT_EQ(status(e), "Line added successfully");
            EXPECT_EQ(colour(e, "txt_Line_id"), kWhite);
        });
        // Each pass adds one line, so the highest id is the row to check.
        const QString last = QStringLiteral("FROM Invoice_Lines WHERE Invoice_Line_id = (SELECT Max(Invoice_Line_id) FROM Invoice_Lines)");
        EXPECT_EQ(scalar("SELECT Inv_Line_Type " + last).toInt(), c.type);
        EXPECT_EQ(column("SELECT Inv_Line_Inv_id & \"/\" & Amount & \"/\" & Description " + last),
                  QStringList({QString::number(c.invoice) + "/12.5/Extra class"}));
        // The & operator of Access SQL turns Null into empty text, so IIf spells it out. The
        // activity's id is kept in Inv_Line_Exam_id.
        EXPECT_EQ(column("SELECT IIf(Inv_Line_Pupil_id Is Null, \"Null\", Inv_Line_Pupil_id) & \"/\" & "
                         "IIf(Inv_Line_Course_id Is Null, \"Null\", Inv_Line_Course_id) & \"/\" & "
                         "IIf(Inv_Line_Exam_id Is Null, \"Null\", Inv_Line_Exam_id) " + last),
                  QStringList({QString::fromLatin1(c.names)}));
    }
}

TEST_F(InvoiceEditorTest, ACourseAndAnActivityExcludeEachOther)
{
    // A term invoice lists no activities: make one that has both lists by choosing a pupil with both.
    edit(1, 1, 0, [&](frm_Invoice_Lines &e) {
        pick(e, "lst_Pupils", "Amy");
        EXPECT_EQ(colour(e, "lst_Pupils"), kLightBlue);
        // Choosing the pupil refilled the course list, which reads "(None)" while no pupil is
        // chosen, and left it on the blank entry.
        EXPECT_EQ(items(e, "lst_Courses"), QStringList({"(Blank)", "Ballet", "Tap"}));
        EXPECT_EQ(chosen(e, "lst_Courses"), 0);
        pick(e, "lst_Courses", "Ballet");
        EXPECT_TRUE(boxTexts().isEmpty());
    });
}

TEST_F(InvoiceEditorTest, AnAmountMustBeANumberOfAtMostEightCharacters)
{
    edit(1, 1, 0, [&](frm_Invoice_Lines &e) {
        change(e, "txt_Amount", "123456789", 0);
        // The field holds eight characters, so the ninth is cut off without a message.
        EXPECT_EQ(text(e, "txt_Amount", 0), "12345678");
        // Leaving the field accepts "12x"; the amount is judged only when the line is stored.
        change(e, "txt_Amount", "12x", 0);
        answer({ReplyOk});
        driver.click(e, "cmd_Update_Line");
        EXPECT_EQ(boxTexts(), QStringList({"Invalid amount"}));
        EXPECT_TRUE(e.textBox("txt_Amount", 0)->hasFocus());
        // The refused line stays pending, so the amount can be corrected and stored again.
        EXPECT_EQ(colour(e, "txt_Line_id"), kLightBlue);
        // The currency format is read too.
        change(e, "txt_Amount", QString::fromUtf8("£1,234.5"), 0);
        // This text is exactly eight characters long, sign and separators included, so it fits the
        // limit uncut.
        driver.click(e, "cmd_Update_Line");
        EXPECT_EQ(status(e), "Line added successfully");
    });
    // 1234.5 is larger than the other amounts on invoice 1, so Max finds the new line.
    EXPECT_EQ(scalar("SELECT Max(Amount) FROM Invoice_Lines WHERE Inv_Line_Inv_id = 1;").toDouble(), 1234.5);
}

TEST_F(InvoiceEditorTest, InvoiceAndLineChangesExcludeEachOther)
{
    edit(1, 1, 1, [&](frm_Invoice_Lines &e) {
        change(e, "txt_Notes", "Changed notes", 0);
        EXPECT_EQ(colour(e, "txt_Invoice_id"), kLightBlue);
        answer({ReplyOk});
        change(e, "txt_Amount", "50", 0);
        EXPECT_EQ(boxTexts().last(), twoLines("There are already changes to the Invoice in progress.",
                                               "Press Update or Cancel first."));
        // The refused edit is undone: the field shows the stored amount again.
        EXPECT_EQ(text(e, "txt_Amount", 0), "45.5");
        // Storing the invoice's changes lifts the block, and the same edit of the line is then
        // accepted.
        driver.click(e, "cmd_Update");
        EXPECT_EQ(status(e), "Invoice updated successfully");

        change(e, "txt_Amount", "50", 0);
        EXPECT_EQ(colour(e, "txt_Line_id"), kLightBlue);
        // The rule holds the other way round too: while the line is pending, an edit of the
        // invoice is refused and its field restored.
        answer({ReplyOk});
        change(e, "txt_Reason", "Other reason", 0);
        EXPECT_EQ(boxTexts().last(), twoLines("There are already changes to the Line in progress.",
                                               "Press Update Line or Cancel first."));
        EXPECT_EQ(text(e, "txt_Reason", 0), "Invoice for Autumn 2024");
        answer({ReplyOk});
        driver.click(e, "cmd_Add_Line");
        EXPECT_EQ(boxTexts().last(), "There are already changes to the Invoice in progress");
        driver.click(e, "cmd_Update_Line");
        EXPECT_EQ(status(e), "Line updated successfully");
    });
    // Both changes were stored in turn, each by its own button, and neither refusal cost any of
    // the accepted input.
    EXPECT_EQ(scalar("SELECT Amount FROM Invoice_Lines WHERE Invoice_Line_id = 1;").toDouble(), 50.0);
    EXPECT_EQ(scalar("SELECT Invoice_Notes FROM Invoices WHERE Invoice_id = 1;").toString(), "Changed notes");
}

TEST_F(InvoiceEditorTest, AfterALineIsAddedItsFieldsCountAsNothingToEdit)
{
    edit(1, 1, 0, [&](frm_Invoice_Lines &e) {
        change(e, "txt_Amount", "5", 0);
        driver.click(e, "cmd_Update_Line");
        EXPECT_EQ(status(e), "Line added successfully");
        // The stored amount stays on show, although the line no longer counts as open for editing.
        EXPECT_EQ(text(e, "txt_Amount", 0), "5");
        answer({ReplyOk});
        // Passing through the field without typing is enough to raise the box and clear the field.
        driver.focus(e, "txt_Amount", 0);
        driver.leave(e, "txt_Amount", 0);
        EXPECT_EQ(boxTexts(), QStringList({twoLines("There is nothing to edit. ", "Choose a Line to edit, or press Add New")}));
        EXPECT_EQ(text(e, "txt_Amount", 0), "");
        driver.click(e, "cmd_Line_Cancel");
        // Clearing the field did not begin a change, so there is nothing for Cancel to undo.
        EXPECT_EQ(status(e), "Nothing to cancel");
    });
}

TEST_F(InvoiceEditorTest, ExitAsksAboutPendingChangesAndYesStoresThem)
{
    // edit() does not fit here because it adds its own final Exit after the steps, while here each
    // Exit and its reply is what is being checked.
    frm_Invoice_Lines &editor = Screens::get<frm_Invoice_Lines>();
    qint16 ok = 0;
    editor.fIL_Display_Invoice(1, "Adams", "1 High Street", 1, 2, ok);
    driver.whenModal([&](Screen &) {
        const QString question = twoLines("You have made changes that have not been stored in the database.",
                                          "Do you wish to save the changes?");
        change(editor, "txt_Notes", "Kept on exit", 0);
        answer({ReplyYes});
        // Yes stores the changes but keeps the editor open, so the steps can go on to change the
        // line.
        driver.click(editor, "mnu_Exit");
        EXPECT_EQ(boxTexts(), QStringList({question}));
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(text(editor, "txt_Status"), "Invoice updated successfully");
        change(editor, "txt_Description", "Alan's lessons (kept)", 0);
        answer({ReplyYes});
        driver.click(editor, "mnu_Exit");
        EXPECT_EQ(text(editor, "txt_Status"), "Line updated successfully");
        change(editor, "txt_Description", "Dropped", 0);
        answer({ReplyNo});
        // No drops the last change and closes the editor, which lets showModal below return.
        driver.click(editor, "mnu_Exit");
    });
    Screens::showModal(editor);
    // Closed means unloaded, not just hidden: no instance can be found any more.
    EXPECT_EQ(Screens::find<frm_Invoice_Lines>(), nullptr);
    EXPECT_EQ(scalar("SELECT Invoice_Notes FROM Invoices WHERE Invoice_id = 1;").toString(), "Kept on exit");
    // Holds the text saved by the second Yes; "Dropped" was not stored.
    EXPECT_EQ(scalar("SELECT Description FROM Invoice_Lines WHERE Invoice_Line_id = 2;").toString(), "Alan's lessons (kept)");
}

TEST_F(InvoiceEditorTest, AChangeOfAnInvoiceThatIsGoneIsNotReportedAsStored)
{
    edit(1, 3, -1, [&](frm_Invoice_Lines &e) {
        change(e, "txt_Reason", "Library books", 0);
        // The work table row goes before the invoice, the order that deleting an invoice in the
        // invoices screen keeps too.
        run("DELETE * FROM Tmp_Invoices;");
        run("DELETE * FROM Invoices WHERE Invoice_id = 3;");   // deleted behind the editor's back
        driver.click(e, "cmd_Update");
        // An update that finds no row must not pass as a success: the change stays pending and the
        // typed text stays on show.
        EXPECT_EQ(status(e), "COULD NOT UPDATE INVOICE");
        EXPECT_EQ(colour(e, "txt_Invoice_id"), kLightBlue);
        EXPECT_EQ(text(e, "txt_Reason", 0), "Library books");
    });
    // Nor may the editor bring the deleted invoice back as a new row.
    EXPECT_EQ(count("Invoices WHERE Invoice_Reason = \"Library books\""), 0);
}
