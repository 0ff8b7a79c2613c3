/*
 * Lets the user replace the eight stored file and folder settings, each a row with its current
 * value, a box for the new one and a chooser button. kRows ties a row's controls to its settings
 * field, and the handlers find both through it. The first activation reads the store into m_values
 * and fills both columns; a row counts as changed while its columns differ. Accepting checks the
 * rows, saves them, switches the log and only then renews Default_Values. Leaving by the exit menu
 * or the window's close asks first when a row has changed.
 */
#include "shell/screens/ChangeDefaults.h"

#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/DefaultValues.h"
#include "shell/ErrorReport.h"
#include "shell/FileNames.h"
#include "shell/ScreenHelpers.h"
#include "shell/screens/SelectFile.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>

using namespace bx::forms;
using bx::showBox;

namespace {

// The width is the whole 9600 twips of the design display, so the scaling makes this screen about
// as wide as a larger display.
const ScreenSpec kScreen{.name = "frm_Change_Defaults", .caption = "Change Defaults", .left = 60, .top = 120,
                         .width = 9600, .height = 6840, .controlBox = false, .minButton = false};

// cmd_Select is one control array shared by the rows, and its index does not follow their order on
// the screen: from top to bottom it runs 0, 2, 3, 7, 4, 1, 6, 5. The button field in kRows holds
// the same numbers and must change with them. tabIndex does follow the screen, each box and then
// its button.
const ControlSpec kControls[] = {
    {.kind = Kind::Label, .name = "lbl_Current_Values", .caption = "Current Values", .left = 120, .top = 90,
     .width = 3900, .height = 330, .fontSize = 12},
    {.kind = Kind::Label, .name = "lbl_New_Values", .caption = "New Values", .left = 4140, .top = 90,
     .width = 3900, .height = 330, .fontSize = 12},
    // Each row: its caption above, the current value at the left, the new
    // value beside it and its chooser button at the right; 690 twips a row.
    {.kind = Kind::Label, .name = "lbl_logfile", .caption = "Log File Name :",
     .left = 120, .top = 480, .width = 7800, .height = 225},
    {.kind = Kind::Label, .name = "lbl_old_logfile", .left = 120, .top = 705, .width = 3900, .height = 315,
     .border = true},
    {.kind = Kind::TextBox, .name = "txt_logfile", .left = 4140, .top = 705, .width = 3900, .height = 315,
     .tabIndex = 0},
    {.kind = Kind::CommandButton, .name = "cmd_Select", .index = 0, .caption = "&Display Files", .left = 8160,
     .top = 705, .width = 1320, .height = 315, .tabIndex = 1},
    {.kind = Kind::Label, .name = "lbl_Report_dir", .caption = "Directory Name for Report Output :",
     .left = 120, .top = 1170, .width = 7800, .height = 225},
    {.kind = Kind::Label, .name = "lbl_old_report_dir", .left = 120, .top = 1395, .width = 3900, .height = 315,
     .border = true},
    {.kind = Kind::TextBox, .name = "txt_Report_dir", .left = 4140, .top = 1395, .width = 3900, .height = 315,
     .tabIndex = 2},
    {.kind = Kind::CommandButton, .name = "cmd_Select", .index = 2, .caption = "Di&splay Files", .left = 8160,
     .top = 1395, .width = 1320, .height = 315, .tabIndex = 3},
    {.kind = Kind::Label, .name = "lbl_Repfmt_dir", .caption = "Directory Name for Report Format Files :",
     .left = 120, .top = 1860, .width = 7800, .height = 225},
    {.kind = Kind::Label, .name = "lbl_old_Repfmt_dir", .left = 120, .top = 2085, .width = 3900, .height = 315,
     .border = true},
    {.kind = Kind::TextBox, .name = "txt_Repfmt_dir", .left = 4140, .top = 2085, .width = 3900, .height = 315,
     .tabIndex = 4},
    {.kind = Kind::CommandButton, .name = "cmd_Select", .index = 3, .caption = "Dis&play Files", .left = 8160,
     .top = 2085, .width = 1320, .height = 315, .tabIndex = 5},
    {.kind = Kind::Label, .name = "lbl_RepLst_File", .caption = "Report Listing File :",
     .left = 120, .top = 2550, .width = 7800, .height = 225},
    {.kind = Kind::Label, .name = "lbl_old_RepLst_File", .left = 120, .top = 2775, .width = 3900, .height = 315,
     .border = true},
    {.kind = Kind::TextBox, .name = "txt_RepLst_File", .left = 4140, .top = 2775, .width = 3900, .height = 315,
     .tabIndex = 6},
    {.kind = Kind::CommandButton, .name = "cmd_Select", .index = 7, .caption = "Disp&lay Files", .left = 8160,
     .top = 2775, .width = 1320, .height = 315, .tabIndex = 7},
    {.kind = Kind::Label, .name = "lbl_user_dir", .caption = "Directory Name for Script files :",
     .left = 120, .top = 3240, .width = 7800, .height = 225},
    {.kind = Kind::Label, .name = "lbl_old_user_dir", .left = 120, .top = 3465, .width = 3900, .height = 315,
     .border = true},
    {.kind = Kind::TextBox, .name = "txt_user_dir", .left = 4140, .top = 3465, .width = 3900, .height = 315,
     .tabIndex = 8},
    {.kind = Kind::CommandButton, .name = "cmd_Select", .index = 4, .caption = "Disp&lay Files", .left = 8160,
     .top = 3465, .width = 1320, .height = 315, .tabIndex = 9},
    {.kind = Kind::Label, .name = "lbl_CrTermInv_File", .caption = "File to Create Invoices for Terms:",
     .left = 120, .top = 3930, .width = 7800, .height = 225},
    {.kind = Kind::Label, .name = "lbl_old_CrTermInv_File", .left = 120, .top = 4155, .width = 3900, .height = 315,
     .border = true},
    {.kind = Kind::TextBox, .name = "txt_CrTermInv_File", .left = 4140, .top = 4155, .width = 3900, .height = 315,
     .tabIndex = 10},
    {.kind = Kind::CommandButton, .name = "cmd_Select", .index = 1, .caption = "D&isplay Files", .left = 8160,
     .top = 4155, .width = 1320, .height = 315, .tabIndex = 11},
    {.kind = Kind::Label, .name = "lbl_CrActInv_File", .caption = "File to Create Invoices for Activities :",
     .left = 120, .top = 4620, .width = 7800, .height = 225},
    {.kind = Kind::Label, .name = "lbl_old_CrActInv_File", .left = 120, .top = 4845, .width = 3900, .height = 315,
     .border = true},
    {.kind = Kind::TextBox, .name = "txt_CrActInv_File", .left = 4140, .top = 4845, .width = 3900, .height = 315,
     .tabIndex = 12},
    {.kind = Kind::CommandButton, .name = "cmd_Select", .index = 6, .caption = "D&isplay Files", .left = 8160,
     .top = 4845, .width = 1320, .height = 315, .tabIndex = 13},
    {.kind = Kind::Label, .name = "lbl_CrCosts_File", .caption = "File to Calculate the Course Costs :",
     .left = 120, .top = 5310, .width = 7800, .height = 225},
    {.kind = Kind::Label, .name = "lbl_Old_CrCosts_File", .left = 120, .top = 5535, .width = 3900, .height = 315,
     .border = true},
    {.kind = Kind::TextBox, .name = "txt_CrCosts_File", .left = 4140, .top = 5535, .width = 3900, .height = 315,
     .tabIndex = 14},
    {.kind = Kind::CommandButton, .name = "cmd_Select", .index = 5, .caption = "D&isplay Files", .left = 8160,
     .top = 5535, .width = 1320, .height = 315, .tabIndex = 15},
    {.kind = Kind::CommandButton, .name = "cmd_Reject", .caption = "Use Current &Values", .left = 2280,
     .top = 6120, .width = 2160, .height = 495, .tabIndex = 16, .isDefault = true},
    {.kind = Kind::CommandButton, .name = "cmd_Accept", .caption = "Use &New Values", .left = 5160, .top = 6120,
     .width = 2160, .height = 495, .tabIndex = 17},
    // Pressed by the "E&xit" menu; it holds the exit logic.
    {.kind = Kind::CommandButton, .name = "cmd_Exit", .caption = "exit", .left = 8160, .top = 6120, .width = 1320,
     .height = 495, .tabIndex = 18, .visible = false},
};

const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Help", .caption = "&Help"},
};

