#pragma once
#include "records/RecordScreen.h"

// frm_Teachers: the teachers, one at a time. A teacher's teaching name is the
// name by which the rest of the program shows and chooses teachers. It
// follows the record-screen pattern; opened modeless from the main menu,
// which it hides while it is open.
class frm_Teachers : public bx::records::RecordScreen
{
public:
    frm_Teachers();

    // Loads the screen and shows it modeless.
    static frm_Teachers &openModeless();

protected:
    void Validate_Data(qint16 &ok) override;
    void leaveField(bx::forms::Control &field) override;
};
