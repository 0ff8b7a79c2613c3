#pragma once
#include "records/RecordScreen.h"

// frm_Exam: the catalogue of activities (exams, shows, outings, competitions
// and spare activities), one at a time. It follows the record-screen pattern;
// opened modeless from the main menu, which it hides while it is open. The
// type list and the teacher box are not bound: the hidden boxes txt_Exam_Type
// and txt_Teacher_id carry what they store, and take a new value only when
// the user changes the list's choice. The dance style box offers every style
// in use and takes new ones; the screen shows and stores it itself, since a
// show or an outing without a style stores one blank.
class frm_Exam : public bx::records::RecordScreen
{
public:
    frm_Exam();

    // Refills the style box with every dance style in use.
    void Setup_Style();
    // Refills the teacher box: a blank entry, then every teaching name.
    void Setup_Teachers();
    // Chooses the shown activity's teacher; none when it has none or one the box lacks.
    void Find_Teachers_Name();
    void Clear_screen() override;

protected:
    void loadOwnControls() override;
    void setupOwnLists() override;
    void rebuildOwnLists() override;
    void showRecordExtras() override;
    void leaveField(bx::forms::Control &field) override;
    bool fieldChanged(bx::forms::Control &field) const override;
    void Validate_Data(qint16 &ok) override;
    void storeUnboundValues() override;
    QVariant idAfterDeletion() override;

private:
    // The type list, the teacher box and the style box show the current
    // activity (nothing without one) and count as unchanged again.
    void showStored();
    // After the leave-field rule of the type list or the teacher box: a
    // changed choice goes into its hidden box.
    void takeChoice(bx::forms::Control &list);
    int chosenType() const;   // the type number in the hidden box, -1 when blank

    // The changed flags of the three unbound fields: raised by the user's
    // change, lowered whenever they show the stored activity.
    bool m_typeChosen = false;
    bool m_teacherChosen = false;
    bool m_styleChanged = false;
    bool m_showing = false;   // the screen itself is setting them
};
