/*
 * Tests the screen that edits the report texts and default rates held in the single row of
 * Standard_Values. Each test hands its steps to openModal, which runs them while the screen is up
 * and then makes sure it is closed; what reached the database is read with SQL afterwards. During
 * the steps editMode() tells whether changes are waiting, 0 for none and 1 for an edit, and the
 * colour of a changed field follows it. Replies to message boxes have to be scripted before the
 * click that raises the box.
 */
#include "invoices/BillingFixture.h"

#include "billing/invoices/BillingScreens.h"
#include "billing/messages/StandardTextScreen.h"
#include "forms/DataControl.h"
#include "forms/TabControl.h"

#include <QDir>
#include <functional>

using namespace billingtest;
using namespace bx::billing;

namespace {

class StandardTextTest : public BillingTest
{
protected:
    // Opens the screen as the main menu does (loaded while the menu is shown,
    // then shown modally), runs the steps and leaves it if they did not.
    void openModal(const std::function<void(frm_Standard_Text &)> &steps)
    {
        frm_Standard_Text &screen = Screens::get<frm_Standard_Text>();
        Screens::hide(mainMenu);
        // The steps are registered first, because showModal returns only after the screen has been
        // left.
        driver.whenModal([&](Screen &) {
            steps(screen);
            // The steps may have closed the screen themselves, and then the reference is no longer
            // good. Looking it up first keeps isVisible() from being called on a screen that is
            // gone.
            if (Screens::find<frm_Standard_Text>() && screen.isVisible()) {
                // Leaving with an edit pending raises the question about saving, which is answered
                // No so that unsaved typing never reaches the row. Without an edit there is no
                // question, and a scripted reply would be left over.
                if (screen.data().editMode() != 0)
                    answer({ReplyNo});
                driver.click(screen, "mnu_Exit");
            }
        });
        Screens::showModal(screen);
    }
    static int frontTab(frm_Standard_Text &s) { return s.tabControl("SSTab1")->tab(); }
    // Takes any select expression, so several columns can be joined with & and compared as one
    // string. It needs no condition because the table has only one row.
    static QString row(const char *columns) { return scalar(QStringLiteral("SELECT %1 FROM Standard_Values;").arg(columns)).toString(); }
    void showTab(frm_Standard_Text &s, int tab)
    {
        s.tabControl("SSTab1")->setTab(tab);
        TestDriver::settle();
    }
};

} // namespace

// Opening the screen on an empty table creates the row, and opening it again must find that row
// instead of adding another.
TEST_F(StandardTextTest, TheRowIsMadeOnceWithStndrdIdOne)
{
    ASSERT_EQ(count("Standard_Values"), 0);
    openModal([&](frm_Standard_Text &s) {
        EXPECT_EQ(s.windowTitle(), "Report Text");
        EXPECT_EQ(frontTab(s), 0);
        EXPECT_EQ(text(s, "txt_School_Name"), "");
        EXPECT_EQ(s.tabControl("SSTab1")->count(), 7);
        const QString dir = bx::test::screensDir();
        for (int tab = 0; tab < 7; ++tab) {
            showTab(s, tab);
            // grab() returns the path of the picture, which is then renamed for its tab so that
            // seven separate pictures remain. An older file is removed first, since QFile::rename
            // does not overwrite.
            const QString shot = driver.grab(s, dir);
            const QString named = dir + QStringLiteral("/frm_Standard_Text_tab%1.png").arg(tab);
            QFile::remove(named);
            QFile::rename(shot, named);
        }
    });
    EXPECT_EQ(count("Standard_Values"), 1);
    // The new row holds nulls rather than defaults; they show as empty fields on the screen.
    EXPECT_EQ(count("Standard_Values WHERE stndrd_id = 1 AND School_Name IS NULL AND Deflt_Course_Hourly_Rate IS NULL"), 1);
    openModal([&](frm_Standard_Text &) {});
    EXPECT_EQ(count("Standard_Values"), 1);
    EXPECT_TRUE(mainMenu.isHidden());   // the main menu shows itself again, not this screen
}

