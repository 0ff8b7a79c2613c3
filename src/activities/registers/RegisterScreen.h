#pragma once
#include "forms/DataControl.h"
#include "forms/Screen.h"

// frm_Register: the register of pupils on courses. The user chooses courses
// and pupils and puts every chosen pupil on every chosen course ("&Add"), or
// chooses rows of the register of one course and takes them off ("&Delete").
// Every pupil whose registration changed goes to Glob_Add_Changed_Pupil.
// Opened modally from the main menu; left through "E&xit".
class frm_Register : public bx::forms::Screen
{
public:
    frm_Register();

    void Setup_Controls();
    // Loads the register of that course into the register list.
    void Get_Register(qint32 courseId, const QString &courseTitle);

    bx::forms::DataControl &pupils() { return m_pupils; }
    bx::forms::DataControl &courses() { return m_courses; }
    bx::forms::DataControl &registerRows() { return m_register; }

protected:
    void load() override;
    void queryUnload(bool &cancel, bx::forms::UnloadMode mode) override;

private:
    void dbg_Course_RowColChange();
    void dbg_Course_SelChange();
    void cmd_Add_Click();
    void cmd_Delete_Click();
    // Whether the loaded register holds that pupil on that course; a register
    // not loaded yet holds no one.
    bool onLoadedRegister(qint32 pupilId, qint32 courseId) const;
    void report(const QString &where, const std::exception &error) const;

    bx::forms::DataGrid &pupilGrid() const { return *dataGrid(QStringLiteral("dbg_Pupil")); }
    bx::forms::DataGrid &courseGrid() const { return *dataGrid(QStringLiteral("dbg_Course")); }
    bx::forms::DataGrid &registerGrid() const { return *dataGrid(QStringLiteral("dbg_Register")); }
    bx::forms::TextBox &status() const { return *textBox(QStringLiteral("txt_Status")); }

    bx::forms::DataControl m_register;
    bx::forms::DataControl m_pupils;
    bx::forms::DataControl m_courses;
    qint32 m_loadedCourse = 0;   // the course whose register is loaded; 0 none yet
};
