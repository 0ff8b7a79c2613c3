// The calendar of the term dates screen: showing a term, marking holidays
// and checking the shown totals against the stored ones.
#include "TermDatesFixture.h"

#include "engine/Options.h"

using namespace termstest;

// Opens the screen on the later of the two stored terms, then picks the other one. No holidays are
// stored, so the shown totals agree with the stored ones and no box may appear.
TEST_F(TermDatesTest, ItShowsTheLatestTermAndEachTermPicked)
{
    frm_Dates &dates = open();
    EXPECT_FALSE(mainMenu.isVisible());
    EXPECT_EQ(dates.windowTitle(), "Term Dates");
    EXPECT_EQ(entries(*dates.comboBox("cmb_Name")), QStringList({kSpring, kAutumn}));
    EXPECT_EQ(dates.comboBox("cmb_Name")->text(), kSpring);
    EXPECT_EQ(text(dates, "txt_Term_Name"), kSpring);
    EXPECT_EQ(text(dates, "txt_Start_Date"), "06 Jan 2003");
    EXPECT_EQ(text(dates, "txt_End_Date"), "04 Apr 2003");
    EXPECT_EQ(text(dates, "txt_Num_Invoices"), "1");
    EXPECT_EQ(text(dates, "txt_Term_id"), "2");
    // 6 January 2003 is a Monday and the term has 89 dates: 12 full weeks and 5 days, so Monday to
    // Friday count 13 and the weekend days 12.
    EXPECT_EQ(totals(dates), QStringList({"12", "13", "13", "13", "13", "13", "12"}));
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(dates.textBox("txg_Hdr", day)->backColour(), frm_Dates::kHeaderColour);
        EXPECT_FALSE(dates.textBox("txg_Hdr", day)->tabStop());
    }
    EXPECT_EQ(dates.textBox("txg_Hdr", 0)->text(), "Sunday\r\n");
    EXPECT_EQ(dates.textBox("txg_Hdr", 6)->text(), "Saturday\r\n");

    driver.choose(dates, "cmb_Name", kAutumn);
    EXPECT_EQ(text(dates, "txt_Term_Name"), kAutumn);
    EXPECT_EQ(text(dates, "txt_Num_Invoices"), "0");
    // The autumn term fills cells 3 to 103, so the cells on either side of that range must be
    // blank; this also shows that nothing of the spring term is left there.
    EXPECT_EQ(cell(dates, 2), "");
    EXPECT_EQ(cell(dates, 3), "04 Sep 2002");
    EXPECT_EQ(cell(dates, 103), "13 Dec 2002");
    EXPECT_EQ(cell(dates, 104), "");
    EXPECT_EQ(dates.cellDate(kHalfTermMonday), QDate(2002, 10, 28));
    EXPECT_EQ(totals(dates), QStringList({"14", "14", "14", "15", "15", "15", "14"}));
    EXPECT_TRUE(redTotals(dates).isEmpty());
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(TermDatesTest, ClickingADayMarksOrClearsAHolidayAtOnce)
{
    frm_Dates &dates = openOn(kAutumn);
    // The five clicks mark Monday to Friday of the half term, one Holidays row each.
    for (int cell = kHalfTermMonday; cell < kHalfTermMonday + 5; ++cell)
        driver.click(dates, "txg_Element", cell);
    EXPECT_EQ(column("SELECT Format(Day_Off, \"dd-mmm\") FROM Holidays ORDER BY Day_Off;"),
              QStringList({"28-Oct", "29-Oct", "30-Oct", "31-Oct", "01-Nov"}));
    EXPECT_EQ(totals(dates), QStringList({"14", "13", "13", "14", "14", "14", "14"}));
    EXPECT_TRUE(isHoliday(dates, kHalfTermMonday));
    EXPECT_FALSE(isHoliday(dates, kHalfTermMonday + 5));

    // A second click clears it again; a blank cell does nothing.
    driver.click(dates, "txg_Element", kHalfTermMonday);
    EXPECT_FALSE(isHoliday(dates, kHalfTermMonday));
    EXPECT_EQ(count("Holidays"), 4);
    EXPECT_EQ(totals(dates)[1], "14");
    // Cells 0 and 111 lie before and after the term's dates, so a click there finds no day to mark
    // and the four rows stay.
    driver.click(dates, "txg_Element", 0);
    driver.click(dates, "txg_Element", 111);
    EXPECT_EQ(count("Holidays"), 4);
    EXPECT_EQ(totals(dates), QStringList({"14", "14", "13", "14", "14", "14", "14"}));
    EXPECT_TRUE(boxTexts().isEmpty());
    // The weekday rows wait for "&Update".
    EXPECT_EQ(storedLessons(1), QStringList({"14", "14", "14", "15", "15", "15", "14"}));

    // Marks the Monday again so that the saved picture shows the whole half-term week as holidays.
    driver.click(dates, "txg_Element", kHalfTermMonday);
    driver.grab(dates, bx::test::screensDir());
}

// The insert must succeed before the cell changes. The row is added behind the screen's back, so
// the screen still takes the Monday for a lesson day, tries to insert it a second time and gets an
// error.
TEST_F(TermDatesTest, AHolidayThatCannotBeStoredLeavesTheCellAlone)
{
    frm_Dates &dates = openOn(kAutumn);
    // Another way in has made the day a holiday since the calendar was filled.
    Main_Database->execute(QStringLiteral("INSERT INTO Holidays (Day_Off) VALUES (#10/28/2002#);"),
                           bx::engine::option::FailOnError);
    driver.messages().answer(ReplyOk);
    driver.click(dates, "txg_Element", kHalfTermMonday);
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts()[0].startsWith("Unexpected error inserting Holiday")) << boxTexts()[0].toStdString();
    // After the error the cell and the Monday total are as before the click, and the table still
    // holds just the row added by the test.
    EXPECT_FALSE(isHoliday(dates, kHalfTermMonday));
    EXPECT_EQ(totals(dates)[1], "14");
    EXPECT_EQ(count("Holidays"), 1);
}

