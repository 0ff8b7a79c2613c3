#pragma once
#include "forms/Screen.h"

#include <QString>
#include <array>
#include <functional>

// frm_Auto_Invoice "Automated Invoicing": turns the shared selection into the
// work tables each time it becomes the active screen, invoices the chosen
// families for a term or for activity dates through script files, and deletes
// invoices in bulk. Opened modeless from the main menu, which it hides while
// it is open.
class frm_Auto_Invoice : public bx::forms::Screen
{
public:
    frm_Auto_Invoice();

    // The rows of "Selected Criteria".
    enum Criteria_Row { Row_Terms = 0, Row_Courses, Row_Activities, Row_Pupils, Row_Activity_Dates, Row_Count };

    // The work tables from the selection; each set-up's result is kBuilt or
    // kFailed (WorkTables.h).
    void Setup_Criteria_Tables();
    void Setup_Terms(int &result);
    void Setup_courses(int &result);
    void Setup_exams(int &result);
    void Setup_Selected_Pupils(int &result);
    void List_Changed_Pupils();

    // True while the last activation built every work table (and the toggle
    // since then has not failed): the runs and the selected deletions rely on them.
    bool Work_Tables_Ready() const;

protected:
    void load() override;
    void activate() override;
    void unload(bool &cancel) override;

    // The courses without a cost for some term: asks whether to cancel the
    // run; goOn is true when there are none or the user goes on.
    void Check_Course_Costs(qint16 &goOn);

private:
    void cmd_Insert_Term_Click();
    void cmd_Insert_Activities_Click();
    void cmd_Do_Click();
    void cmd_Toggle_Click();
    void cmd_Del_All_Click();
    void cmd_Del_Paid_All_Click();
    void Delete_Selected(bool byTerm);
    // Asks question; on Yes runs deleteInvoices under the hourglass and shows
    // failed, "Nothing Deleted" or doneBefore, the count and doneAfter.
    void Delete_Invoices(const QString &question, const std::function<bool(qint32 &count)> &deleteInvoices,
                         const QString &failed, const QString &doneBefore, const QString &doneAfter);
    void Choose_Script_File();
    void mnu_View_Errors_Click();

    // Fills Tmp_Pupils with the changed pupils (in one transaction) or else
    // with the selected ones, and notes whether the table was built.
    void Fill_Pupils(bool changed);
    // The row's count word in lbl_All, or "?" while its work table could not be built.
    void Show_Count_Word(int row);
    // Refuses (with a message) while a work table could not be built.
    bool Check_Work_Tables();
    void setStatus(const QString &text);
    // Puts a default script into txt_Filename; false (after saying so) when it cannot be opened.
    bool Use_Default_Script(const QString &path);
    // Runs the script of txt_Filename under the hourglass; its status text goes into status.
    bool Run_Script(QString &status);

    std::array<bool, Row_Count> m_rowFailed{};
    bool m_clearFailed = false;
};
