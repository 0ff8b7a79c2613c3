#pragma once
#include "billing/invoices/FamilyNavigator.h"
#include "forms/Screen.h"

#include <memory>

// "Invoices for Families": one family at a time with its invoices and the
// lines of the selected invoice. Invoices and lines are made and changed in
// the invoice editor (frm_Invoice_Lines), shown modally; single lines and
// whole invoices are deleted here. Opened modeless by the main menu and by
// the receipts screen through the hand-over.
class frm_Invoices : public bx::forms::Screen
{
public:
    frm_Invoices();
    ~frm_Invoices() override;

    // The editor modes of cmd_Setup_Lines_Screen.
    enum Mode : quint8 { NewInvoice = 1, NewLine = 2, ChangeInvoice = 3, ChangeLine = 4 };

    bx::billing::FamilyNavigator &navigator() { return *m_navigator; }

protected:
    void load() override;
    void activate() override;
    void queryUnload(bool &cancel, bx::forms::UnloadMode mode) override;
    void unload(bool &cancel) override;

private:
    void Clear_screen();
    void Get_Invoice_Lines();
    void cmd_Setup_Lines_Screen(quint8 mode);
    void lst_Invoices_Click();
    void cmd_Delete_Line_Click();
    void cmd_Delete_Click();

    std::unique_ptr<bx::billing::FamilyNavigator> m_navigator;
};