constexpr qint32 kHelpContext = 1050;
// Names this screen as the source in the reports it makes through Report_Error.
const QString kModule = QStringLiteral("fchdflt");

using Row_Id = frm_Change_Defaults::Row_Id;

// What a row asks of the chooser: a file name not yet taken, a file that is there, or a directory.
// cmd_Select_Click turns the value into the flags of File_Request.
enum class Request { New_File, Existing_File, Folder };

// Ties together what belongs to one row of the screen. As setting is a pointer to member, the same
// entry can read its field from Default_Values, the settings in force, or from m_values, the
// screen's own copy.
struct Row
{
    // Name of the text box with the new value. Box() dereferences the control it finds by this
    // name, so it has to match a TextBox in kControls.
    const char *box;
    // Name of the label with the current value, to which the same rule applies through Current().
    const char *current;
    int button;                               // index in the cmd_Select array
    QString Default_Values_Record::*setting;
    Request request;
    // A row with one filter leaves the second blank, and the chooser's list leaves blank entries
    // out.
    File_Filter filters[2];
    const char *defaultExt;                   // files only
};

// In the order of Row_Id, top to bottom.
const Row kRows[] = {
    {"txt_logfile", "lbl_old_logfile", 0, &Default_Values_Record::Log_File, Request::New_File,
     {{"Log Files (*.log)", "*.log"}, {"All Files (*.*)", "*.*"}}, "log"},
    {"txt_Report_dir", "lbl_old_report_dir", 2, &Default_Values_Record::Report_Dir, Request::Folder,
     {{"All Files (*.*)", "*.*"}, {}}, nullptr},
    {"txt_Repfmt_dir", "lbl_old_Repfmt_dir", 3, &Default_Values_Record::Report_Format_Dir, Request::Folder,
     {{"Report Files (*.rpt)", "*.rpt"}, {"All Files (*.*)", "*.*"}}, nullptr},
    {"txt_RepLst_File", "lbl_old_RepLst_File", 7, &Default_Values_Record::Report_List_File, Request::Existing_File,
     {{"list Files (*.lst)", "*.lst"}, {"All Files (*.*)", "*.*"}}, "lst"},
    {"txt_user_dir", "lbl_old_user_dir", 4, &Default_Values_Record::Script_Dir, Request::Folder,
     {{"Script Files (*.sql)", "*.sql"}, {"All Files (*.*)", "*.*"}}, nullptr},
    {"txt_CrTermInv_File", "lbl_old_CrTermInv_File", 1, &Default_Values_Record::Term_Invoice_Script,
     Request::Existing_File, {{"Script Files (*.sql)", "*.sql"}, {"All Files (*.*)", "*.*"}}, "sql"},
    {"txt_CrActInv_File", "lbl_old_CrActInv_File", 6, &Default_Values_Record::Activity_Invoice_Script,
     Request::Existing_File, {{"Script Files (*.sql)", "*.sql"}, {"All Files (*.*)", "*.*"}}, "sql"},
    {"txt_CrCosts_File", "lbl_Old_CrCosts_File", 5, &Default_Values_Record::Course_Costs_Script,
     Request::Existing_File, {{"Script Files (*.sql)", "*.sql"}, {"All Files (*.*)", "*.*"}}, "sql"},
};

