/*
 * Runs the reports screen: the user picks an entry of the report list or a template by hand, sets
 * the output, and starts the report. A pick goes from lst_Reports_Click to Report_Params, which
 * builds the formulas, gives them to m_engine and enables the run button only after a complete
 * pass. cmd_Do_Click then runs the entry's script, sets its formula, adds the invoices the script
 * left and prints. The engine object holds the settings between events, so each handler passes its
 * change on at once. Report_Params runs again on every activation, which is how criteria changed
 * on another screen reach the formulas.
 */
#include "billing/reports/screen/ReportsScreen.h"

#include "billing/reports/ReportOutput.h"
#include "billing/reports/ReportSelection.h"
#include "billing/scripts/ScriptRunner.h"
#include "database/operations/DataOperations.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "platform/AppInfo.h"
#include "reportengine/ReportEngine.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/ScreenLoaders.h"
#include "shell/screens/SelectFile.h"

#include <QPrintDialog>
#include <QPrinter>

using namespace bx::forms;
using namespace bx::reports;

namespace {

// There is no control box; the Exit menu, wired in the constructor, unloads the screen.
const ScreenSpec kScreen{.name = "frm_Reports", .caption = "Reports", .left = 0, .top = 0, .width = 9660,
                         .height = 6600, .controlBox = false};

// The report list on the left; output, criteria and notices on the right;
// the status and the run button at the foot.
const ControlSpec kControls[] = {
    {.kind = Kind::Label, .name = "lbl_Reports", .caption = "Reports Available", .left = 120, .top = 120,
     .width = 4300, .height = 255, .bold = true},
    {.kind = Kind::ListBox, .name = "lst_Reports", .left = 120, .top = 400, .width = 4300, .height = 4420,
     .tabIndex = 0},

    {.kind = Kind::Frame, .name = "frame_Output", .caption = "Output to :", .left = 4560, .top = 120, .width = 4980,
     .height = 2420},
    {.kind = Kind::OptionButton, .name = "opt_Screen", .caption = "Screen", .left = 150, .top = 300, .width = 1150,
     .height = 300, .container = "frame_Output", .tabIndex = 1},
    {.kind = Kind::OptionButton, .name = "opt_Printer", .caption = "Printer", .left = 1400, .top = 300,
     .width = 1150, .height = 300, .container = "frame_Output", .tabIndex = 2},
    {.kind = Kind::OptionButton, .name = "opt_File", .caption = "File", .left = 2650, .top = 300, .width = 1150,
     .height = 300, .container = "frame_Output", .tabIndex = 3},
    {.kind = Kind::Label, .name = "lbl_Copies", .caption = "Number of Copies :", .left = 150, .top = 800,
     .width = 1700, .height = 255, .container = "frame_Output"},
    {.kind = Kind::TextBox, .name = "txt_Copies", .caption = "1", .left = 1900, .top = 760, .width = 600,
     .height = 315, .container = "frame_Output", .tabIndex = 4, .maxLength = 3},
    {.kind = Kind::CommandButton, .name = "cmd_Printer", .caption = "Options", .left = 2700, .top = 720,
     .width = 1200, .height = 400, .container = "frame_Output", .tabIndex = 5},
    {.kind = Kind::Label, .name = "lbl_FileName", .caption = "File Name :", .left = 150, .top = 800, .width = 1000,
     .height = 255, .container = "frame_Output"},
    {.kind = Kind::TextBox, .name = "txt_Filename", .left = 1200, .top = 760, .width = 3630, .height = 315,
     .container = "frame_Output", .tabIndex = 6},
    {.kind = Kind::ListBox, .name = "lst_OutputFileType", .left = 150, .top = 1150, .width = 3000, .height = 1170,
     .container = "frame_Output", .tabIndex = 7},
    {.kind = Kind::CommandButton, .name = "cmd_Select", .caption = "&View Files", .left = 3300, .top = 1150,
     .width = 1530, .height = 400, .container = "frame_Output", .tabIndex = 8},

    {.kind = Kind::Frame, .name = "frame_Params", .caption = "Selected Criteria", .left = 4560, .top = 2640,
     .width = 4980, .height = 2200, .visible = false},
    // One row a criterion: its name, how much is chosen, what the report requires.
    {.kind = Kind::Label, .name = "lbl_Reqmnt", .index = 0, .caption = "Term Dates", .left = 150, .top = 330,
     .width = 2200, .height = 255, .container = "frame_Params"},
    {.kind = Kind::Label, .name = "lbl_All", .index = 0, .left = 2400, .top = 330, .width = 900, .height = 255,
     .container = "frame_Params", .bold = true},
    {.kind = Kind::Label, .name = "lbl_Optional", .index = 0, .left = 3400, .top = 330, .width = 1450,
     .height = 255, .container = "frame_Params"},
    {.kind = Kind::Label, .name = "lbl_Reqmnt", .index = 1, .caption = "Courses", .left = 150, .top = 650,
     .width = 2200, .height = 255, .container = "frame_Params"},
    {.kind = Kind::Label, .name = "lbl_All", .index = 1, .left = 2400, .top = 650, .width = 900, .height = 255,
     .container = "frame_Params", .bold = true},
    {.kind = Kind::Label, .name = "lbl_Optional", .index = 1, .left = 3400, .top = 650, .width = 1450,
     .height = 255, .container = "frame_Params"},
    {.kind = Kind::Label, .name = "lbl_Reqmnt", .index = 2, .caption = "Activities", .left = 150, .top = 970,
     .width = 2200, .height = 255, .container = "frame_Params"},
    {.kind = Kind::Label, .name = "lbl_All", .index = 2, .left = 2400, .top = 970, .width = 900, .height = 255,
     .container = "frame_Params", .bold = true},
    {.kind = Kind::Label, .name = "lbl_Optional", .index = 2, .left = 3400, .top = 970, .width = 1450,
     .height = 255, .container = "frame_Params"},
    {.kind = Kind::Label, .name = "lbl_Reqmnt", .index = 3, .caption = "Selected Pupils", .left = 150, .top = 1290,
     .width = 2200, .height = 255, .container = "frame_Params"},
    {.kind = Kind::Label, .name = "lbl_All", .index = 3, .left = 2400, .top = 1290, .width = 900, .height = 255,
     .container = "frame_Params", .bold = true},
    {.kind = Kind::Label, .name = "lbl_Optional", .index = 3, .left = 3400, .top = 1290, .width = 1450,
     .height = 255, .container = "frame_Params"},
    {.kind = Kind::Label, .name = "lbl_Reqmnt", .index = 4, .caption = "Activity Dates", .left = 150, .top = 1610,
     .width = 2200, .height = 255, .container = "frame_Params"},
    {.kind = Kind::Label, .name = "lbl_All", .index = 4, .left = 2400, .top = 1610, .width = 900, .height = 255,
     .container = "frame_Params", .bold = true},
    {.kind = Kind::Label, .name = "lbl_Optional", .index = 4, .left = 3400, .top = 1610, .width = 1450,
     .height = 255, .container = "frame_Params"},
    {.kind = Kind::Label, .name = "lbl_Reqmnt", .index = 5, .caption = "Chosen Pupils", .left = 150, .top = 1930,
     .width = 2200, .height = 255, .container = "frame_Params"},
    {.kind = Kind::Label, .name = "lbl_All", .index = 5, .left = 2400, .top = 1930, .width = 900, .height = 255,
     .container = "frame_Params", .bold = true},
    {.kind = Kind::Label, .name = "lbl_Optional", .index = 5, .left = 3400, .top = 1930, .width = 1450,
     .height = 255, .container = "frame_Params"},

    {.kind = Kind::Frame, .name = "frame_messages", .caption = "Notices", .left = 120, .top = 4920, .width = 4300,
     .height = 1100, .visible = false},
    {.kind = Kind::OptionButton, .name = "opt_Course", .caption = "Course ", .left = 150, .top = 300, .width = 1300,
     .height = 300, .container = "frame_messages", .tabIndex = 9},
    {.kind = Kind::OptionButton, .name = "opt_Exam", .caption = "Exam", .left = 1500, .top = 300, .width = 1300,
     .height = 300, .container = "frame_messages", .tabIndex = 10},
    {.kind = Kind::OptionButton, .name = "opt_Show", .caption = "Show", .left = 2850, .top = 300, .width = 1300,
     .height = 300, .container = "frame_messages", .tabIndex = 11},
    {.kind = Kind::OptionButton, .name = "opt_Outing", .caption = "Outing", .left = 150, .top = 660, .width = 1300,
     .height = 300, .container = "frame_messages", .tabIndex = 12},
    {.kind = Kind::OptionButton, .name = "opt_Festival", .caption = "Festival", .left = 1500, .top = 660,
     .width = 1300, .height = 300, .container = "frame_messages", .tabIndex = 13},
    {.kind = Kind::OptionButton, .name = "opt_Spare", .caption = "Spare", .left = 2850, .top = 660, .width = 1300,
     .height = 300, .container = "frame_messages", .tabIndex = 14},

    {.kind = Kind::Frame, .name = "frame_status", .caption = "Status Message", .left = 4560, .top = 4920,
     .width = 3200, .height = 1100},
    {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 260, .width = 2960, .height = 720,
     .container = "frame_status", .tabStop = false, .locked = true, .multiLine = true, .scrollBars = VerticalBar},
    {.kind = Kind::CommandButton, .name = "cmd_Do", .caption = "&Run Report", .left = 7900, .top = 5100,
     .width = 1640, .height = 600, .tabIndex = 15},
};

// The names must match those given to onClick in the constructor.
const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Criteria", .caption = "&Criteria"},
    {.name = "mnu_Help", .caption = "&Help"},
};

