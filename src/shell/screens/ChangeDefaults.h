#pragma once
#include "forms/Screen.h"
#include "shell/Globals.h"

#include <QStringList>

// frm_Change_Defaults ("Change Defaults"): the settings editor. Eight rows
// (log file, report output folder, report format folder, report list file,
// script folder and the three invoicing scripts), each with its current
// value, a box for the new value and a button that asks the file chooser.
// "Use &New Values" checks the rows, saves them, switches the log file when
// it changed and updates Default_Values. Opened modally by the main menu.
class frm_Change_Defaults : public bx::forms::Screen
{
public:
    frm_Change_Defaults();

    void load() override;
    void activate() override;

    enum Row_Id { Log_Row, Report_Dir_Row, Report_Format_Row, Report_List_Row, Script_Dir_Row,
                  Term_Script_Row, Activity_Script_Row, Costs_Script_Row };

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void cmd_Select_Click(int index);
    void cmd_Accept_Click();
    void cmd_Exit_Click();
    void Box_KeyDown(Row_Id row, int &keyCode);

    void Load_Default_Values();
    qint16 Check_Row(Row_Id row);
    qint16 Check_Script_Files();
    qint16 Check_Directory(const QString &current, const QString &newValue);
    qint16 Check_Row_Directory(Row_Id row);
    qint16 Check_Log_File();
    bool Row_Changed(Row_Id row) const;
    bool Any_Row_Changed() const;
    bx::forms::TextBox &Box(Row_Id row) const;
    bx::forms::Label &Current(Row_Id row) const;

    Default_Values_Record m_values;       // as read from the store and written back
    qint16 m_firstActivation = 0;
    QStringList m_createdLogFiles;        // made empty by Check_Log_File while shown
};
