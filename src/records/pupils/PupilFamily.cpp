// The family section of the pupil screen: the family name, address and post
// code of the pupil's family, the family-name list, a new family, and the
// re-linking of the shown pupil when another family is put in its place.
#include "records/pupils/PupilScreen.h"

#include "engine/Errors.h"
#include "engine/sql/DbError.h"
#include "engine/Recordset.h"
#include "forms/MessageBox.h"
#include "records/RecordPattern.h"
#include "shell/Globals.h"

using namespace bx::forms;
using namespace bx::records;

namespace {

const QString kModule = QStringLiteral("fpupils");
// Differs from kModule in its capital P alone. Move_Selected_Family reports under this spelling,
// the other methods here under kModule.
const QString kListModule = QStringLiteral("fPupils");
// Shown both for a family found by its typed name and for one picked from the list. It must be in
// the status before the family id box changes, because txt_Family_id_Change appends to it:
// "Changing to these family details and editing Pupil".
const QString kChangingToFamily = QStringLiteral("Changing to these family details");

// Equal as the database compares text (without regard to case).
bool sameText(const QString &a, const QString &b)
{
    // Composing both texts first makes an accented letter held as one character equal to the same
    // letter held as base letter plus accent. Case folding then makes "SMITH" equal "Smith".
    return a.normalized(QString::NormalizationForm_C).toCaseFolded()
           == b.normalized(QString::NormalizationForm_C).toCaseFolded();
}

} // namespace

// Decides by two things what a typed name means: whether a family of that name exists, and whether
// a family change is already pending. With nothing pending, a known name moves to that family and
// an unknown one begins a new family; with a change pending, only the status message differs and
// the change goes on.
void frm_Pupil::txt_Family_Name_LostFocus()
{
    try {
        TextBox &nameBox = box("txt_Family_Name");
        if (bx::trimBlanks(nameBox.text()).isEmpty())
            return;
        const QString typed = nameBox.text();
        // The name is put back last because Clear_Family empties the name box along with the
        // others. Clear_Family also empties the id box, which txt_Family_id_Change ignores.
        const auto startNewFamily = [&] {
            m_families.addNew();
            Clear_Family();
            nameBox.setText(typed);
            status().setText(QStringLiteral("Adding a new Family"));
        };

        // With no families there is nothing to search. The edit mode is tested so that leaving the
        // box a second time does not begin a second new record over the first.
        if (m_families.isEmpty()) {
            if (m_families.editMode() != bx::engine::EditNone)
                status().setText(QStringLiteral("Still adding a new family"));
            else
                startNewFamily();
        } else {
            // The search runs on a second cursor, so that a pending family
            // change stays pending whatever it finds. Of several families of
            // that name, the one the pupil already has is kept.
            const auto families = m_families.clone();
            bool showsFamily = false;
            // A blank id box makes toInt fail and leaves showsFamily false; the first family of
            // that name is then taken.
            const qint32 shownFamily = bx::trimBlanks(boxText("txt_Family_id")).toInt(&showsFamily);
            QByteArray found;
            // If families 3, 7 and 9 share the typed name and the box shows 7, the bookmark of 3
            // is kept at first, then replaced by that of 7, and the search stops. If the box shows
            // 12, all three are visited and 3 stays.
            for (families->findFirst(QStringLiteral("Family_Name"), typed); !families->noMatch();
                 families->findNext(QStringLiteral("Family_Name"), typed)) {
                if (found.isEmpty())
                    found = families->bookmark();
                if (showsFamily && families->value(QStringLiteral("Family_id")).toInt() == shownFamily) {
                    found = families->bookmark();
                    break;
                }
            }
            families->close();

            const int mode = m_families.editMode();
            if (found.isEmpty()) {
                if (mode != bx::engine::EditNone)
                    status().setText(QStringLiteral("Still Adding or Updating the family"));
                else
                    startNewFamily();
            } else if (mode == bx::engine::EditAdd) {
                // A family name need not be unique, so a match does not turn the pending addition
                // into a move to the existing family.
                status().setText(QStringLiteral("Adding another family with the same name"));
            } else if (mode == bx::engine::EditInProgress) {
                status().setText(QStringLiteral("Still changing the family details"));
            } else {
                status().setText(kChangingToFamily);
                // The bookmark was taken on the clone and is used here on m_families itself. The
                // move has to come before Display_Family, which reads the current record.
                m_families.setBookmark(found);
                Display_Family();
            }
        }
        // Reached for every outcome except a blank name. Unlocking matters because
        // Check_lostfocus_Family ignores a locked box.
        markPending(nameBox);
        Lock_Family(false);
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("txt_family_name_lostfocus"), e);
    }
}