constexpr qint32 kHelpContext = 1110;
// Passed to Report_Error as the module name by the handlers here; failures of the script or the
// report run are reported under kModuleReport instead.
const QString kModule = QString::fromLatin1(kModuleReports);
const QString kUnexpected = QStringLiteral("Unexpected error ");

// The notice types in the order of their digit, and the output choices.
const char *const kNoticeOptions[] = {"opt_Course", "opt_Exam", "opt_Show", "opt_Outing", "opt_Festival", "opt_Spare"};
// Used in load to colour the three buttons together.
const char *const kOutputOptions[] = {"opt_Screen", "opt_Printer", "opt_File"};

// The engine's preview window: its placement in pixels on the design's 640 x 480
// display (scaled to the real one as the screens are) and its border (2 sizable).
constexpr int kPreviewLeft = 10, kPreviewTop = 10, kPreviewWidth = 600, kPreviewHeight = 400;
constexpr int kPreviewBorderStyle = 2;

// The dialog works on the printer passed in, so accepted settings stay with that object for later
// runs. The result says whether the user accepted.
bool realPrinterSetup(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The static is created on first use and shared by all instances of the screen, so a set-up can be
// installed before a screen exists. Left empty, it means the real print dialog.
frm_Reports::Printer_Setup &printerSetup()
{
    static frm_Reports::Printer_Setup setup;
    return setup;
}

// Puts exactly one slash between the two when the folder ends in one or none: "/a" and "/a/" with
// "b" both give "/a/b".
QString joinedPath(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

// Only connects the controls with their handlers and creates the engine, which those handlers use;
// starting values and list contents are set in load.
frm_Reports::frm_Reports() : Screen(kScreen, kControls, kMenus), m_engine(std::make_unique<bx::report::ReportEngine>())
{
    onClick("lst_Reports", [this] { lst_Reports_Click(); });
    onClick("opt_Screen", [this] { opt_Screen_Click(); });
    onClick("opt_Printer", [this] { opt_Printer_Click(); });
    onClick("opt_File", [this] { opt_File_Click(); });
    onClick("cmd_Printer", [this] { cmd_Printer_Click(); });
    onLostFocus("txt_Copies", [this] { txt_Copies_LostFocus(); });
    onKeyPress("txt_Copies", [](int &key) { Glob_Enter_To_Tab(key); });
    onClick("lst_OutputFileType", [this] { lst_OutputFileType_Click(); });
    onClick("cmd_Select", [this] { cmd_Select_Click(); });
    onLostFocus("txt_Filename", [this] { txt_Filename_LostFocus(); });
    onKeyPress("txt_Filename", [](int &key) { Glob_Enter_To_Tab(key); });
    onClick("cmd_Do", [this] { cmd_Do_Click(); });
    onClick("mnu_Exit", [this] { Screens::unload(*this); });
    onClick("mnu_Criteria", [this] { mnu_Criteria_Click(); });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, kHelpContext); });
}

