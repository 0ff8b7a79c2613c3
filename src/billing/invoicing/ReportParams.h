#pragma once
#include "forms/DataControl.h"
#include "forms/Screen.h"

namespace bx {
template <class T>
class SlotList;
}

// frm_Report_Params "Select Report Criteria": the one place where the user
// sets the shared selection (the term, course, pupil, activity and activity
// date lists of Selection_Criteria). Every opening starts from empty lists;
// "&Finished" writes the lists of the kinds set to their specific option.
// Opened modeless by the main menu, the reports screen and automated
// invoicing, each of which it hides while it is open.
class frm_Report_Params : public bx::forms::Screen
{
public:
    frm_Report_Params();

    // The caller codes of chk_calling_screen_home.
    static constexpr int kCalledByReports = 0;
    static constexpr int kCalledByMainMenu = 1;
    static constexpr int kCalledByAutoInvoice = 2;

    // Loads the screen, tells it its caller and shows it.
    static void Open_From(int callerCode);

    void Setup_Controls();

protected:
    void load() override;
    void activate() override;
    void queryUnload(bool &cancel, bx::forms::UnloadMode mode) override;
    void unload(bool &cancel) override;

private:
    void cmd_Go_Click();
    // "&Finished" for a kind of one id list: nothing to do at its all-option;
    // else the ids of the grid's selected rows, in selection order, replace
    // the list, or with none selected the message missing. False when stopped.
    bool Read_Chosen_Ids(const char *specificOption, const char *grid, bx::forms::DataControl &data, const char *idField,
                         bx::SlotList<qint32> &list, const char *missing);
    void mnu_Exit_Click();
    // The row change of the term, course and pupil grids: a first row chosen
    // when none is selected is selected.
    void Select_Current_Row(const char *grid, const char *where);
    QString callerName() const;

    bx::forms::DataControl data_Term_Dates;
    bx::forms::DataControl Data_Courses;
    bx::forms::DataControl data_Exams;
    bx::forms::DataControl data_Activity_Dates;
    bx::forms::DataControl data_Pupils;
};