// The loops over the rows walk this list, so a row left out here would get no key handler, no
// value and no test for changes.
constexpr Row_Id kAllRows[] = {frm_Change_Defaults::Log_Row, frm_Change_Defaults::Report_Dir_Row,
                               frm_Change_Defaults::Report_Format_Row, frm_Change_Defaults::Report_List_Row,
                               frm_Change_Defaults::Script_Dir_Row, frm_Change_Defaults::Term_Script_Row,
                               frm_Change_Defaults::Activity_Script_Row, frm_Change_Defaults::Costs_Script_Row};

// The id serves as a plain index with no range check, so the ids must count from 0 in step with
// kRows.
const Row &rowOf(Row_Id row) { return kRows[row]; }

// The folder of a file, for the log file row's start: the file's folder parts.
QString folderOf(const QString &path)
{
    File_Name_Parts parts;
    Glob_Split_File_Name(path, parts);
    // For /var/app.log the folder is /var. A file right under the root, such as /app.log, has an
    // empty Dir, and its folder is then the separator itself.
    return parts.Dir.isEmpty() && !parts.Sep.isEmpty() ? parts.Sep : parts.Drive + parts.Colon + parts.Dir;
}

} // namespace

frm_Change_Defaults::frm_Change_Defaults() : Screen(kScreen, kControls, kMenus)
{
    // The handler takes row by value, as the loop variable is gone by the time a key is pressed.
    for (const Row_Id row : kAllRows) {
        onKeyDown(QString::fromLatin1(rowOf(row).box),
                  [this, row](int &keyCode, int) { Box_KeyDown(row, keyCode); });
    }
    onClick("cmd_Select", [this](int index) { cmd_Select_Click(index); });
    // Keeping the current values drops what was typed without a question, unlike cmd_Exit_Click.
    onClick("cmd_Reject", [this] { Screens::unload(*this); });
    onClick("cmd_Accept", [this] { cmd_Accept_Click(); });
    onClick("cmd_Exit", [this] { cmd_Exit_Click(); });
    onClick("mnu_Exit", [this] { button("cmd_Exit")->click(); });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, kHelpContext); });
}

