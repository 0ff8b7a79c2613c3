#pragma once
#include "forms/Screen.h"

// frm_Main_Menu: the program's central screen. Five coloured frames of
// buttons open the record, term, activity, invoicing and report screens; the
// menu bar opens the settings, database, log, help and about screens; a
// button switches the collecting of changed pupils; a label names the
// current database. Closing it ends the program.
class frm_Main_Menu : public bx::forms::Screen
{
public:
    frm_Main_Menu();

    static const QString kStoringCaption;
    static const QString kNotStoringCaption;

    void load() override;
    void activate() override;
    void queryUnload(bool &cancel, bx::forms::UnloadMode mode) override;

private:
    void cmd_Init_Pupil_List_Click();
    void mnu_Help_Click(int index);
    void Set_Collecting_Caption();

    // Shows a screen modeless; it hides the main menu itself.
    void Open_Modeless(bx::forms::Screen *screen);
    // Hides the main menu while the screen runs modally and shows it again
    // afterwards (its activation then acts on a Quit_Requested set meanwhile).
    void Open_Modal(bx::forms::Screen *screen);
    // The invoice and family hand-over cleared, with the main menu as the opener.
    void Reset_Hand_Over();

    qint16 m_firstActivation = 0;
};
