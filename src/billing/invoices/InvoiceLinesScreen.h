#pragma once
#include "forms/Screen.h"

#include <QDateTime>
#include <QVariant>
#include <vector>

namespace bx::engine {
class QueryDef;
}

// "Invoice Lines": the modal editor of one invoice of a family (its date,
// reason, notes and its term or activity date) and of its lines, one at a
// time (pupil, course or activity, amount, description). The two halves are
// edited apart: each edit field is a pair of members (0 shown and edited,
// 1 the stored value) and the backgrounds of the hidden id boxes
// txt_Invoice_id and txt_Line_id mark what is pending.
class frm_Invoice_Lines : public bx::forms::Screen
{
public:
    frm_Invoice_Lines();

    // Prepares the editor before it is shown: invoice id 0 a new invoice;
    // otherwise that invoice with no line (line id -1), a new line (0) or
    // that line. ok is true when the editor may be shown.
    void fIL_Display_Invoice(qint32 familyId, const QString &familyName, const QString &address, qint32 invoiceId,
                             qint32 lineId, qint16 &ok);

protected:
    void load() override;
    void activate() override;

private:
    // The invoice.
    void Get_Terms();
    void Get_Activity_Dates();
    void Display_Invoice();
    void Add_New();
    void Clear_Invoice_screen();
    void Clear_highlights();
    void Check_LostFocus_Invoice(bx::forms::Control &field, bool &ok);
    void Validate_Data(bx::engine::QueryDef &query, bool &ok);
    void Alter_Line_Buttons(bool enabled);
    void txt_Date_LostFocus();
    void lst_Terms_LostFocus();
    void lst_Activity_Dates_LostFocus();
    void termOrDateClicked(bool termClicked);
    void cmd_Update_Click();
    void cmd_Cancel_Click();
    void mnu_Exit_Click();
    QDateTime activityDateAt(int position) const;

    // The lines.
    void Get_Pupils(qint32 familyId, qint32 pupilId, qint32 &position);
    void Get_Courses(qint32 pupilId, qint32 courseId, qint32 termId, qint32 &position);
    void Get_Activities(qint32 pupilId, qint32 activityId, const QDateTime &activityDate, qint32 &position);
    void Display_Line(qint32 lineId);
    void Clear_Line_screen();
    void Clear_Line_Highlights();
    void Check_LostFocus_Line(bx::forms::Control &field, bool &ok);
    void Validate_Line_Data(bx::engine::QueryDef &query, bool &ok);
    void lineListLeft(bool courses);
    void lst_Pupils_Click();
    void courseOrActivityClicked(bool courseClicked);
    void cmd_Add_Line_Click();
    void cmd_Update_Line_Click();
    void cmd_Line_Cancel_Click();

    // A text field of either half left with a changed text: its edit begins,
    // or is refused and the stored text comes back.
    enum class Half { Invoice, Line };
    void fieldLeft(const QString &name, Half half);

    qint32 invoiceId() const;
    qint32 lineId() const;
    bx::forms::TextBox &member(const char *name, int index) const;

    qint32 Cur_Family_id = 0;
    qint32 Cur_Term_id = 0;
    QDateTime Cur_Activity_Date;   // invalid: none
    qint32 Term_Posn = -1;
    qint32 Activity_Date_Posn = -1;
    qint32 Cur_Pupil_id = 0;
    qint32 Cur_Course_id = 0;
    qint32 Cur_Activity_id = 0;
    qint32 Pupil_Posn = -1;
    qint32 Course_Posn = -1;
    qint32 Activity_Posn = -1;

    // The date of each entry of lst_Activity_Dates (invalid for the first).
    std::vector<QDateTime> m_activityDates;
    // An invoice that existed when the editor opened keeps its stored term and
    // activity date (its lists are locked): they are taken from the row itself.
    bool m_openedOnStoredInvoice = false;
    QVariant m_storedTermId;
    QVariant m_storedActivityDate;
};