// Defined here, where ReportEngine is a complete type, as deleting it through the unique_ptr
// requires.
frm_Reports::~frm_Reports() = default;

// Replaces the set-up for all instances; an empty one brings the real dialog back.
void frm_Reports::setPrinterSetup(Printer_Setup setup) { printerSetup() = std::move(setup); }

// Puts the screen in its starting state: no report chosen, criteria and notices hidden, one copy,
// the first file type and output to the screen.
void frm_Reports::load()
{
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
    for (const char *name : {"frame_status", "frame_Output", "frame_Params", "frame_messages"})
        frame(name)->setBackColour(Form_Back_Colour);
    for (const char *name : kOutputOptions)
        optionButton(name)->setBackColour(Form_Back_Colour);
    for (const char *name : kNoticeOptions)
        optionButton(name)->setBackColour(Form_Back_Colour);
    frame("frame_Params")->setVisible(false);
    frame("frame_messages")->setVisible(false);

    textBox("txt_Status")->setText(QString());
    textBox("txt_Copies")->setText(QStringLiteral("1"));
    // The engine's number and the text in the box are set together, here and in opt_Printer_Click,
    // so that they agree from the start.
    m_engine->setCopiesToPrinter(1);
    // lst_OutputFileType_Click compares the old extension with the new one, so a blank start keeps
    // one from an earlier load out of that comparison.
    m_outputExtension.clear();

    ListBox &types = *listBox("lst_OutputFileType");
    // The lines are added in the order of kOutputFileTypes because lst_OutputFileType_Click uses
    // the line number as an index into that table. Sorting or filtering the list would pick the
    // wrong type.
    for (const Output_File_Type &type : kOutputFileTypes)
        types.addItem(QString::fromLatin1(type.caption), type.printFileType);
    types.setListIndex(0);
    optionButton("opt_Screen")->setValue(true);

    // The counterpart is in unload, which shows the main menu again.
    bx::screens::hideScreen(QStringLiteral("frm_Main_Menu"));

    // Read before filling: the item data of the list are indexes into m_reportList, so the entries
    // must not be reordered while the list shows them.
    Read_Report_List(m_reportList);
    Fill_Report_List(*listBox("lst_Reports"), m_reportList);
}

