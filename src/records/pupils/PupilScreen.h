#pragma once
#include "forms/DataControl.h"
#include "forms/Screen.h"
#include "records/RecordNavigator.h"

#include <QString>

namespace bx::engine {
class Recordset;
}

// frm_Pupil, "Pupil Details": one pupil with the family it belongs to. Every
// box shows the read-only navigation record (data_Navigation, every pupil
// joined with its family); the pupil is written through data_Pupils and the
// family through data_Families, field by field, only by "&Update". From here
// the user browses the pupils, adds, changes and deletes them, moves a pupil
// to another family, starts a new family while entering a pupil, and opens
// the family screen on the pupil's family.
//
// Opened modeless by the main menu:
//     bx::forms::Screens::show(bx::forms::Screens::get<frm_Pupil>());
// It hides the main menu while it is shown and shows it again when it unloads.
//
// The sources: PupilScreen.cpp (the screen, its data controls, loading,
// activation, the pupil list and the moves, the hand-over to the family
// screen, closing), PupilFamily.cpp (the family section), PupilEditing.cpp
// (editing a pupil, "&Add New", "&Cancel", "&Update", "&Delete").
class frm_Pupil : public bx::forms::Screen
{
public:
    frm_Pupil();

    bx::forms::DataControl &data_Navigation() { return m_navigation; }
    bx::forms::DataControl &data_Pupils() { return m_pupils; }
    bx::forms::DataControl &data_Families() { return m_families; }

    // ---- What the whole screen shares
    // Lets the leaving of the box being edited run first, then: is a pupil
    // or a family change pending?
    bool Changes_Outstanding();
    // data_Pupils on the navigation's current pupil; false when it is not there.
    bool Find_Pupil();
    // The family name in capitals, the first name and the alternate surname, blank-separated.
    static QString Pupil_Display_Name(const bx::engine::Recordset &rows);
    void Clear_Pupil();
    void Clear_Pupil_Highlights();
    void Clear_Family();
    void Clear_Family_Highlights();
    void Clear_Pupil_And_Family();
    void Lock_Family(bool locked);
    void Setup_Controls();
    void Setup_Navig_List();
    void Setup_Family_List();
    void Move_Selected_Navigation(qint32 pupilId);
    void Refresh_After_Return(qint32 pupilId);

    // ---- The family section
    void Display_Family();
    void Move_Selected_Family();
    bool Find_family_Record();
    void Check_lostfocus_Family(bx::forms::TextBox &box, const QString &column);
    bool Validate_Family();
    bool Update_Family();

    // ---- Editing the pupil
    void Check_lostfocus_Pupil(bx::forms::TextBox &box);
    bool Validate_Pupil();
    bool Update_Pupil(qint32 &pupilId);

protected:
    void load() override;
    void activate() override;
    void queryUnload(bool &cancel, bx::forms::UnloadMode mode) override;
    void unload(bool &cancel) override;

private:
    bx::forms::TextBox &box(const char *name) const;
    QString boxText(const char *name) const;
    bx::forms::TextBox &status() const { return box("txt_Status"); }
    // A button takes the focus first, so that the box being left is handled before its action.
    void takeFocus(const char *button);
    void report(const QString &moduleCode, const QString &where, const std::exception &error) const;

    // Events of the data controls.
    void data_Navigation_Reposition();
    void data_Families_Reposition();

    // The screen's own handlers.
    void Form_Activate();
    void cmb_Navigation_Click();
    void mnu_Family_Click();
    void mnu_Exit_Click();

    // The family section's handlers.
    void txt_Family_Name_LostFocus();
    void cmb_Family_Names_Click();
    void txt_Address_LostFocus();
    void txt_Post_Code_LostFocus();
    void cmd_Add_Family_Click();
    void txt_Family_id_Change();

    // Editing the pupil.
    void dateBoxLeft(bx::forms::TextBox &box, const QString &futureQuestion);
    void txt_Gender_LostFocus();
    void cmd_Add_Click();
    void cmd_Cancel_Click();
    void cmd_Update();
    void cmd_Delete();

    bx::forms::DataControl m_navigation;
    bx::forms::DataControl m_pupils;
    bx::forms::DataControl m_families;
    bx::records::RecordNavigator m_navigator;
    bool m_choosingByCode = false;   // the pupil list's entry is being chosen by the screen itself
    bool m_fillingFamilyList = false;   // the family list is being filled from the families' rows
    bool m_justLoaded = false;   // the data controls were opened on the file and not yet shown
};