// Copies the current family into the boxes, so m_families must already stand on the wanted record.
// A Null column shows as an empty box.
void frm_Pupil::Display_Family()
{
    try {
        box("txt_Family_Name").setText(m_families.value(QStringLiteral("Family_Name")).toString());
        box("txt_Address").setText(m_families.value(QStringLiteral("Family_Address")).toString());
        box("txt_Post_Code").setText(m_families.value(QStringLiteral("Family_PostCode")).toString());
        // Filled last, since a new id here runs txt_Family_id_Change, which may start re-linking
        // the pupil; by then the other three boxes already show the new family.
        box("txt_Family_id").setText(m_families.value(QStringLiteral("Family_id")).toString());
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Display_Family"), e);
    }
}

// A family can be picked only while no family change is pending, because moving m_families would
// leave the record being changed. A pending change to the pupil does not stop it.
void frm_Pupil::cmb_Family_Names_Click()
{
    try {
        if (comboBox(QStringLiteral("cmb_Family_Names"))->listIndex() < 0)
            return;
        switch (m_families.editMode()) {
        case bx::engine::EditNone:
            Move_Selected_Family();
            Display_Family();
            return;
        case bx::engine::EditInProgress:
        case bx::engine::EditAdd:
            showBox(QStringLiteral("There are outstanding changes."), MsgOk);
            return;
        default:
            Report_Error(300001, text::kUnexpected, MsgInformation, kModule, QStringLiteral("cmb_Family_Names_Click"));
            return;
        }
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("cmb_Family_Names_Click"), e);
    }
}

void frm_Pupil::Move_Selected_Family()
{
    const QString where = QStringLiteral("Move_Selected_Family");
    try {
        ComboBox &families = *comboBox(QStringLiteral("cmb_Family_Names"));
        if (families.listIndex() < 0)
            return;
        // The list carries each family's id beside its name, put there by Setup_Family_List.
        // Looking up the id rather than the name keeps two families of one name apart.
        const qint64 id = families.itemData(families.listIndex());
        if (m_families.isEmpty()) {
            Report_Error(300000, QStringLiteral("Unexpected error - family names are out of date"), MsgInformation,
                         kListModule, where);
            return;
        }
        if (!m_families.findFirst(QStringLiteral("Family_id"), id)) {
            Report_Error(300000, QStringLiteral("Unexpected error - selected family could not be found"),
                         MsgInformation, kListModule, where);
            return;
        }
        status().setText(kChangingToFamily);
    } catch (const std::exception &e) {
        report(kListModule, where, e);
    }
}

// Turns a change of the hidden id box into a pending change of the pupil. The box also changes
// when the navigation moves or the family is cleared, so the tests below sort out those cases
// first.
void frm_Pupil::txt_Family_id_Change()
{
    try {
        const QString shown = bx::trimBlanks(boxText("txt_Family_id"));
        // An empty id means that the family boxes were cleared, not that the pupil lost the
        // family. A pupil already being edited is left as it is.
        if (m_pupils.editMode() != bx::engine::EditNone || shown.isEmpty())
            return;
        // No pupil is shown (none left, or none yet): there is nobody to re-link.
        if (!m_navigation.hasCurrentRecord())
            return;
        const qint32 family = shown.toInt();
        // With family 4 in both places nothing happens; if family 9 is put in the box of that
        // pupil, the edit below sets Pupil_Family_Id to 9.
        if (family == m_navigation.value(QStringLiteral("Pupil_Family_Id")).toInt())
            return;   // the navigation merely shows its pupil
        // The edit applies to the current record of m_pupils, which need not be the pupil on the
        // screen until it has been looked up.
        if (!Find_Pupil())
            return;
        m_pupils.edit();
        m_pupils.setValue(QStringLiteral("Pupil_Family_Id"), family);
        markPending(box("txt_Family_Name"));
        status().setText(status().text() + QStringLiteral(" and editing Pupil"));
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("txt_family_id_change"), e);
    }
}