// Clears the temporary tables, then rebuilds the selected entry's formulas, since the user may be
// coming back from the criteria screen with another selection. With no line selected nothing is
// rebuilt.
void frm_Reports::activate()
{
    DB_Clear_Temp_Tables();
    const ListBox &reports = *listBox("lst_Reports");
    if (reports.listIndex() >= 0)
        Report_Params(reports.itemData(reports.listIndex()));
}

void frm_Reports::unload(bool &cancel)
{
    // cancel is left as it came, so this screen never holds up its own unloading.
    Q_UNUSED(cancel)
    bx::screens::showScreen(QStringLiteral("frm_Main_Menu"));
}

// Null when no line is selected, for a heading (-1) and for an index outside the list. The pointer
// leads into m_reportList and holds only as long as that list is not changed.
const Report_List_Entry *frm_Reports::selectedEntry() const
{
    const ListBox &reports = *listBox("lst_Reports");
    if (reports.listIndex() < 0)
        return nullptr;
    const qint64 index = reports.itemData(reports.listIndex());
    return index >= 0 && index < m_reportList.size() ? &m_reportList.at(index) : nullptr;
}

// Sets the template for the chosen line and then has Report_Params build its formulas. A heading
// cannot stay selected, and no selection hides both dependent frames.
void frm_Reports::lst_Reports_Click()
{
    try {
        ListBox &reports = *listBox("lst_Reports");
        if (reports.listIndex() < 0) {
            frame("frame_Params")->setVisible(false);
            frame("frame_messages")->setVisible(false);
            return;
        }
        // The old template goes first. If the new line brings none, the engine's name stays blank
        // and cmd_Do_Click asks for a report instead of printing the previous one.
        m_engine->setReportFileName(QString());
        const qint64 index = reports.itemData(reports.listIndex());
        // A heading's title has no report behind it, so the selection is taken away again and
        // Report_Params is not called.
        if (index == -1) {
            frame("frame_Params")->setVisible(false);
            reports.setListIndex(-1);
            frame("frame_messages")->setVisible(false);
            return;
        }
        // Entry 0 takes its template from the file dialog. Report_Params still runs afterwards,
        // also when the dialog was cancelled, and the blank name then stops the run.
        if (index == 0) {
            frame("frame_messages")->setVisible(false);
            Choose_Report_File();
        } else if (const Report_List_Entry *entry = selectedEntry()) {
            // A blank file name is not joined to the folder: the result would be the bare folder
            // path, which cmd_Do_Click would take for a chosen report.
            if (!bx::trimBlanks(entry->Rpt_File_Name).isEmpty())
                m_engine->setReportFileName(joinedPath(Default_Values.Report_Format_Dir, entry->Rpt_File_Name));
        }
        Report_Params(index);
    } catch (const std::exception &error) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("lst_Reports_Click"),
                     bx::pendingError(error));
    }
}