// A holiday stored without saving the weekday figures leaves the term out of date, and the screen
// asks about it on opening. Both answers are tried on the same database.
TEST_F(TermDatesTest, AHolidayMarkedUnderOneTermShowsTheOtherOutOfDate)
{
    // 28 March 2003 (a Friday) lies in the spring term only.
    Main_Database->execute(QStringLiteral("INSERT INTO Holidays (Day_Off) VALUES (#03/28/2003#);"),
                           bx::engine::option::FailOnError);
    struct Case
    {
        int reply;
        QStringList stored;
        QList<int> red;
    };
    // The order matters: No leaves the stored figures as they were, so the second opening asks
    // again, while Yes saves them and would leave nothing to ask. The holiday takes one Friday, so
    // entry 5 goes from 13 to 12.
    const Case cases[] = {
        {ReplyNo, {"12", "13", "13", "13", "13", "13", "12"}, {5}},
        {ReplyYes, {"12", "13", "13", "13", "13", "12", "12"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply == ReplyYes ? "saved now" : "not saved");
        // Yes saves at once, warning of the term's own invoice.
        const int before = int(boxTexts().size());
        // Answers are queued before the screen opens because the question comes up while it opens.
        // Yes needs two more, for the invoice warning and the saved message.
        answer({c.reply});
        if (c.reply == ReplyYes)
            answer({ReplyOk, ReplyOk});
        frm_Dates &dates = open();
        const QStringList texts = boxTexts().mid(before);
        ASSERT_GE(texts.size(), 1);
        EXPECT_EQ(texts[0], "The database is out of date and MUST be saved to ensure correct operation.\r\nSave Now?");
        EXPECT_EQ(driver.messages().boxes()[before].style, MsgYesNo);
        if (c.reply == ReplyYes) {
            EXPECT_EQ(texts.mid(1), QStringList({"You are making changes to a term that already has invoices. \r\n"
                                                 "Please remember to re-run the automated invoicing to change the invoices.",
                                                 "Saved successfully"}));
            // Day_Number counts from Sunday as 1, so Friday is 6 here but entry 5 in the screen's
            // totals.
            EXPECT_EQ(column("SELECT Hols_Str FROM Number_Lessons WHERE Term_Id = 2 AND Day_Number = 6;"),
                      QStringList({"28-Mar"}));
        }
        // The screen counts the holiday whichever answer is given. Only the stored figure differs,
        // and after No the Friday total is red because it shows 12 against a stored 13.
        EXPECT_EQ(totals(dates)[5], "12");
        EXPECT_EQ(redTotals(dates), c.red);
        EXPECT_EQ(storedLessons(2), c.stored);
        Screens::unload(dates);
        TestDriver::settle();
        EXPECT_TRUE(mainMenu.isVisible());
    }
}

// An end date that makes the term impossible must clear the cells, the totals and the first dates,
// last dates and holiday texts kept for each weekday. The holiday lies in the autumn term, so
// opening on the spring term asks nothing.
TEST_F(TermDatesTest, ARefusedRangeBlanksTheCalendarAndItsWeekdayFigures)
{
    Main_Database->execute(QStringLiteral("INSERT INTO Holidays (Day_Off) VALUES (#10/28/2002#);"),
                           bx::engine::option::FailOnError);
    frm_Dates &dates = open();
    struct Case
    {
        const char *end, *message;
        bool leavesChanges;   // the refused term before it is left
    };
    // Both ends are measured from the autumn start, 4 September 2002: one day before it, and a
    // year after it. The first case leaves an unsaved end date behind, so picking the term again
    // in the second case brings one question more.
    const Case cases[] = {
        {"03 Sep 2002", "end date is before start date", false},
        {"04 Sep 2003", "Sorry, I cannot handle this number of weeks per term!", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Replies are used in the order they are queued, so the one about the dropped changes has
        // to come before the one about the outdated term.
        if (c.leavesChanges)
            answer({ReplyNo});   // the changes of the refused term are dropped
        answer({ReplyNo});       // the marked holiday puts Autumn out of date
        driver.choose(dates, "cmb_Name", kAutumn);
        // Makes sure the weekday figures are filled first; otherwise the blank values checked
        // below would prove nothing.
        ASSERT_EQ(dates.Day_Hols_Str()[1], "28-Oct");
        ASSERT_EQ(dates.Day_First_Date()[3], QDate(2002, 9, 4));

        answer({ReplyOk});
        // Leaving the box with Tab is what makes the screen check the range, so the OK for its
        // message is queued beforehand.
        change(dates, "txt_End_Date", c.end);
        EXPECT_EQ(boxTexts().last(), c.message);
        EXPECT_EQ(totals(dates), QStringList(7, "0"));
        EXPECT_EQ(cell(dates, 3), "");
        EXPECT_FALSE(dates.cellDate(3).isValid());
        for (int day = 0; day < 7; ++day) {
            EXPECT_EQ(dates.Day_First_Date()[day], bx::terms::zeroDate());
            EXPECT_EQ(dates.Day_Last_Date()[day], bx::terms::zeroDate());
            EXPECT_EQ(dates.Day_Hols_Str()[day], "");
        }
    }
}