void frm_Change_Defaults::load()
{
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
    for (const Row_Id row : kAllRows)
        Current(row).setShowsEnd(true);   // a long path shows its file name
    // Arms activate(), which fills the rows once after each load.
    m_firstActivation = bx::kTrue16;
}

void frm_Change_Defaults::activate()
{
    // Later activations (back from the chooser) keep what the user typed.
    if (!m_firstActivation)
        return;
    // Cleared before the values are read, so an activation that comes during the read does not
    // start a second one.
    m_firstActivation = bx::kFalse16;
    Load_Default_Values();
}

void frm_Change_Defaults::closeEvent(QCloseEvent *event)
{
    // The window manager's close is "E&xit": it asks when a row is changed.
    event->ignore();
    // The ignored event leaves the window standing until cmd_Exit_Click unloads it. On a screen
    // already unloaded, or while the program shuts down, the question must not appear, so the
    // close request is then simply dropped.
    if (Screens::isLoaded(*this) && !Screens::shuttingDown())
        cmd_Exit_Click();
}

TextBox &frm_Change_Defaults::Box(Row_Id row) const { return *textBox(QString::fromLatin1(rowOf(row).box)); }
Label &frm_Change_Defaults::Current(Row_Id row) const { return *label(QString::fromLatin1(rowOf(row).current)); }

// The store as it stands, read without the first-run question: this screen
// never writes the first-run defaults.
void frm_Change_Defaults::Load_Default_Values()
{
    // The values go into m_values and not into Default_Values, so reading the store here leaves
    // the settings in force alone.
    Glob_Read_Defaults(m_values);
    for (const Row_Id row : kAllRows) {
        const QString value = m_values.*rowOf(row).setting;
        // Both columns get the same text, so no row counts as changed afterwards. After a failed
        // save this also replaces what the user had typed.
        Current(row).setCaption(value);
        Box(row).setText(value);
    }
}

bool frm_Change_Defaults::Row_Changed(Row_Id row) const
{
    // Blanks at either end do not count: a box holding a path with a trailing blank equals the
    // same path without it, and leaving the screen raises no question.
    return bx::trimBlanks(Box(row).text()) != bx::trimBlanks(Current(row).caption());
}

bool frm_Change_Defaults::Any_Row_Changed() const
{
    for (const Row_Id row : kAllRows) {
        if (Row_Changed(row))
            return true;
    }
    return false;
}

void frm_Change_Defaults::cmd_Select_Click(int index)
{
    // Log_Row stands if no row has the index. The loop need not stop at a match, as the button
    // numbers in kRows are all different.
    Row_Id row = Log_Row;
    for (const Row_Id candidate : kAllRows) {
        if (rowOf(candidate).button == index)
            row = candidate;
    }
    const Row &entry = rowOf(row);

    File_Request.Existing_Only = bx::kFalse16;
    File_Request.Removable_Drives_Only = bx::kFalse16;
    File_Request.Removable_Dirs_Only = bx::kFalse16;
    // The filters are part of the shared request, so all four slots are blanked first; otherwise
    // entries 2 and 3 of an earlier request would still be offered.
    File_Request.Filters.fill(File_Filter());
    File_Request.Filters[0] = entry.filters[0];
    File_Request.Filters[1] = entry.filters[1];
    // The chooser starts at the setting in force, not at what the box holds.
    const QString setting = Default_Values.*entry.setting;
    switch (entry.request) {
    // A log at /var/app.log opens the chooser in /var, where a new name can be picked.
    // Existing_Only is already off from the lines above.
    case Request::New_File:
        File_Request.Want_File = bx::kTrue16;
        File_Request.New_Only = bx::kTrue16;
        File_Request.Start_Path = folderOf(setting);
        break;
    // New_Only has to be switched off here, as an earlier choice of a log file leaves it on in the
    // shared request.
    case Request::Existing_File:
        File_Request.Want_File = bx::kTrue16;
        File_Request.Existing_Only = bx::kTrue16;
        File_Request.New_Only = bx::kFalse16;
        File_Request.Start_Path = setting;
        break;
    case Request::Folder:   // New_Only and Default_Ext stay as they were
        File_Request.Want_File = bx::kFalse16;
        File_Request.Start_Path = setting;
        break;
    }
    if (entry.defaultExt)
        File_Request.Default_Ext = QString::fromLatin1(entry.defaultExt);

    setHourglass(true);
    // The chooser answers through File_Request as well, so Cancelled and the chosen names are read
    // as soon as showModal returns.
    Screens::showModal(Screens::get<frm_Select_File>());
    if (File_Request.Cancelled != 0)
        return;
    // A folder row takes the directory, the others the full path. The choice is not checked here;
    // that happens on Enter in the box or on accepting.
    Box(row).setText(entry.request == Request::Folder ? File_Request.Chosen_Dir : File_Request.Chosen_Path);
}