// Asks for an existing template, starting in the template folder. File_Request is shared with
// cmd_Select_Click, so each of the two sets every option again rather than relying on what the
// other left.
void frm_Reports::Choose_Report_File()
{
    File_Request.Start_Path = Default_Values.Report_Format_Dir;
    File_Request.Want_File = bx::kTrue16;
    File_Request.Existing_Only = bx::kTrue16;
    File_Request.New_Only = bx::kFalse16;
    File_Request.Removable_Drives_Only = bx::kFalse16;
    File_Request.Removable_Dirs_Only = bx::kFalse16;
    // Four filters are given, as in cmd_Select_Click; the two not needed are blank.
    File_Request.Filters = {File_Filter{QStringLiteral("All Files"), QStringLiteral("*.*")},
                            File_Filter{QStringLiteral("Reports"), QStringLiteral("*.rpt")}, File_Filter(),
                            File_Filter()};
    File_Request.Default_Ext = QStringLiteral("rpt");
    setHourglass(true);
    // The modal call returns once the dialog is closed, so the result can be read from
    // File_Request straight after it.
    Screens::showModal(Screens::get<frm_Select_File>());
    m_engine->setReportFileName(File_Request.Cancelled != 0 ? QString() : File_Request.Chosen_Path);
}

// Brings the notices, criteria labels and engine formulas in line with one entry. Called for a new
// pick and again on each activation, so it must not undo choices the user has already made for the
// same entry.
void frm_Reports::Report_Params(qint64 entryIndex)
{
    // Disabled first, so that a bad index, an incomplete selection and an exception all leave it
    // disabled; the one place that enables it is after a complete build.
    button("cmd_Do")->setEnabled(false);
    try {
        if (entryIndex < 0 || entryIndex >= m_reportList.size())
            return;
        const Report_List_Entry &entry = m_reportList.at(entryIndex);
        Frame &notices = *frame("frame_messages");
        if (entry.Rpt_Kind == 3) {
            // Course is preset only when the frame appears. If it is already showing, as when the
            // screen is activated again, the user's notice type stays.
            if (!notices.visible()) {
                notices.setVisible(true);
                optionButton("opt_Course")->setValue(true);
            }
        } else {
            notices.setVisible(false);
        }
        // Done before the build, so the labels are up to date even when the build stops at a
        // missing criterion.
        Show_Criteria_Labels(entry);

        Selection_Formulas formulas;
        const bool complete = Build_Report_Selection(entry, formulas);
        // The engine gets the formulas even after an incomplete build, replacing those of the
        // previous entry; the disabled button keeps them from being run.
        m_engine->setSelectionFormula(formulas.record);
        m_engine->setGroupSelectionFormula(formulas.group);
        if (!complete)
            return;
        // Kept apart from the engine's copy because cmd_Do_Click adds invoices for one run only.
        // Each run starts from this text, so the invoices of two runs never pile up in one
        // formula.
        m_builtRecordFormula = formulas.record;
        frame("frame_Params")->setVisible(true);
        button("cmd_Do")->setEnabled(true);
    } catch (const std::exception &error) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Report_Params"),
                     bx::pendingError(error));
    }
}

