#pragma once
#include "records/RecordScreen.h"

// frm_Courses: the courses, one at a time: title, description, weekday, start
// time, duration, price per lesson, teacher, alternative costing, location,
// notes, and the "Course Cancelled" and "Suppress Invoicing" flags. It
// follows the record-screen pattern; opened modeless from the main menu,
// which it hides while it is open. The day list and the teacher box are not
// bound: the hidden boxes txt_Day and txt_Teacher_id carry what they store.
// The start time is shown as "h:nn am/pm" and stored as a time, with the
// start and end times also stored as texts of that form.
class frm_Courses : public bx::records::RecordScreen
{
public:
    frm_Courses();

    // Refills the teacher box: a blank entry (no teacher, item data 0), then
    // every teacher with a teaching name, in teaching-name order.
    void Setup_Teachers();
    // Chooses the shown course's teacher in the teacher box; none when the
    // course has no teacher or one that the box does not offer.
    void Find_Teachers_Name();
    void Clear_screen() override;

protected:
    void loadOwnControls() override;
    void setupOwnLists() override;
    void showRecordExtras() override;
    void leaveField(bx::forms::Control &field) override;
    bool fieldChanged(bx::forms::Control &field) const override;
    void Validate_Data(qint16 &ok) override;
    void storeUnboundValues() override;

private:
    // The start time, the day list and the teacher box, which no data control
    // fills, show the current course (blank without one) and count as
    // unchanged again.
    void showStored();
    // After the leave-field rule of the day list or the teacher box: a
    // choice goes into its hidden box.
    void takeChoice(bx::forms::Control &list);
    QVariant chosenTeacher() const;   // the teacher id, or Null for none

    // The changed flags of those three fields: raised by a change, lowered
    // whenever they show the stored course.
    bool m_startChanged = false;
    bool m_dayChosen = false;
    bool m_teacherChosen = false;
    bool m_showing = false;   // the screen itself is setting them
};
