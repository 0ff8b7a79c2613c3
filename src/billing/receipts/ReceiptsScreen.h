#pragma once
#include "billing/invoices/FamilyNavigator.h"
#include "engine/sql/Values.h"
#include "forms/Screen.h"

#include <memory>

namespace bx::engine {
class QueryDef;
}

// "Money Received": the money a family pays against its invoices, one invoice
// at a time, below the family navigator that it shares with the invoices
// screen. A receipt is shown, added, changed or deleted; for an invoice
// without receipts an automatic receipt of the outstanding amount is prepared;
// "Write Off" raises a discount line for what will never be paid. Each
// receipt field is a pair of members (0 shown and edited, 1 the stored value)
// and the background of the hidden txt_Receipt_id marks what is pending.
class frm_Receipts : public bx::forms::Screen
{
public:
    frm_Receipts();
    ~frm_Receipts() override;

    bx::billing::FamilyNavigator &navigator() { return *m_navigator; }

protected:
    void load() override;
    void activate() override;
    void queryUnload(bool &cancel, bx::forms::UnloadMode mode) override;
    void unload(bool &cancel) override;

private:
    bool Check_Changes_In_Progress();
    bool unstoredChange();
    bool keepForUnstoredChange();
    void Show_Selected_Receipt();
    void Select_Receipt();
    void Get_Receipts();
    void Calculate_Outstanding();
    void Display_Receipt();
    void showStoredValues();
    void Setup_Add();
    void Validate_Data(bx::engine::QueryDef &query, bool &ok);
    void Insert_Bad_Debt(bool &ok);
    void Check_LostFocus(bx::forms::Control &field);
    void Clear_highlights();
    void Clear_screen();

    void lst_Invoices_Click();
    void amountOrDateLeft(bool amount);
    void cmb_Method_Click(int index);
    void cmd_Add_Click();
    void cmd_Update_Click();
    void cmd_Delete_Click();
    void cmd_Cancel_Click();
    void cmd_Bad_Debt_Click();
    void mnu_Exit_Click();

    qint32 selectedInvoice() const;   // the selected invoice entry's id, -1 with none selected
    bx::Currency shownOutstanding() const;
    bool storedReceiptShown() const;

    std::unique_ptr<bx::billing::FamilyNavigator> m_navigator;
    QString Last_Method;
    int m_shownInvoice = -1;          // the invoice entry whose receipts are shown
    bool m_restoringInvoice = false;
};
