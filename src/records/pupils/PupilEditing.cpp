// Editing on the pupil screen: how typing becomes a pending pupil change,
// "&Add New", "&Cancel", the combined "&Update" (the family first, then the
// pupil) and "&Delete" through the pupil's deletion rule.
#include "records/pupils/PupilScreen.h"

#include "database/operations/DataOperations.h"
#include "engine/Errors.h"
#include "engine/sql/DbError.h"
#include "engine/Recordset.h"
#include "forms/MessageBox.h"
#include "records/RecordPattern.h"
#include "records/pupils/PupilDates.h"
#include "shell/Globals.h"

#include <QDateTime>
#include "engine/Database.h"
#include "engine/sql/Translator.h"
#include <sqlite3.h>

using namespace bx::forms;
using namespace bx::records;

namespace {

const QString kModule = QStringLiteral("fpupils");

// Strictly later than the local calendar day, so today's date passes without a question.
bool isFuture(const QDate &date) { return date > QDate::currentDate(); }

// A typed date as the engine keeps it (a plain date, no time); Null for an empty box.
QVariant storedDate(const QString &text)
{
    // An empty box is taken out first because pupilDate gives nullopt both for no text and for bad
    // text, and only the second is an error.
    if (bx::trimBlanks(text).isEmpty())
        return {};
    const std::optional<QDate> date = pupilDate(text);
    // Validate_Pupil turns such text away before Update_Pupil calls this, so the check here is a
    // second guard.
    if (!date)
        bx::engine::raise(bx::engine::err::TypeMismatch);
    // UTC has no daylight-saving gaps, so midnight exists on each day and the date cannot slip:
    // "05 Mar 2010" becomes 2010-03-05 00:00 UTC.
    return QDateTime(*date, QTime(0, 0), Qt::UTC);
}

// An empty box stores Null, as the program's bound boxes do.
QVariant storedText(const QString &text) { return bx::trimBlanks(text).isEmpty() ? QVariant() : QVariant(text); }

// "a is not less than b" as the database compares text (without regard to
// case); false when either is Null, as in a query.
class TextOrder
{
public:
    // Prepares the comparison once so that notLess can run it again for each pupil in a search.
    TextOrder()
    {
        // COLLATE attaches to ?2 alone, but SQLite applies an explicit collation on either operand
        // to the whole comparison. The collation must be registered on this connection, or the
        // prepare fails.
        const QByteArray sql = QByteArray("SELECT ?1 >= ?2 COLLATE \"") + bx::sql::kTextCollation + "\"";
        // A raise here skips the destructor, which leaks nothing: SQLite leaves the statement null
        // when preparing fails.
        if (sqlite3_prepare_v2(Main_Database->handle(), sql.constData(), -1, &m_statement, nullptr) != SQLITE_OK)
            bx::engine::raise(bx::engine::err::ReservedError);
    }
    ~TextOrder() { sqlite3_finalize(m_statement); }
    // A copy would finalize the same statement a second time.
    TextOrder(const TextOrder &) = delete;
    TextOrder &operator=(const TextOrder &) = delete;

