#pragma once
#include "forms/DataControl.h"
#include "forms/Screen.h"

// frm_ExamRegister: the activity dates and the activity register. The date
// list edits Activity_Titles directly (a date and its title a row; a date that
// is stored cannot be changed, nor deleted while a register row uses it). The
// user picks a date, activities and pupils (all of them, or those of one
// course) and puts every chosen pupil on every chosen activity for that date
// ("&Add Pupil(s) to Register"), or picks register rows and takes them off.
// Every pupil whose registration changed goes to Glob_Add_Changed_Pupil.
// Opened modally from the main menu, afresh each time; left through "E&xit".
class frm_ExamRegister : public bx::forms::Screen
{
public:
    frm_ExamRegister();

    void Setup_Controls();
    // Loads every pupil, or the pupils of the chosen course, into the pupil list.
    void Get_Pupils(bool all);
    // Loads the register of the current activity on the current date.
    void Get_Register();

    bx::forms::DataControl &registerRows() { return m_register; }
    bx::forms::DataControl &pupils() { return m_pupils; }
    bx::forms::DataControl &activities() { return m_exams; }
    bx::forms::DataControl &courses() { return m_courses; }
    bx::forms::DataControl &dates() { return m_dates; }

protected:
    void load() override;
    void activate() override;
    void queryUnload(bool &cancel, bx::forms::UnloadMode mode) override;

private:
    void opt_All_Click();
    void opt_Course_Click();
    void dbg_Course_RowColChange();
    void dbg_Course_SelChange();
    void cmd_Add_Click();
    void cmd_Delete_Click();
    void mnu_Exit_Click();
    void dbg_Dates_BeforeColUpdate(int column, const QString &oldText, const QString &newText, bool &cancel);
    void dbg_Dates_BeforeDelete(bool &cancel);
    bool allPupils() const;
    void report(const QString &where, const std::exception &error) const;

    bx::forms::DataGrid &grid(const char *name) const { return *dataGrid(QString::fromLatin1(name)); }
    bx::forms::TextBox &status() const { return *textBox(QStringLiteral("txt_Status")); }

    bx::forms::DataControl m_register;
    bx::forms::DataControl m_pupils;
    bx::forms::DataControl m_exams;
    bx::forms::DataControl m_courses;
    bx::forms::DataControl m_dates;
    qint32 m_pupilsCourse = 0;   // the course whose pupils the pupil list shows; 0 all pupils
};