void frm_Pupil::txt_Address_LostFocus() { Check_lostfocus_Family(box("txt_Address"), QStringLiteral("Family_Address")); }

void frm_Pupil::txt_Post_Code_LostFocus()
{
    TextBox &postCode = box("txt_Post_Code");
    // Capitals are made before the comparison with the stored code. If "AB1 2CD" is stored, typing
    // "ab1 2cd" therefore counts as no change.
    const QString capitals = postCode.text().toUpper();
    if (capitals != postCode.text())
        postCode.setText(capitals);
    Check_lostfocus_Family(postCode, QStringLiteral("Family_PostCode"));
}

// Shared by the address and post code boxes; column is the family column that the box is compared
// with. It marks the box and begins an edit where needed, but copies no text into the record:
// Update_Family does that from the boxes.
void frm_Pupil::Check_lostfocus_Family(TextBox &familyBox, const QString &column)
{
    try {
        if (familyBox.locked())
            return;
        switch (m_families.editMode()) {
        case bx::engine::EditInProgress:
            // The navigation is asked because the boxes are bound to it, although the pending edit
            // belongs to m_families.
            if (m_navigation.dataChanged(familyBox))
                markPending(familyBox);
            return;
        case bx::engine::EditAdd:
            // A new family has no stored value to compare with, so any text that is not blank
            // counts as entered.
            if (!bx::trimBlanks(familyBox.text()).isEmpty())
                markPending(familyBox);
            return;
        case bx::engine::EditNone: {
            // Without a family id there is no record that the typed text could belong to, so the
            // text is cleared after the message.
            if (bx::trimBlanks(boxText("txt_Family_id")).isEmpty()) {
                showBox(text::kNoRecordToEdit + QString(kCrLf) + QStringLiteral("Choose a Family to edit, or ")
                            + QStringLiteral("press Add New Family"),
                        MsgOk);
                Clear_Family();
                return;
            }
            // m_families may stand elsewhere, for example past its last family after
            // Setup_Family_List, so the shown family is made current before its value is read and
            // its edit begins.
            if (!Find_family_Record())
                return;
            const QVariant stored = m_families.value(column);
            if (stored.isNull() || stored.toString() != familyBox.text()) {
                m_families.edit();
                markPending(familyBox);
            }
            return;
        }
        default:
            Report_Error(300001, text::kUnexpected, MsgInformation, kModule, QStringLiteral("Check_lostfocus"));
            return;
        }
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Check_lostfocus_Family"), e);
    }
}

bool frm_Pupil::Find_family_Record()
{
    try {
        const QString shown = bx::trimBlanks(boxText("txt_Family_id"));
        // The box comes first because it may already show a newly chosen family while the
        // navigation still holds the old one.
        const QVariant id = shown.isEmpty() ? m_navigation.value(QStringLiteral("Family_id")) : QVariant(shown.toInt());
        if (m_families.findFirst(QStringLiteral("Family_id"), id))
            return true;
        Report_Error(300007, text::kUnexpected, MsgInformation, kModule,
                     QStringLiteral("Find_family_Record couldnt find id ") + QStringLiteral("family_id = ")
                         + id.toString());
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Find_family_Record"), e);
    }
    return false;
}