    bool notLess(const QVariant &a, const QVariant &b)
    {
        // SQL would give Null for such a comparison, which a query treats as no match.
        if (a.isNull() || b.isNull())
            return false;
        const QByteArray left = a.toString().toUtf8(), right = b.toString().toUtf8();
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        sqlite3_reset(m_statement);
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the statement outlives
        // these local byte arrays.
        sqlite3_bind_text(m_statement, 1, left.constData(), int(left.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_statement, 2, right.constData(), int(right.size()), SQLITE_TRANSIENT);
        // The query gives one row holding 1 or 0; a failed step counts as "less", so the search
        // simply moves on.
        return sqlite3_step(m_statement) == SQLITE_ROW && sqlite3_column_int(m_statement, 0) != 0;
    }

private:
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace

// ---------------------------------------------------------------- leaving a pupil box

void frm_Pupil::dateBoxLeft(TextBox &dateBox, const QString &futureQuestion)
{
    // An emptied box skips both date checks but still reaches Check_lostfocus_Pupil, so clearing a
    // stored date can become a change.
    if (!bx::trimBlanks(dateBox.text()).isEmpty()) {
        const std::optional<QDate> date = pupilDate(dateBox.text());
        if (!date) {
            showBox(QStringLiteral("invalid date"), MsgInformation);
            dateBox.setFocus();
            return;
        }
        // The question is put only for a future date. Any answer but Yes returns to the box
        // without calling Check_lostfocus_Pupil, so this visit marks nothing as pending; the text
        // is rewritten in the screen's form, for example "5/3/2099" as "05 Mar 2099" in a
        // day-first locale.
        if (isFuture(*date) && showBox(futureQuestion, MsgExclamationYesNo) != ReplyYes) {
            dateBox.setFocus();
            dateBox.setText(pupilDateText(*date));
            return;
        }
    }
    Check_lostfocus_Pupil(dateBox);
}

void frm_Pupil::txt_Gender_LostFocus()
{
    TextBox &gender = box("txt_Gender");
    // Raised to capitals before the comparison with the stored value, and because Validate_Pupil
    // accepts only a capital M or F.
    const QString capitals = gender.text().toUpper();
    if (capitals != gender.text())
        gender.setText(capitals);
    Check_lostfocus_Pupil(gender);
}

// Acts on the edit mode of m_pupils. With no edit open, the first changed box opens one; while an
// edit is open, further changed boxes just join it; during an addition, any filled box counts.
void frm_Pupil::Check_lostfocus_Pupil(TextBox &pupilBox)
{
    try {
        switch (m_pupils.editMode()) {
        case bx::engine::EditNone:
            if (m_navigation.isEmpty()) {
                showBox(text::kNoRecordToEdit + QString(kCrLf) + QStringLiteral("Choose a Pupil to edit, or ")
                            + text::kPressAddNew,
                        MsgOk);
                m_navigation.updateControls();   // what was typed goes
                return;
            }
            // The screen browses m_navigation but changes go through m_pupils, so edit() runs only
            // once Find_Pupil has reported success. An unchanged box opens no edit.
            if (m_navigation.dataChanged(pupilBox) && Find_Pupil()) {
                m_pupils.edit();
                markPending(pupilBox);
            }
            return;
        case bx::engine::EditInProgress:
            if (m_navigation.dataChanged(pupilBox))
                markPending(pupilBox);
            return;
        case bx::engine::EditAdd:
            // A new pupil has no stored value to compare with, so any text other than blanks
            // counts as entered.
            if (!bx::trimBlanks(pupilBox.text()).isEmpty())
                markPending(pupilBox);
            return;
        default:
            Report_Error(300001, text::kUnexpected, MsgInformation, kModule, QStringLiteral("Check_lostfocus"));
            return;
        }
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Check_lostfocus_Pupil"), e);
    }
}

// ---------------------------------------------------------------- "&Add New", "&Cancel"

void frm_Pupil::cmd_Add_Click()
{
    try {
        status().setText(QString());
        if (Changes_Outstanding()) {
            showBox(text::kAlreadyInProgress, MsgOk);
            return;
        }
        // From here m_pupils is in add mode, and boxes left from now on take the EditAdd branch of
        // Check_lostfocus_Pupil.
        m_pupils.addNew();
        Clear_Pupil_And_Family();
        status().setText(QStringLiteral("Adding a new Pupil"));
        box("txt_First_Name").setFocus();
        Lock_Family(true);   // until the new pupil has a family name
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("cmd_Add_Click"), e);
    }
}

void frm_Pupil::cmd_Cancel_Click()
{
    try {
        bool familyCancelled = false;
        // Family and pupil are separate recordsets, each with its own edit mode, so each is
        // cancelled on its own. When both were open, the pupil's message is the one left in the
        // status bar.
        switch (m_families.editMode()) {
        case bx::engine::EditNone:
            status().setText(text::kNothingToCancel);
            break;
        case bx::engine::EditInProgress:
            m_families.cancelUpdate();
            status().setText(QStringLiteral("Change Family cancelled"));
            familyCancelled = true;
            break;
        case bx::engine::EditAdd:
            m_families.cancelUpdate();
            status().setText(QStringLiteral("Add Family cancelled"));
            familyCancelled = true;
            break;
        default:
            Report_Error(300001, text::kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_cancel_Click"));
            break;
        }
        Clear_Family_Highlights();

        switch (m_pupils.editMode()) {
        case bx::engine::EditNone:
            // Without this test, cancelling a family change with no pupil change open would
            // overwrite its message with "nothing to cancel".
            if (!familyCancelled)
                status().setText(text::kNothingToCancel);
            break;
        case bx::engine::EditAdd:
            m_pupils.cancelUpdate();
            status().setText(QStringLiteral("Pupil Addition cancelled"));
            break;
        case bx::engine::EditInProgress:
            m_pupils.cancelUpdate();
            status().setText(QStringLiteral("Pupil Change cancelled"));
            break;
        default:
            Report_Error(300001, text::kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Cancel_Click"));
            break;
        }
        Clear_Pupil_Highlights();
        m_navigation.updateControls();   // the stored pupil and family as they were
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("cmd_Cancel_Click"), e);
    }
}

// ---------------------------------------------------------------- "&Update"

void frm_Pupil::cmd_Update()
{
    try {
        if (!Changes_Outstanding()) {
            status().setText(text::kNoChangesToUpdate);
            return;
        }
        // Starts as the pupil on screen, so that a change to the family alone returns to the same
        // pupil; Update_Pupil replaces it with the id it stored. It is 0 when there is no current
        // record.
        qint32 pupilId =
            m_navigation.hasCurrentRecord() ? m_navigation.value(QStringLiteral("Pupil_id")).toInt() : 0;

        // The family first: a new family's id becomes the pupil's family.
        bool familyAdded = false;
        if (m_families.editMode() != bx::engine::EditNone) {
            // Noted before Update_Family runs, because once the record is stored the edit mode no
            // longer tells an addition from a change.
            familyAdded = m_families.editMode() == bx::engine::EditAdd;
            // A refusal or failure stops here, before the pupil is checked or stored, and the
            // pupil's change stays pending.
            if (!Validate_Family() || !Update_Family())
                return;
        }
        Clear_Family_Highlights();

        if (m_pupils.editMode() != bx::engine::EditNone) {
            // Both calls read the family id from the txt_Family_id box, so a new family has to be
            // stored before this step.
            if (!Validate_Pupil() || !Update_Pupil(pupilId))
                return;   // a family stored above stays stored
        }

        Clear_Pupil_Highlights();
        m_navigation.requery();
        Setup_Navig_List();
        m_navigation.updateControls();
        // The set was reloaded, so the pupil is looked up again by id; if it is not found, the
        // first pupil is shown. An empty set has no record to move to.
        if (!m_navigation.isEmpty() && !m_navigation.findFirst(QStringLiteral("Pupil_id"), pupilId))
            m_navigation.moveFirst();

        if (familyAdded)
            mnu_Family_Click();   // the family screen on the new family, for its other details
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("cmd_Update"), e);
    }
}

// Checks the boxes in turn and stops at the first one refused, with the focus put where the user
// can correct it. Nothing is stored here, and an exception also counts as a refusal.
bool frm_Pupil::Validate_Pupil()
{
    try {
        // Returns false itself, so that each check can show its message, move the focus and leave
        // in one statement.
        const auto refuse = [](const QString &message, int style, TextBox &focus) {
            showBox(message, style);
            focus.setFocus();
            return false;
        };
        TextBox &firstName = box("txt_First_Name");
        if (bx::trimBlanks(firstName.text()).isEmpty())
            return refuse(QStringLiteral("invalid first name"), MsgInformation, firstName);
        if (firstName.text().contains(QLatin1Char('"')))
            return refuse(QStringLiteral("The first name cannot include quotes"), MsgOk, firstName);

        TextBox &birthDate = box("txt_BirthDate");
        if (!bx::trimBlanks(birthDate.text()).isEmpty()) {
            const std::optional<QDate> date = pupilDate(birthDate.text());
            if (!date)
                return refuse(QStringLiteral("invalid date"), MsgInformation, birthDate);
            // A future birthdate is a question and not an error: Yes lets the remaining checks go
            // on.
            if (isFuture(*date)
                && showBox(QStringLiteral("The birthdate is in the future! OK?"), MsgExclamationYesNo) != ReplyYes) {
                birthDate.setFocus();
                return false;
            }
        }

        TextBox &gender = box("txt_Gender");
        // An exact match, so "m" or "M " is refused.
        if (gender.text() != QLatin1String("M") && gender.text() != QLatin1String("F"))
            return refuse(QStringLiteral("invalid gender"), MsgInformation, gender);

        TextBox &startDate = box("txt_StartDate");
        // Only text that is no date is refused; a start date in the future passes without a
        // question.
        if (!bx::trimBlanks(startDate.text()).isEmpty() && !pupilDate(startDate.text()))
            return refuse(QStringLiteral("invalid start date"), MsgInformation, startDate);

        // The family: the whole number in the hidden family-id box.
        const QString family = bx::trimBlanks(boxText("txt_Family_id"));
        bool whole = false;
        family.toInt(&whole);
        // toInt clears the flag for text such as "12.5" or 2147483648, one past the 32-bit limit,
        // which Update_Pupil's own toInt would turn into 0. The id box is hidden, so the focus
        // goes to the family name.
        if (family.isEmpty() || !isNumericText(family) || !whole)
            return refuse(QStringLiteral("invalid family name"), MsgInformation, box("txt_Family_Name"));
        return true;
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Validate_Pupil"), e);
        return false;
    }
}

// Copies the boxes into the record open in m_pupils, stores it and passes its id back through
// pupilId, or 0 on failure. An edit or addition must already be open, and Validate_Pupil must have
// accepted the boxes.
bool frm_Pupil::Update_Pupil(qint32 &pupilId)
{
    try {
        // Read before update(), which ends the add mode.
        const bool adding = m_pupils.editMode() == bx::engine::EditAdd;
        const QString firstName = boxText("txt_First_Name");
        const auto setText = [this](const char *column, const char *boxName) {
            m_pupils.setValue(QString::fromLatin1(column), storedText(boxText(boxName)));
        };
        setText("Pupil_FirstName", "txt_First_Name");
        // Stored as a number, unlike the text columns; Validate_Pupil has already made sure the
        // conversion succeeds.
        m_pupils.setValue(QStringLiteral("Pupil_Family_Id"), bx::trimBlanks(boxText("txt_Family_id")).toInt());
        setText("Pupil_SurName", "txt_Alt_Surname");
        setText("Pupil_Ref_Num", "txt_Ref");
        setText("Pupil_Ref_Num2", "txt_Ref2");
        setText("Pupil_Ref_Num3", "txt_Ref3");
        setText("Pupil_Ref_Num4", "txt_Ref4");
        setText("Pupil_Medical", "txt_Medical");
        setText("Pupil_Marker", "txt_Marker");
        setText("Pupil_E_Mail", "txt_E_Mail");
        setText("Pupil_Notes", "txt_Pupil_Notes");
        setText("Pupil_Special_Needs", "txt_Special_Needs");
        m_pupils.setValue(QStringLiteral("Pupil_Birthdate"), storedDate(boxText("txt_BirthDate")));
        setText("Pupil_Ethnicity", "txt_Ethnicity");
        setText("Pupil_Regn_Fee", "txt_Regn_Fee");
        m_pupils.setValue(QStringLiteral("Pupil_Startdate"), storedDate(boxText("txt_StartDate")));
        m_pupils.setValue(QStringLiteral("Pupil_Gender"), bx::trimBlanks(boxText("txt_Gender")).left(1));

        if (adding) {
            m_pupils.update();
            status().setText(QStringLiteral("Pupil ") + firstName + QStringLiteral(" Added successfully"));
            pupilId = m_pupils.lastInsertId().toInt();   // the new pupil by the id its insert gave
        } else {
            // A changed pupil's id is read while the edit is still on its record; an added pupil
            // has an id only after the insert, hence the opposite order in the branch above.
            pupilId = m_pupils.value(QStringLiteral("Pupil_id")).toInt();
            m_pupils.update();
            status().setText(QStringLiteral("Pupil ") + firstName + QStringLiteral(" Changed successfully"));
        }
        // pupilId is set by now, so the position after reloading does not matter: cmd_Update finds
        // the pupil by id in m_navigation.
        m_pupils.requery();
        m_pupils.updateControls();
        return true;
    } catch (const bx::DbException &e) {
        // Kept ahead of the general handler so that a duplicate key gets a plain message instead
        // of an error report.
        pupilId = 0;
        if (e.number() == bx::engine::err::DuplicateKey)
            showBox(QStringLiteral("This pupil already exists"), MsgOk);
        else
            report(kModule, QStringLiteral("Update_Pupil"), e);
        return false;   // the pupil's change stays pending
    } catch (const std::exception &e) {
        pupilId = 0;
        report(kModule, QStringLiteral("Update_Pupil"), e);
        return false;
    }
}

// ---------------------------------------------------------------- "&Delete"

void frm_Pupil::cmd_Delete()
{
    try {
        status().setText(QString());
        if (Changes_Outstanding()) {
            showBox(text::kInProgressCannotDelete, MsgOk);
            return;
        }
        if (m_navigation.isEmpty()) {
            showBox(QStringLiteral("There are no records to delete"), MsgOk);
            return;
        }
        // The count and both names are taken before the deletion, while the record can still be
        // read: the count tells whether any pupil will be left, and the names serve the messages
        // and the search for the next pupil.
        const int pupilsBefore = m_navigation.recordCount();
        const QVariant firstName = m_navigation.value(QStringLiteral("Pupil_FirstName"));
        const QVariant familyName = m_navigation.value(QStringLiteral("Family_Name"));
        const QString names = firstName.toString() + QLatin1Char(' ') + familyName.toString();
        if (showBox(text::kReallyDelete + names, MsgQuestionYesNo) != ReplyYes) {
            status().setText(text::kDeletionCancelled);
            return;
        }
        // The pupil is deleted by id and not through m_navigation, which is why that set has to be
        // reloaded afterwards.
        const bool deleted = DB_Delete_Pupil(m_navigation.value(QStringLiteral("Pupil_id")).toInt()) == bx::kTrue16;
        status().setText(deleted ? names + text::kDeleted : QStringLiteral("Could not delete ") + names);

        // The deleted pupil was the only one, so there is no neighbour to look for and the screen
        // is emptied instead.
        if (deleted && pupilsBefore <= 1) {
            status().setText(QStringLiteral("No records left"));
            comboBox(QStringLiteral("cmb_Navigation"))->clear();
            Clear_Pupil_And_Family();
            m_navigation.refresh();
            return;
        }

        // Also reached after a failed deletion, when the pupil may still be in the list and can
        // itself be the one found.
        m_navigation.requery();
        Setup_Navig_List();
        // The first pupil, in list order, whose family name and first name
        // are both not less than the deleted pupil's.
        QVariant following;
        {
            TextOrder order;
            // Searching a clone leaves the position of m_navigation alone until the pupil to show
            // is known.
            const auto pupils = m_navigation.clone();
            for (pupils->moveFirst(); !pupils->eof(); pupils->moveNext()) {
                // Both names must pass on their own. After deleting Ben Smith from a list with
                // Anna Smith, Adam Taylor and Zoe Taylor, Anna and Adam fail on the first name and
                // Zoe is chosen. If the deleted pupil had a Null name, no pupil matches.
                if (order.notLess(pupils->value(QStringLiteral("Family_Name")), familyName)
                    && order.notLess(pupils->value(QStringLiteral("Pupil_FirstName")), firstName)) {
                    following = pupils->value(QStringLiteral("Pupil_id"));
                    break;
                }
            }
            pupils->close();
        }
        // No match, as after deleting the last pupil in the list, leaves following invalid, and
        // the first pupil is shown.
        if (!following.isValid() || !m_navigation.findFirst(QStringLiteral("Pupil_id"), following))
            m_navigation.moveFirst();
        m_navigation.updateControls();
        // m_pupils is a recordset of its own, so reloading m_navigation does not bring it up to
        // date.
        m_pupils.refresh();
        m_pupils.updateControls();
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("cmd_Delete"), e);
    }
}
