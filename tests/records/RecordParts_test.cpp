// The record-screen parts on their own, as a screen with other record
// sources (the pupil screen's read-only navigation) puts them together.
#include "records/RecordsFixture.h"

#include "engine/Recordset.h"
#include "forms/DataControl.h"
#include "forms/Twips.h"
#include "records/RecordNavigator.h"
#include "records/RecordPattern.h"

using namespace recordstest;
using namespace bx::records;

namespace {

// The least a navigator works on: a combo box to choose from, a text box bound to a field that
// shows which row is current, and a locked box for status text.
class frm_Navigation : public Screen
{
public:
    frm_Navigation() : Screen(kScreen, kControls) {}

    static constexpr ScreenSpec kScreen{.name = "frm_Navigation", .caption = "Navigation", .width = 6000, .height = 2400};
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::ComboBox, .name = "cmb_Navigation", .left = 120, .top = 120, .width = 4000, .height = 315, .style = DropDownList},
        {.kind = Kind::TextBox, .name = "txt_First_Name", .left = 120, .top = 600, .width = 2400, .height = 315},
        {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 1080, .width = 4000, .height = 315, .locked = true},
    };
};

// Joins one data control, one navigator and the screen. Tests set pending to play a screen with
// unsaved changes, since the navigator asks for it through a callback.
class RecordPartsTest : public RecordsTest
{
protected:
    // The base class opens the school first, because the data control then reads from
    // Database_Path. The field is bound before refresh.
    void SetUp() override
    {
        RecordsTest::SetUp();
        screen.show();
        data.setDatabaseName(Database_Path);
        data.setRecordSource(QStringLiteral("Qry_Select_Pupil_Details"));
        data.setReadOnly(true);
        data.bind(*screen.textBox("txt_First_Name"), QStringLiteral("Pupil_FirstName"));
        data.refresh();
        texts.listOutOfDate = QStringLiteral("Unexpected error - pupil names are out of date");
        texts.selectedNotFound = QStringLiteral("Unexpected error - selected pupil name could not be found");
        texts.choosingWhileEditing = QStringLiteral("Cannot move - there are outstanding changes.");
        // The two codes differ only in letter case, and the log tells them apart: a failed look-up
        // of a pupil is logged under fPupils, an impossible pending state under fpupils.
        texts.moduleCode = QStringLiteral("fpupils");
        texts.listModuleCode = QStringLiteral("fPupils");
        texts.moveSelectedWhere = QStringLiteral("Move_Selected_Navigation");
        texts.nextWhere = QStringLiteral("cmn_Next_Click");
        texts.emptyListOnRefusal = true;
        // The callback makes the text of a list entry from its row, so Adams and Alan give "ADAMS
        // Alan".
        navigator = std::make_unique<RecordNavigator>(
            data, *screen.comboBox("cmb_Navigation"), *screen.textBox("txt_Status"), QStringLiteral("Pupil_id"),
            [](const bx::engine::Recordset &row) -> std::optional<QString> {
                return row.value(QStringLiteral("Family_Name")).toString().toUpper() + ' '
                       + row.value(QStringLiteral("Pupil_FirstName")).toString();
            },
            [this] { return pending; }, texts);
        screen.onClick("cmb_Navigation", [this] { navigator->listClicked(); });
    }
    // The data control lets go of its records before the base class closes the database.
    void TearDown() override
    {
        data.close();
        RecordsTest::TearDown();
    }

    frm_Navigation &screen = Screens::get<frm_Navigation>();
    bx::forms::DataControl data{QStringLiteral("data_Navigation"), QStringLiteral("Navigation")};
    NavigatorTexts texts;
    std::unique_ptr<RecordNavigator> navigator;
    // 0 lets moves through, 1 refuses them, and 7 stands for a value the navigator does not know.
    int pending = 0;
};

} // namespace

TEST_F(RecordPartsTest, TheListIsBuiltFromACloneInTheRecordSourcesOrder)
{
    // Starting on the last row, Sue, shows whether building the list disturbs the data control's
    // position.
    data.moveLast();
    navigator->Setup_List();
    EXPECT_EQ(entries(*screen.comboBox("cmb_Navigation")),
              QStringList({"ADAMS Alan", "ADAMS Amy", "BAKER Ben", "SMITH Sam", "SMITH Sue"}));
    // Entry 2, counted from 0, is BAKER Ben, and its item data is his Pupil_id, 3.
    EXPECT_EQ(screen.comboBox("cmb_Navigation")->itemData(2), 3);
    EXPECT_EQ(screen.textBox("txt_First_Name")->text(), "Sue");   // the current row did not move
    EXPECT_FALSE(bx::forms::hourglass());

    // The argument is a Pupil_id and not a list position: 3 finds Ben, while entry 3 is SMITH Sam.
    navigator->Move_Selected(3);
    EXPECT_EQ(screen.textBox("txt_First_Name")->text(), "Ben");
    navigator->showCurrentEntry();
    EXPECT_EQ(screen.comboBox("cmb_Navigation")->text(), "BAKER Ben");

    answer({ReplyOk});
    navigator->Move_Selected(99);
    EXPECT_EQ(boxTexts(), QStringList({"Unexpected error - selected pupil name could not be found"}));
    EXPECT_TRUE(logLines().last().startsWith("fPupils    : Unexpected error - selected pupil name could not be found : "
                                             "Move_Selected_Navigation ."));
}

