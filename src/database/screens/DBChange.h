#pragma once
#include "forms/Screen.h"

// frm_DBChange ("Change Current Database"): the user chooses the database
// that the program works on and opens at start-up, and can create an empty
// database, copy the current one into a new file, or delete either. Shown
// modally (start-up's fallback, and the main menu's "&Change Database"); it
// sets nothing up from its opener: each showing starts from Default_Database.
// Leaving it is its one promise: "E&xit using Current database" leaves the
// current database open, "Exit Using &New database" the new one (saved as the
// start-up database), and the "E&xit" menu asks the program to end. Whenever
// it closes with no database open, Quit_Requested is set.
class frm_DBChange : public bx::forms::Screen
{
public:
    frm_DBChange();

    void load() override;
    void unload(bool &cancel) override;

private:
    void txt_New_DB_Name_LostFocus();
    void cmd_Select_Click();
    void cmd_CreateDB_Click();
    void cmd_copy_Click();
    void cmd_Delete_Current_DB_Click();
    void cmd_delete_new_DB_Click();
    void cmd_Exit_Current_Click();
    void cmd_Update_Click();
    void mnu_Exit_Click();

    // The two names as the screen holds them, trimmed of blanks.
    QString Current_Name() const;
    QString New_Name() const;
    // "THINK !! " ... : true when the user answers No (the information is not needed).
    bool Confirm_Deletion(const QString &path);
};