// The rows follow the control index, which is also the criterion index: row 3 of the labels
// belongs to Rpt_Criteria[3]. A hidden row keeps its old requirement text, which is set again
// before the row is next shown.
void frm_Reports::Show_Criteria_Labels(const Report_List_Entry &entry)
{
    const auto rows = Criteria_Labels(entry);
    for (int index = 0; index < kCriterionCount; ++index) {
        const Criterion_Labels &row = rows[index];
        label("lbl_Reqmnt", index)->setVisible(row.shown);
        label("lbl_All", index)->setVisible(row.shown);
        label("lbl_Optional", index)->setVisible(row.shown);
        label("lbl_All", index)->setCaption(row.all);
        if (row.shown)
            label("lbl_Optional", index)->setCaption(row.requirement);
    }
}

// The position in kNoticeOptions is the number given to the report, so reordering that array
// changes what reports receive: opt_Outing gives 3. With no button on, the answer is 0, the same
// as for opt_Course.
int frm_Reports::noticeType() const
{
    for (int type = 0; type < int(std::size(kNoticeOptions)); ++type) {
        if (optionButton(kNoticeOptions[type])->value())
            return type;
    }
    return 0;
}

// Gives the engine the entry's one formula. It runs at print time rather than at selection, so
// that a notices letter gets the type marked at that moment.
void frm_Reports::Report_Formulae(const Report_List_Entry &entry)
{
    try {
        if (bx::trimBlanks(entry.Rpt_Formula_Name).isEmpty()) {
            // Slot 0 is blanked because the engine lives as long as the screen, and the formula of
            // the report run before would otherwise stay in it.
            m_engine->setFormulas(0, QString());
            return;
        }
        // For kind 3 the entry's own value is passed over in favour of the option buttons: formula
        // name N with opt_Festival on becomes "N= 4".
        const QString value = entry.Rpt_Kind == 3 ? QString::number(noticeType()) : entry.Rpt_Formula_Value;
        m_engine->setFormulas(0, entry.Rpt_Formula_Name + QStringLiteral("= ") + value);
    } catch (const std::exception &error) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Report_Formulae"),
                     bx::pendingError(error));
    }
}

// The two groups overlap in the same area of frame_Output, so callers ask for one of them or
// neither, never both.
void frm_Reports::showOutputControls(bool copies, bool file)
{
    for (const char *name : {"lbl_Copies", "txt_Copies", "cmd_Printer"})
        control(name)->setVisible(copies);
    for (const char *name : {"lbl_FileName", "txt_Filename", "lst_OutputFileType", "cmd_Select"})
        control(name)->setVisible(file);
}

// Sends the report to a preview window, which needs neither copies nor a file name, so both groups
// of controls are hidden.
void frm_Reports::opt_Screen_Click()
{
    m_engine->setDestination(bx::report::ToWindow);
    m_engine->setWindowBorderStyle(kPreviewBorderStyle);
    m_engine->setWindowControlBox(true);
    m_engine->setWindowMaxButton(true);
    m_engine->setWindowMinButton(true);
    m_engine->setWindowTitle(bx::platform::appInfo().title + QStringLiteral(" Report Screen"));
    const Display_Scale_Factors scale = Glob_Display_Scale();
    // The product is cut off to a whole pixel, not rounded: at a factor of 1.25 the width 600
    // becomes 750 and the left edge 10 becomes 12.
    const auto horizontal = [&](int pixels) { return int(float(pixels) * scale.Horizontal); };
    const auto vertical = [&](int pixels) { return int(float(pixels) * scale.Vertical); };
    m_engine->setWindowLeft(horizontal(kPreviewLeft));
    m_engine->setWindowTop(vertical(kPreviewTop));
    m_engine->setWindowWidth(horizontal(kPreviewWidth));
    m_engine->setWindowHeight(vertical(kPreviewHeight));
    showOutputControls(false, false);
}

// Each switch to the printer starts again at one copy, in the engine and in the box, whatever was
// typed before.
void frm_Reports::opt_Printer_Click()
{
    m_engine->setDestination(bx::report::ToPrinter);
    m_engine->setCopiesToPrinter(1);
    textBox("txt_Copies")->setText(QStringLiteral("1"));
    showOutputControls(true, false);
}

