#pragma once
#include "activities/terms/TermCalendar.h"
#include "forms/DataControl.h"
#include "forms/Screen.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <utility>

// frm_Dates "Term Dates": the school's terms, one at a time, with the term
// calendar in the middle (16 weeks of 7 days, a total of lessons per weekday
// under it). A click on a day marks or clears a holiday at once; "&Update"
// stores the term with its seven Number_Lessons rows in one transaction.
// Opened modeless from the main menu, which it hides while it is open.
class frm_Dates : public bx::forms::Screen
{
public:
    frm_Dates();

    // Day cells: lesson day pale yellow, holiday light blue.
    static constexpr quint32 kLessonColour = 0x02C0FFFF;
    static constexpr quint32 kHolidayColour = 0x02FFC0C0;
    static constexpr quint32 kHeaderColour = 0x02008000;
    // Weekday totals: agreeing with the stored counts, or not.
    static constexpr quint32 kTotalColour = 0x02C0C000;
    static constexpr quint32 kTotalOutOfDateColour = 0x000000FF;

    bx::forms::DataControl &data() { return m_data; }

    // The calendar.
    void Clear_Grid();
    void Fill_Grid(const QDate &start, const QDate &end);
    bool Check_Totals(qint32 termId);
    bool Get_Holiday_Strings(const QDate &start, const QDate &end);
    // The date shown in a day cell (invalid for a blank cell).
    QDate cellDate(int index) const { return m_cellDates.at(index); }
    // What the save stores per weekday (0 Sunday to 6 Saturday).
    const std::array<QDate, bx::terms::kWeekdays> &Day_First_Date() const { return m_firstDates; }
    const std::array<QDate, bx::terms::kWeekdays> &Day_Last_Date() const { return m_lastDates; }
    const std::array<QString, bx::terms::kWeekdays> &Day_Hols_Str() const { return m_holidayStrings; }

    // The screen.
    void Setup_Controls();
    void Fill_Term_List();
    void read_from_db(bool first);
    void Clear_Form();
    void Refresh_Recordset();
    bool Check_OK_To_Exit();
    void Save_Term();

protected:
    void load() override;
    void activate() override;
    void queryUnload(bool &cancel, bx::forms::UnloadMode mode) override;
    void unload(bool &cancel) override;

private:
    void txg_Element_Click(int index);
    void cmb_Name_Click();
    void cmd_Save_Click();
    void cmd_Delete_Click();
    void txt_Start_Date_LostFocus();
    void txt_End_Date_LostFocus();
    void txt_Term_Name_LostFocus();
    void data_Dates_Reposition();
    void data_Dates_Error(int number, int &response);

    bx::forms::TextBox &box(const char *name) const;
    bx::forms::TextBox &total(int weekday) const;
    // A weekday's total as the calendar shows it; one that is no number is a type mismatch.
    int shownLessons(int weekday) const;
    void showDates(const QDate &start, const QDate &end);

    bx::forms::DataControl m_data;
    std::array<QDate, bx::terms::kCells> m_cellDates{};
    std::array<QDate, bx::terms::kWeekdays> m_firstDates{};
    std::array<QDate, bx::terms::kWeekdays> m_lastDates{};
    std::array<QString, bx::terms::kWeekdays> m_holidayStrings{};
    // The start and end of the term that the grid shows, none while it is blank.
    std::optional<std::pair<QDate, QDate>> m_filled;
};