// Begins an empty family that keeps the name already in the box, and puts the shown pupil into
// edit as well. During a pending change it offers to cancel that change instead; during an
// addition it only empties the status.
void frm_Pupil::cmd_Add_Family_Click()
{
    try {
        status().setText(QString());
        switch (m_families.editMode()) {
        case bx::engine::EditInProgress:
            if (showBox(text::kAlreadyInProgress + QString(kCrLf) + QStringLiteral("Do you wish to cancel them? "),
                        MsgQuestionYesNo)
                == ReplyYes) {
                m_families.cancelUpdate();
                status().setText(QStringLiteral("Change Family cancelled"));
                Clear_Family();
            }
            return;   // no new family is begun by this press
        case bx::engine::EditAdd:
            return;
        case bx::engine::EditNone:
            break;
        default:
            Report_Error(300001, text::kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Update_Family_Click"));
            return;
        }
        // Read before Clear_Family empties the box, and put back once the new record has begun.
        const QString name = boxText("txt_Family_Name");
        Lock_Family(false);
        Clear_Family();
        m_families.addNew();
        box("txt_Family_Name").setText(name);
        status().setText(QStringLiteral("Add Family Pressed"));
        box("txt_Address").setFocus();
        // The shown pupil is to move to the new family.
        if (m_pupils.editMode() == bx::engine::EditNone && m_navigation.hasCurrentRecord() && Find_Pupil())
            m_pupils.edit();
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("cmd_Add_Family_Click"), e);
    }
}

// Tests the name box and moves the focus to where the user can mend it. It changes no record, and
// Update_Family does not repeat these tests.
bool frm_Pupil::Validate_Family()
{
    try {
        TextBox &nameBox = box("txt_Family_Name");
        if (bx::trimBlanks(nameBox.text()).isEmpty()) {
            showBox(QStringLiteral("invalid family name"), MsgInformation);
            comboBox(QStringLiteral("cmb_Family_Names"))->setFocus();
            return false;
        }
        if (nameBox.text().contains(QLatin1Char('"'))) {
            showBox(QStringLiteral("The family name cannot include quotes"), MsgOk);
            nameBox.setFocus();
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Validate_Family"), e);
        return false;
    }
}

// A box's text as it stands (a blank address line stays one blank, by which
// the import finds the family again); only an empty box stores Null.
static QVariant familyText(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// Stores the pending family from the boxes and returns true once it is stored. On a duplicate it
// returns false with the edit still open, so the user can correct the boxes and try again.
bool frm_Pupil::Update_Family()
{
    try {
        // Noted now because the edit mode no longer tells an addition from a change once the
        // record is stored.
        const bool adding = m_families.editMode() == bx::engine::EditAdd;
        // A family being changed keeps its own name: another name typed into
        // the box (which found no family) never renames it.
        QString name = boxText("txt_Family_Name");
        // If the family is "Smith", "SMITH" in the box is the same name and is stored as typed,
        // while "Jones" is dropped and "Smith" is stored again.
        const QString ownName = adding ? name : m_families.value(QStringLiteral("Family_Name")).toString();
        if (!adding && !sameText(name, ownName))
            name = ownName;
        m_families.setValue(QStringLiteral("Family_Name"), familyText(name));
        m_families.setValue(QStringLiteral("Family_Address"), familyText(boxText("txt_Address")));
        m_families.setValue(QStringLiteral("Family_PostCode"), familyText(boxText("txt_Post_Code")));

        try {
            m_families.updateRecord();   // its validate answers save for the update
        } catch (const bx::DbException &e) {
            // Only a duplicate key gets the friendly message; any other database error goes on to
            // the outer handler, which reports it and returns false.
            if (e.number() != bx::engine::err::DuplicateKey)
                throw;
            showBox(QStringLiteral("This family already exists"), MsgOk);
            return false;   // still pending
        }
        if (adding) {
            // The new family by the id that its insert gave.
            m_families.findFirst(QStringLiteral("Family_id"), m_families.lastInsertId());
            // Setting the id can run txt_Family_id_Change and so link the shown pupil to the new
            // family, unless that pupil is already in edit. The status is written afterwards and
            // replaces what that handler appended.
            box("txt_Family_id").setText(m_families.value(QStringLiteral("Family_id")).toString());
            status().setText(QStringLiteral("Family ") + name + QStringLiteral(" Added successfully"));
        } else {
            status().setText(QStringLiteral("Family ") + name + QStringLiteral(" Changed successfully"));
        }
        // The rows are read again before the list is rebuilt, because Setup_Family_List fills it
        // from m_families.
        m_families.requery();
        m_families.updateControls();
        Setup_Family_List();
        return true;
    } catch (const std::exception &e) {
        report(kModule, QStringLiteral("Update_Family"), e);
        return false;
    }
}
