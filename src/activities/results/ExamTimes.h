#pragma once
#include "activities/results/TextGrid.h"
#include "activities/results/TextGridHost.h"
#include "forms/DataControl.h"
#include "forms/Screen.h"

#include <memory>

// frm_ExamTimes "Activity Times and Results": for a date of exams or
// competitions, every entry's time, running order, mark and grade, edited on
// a text grid of nine columns and written back to Exam_Results by
// "&Update". Opened modally from the main menu; "E&xit" is its only way out.
class frm_ExamTimes : public bx::forms::Screen
{
public:
    frm_ExamTimes();
    ~frm_ExamTimes() override;

    static constexpr qint32 kHelpContext = 1250;

    // Row marks, on column 9 of a row.
    static constexpr quint32 kChangedColour = 0x02FFC0C0;   // changed, not yet stored (also on an edited cell)
    static constexpr quint32 kFailedColour = 0x028080FF;    // the last attempt to store it failed

    const Grid_State &resultsGrid() const { return Results_Grid; }
    bx::forms::DataControl &dates() { return Data_Dates; }

protected:
    void load() override;

private:
    void Setup_Controls();
    void Setup_Grid();
    void Get_Register();
    void dbg_Dates_RowColChange();
    void txg_element_LostFocus(int box);
    qint16 Validate_Cell(int box, qint16 column);
    qint16 Update_Result_Row(qint16 row);
    qint16 Check_Date_on_List(const QString &dateText);
    qint16 Find_Teacher_Name(qint32 teacherId, QString &name);
    void cmd_Update_Click();
    void cmd_Teachers_Click();
    void mnu_Exit_Click();

    // The cell being edited is left for the control and its leaving runs
    // (checked and marked) before the rows are counted.
    void Finish_Cell_Edit(bx::forms::Control &next);
    // Rows changed and not yet stored, failed ones included.
    int Unsaved_Rows() const;
    // Before the grid is reloaded over unsaved rows: asks whether to save
    // them. Yes writes them, No drops them; false while some could not be
    // written, which then stay in the grid.
    bool Save_Or_Drop_Changes();

    bool Date_Selected() const;   // a row of the date list is selected

    Grid_State Results_Grid;
    std::unique_ptr<Txg_Screen_Host> m_grid;
    bx::forms::DataControl Data_Dates;
    bx::forms::DataControl Data_Teachers;
    qint16 Grid_Loading = 0;
    QByteArray m_chosenDate;   // the row of the date list last chosen
};
