#pragma once
#include "billing/reports/ReportList.h"
#include "forms/Screen.h"

#include <QString>
#include <functional>
#include <memory>

class QPrinter;

namespace bx::report {
class ReportEngine;
}

// frm_Reports "Reports": where every report and letter is previewed, printed
// or written to a file. The user picks a report of the report list, sees what
// of the shared selection it uses, chooses the output, and runs it: the
// report's script first, then its formula, the invoices the script left, and
// the report engine.
class frm_Reports : public bx::forms::Screen
{
public:
    frm_Reports();
    ~frm_Reports() override;

    void load() override;
    void activate() override;
    void unload(bool &cancel) override;

    // The report engine the screen drives (CrystalReport).
    bx::report::ReportEngine &engine() const { return *m_engine; }

    // The printer set-up dialog on the engine's printer; false when cancelled.
    // Tests put a stand-in in its place (an empty one restores the real dialog).
    using Printer_Setup = std::function<bool(QPrinter &printer, QWidget *parent)>;
    static void setPrinterSetup(Printer_Setup setup);

private:
    void lst_Reports_Click();
    void Choose_Report_File();
    void Report_Params(qint64 entryIndex);
    void Show_Criteria_Labels(const Report_List_Entry &entry);
    void Report_Formulae(const Report_List_Entry &entry);
    void opt_Screen_Click();
    void opt_Printer_Click();
    void opt_File_Click();
    void cmd_Printer_Click();
    void txt_Copies_LostFocus();
    void lst_OutputFileType_Click();
    void cmd_Select_Click();
    void txt_Filename_LostFocus();
    void Fix_Output_Filename();
    void cmd_Do_Click();
    void mnu_Criteria_Click();

    void setOutputFileName(const QString &name);
    void showOutputControls(bool copies, bool file);
    int noticeType() const;
    const Report_List_Entry *selectedEntry() const;

    std::unique_ptr<bx::report::ReportEngine> m_engine;
    QList<Report_List_Entry> m_reportList;
    QString m_builtRecordFormula;   // the record formula Report_Params left for the entry
    QString m_outputExtension;      // of the chosen output type
};
