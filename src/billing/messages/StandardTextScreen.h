#pragma once
#include "forms/Screen.h"

#include <memory>

namespace bx::forms {
class DataControl;
}

// "Report Text": the one row of Standard_Values (stndrd_id 1) with the
// school's own texts that invoices and letters print, the default course and
// exam rates and the show cost per pupil, on seven tabs. The row is made when
// the table is empty and written only by "&Update". Shown modally by the main menu.
class frm_Standard_Text : public bx::forms::Screen
{
public:
    frm_Standard_Text();
    ~frm_Standard_Text() override;

    bx::forms::DataControl &data() { return *m_data; }

protected:
    void load() override;
    void activate() override;
    void queryUnload(bool &cancel, bx::forms::UnloadMode mode) override;

private:
    void Setup_Controls();
    void Check_LostFocus(bx::forms::TextBox &field);
    void Validate_Data(bool &ok);
    void Clear_highlights();
    void cmd_Update_Click();
    void cmd_Cancel_Click();
    void mnu_Exit_Click();

    std::unique_ptr<bx::forms::DataControl> m_data;
};