void frm_Reports::opt_File_Click()
{
    m_engine->setDestination(bx::report::ToFile);
    // A number of copies typed for the printer does not carry over to a file. The box is hidden
    // now and is reset when the printer is chosen again.
    m_engine->setCopiesToPrinter(1);
    showOutputControls(false, true);
}

// Sets up the one printer object taken from sharedPrinter, with the installed set-up if there is
// one.
void frm_Reports::cmd_Printer_Click()
{
    try {
        // Cancelling the set-up leaves the printer as it was, and says nothing.
        const Printer_Setup &setup = printerSetup();
        if (setup)
            setup(bx::report::sharedPrinter(), this);
        else
            realPrinterSetup(bx::report::sharedPrinter(), this);
    } catch (const std::exception &error) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Printer_Click"),
                     bx::pendingError(error));
    }
}

// The number is checked on leaving the box, not while typing. A fraction is rounded for the engine
// while the box keeps the typed text: 2.6 gives 3 copies, but 0.4 rounds to 0 and is refused.
void frm_Reports::txt_Copies_LostFocus()
{
    TextBox &copies = *textBox("txt_Copies");
    if (const std::optional<int> number = copiesFromText(copies.text())) {
        m_engine->setCopiesToPrinter(*number);
        return;
    }
    // The engine gets its valid number before the message comes up, so it holds no earlier count
    // while the user reads.
    m_engine->setCopiesToPrinter(1);
    bx::showBox(QStringLiteral("The number of copies must be a positive, whole number"), MsgOk);
    copies.setText(QStringLiteral("1"));
}

// Passes the type to the engine and keeps its extension for Fix_Output_Filename and the file
// dialog.
void frm_Reports::lst_OutputFileType_Click()
{
    const ListBox &types = *listBox("lst_OutputFileType");
    if (types.listIndex() < 0)
        return;
    // Taken before the change, as the test at the end needs both extensions.
    const QString before = m_outputExtension;
    const Output_File_Type &type = kOutputFileTypes[types.listIndex()];
    m_engine->setPrintFileType(type.printFileType);
    m_outputExtension = QString::fromLatin1(type.extension);
    // The name is fixed only when the extension really differs: going from "Text" to "Tab
    // separated" keeps "txt" and leaves the box alone, while "Comma separated(CSV)" turns fees.txt
    // into fees.csv. A blank name is left for the user to fill in.
    if (m_outputExtension != before && !bx::trimBlanks(textBox("txt_Filename")->text()).isEmpty())
        Fix_Output_Filename();
}

// Picks the output file. Unlike Choose_Report_File it asks for a new file and starts in the output
// folder.
void frm_Reports::cmd_Select_Click()
{
    File_Request.Start_Path = Default_Values.Report_Dir;
    File_Request.Want_File = bx::kTrue16;
    File_Request.Existing_Only = bx::kFalse16;
    File_Request.New_Only = bx::kTrue16;
    File_Request.Removable_Drives_Only = bx::kFalse16;
    File_Request.Removable_Dirs_Only = bx::kFalse16;
    File_Request.Filters = {File_Filter{QStringLiteral("All Files"), QStringLiteral("*.*")},
                            File_Filter{QStringLiteral("DIF"), QStringLiteral("*.dif")},
                            File_Filter{QStringLiteral("CSV Files"), QStringLiteral("*.csv")},
                            File_Filter{QStringLiteral("Text Files"), QStringLiteral("*.txt")}};
    File_Request.Default_Ext = m_outputExtension;
    Screens::showModal(Screens::get<frm_Select_File>());
    if (File_Request.Cancelled != 0) {
        // Cancelling also drops a name typed earlier, so a run to a file then asks for one.
        setOutputFileName(QString());
        return;
    }
    setOutputFileName(File_Request.Chosen_Path);
    // With the focus in the box, leaving it runs txt_Filename_LostFocus, which gives the chosen
    // name the extension of the output type.
    textBox("txt_Filename")->setFocus();
}

// The engine is given the box's text also when it is blank.
void frm_Reports::txt_Filename_LostFocus() { Fix_Output_Filename(); }