// Enter in a box: the row is checked at once; it moves on only when it passes.
void frm_Change_Defaults::Box_KeyDown(Row_Id row, int &keyCode)
{
    if (keyCode != 13)
        return;
    // Zeroed before the check, so that Enter is swallowed even when the row fails.
    keyCode = 0;
    if (Check_Row(row))
        sendTab();
}

qint16 frm_Change_Defaults::Check_Row(Row_Id row)
{
    switch (row) {
    case Log_Row:
        return Check_Log_File();
    case Report_Dir_Row:
    case Report_Format_Row:
    case Script_Dir_Row:
        return Check_Row_Directory(row);
    // The remaining rows are the four file rows, which are checked together: Enter in one of them
    // can put the focus into another whose file is missing.
    default:
        return Check_Script_Files();
    }
}

// The four file rows must name existing files. A missing (or blank) one
// takes the focus without a message.
qint16 frm_Change_Defaults::Check_Script_Files()
{
    // The check stops at the first file that fails, so this order decides which one the user hears
    // of. The report list comes last, although it stands above the three scripts on the screen.
    const struct { Row_Id row; const char *text; } files[] = {
        {Term_Script_Row, "Unexpected error on term file:"},
        {Activity_Script_Row, "Unexpected error on activity file:"},
        {Costs_Script_Row, "Unexpected error on costs file :"},
        {Report_List_Row, "Unexpected error on report list file:"},
    };
    for (const auto &file : files) {
        QString errorText;
        // 1 lets the loop go on to the next file. 2 means that the test itself failed, for
        // instance on a folder; its text is shown and the focus stays where it is.
        switch (Glob_File_Exists(bx::trimBlanks(Box(file.row).text()), errorText)) {
        case 0:
            Box(file.row).setFocus();
            return bx::kFalse16;
        case 2:
            showBox(QString::fromLatin1(file.text) + errorText, MsgStop);
            return bx::kFalse16;
        default:
            break;
        }
    }
    return bx::kTrue16;
}

// A changed folder must exist. Compared and tested as it will be saved, trimmed.
qint16 frm_Change_Defaults::Check_Directory(const QString &current, const QString &newValue)
{
    const QString folder = bx::trimBlanks(newValue);
    // An unchanged folder passes even when it no longer exists, so it does not block changes to
    // other rows. The file rows, by contrast, are tested whether changed or not.
    if (folder == bx::trimBlanks(current))
        return bx::kTrue16;
    // An emptied box is refused here too, as an empty path is not a directory.
    if (!QFileInfo(folder).isDir()) {
        showBox(QStringLiteral("This is not a valid directory."), MsgStop);
        return bx::kFalse16;
    }
    return bx::kTrue16;
}

// Adds the focus to Check_Directory, which gets only the two texts and does not know the box.
qint16 frm_Change_Defaults::Check_Row_Directory(Row_Id row)
{
    if (Check_Directory(Current(row).caption(), Box(row).text()))
        return bx::kTrue16;
    Box(row).setFocus();
    return bx::kFalse16;
}

