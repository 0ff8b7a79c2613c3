#pragma once
#include "records/RecordScreen.h"

#include <optional>

// frm_Family: the families, the parties that are invoiced, one at a time,
// with the first names of each family's pupils beside them. It follows the
// record-screen pattern. Opened modeless from the main menu, or from the
// pupil screen for the pupil's family: the opener loads it, sets txt_Xfer_Id
// to the family's id in text form (or to an empty text) and shows it, as
// openModeless does. A handed-over family is shown first, and closing then
// shows the pupil screen again instead of the main menu.
class frm_Family : public bx::records::RecordScreen
{
public:
    frm_Family();

    // Loads the screen, hands it the family (its Family_id as text; empty
    // from the main menu) and shows it modeless.
    static frm_Family &openModeless(const QString &familyId);

    // The family handed over by the pupil screen, as its Family_id in text
    // form; blank (or anything but a whole number) for none.
    bx::forms::TextBox &txt_Xfer_Id() const { return *textBox(QStringLiteral("txt_Xfer_Id")); }

    // Refills the members list for the family in txt_Family_id.
    void Get_Members();
    void Clear_screen() override;

protected:
    void loadOwnControls() override;
    void Validate_Data(qint16 &ok) override;
    QString openerName() const override;
    void showFirstRecord() override;
    void leaveField(bx::forms::Control &field) override;
    void beforeRowDeletion() override;

private:
    std::optional<qint32> handedOverFamily() const;
};