TEST_F(RecordPartsTest, ChoicesAndMovesAreRefusedWhileAChangeIsPending)
{
    navigator->Setup_List();
    driver.choose(screen, "cmb_Navigation", "SMITH Sam");
    EXPECT_EQ(screen.textBox("txt_First_Name")->text(), "Sam");

    pending = 1;
    // One reply for the refused choice and one for the refused move, which have different texts.
    answer({ReplyOk, ReplyOk});
    driver.choose(screen, "cmb_Navigation", "ADAMS Amy");
    EXPECT_EQ(screen.comboBox("cmb_Navigation")->text(), "");   // emptied, as this screen wants
    navigator->move(RecordNavigator::Move::Next);
    EXPECT_EQ(boxTexts(), QStringList({"Cannot move - there are outstanding changes.",
                                       "There are changes outstanding - cannot move"}));
    EXPECT_EQ(screen.textBox("txt_First_Name")->text(), "Sam");

    pending = 0;
    // From Sam the first move reaches Sue. The second finds no further row, says so in the status
    // box and leaves Sue current.
    navigator->move(RecordNavigator::Move::Next);
    navigator->move(RecordNavigator::Move::Next);
    EXPECT_EQ(screen.textBox("txt_Status")->text(), "There are no more records");
    EXPECT_EQ(screen.textBox("txt_First_Name")->text(), "Sue");

    pending = 7;   // an impossible state is reported
    answer({ReplyOk});
    driver.choose(screen, "cmb_Navigation", "ADAMS Amy");
    EXPECT_EQ(boxTexts().back(), "Unexpected error ");
    // The message itself ends in a blank, hence the two blanks before the colon.
    EXPECT_TRUE(logLines().last().startsWith("fpupils    : Unexpected error  : cmb_Names_Click ."));
}

TEST_F(RecordPartsTest, AnEmptyRecordSourceHasNoRecordsToMoveTo)
{
    Main_Database->execute("DELETE * FROM Pupils", bx::engine::option::FailOnError);
    // The data control must read its rows again to notice the deletion.
    data.requery();
    navigator->Setup_List();
    EXPECT_EQ(screen.comboBox("cmb_Navigation")->count(), 0);
    answer({ReplyOk, ReplyOk});
    navigator->move(RecordNavigator::Move::First);
    // With no rows at all the list is called out of date, unlike id 99 among existing pupils,
    // which is reported as not found.
    navigator->Move_Selected(1);
    EXPECT_EQ(boxTexts(), QStringList({"There are no records", "Unexpected error - pupil names are out of date"}));
}

TEST(RecordPattern, PendingValuesAreLightBlueAndNumbersAreTestedAsTheProgramDoes)
{
    EXPECT_EQ(bx::forms::toQColor(kPendingColour), QColor(192, 192, 255));
    EXPECT_EQ(bx::forms::toQColor(kStoredColour), QColor(255, 255, 255));
    // Outer blanks, a sign, a decimal point and an exponent are accepted; blank text, trailing
    // letters, a second point or an inner blank are not.
    for (const char *number : {"12", " 12 ", "-3", "1.5", "1e3", "+7"})
        EXPECT_TRUE(isNumericText(QString::fromLatin1(number))) << number;
    for (const char *text : {"", "  ", "12a", "abc", "1.2.3", "4 5"})
        EXPECT_FALSE(isNumericText(QString::fromLatin1(text))) << text;
}

TEST_F(RecordPartsTest, TheExitQuestionIsAskedWithTheProgramsTitle)
{
    // Replies are used in order, so the first question gets No and returns false. Msg_Reply then
    // keeps the later Yes.
    answer({ReplyNo, ReplyYes});
    EXPECT_FALSE(askSaveChanges());
    EXPECT_TRUE(askSaveChanges());
    EXPECT_EQ(Msg_Reply, ReplyYes);
    EXPECT_EQ(driver.messages().boxes()[0].style, MsgQuestionYesNo);
    EXPECT_EQ(driver.messages().boxes()[0].title, "Bursalix 2.2");
    EXPECT_EQ(boxTexts()[0], "You have made changes that have not been stored in the database.\r\n"
                             "Do you wish to save the changes?");
}