// A changed log file must be new and must open for appending: it is made
// here, empty. A file made so while the screen is shown passes again.
qint16 frm_Change_Defaults::Check_Log_File()
{
    TextBox &box = Box(Log_Row);
    const QString logFile = bx::trimBlanks(box.text());
    // Two names pass without a test: the current log and one that this screen has already made.
    // Without the second, Enter in the box followed by accepting would be refused, since the first
    // check has created the file.
    if (logFile == bx::trimBlanks(Current(Log_Row).caption()) || m_createdLogFiles.contains(logFile))
        return bx::kTrue16;
    // Shows the message, returns the focus to the box and answers 0, so that each case below can
    // return the result directly.
    const auto refuse = [&box](const QString &message) {
        showBox(message, MsgStop);
        box.setFocus();
        return bx::kFalse16;
    };
    QString errorText;
    // Only the answer 0 goes on to create the file. A blank name also answers 0, which is why the
    // name is tested for being empty before the open.
    switch (Glob_File_Exists(logFile, errorText)) {
    case 1:
        return refuse(QStringLiteral("This file already exists."));
    case 2:
        return refuse(QStringLiteral("This file cannot be opened."));
    default:
        break;
    }
    // NewOnly: a file that appeared meanwhile is never touched.
    QFile file(logFile);
    if (logFile.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::NewOnly))
        return refuse(QStringLiteral("This file cannot be opened."));
    file.close();
    m_createdLogFiles << logFile;
    return bx::kTrue16;
}

void frm_Change_Defaults::cmd_Accept_Click()
{
    // With nothing changed the screen closes without any check, so a stored script whose file is
    // gone does not hold the user here.
    if (!Any_Row_Changed()) {
        Screens::unload(*this);
        return;
    }
    // Every check runs, so that each shows its refusal; the last failing one keeps the focus.
    bool passed = Check_Script_Files();
    // The call stands to the left of the && so that it runs even after an earlier failure; the
    // other way round, the short circuit would skip it.
    passed = Check_Row_Directory(Report_Dir_Row) && passed;
    passed = Check_Row_Directory(Report_Format_Row) && passed;
    passed = Check_Row_Directory(Script_Dir_Row) && passed;
    // A log file that passes is created even when another row has failed. m_createdLogFiles then
    // lets it through on the next attempt.
    passed = Check_Log_File() && passed;
    if (!passed)
        return;

    const bool logChanged = Row_Changed(Log_Row);
    // The boxes are trimmed first, so that the texts saved are the ones the checks have tested.
    for (const Row_Id row : kAllRows)
        Box(row).setText(bx::trimBlanks(Box(row).text()));
    // The texts go in by position and not in screen order: the report list is third and the log
    // file fifth. All eight are plain texts, so the compiler would not notice a swapped pair.
    if (!Save_Default_Values(Box(Report_Dir_Row).text(), Box(Report_Format_Row).text(),
                             Box(Report_List_Row).text(), Box(Script_Dir_Row).text(), Box(Log_Row).text(),
                             Box(Term_Script_Row).text(), Box(Activity_Script_Row).text(),
                             Box(Costs_Script_Row).text(), m_values)) {
        Load_Default_Values();   // show what the store now holds
        return;
    }
    if (logChanged) {
        // Told to the old log, then the new one is in force.
        Report_Error(300000, QStringLiteral("Logfile changed to ") + Box(Log_Row).text(), 64, kModule, QString());
        // Switched between the two reports, so that the note on the replaced defaults already goes
        // to the new log.
        Log_File_Path = Box(Log_Row).text();
    }
    Report_Error(300000, QStringLiteral("Default values replaced"), 64, kModule, QString());

    // The settings in force are renewed only after the save has succeeded, so a failed one leaves
    // them untouched. They come from m_values, the record handed to Save_Default_Values, and are
    // trimmed again on the way.
    Default_Values.Log_File = bx::trimBlanks(m_values.Log_File);
    Default_Values.Report_Dir = bx::trimBlanks(m_values.Report_Dir);
    Default_Values.Report_Format_Dir = bx::trimBlanks(m_values.Report_Format_Dir);
    Default_Values.Script_Dir = bx::trimBlanks(m_values.Script_Dir);
    Default_Values.Term_Invoice_Script = bx::trimBlanks(m_values.Term_Invoice_Script);
    Default_Values.Activity_Invoice_Script = bx::trimBlanks(m_values.Activity_Invoice_Script);
    Default_Values.Course_Costs_Script = bx::trimBlanks(m_values.Course_Costs_Script);
    Default_Values.Report_List_File = bx::trimBlanks(m_values.Report_List_File);
    Screens::unload(*this);
}

void frm_Change_Defaults::cmd_Exit_Click()
{
    if (Any_Row_Changed()) {
        showBox(QStringLiteral("There are unsaved changes.\r\nDo you still wish to Exit?"), MsgExclamationYesNo);
        // showBox leaves its answer in Msg_Reply. Any answer but Yes keeps the screen open, with
        // the typed values still in the boxes.
        if (Msg_Reply != ReplyYes)
            return;
    }
    Screens::unload(*this);
}