// Saves with the number fields left blank, then opens the screen again to show that a later save
// keeps the fields it did not touch.
TEST_F(StandardTextTest, UpdateStoresEveryFieldAndBlankNumbersAsZero)
{
    openModal([&](frm_Standard_Text &s) {
        change(s, "txt_School_Name", "Bursalix Dance School");
        EXPECT_EQ(colour(s, "txt_School_Name"), kLightBlue);
        EXPECT_EQ(s.data().editMode(), 1);
        showTab(s, 6);
        // The index counts from 0 while the columns count from 1, so index 3 ends up in
        // txt_Discount_4 and Discount_4.
        change(s, "txt_Discount_descr", "Sibling discount", 3);
        change(s, "txt_Discount_Value", "10%", 3);
        driver.click(s, "cmd_Update");
        EXPECT_EQ(s.data().editMode(), 0);
        EXPECT_EQ(colour(s, "txt_School_Name"), kWhite);
        EXPECT_EQ(colour(s, "txt_Discount_Value", 3), kWhite);
        // Blank numbers turn into 0 on the screen as well as in the row. The discount value is
        // text and keeps its percent sign.
        EXPECT_EQ(text(s, "txt_Deflt_Course_Hourly_Rate"), "0");
        EXPECT_EQ(text(s, "txt_Deflt_Exam_Hourly_Rate"), "0");
        EXPECT_EQ(text(s, "txt_Show_Cost_per_Pupil"), "0");
        EXPECT_EQ(text(s, "txt_Discount_Value", 3), "10%");
    });
    EXPECT_EQ(count("Standard_Values"), 1);
    EXPECT_EQ(row("stndrd_id & \"/\" & School_Name & \"/\" & txt_Discount_4 & \"/\" & Discount_4"),
              "1/Bursalix Dance School/Sibling discount/10%");
    EXPECT_EQ(row("Deflt_Course_Hourly_Rate & \"/\" & Deflt_Exam_Hourly_Rate & \"/\" & Show_Cost_per_Pupil"), "0/0/0");

    openModal([&](frm_Standard_Text &s) {
        change(s, "txt_Deflt_Course_Hourly_Rate", "12.5");
        showTab(s, 2);
        change(s, "txt_Show_Cost_per_Pupil", "3");
        driver.click(s, "cmd_Update");
    });
    EXPECT_EQ(row("School_Name & \"/\" & Deflt_Course_Hourly_Rate & \"/\" & Show_Cost_per_Pupil"),
              "Bursalix Dance School/12.5/3");
}

// The order of checking is exam rate, course rate, show cost, and the first failure stops the
// save. With "x", "y" and "z" all wrong, only the exam rate is reported.
TEST_F(StandardTextTest, EachNumberIsCheckedInTurnBringingItsTabForward)
{
    const char *exam = "txt_Deflt_Exam_Hourly_Rate";
    // "1e300" reads as a number but is too large for a currency amount, so it gets the same
    // message as text does.
    const struct { const char *exam; const char *course; const char *show; int tab; const char *field; const char *message; } cases[] = {
        {"x", "1", "1", 1, exam, "The rate must be a decimal number"},
        {"1", "ten", "1", 0, "txt_Deflt_Course_Hourly_Rate", "The rate must be a decimal number"},
        {"1", "1", "3 pounds", 2, "txt_Show_Cost_per_Pupil", "The cost must be a decimal number"},
        {"x", "y", "z", 1, exam, "The rate must be a decimal number"},   // the exam rate first
        {"1e300", "1", "1", 1, exam, "The rate must be a decimal number"},   // no currency amount
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.exam + std::string("/") + c.course + "/" + c.show);
        openModal([&](frm_Standard_Text &s) {
            change(s, "txt_Deflt_Course_Hourly_Rate", c.course);
            showTab(s, 1);
            change(s, "txt_Deflt_Exam_Hourly_Rate", c.exam);
            showTab(s, 2);
            change(s, "txt_Show_Cost_per_Pupil", c.show);
            // Tab 5 holds none of the three fields, so the tab found in front afterwards must have
            // been brought there by the check.
            showTab(s, 5);
            answer({ReplyOk});
            driver.click(s, "cmd_Update");
            EXPECT_EQ(boxTexts().last(), c.message);
            EXPECT_EQ(frontTab(s), c.tab);
            EXPECT_TRUE(s.textBox(c.field)->hasFocus());   // ready to be put right
            EXPECT_EQ(s.data().editMode(), 1);
        });
        // The column still has the null it was created with: the refused update wrote nothing, and
        // openModal then dropped the edit.
        EXPECT_EQ(count("Standard_Values WHERE Deflt_Course_Hourly_Rate IS NULL"), 1);
    }
}