// The box and the engine get the fixed name; a blank name stays as it is.
void frm_Reports::Fix_Output_Filename()
{
    // The namespace is spelled out because this method has the same name and would hide the free
    // function.
    setOutputFileName(bx::reports::Fix_Output_Filename(textBox("txt_Filename")->text(), m_outputExtension,
                                                       Default_Values.Report_Dir));
}

// Box and engine are changed together here. cmd_Do_Click tests the engine's name, so a name put in
// the box alone would not count.
void frm_Reports::setOutputFileName(const QString &name)
{
    textBox("txt_Filename")->setText(name);
    m_engine->setPrintFileName(name);
}

// Opens the criteria screen without reading anything back; the new selection is picked up by
// activate when this screen is active again.
void frm_Reports::mnu_Criteria_Click()
{
    Screen *selection = bx::screens::loadScreen(QStringLiteral("frm_Report_Params"));
    if (!selection)
        return;
    // The check box is looked up by name and may be absent, in which case the screen is shown all
    // the same.
    if (CheckBox *home = selection->checkBox(QStringLiteral("chk_calling_screen_home")))
        home->setValue(0);   // called by the reports screen
    Screens::show(*selection);
}

// Runs the chosen report in a fixed order: checks, script, formula, invoices, print. The script
// has to come before the invoices, because it is what leaves them in Tmp_Invoices.
void frm_Reports::cmd_Do_Click()
{
    m_engine->setDataFiles(0, Database_Path);
    // The engine's name is tested rather than the list line, since a template picked by hand is
    // known only to the engine.
    const QString report = m_engine->reportFileName();
    if (bx::trimBlanks(report).isEmpty()) {
        bx::showBox(QStringLiteral("Please select a report"), MsgOk);
        textBox("txt_Status")->setText(QStringLiteral("No report selected"));
        return;
    }
    // The file name matters only for output to a file; a blank one is allowed for the screen and
    // the printer.
    if (optionButton("opt_File")->value() && bx::trimBlanks(m_engine->printFileName()).isEmpty()) {
        bx::showBox(QStringLiteral("Please enter a filename"), MsgOk);
        return;
    }
    // Set only after the checks, so their early returns need not undo it; both ways out from here
    // on switch it off.
    setHourglass(true);
    const Report_List_Entry *selected = selectedEntry();
    // A copy, so the rest of the run does not depend on the list or its selection staying as they
    // are. With no usable line selected, the built-in entry stands in.
    const Report_List_Entry entry = selected ? *selected : builtInReportEntry();

    const QString script = bx::trimBlanks(entry.Rpt_Script_Name);
    if (!script.isEmpty()) {
        const QString path = joinedPath(Default_Values.Script_Dir, script);
        QString status;
        // A failed script ends the run before anything is printed, as the report might otherwise
        // work on data the script did not finish. status brings the script's own message into the
        // report.
        if (Run_Script_File(path, status) == bx::kFalse16) {
            Report_Error(300000,
                         QStringLiteral("Error occurred in script ") + path + QStringLiteral(" before the report ")
                             + report + QStringLiteral(" could be run.") + QStringLiteral("\r\n") + status,
                         MsgInformation, QString::fromLatin1(kModuleReport), QString());
            setHourglass(false);
            return;
        }
    }
    Report_Formulae(entry);
    // Starts from the formula saved by Report_Params, not from the engine's current one, which may
    // still hold the invoices of the last run. When the table is empty the saved formula is used
    // unchanged, which also removes those old invoices.
    m_engine->setSelectionFormula(Apply_Invoice_Selection(m_builtRecordFormula));

    // Any result but 0 is a failure; the details then come from the engine's last error. The
    // status box keeps the outcome on the screen after the message is closed.
    if (m_engine->printReport() != 0) {
        textBox("txt_Status")->setText(QStringLiteral("error during report run of ") + report);
        Report_Error(300008,
                     QStringLiteral("Error trying to print report ") + report + QStringLiteral(" .")
                         + QStringLiteral("\r\n") + QStringLiteral("Error ")
                         + QString::number(m_engine->lastErrorNumber()) + QStringLiteral(" - ")
                         + m_engine->lastErrorString(),
                     MsgInformation, QString::fromLatin1(kModuleReport), QString());
    } else {
        textBox("txt_Status")->setText(QStringLiteral("report run successfully of ") + report);
    }
    setHourglass(false);
}
