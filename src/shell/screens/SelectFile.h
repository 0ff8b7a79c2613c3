#pragma once
#include "forms/Screen.h"

#include <QString>

// frm_Select_File: the program's own chooser of a file or a folder. Every
// screen asks it through the global File_Request (shell/Globals.h):
//
//   File_Request.Filters.fill(File_Filter());          // the filters not wanted stay blank
//   File_Request.Start_Path = Default_Values.Default_Database;
//   File_Request.Want_File = bx::kTrue16;              // 0: a folder is wanted
//   File_Request.Existing_Only = bx::kTrue16;
//   File_Request.New_Only = bx::kFalse16;
//   File_Request.Removable_Drives_Only = bx::kFalse16;
//   File_Request.Removable_Dirs_Only = bx::kFalse16;
//   File_Request.Filters[0] = {"Database Files (*.mdb)", "*.mdb"};
//   File_Request.Default_Ext = "mdb";
//   bx::forms::setHourglass(true);                     // the chooser resets it once it is up
//   bx::forms::Screens::showModal(bx::forms::Screens::get<frm_Select_File>());
//   if (File_Request.Cancelled == 0) use(File_Request.Chosen_Path);   // Chosen_Dir for a folder
//
// Nothing clears the request between calls: set every field you rely on. The
// chooser writes only a blank Start_Path (the application folder) and the
// results. It unloads itself on "&Select" and "&Cancel"; closing the window
// acts as "&Cancel".
class frm_Select_File : public bx::forms::Screen
{
public:
    frm_Select_File();

    void load() override;
    void activate() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void cmb_file_type_Click();
    void lst_Drive_Change();
    void lst_Directory_Change();
    void lst_Directory_Open_Highlighted();
    void cmd_Select_Click();
    void cmd_Cancel_Click();

    void Set_Drive_Back();
    void Set_Directory_Back();
    void Add_Default_Extension();
    qint16 Check_New_File();

    // -1 while the screen sets its own lists: the removable-drive rules are
    // not applied then.
    qint16 m_busy = 0;
};