// In the long texts Enter adds a line break, stored as carriage return and line feed, and the
// focus stays. In the other fields it moves the focus on and leaves no character behind.
TEST_F(StandardTextTest, EnterMovesOnInTheNumberAndValueFieldsAndBreaksTheLineElsewhere)
{
    openModal([&](frm_Standard_Text &s) {
        driver.focus(s, "txt_Course_Payment_Details");
        driver.type(s, "txt_Course_Payment_Details", "Pay by\rcheque");
        EXPECT_EQ(text(s, "txt_Course_Payment_Details"), "Pay by\r\ncheque");
        EXPECT_TRUE(s.textBox("txt_Course_Payment_Details")->hasFocus());
        driver.focus(s, "txt_Discounts");
        driver.type(s, "txt_Discounts", "None\r");
        EXPECT_EQ(text(s, "txt_Discounts"), "None");
        EXPECT_FALSE(s.textBox("txt_Discounts")->hasFocus());
        showTab(s, 6);
        driver.focus(s, "txt_Discount_Value", 0);
        driver.type(s, "txt_Discount_Value", "5\r", 0);
        EXPECT_EQ(text(s, "txt_Discount_Value", 0), "5");
        EXPECT_FALSE(s.textBox("txt_Discount_Value", 0)->hasFocus());
    });
}

// Focus passing through a field must not count as a change, or Exit would ask about saving when
// nothing was typed.
TEST_F(StandardTextTest, TabbingThroughStartsNoEditAndExitClosesAtOnce)
{
    openModal([&](frm_Standard_Text &s) {
        for (const char *field : {"txt_School_Name", "txt_Principle", "txt_Address"}) {
            driver.focus(s, field);
            driver.leave(s, field);
        }
        EXPECT_EQ(s.data().editMode(), 0);
        EXPECT_NE(colour(s, "txt_Principle"), kLightBlue);
        driver.click(s, "mnu_Exit");
        EXPECT_EQ(Screens::find<frm_Standard_Text>(), nullptr);
    });
    EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(StandardTextTest, ExitAsksAboutChangesCancelTakesThemBack)
{
    openModal([&](frm_Standard_Text &s) {
        change(s, "txt_Phone", "01234 567890");
        driver.click(s, "cmd_Cancel");
        EXPECT_EQ(text(s, "txt_Phone"), "");
        EXPECT_EQ(colour(s, "txt_Phone"), kWhite);
        EXPECT_EQ(s.data().editMode(), 0);
        // Escape is Cancel.
        change(s, "txt_Address", "1 School Lane");
        // The key is pressed in a different field from the one that was changed, so Escape works
        // for the whole screen.
        driver.pressKey(s, "txt_Phone", Qt::Key_Escape);
        EXPECT_EQ(text(s, "txt_Address"), "");
        EXPECT_EQ(s.data().editMode(), 0);

        retype(s, "txt_Phone", "01234 567890");   // still in the field: Exit leaves it first
        // Yes saves but keeps the screen open, with no edit pending. It takes a second Exit,
        // answered No, to close it.
        answer({ReplyYes});
        driver.click(s, "mnu_Exit");
        EXPECT_EQ(boxTexts().last(),
                  "You have made changes that have not been stored in the database.\r\nDo you wish to save the changes?");
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(s.data().editMode(), 0);

        change(s, "txt_Phone", "999");
        answer({ReplyNo});
        driver.click(s, "mnu_Exit");
        EXPECT_EQ(Screens::find<frm_Standard_Text>(), nullptr);
    });
    // The number saved with Yes is still there, and "999", refused with No, never reached the row.
    EXPECT_EQ(row("School_Telephone"), "01234 567890");
}

TEST_F(StandardTextTest, ANumberTypedInTheUsersNotationIsStoredAsThatNumber)
{
    // German notation uses the comma as decimal sign. The locale is set before the screen opens,
    // so "12,5" is typed and read under it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    openModal([&](frm_Standard_Text &s) {
        change(s, "txt_Deflt_Course_Hourly_Rate", "12,5");
        driver.click(s, "cmd_Update");
        EXPECT_EQ(s.data().editMode(), 0);
    });
    // Compared as a number and not as text, so the result does not depend on how the locale would
    // write it.
    EXPECT_EQ(scalar("SELECT Deflt_Course_Hourly_Rate FROM Standard_Values;").toDouble(), 12.5);
}
