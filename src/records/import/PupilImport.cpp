/*
 * Lays out the import screen and runs the import from it. cmd_Add_Click reads the whole file, then
 * takes one record at a time from ImportFileReader, keeps it in Import_Record and hands it to
 * Import_One_Record, which stores it. Everything runs on the screen's own thread, so clicks are
 * heard during a run when the loop calls processEvents or a message is open. The handlers do not
 * break into a record: they set Stop_Processing, which the loop tests before the next one.
 * Is_Processing marks a run in progress and keeps the Exit menu from closing the screen under it.
 */
#include "records/import/PupilImport.h"

#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "records/import/ImportFile.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/screens/LogViewer.h"
#include "shell/screens/SelectFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

using namespace bx::forms;
using bx::records::ImportFileReader;

namespace {

const QString kModule = QStringLiteral("fpupimp");
using bx::kCrLf;
const QString kImportExt = QStringLiteral("csv");

const ScreenSpec kScreen{.name = "frm_Pupil_Import", .caption = "Import Pupil Details", .left = 60, .top = 300,
                         .width = 9480, .height = 6060, .controlBox = false, .minButton = false};

// The detail rows: 330 twips apart from the top of the first; pupil fields on
// the left, references and family fields on the right.
constexpr int kRow0 = 1560;
constexpr int kRowStep = 330;
// Row 12, the lowest, starts at 1560 + 12 * 330 = 5520. With boxes 300 high, 30 twips stay free
// between rows.
constexpr int row(int n) { return kRow0 + n * kRowStep; }
constexpr int kBoxHeight = 300;
constexpr int kLabelDrop = 45;   // a label's top below its box's, so their texts line up
constexpr int kLeftLabel = 120, kLeftBox = 1860, kLeftWidth = 2700;
constexpr int kRightLabel = 4740, kRightBox = 6240, kRightWidth = 3120;
constexpr int kShortWidth = 1320;
// Two reference boxes share one row: the first ends at 6240 + 1530 = 7770 and the second starts at
// 6240 + 3120 - 1530 = 7830, level with the right edge of the wider boxes.
constexpr int kRefWidth = 1530;

#define BOX(boxName, x, r, w) \
    {.kind = Kind::TextBox, .name = boxName, .left = x, .top = row(r), .width = w, .height = kBoxHeight}
#define LABEL(labelName, text, x, r) \
    {.kind = Kind::Label, .name = labelName, .caption = text, .left = x, .top = row(r) + kLabelDrop, \
     .width = 1600, .height = 255}

// The names here are looked up as strings by the handlers and through kFieldBoxes, so a box has to
// be renamed in both places. Show_Detail_Fields also walks this table, and a label added here is
// shown and hidden with the details unless it is excluded there.
const ControlSpec kControls[] = {
    {.kind = Kind::Label, .name = "lbl_File_Name", .caption = "File Name :", .left = 120, .top = 180,
     .width = 1000, .height = 255},
    {.kind = Kind::TextBox, .name = "txt_File_Name", .left = 1140, .top = 135, .width = 6360, .height = 315},
    {.kind = Kind::CommandButton, .name = "cmd_Select", .caption = "Display &Files", .left = 7680, .top = 105,
     .width = 1680, .height = 375},
    {.kind = Kind::CommandButton, .name = "cmd_Add", .caption = "&Add Pupils", .left = 7680, .top = 585,
     .width = 1680, .height = 375},
    {.kind = Kind::CommandButton, .name = "cmd_Cancel", .caption = "&Cancel", .left = 7680, .top = 1005,
     .width = 1680, .height = 375},
    {.kind = Kind::Frame, .name = "fra_Status", .caption = "Status Message", .left = 120, .top = 570,
     .width = 7380, .height = 810},
    {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 330, .width = 7140, .height = 315,
     .container = "fra_Status", .tabStop = false, .locked = true},

    // The 27 fields in file order, each with its label.
    LABEL("lbl_First_Name", "Pupil First Name :", kLeftLabel, 0),
    BOX("txt_First_Name", kLeftBox, 0, kLeftWidth),
    LABEL("lbl_Family_Name", "Family Name", kLeftLabel, 1),
    BOX("txt_Family_Name", kLeftBox, 1, kLeftWidth),
    LABEL("lbl_Alt_Surname", "Alternative Surname", kLeftLabel, 2),
    BOX("txt_Alt_Surname", kLeftBox, 2, kLeftWidth),
    LABEL("lbl_BirthDate", "Date of Birth", kLeftLabel, 3),
    BOX("txt_BirthDate", kLeftBox, 3, kShortWidth),
    LABEL("lbl_Gender", "Gender", kLeftLabel, 4),
    BOX("txt_Gender", kLeftBox, 4, 420),
    LABEL("lbl_P_Marker", "Pupil Marker", kLeftLabel, 5),
    BOX("txt_P_Marker", kLeftBox, 5, kShortWidth),
    LABEL("lbl_Medical", "Medical Info", kLeftLabel, 6),
    BOX("txt_Medical", kLeftBox, 6, kLeftWidth),
    LABEL("lbl_Special", "Special Needs", kLeftLabel, 7),
    BOX("txt_Special", kLeftBox, 7, kLeftWidth),
    LABEL("lbl_E_Mail", "E-mail", kLeftLabel, 8),
    BOX("txt_E_Mail", kLeftBox, 8, kLeftWidth),
    LABEL("lbl_Ethnicity", "Ethnicity", kLeftLabel, 9),
    BOX("txt_Ethnicity", kLeftBox, 9, kLeftWidth),
    LABEL("lbl_Pupil_Notes", "Pupil Notes", kLeftLabel, 10),
    BOX("txt_Pupil_Notes", kLeftBox, 10, kLeftWidth),
    LABEL("lbl_Refs", "Official References", kRightLabel, 0),
    BOX("txt_Ref1", kRightBox, 0, kRefWidth),
    BOX("txt_Ref2", kRightBox + kRightWidth - kRefWidth, 0, kRefWidth),
    BOX("txt_Ref3", kRightBox, 1, kRefWidth),
    BOX("txt_Ref4", kRightBox + kRightWidth - kRefWidth, 1, kRefWidth),
    LABEL("lbl_StartDate", "Start Date", kLeftLabel, 11),
    BOX("txt_StartDate", kLeftBox, 11, kShortWidth),
    LABEL("lbl_Regn_Fee", "Registration", kLeftLabel, 12),
    BOX("txt_Regn_Fee", kLeftBox, 12, kLeftWidth),
    LABEL("lbl_Address", "Address 1", kRightLabel, 2),
    BOX("txt_Address", kRightBox, 2, kRightWidth),
    LABEL("lbl_Address2", "Address 2", kRightLabel, 3),
    BOX("txt_Address2", kRightBox, 3, kRightWidth),
    LABEL("lbl_Address3", "Address 3", kRightLabel, 4),
    BOX("txt_Address3", kRightBox, 4, kRightWidth),
    LABEL("lbl_Address4", "Address 4", kRightLabel, 5),
    BOX("txt_Address4", kRightBox, 5, kRightWidth),
    LABEL("lbl_PostCode", "Post Code", kRightLabel, 6),
    BOX("txt_PostCode", kRightBox, 6, kShortWidth),
    LABEL("lbl_Phone_1", "Phone 1", kRightLabel, 7),
    BOX("txt_Phone_1", kRightBox, 7, kRightWidth),
    LABEL("lbl_Phone_2", "Phone 2", kRightLabel, 8),
    BOX("txt_Phone_2", kRightBox, 8, kRightWidth),
    LABEL("lbl_Notes", "Family Notes", kRightLabel, 9),
    BOX("txt_Notes", kRightBox, 9, kRightWidth),
    LABEL("lbl_F_Marker", "Family Marker", kRightLabel, 10),
    BOX("txt_F_Marker", kRightBox, 10, kShortWidth),
    LABEL("lbl_Correspondence", "Write to", kRightLabel, 11),
    BOX("txt_Correspondence", kRightBox, 11, kRightWidth),
};

#undef BOX
#undef LABEL

const MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_view_log", .caption = "&View Log"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// The box of each field, in file order.
const char *const kFieldBoxes[bx::records::kImportFieldCount] = {
    "txt_First_Name", "txt_Family_Name", "txt_Alt_Surname", "txt_BirthDate", "txt_Gender", "txt_P_Marker",
    "txt_Medical", "txt_Special", "txt_E_Mail", "txt_Ethnicity", "txt_Pupil_Notes", "txt_Ref1", "txt_Ref2",
    "txt_Ref3", "txt_Ref4", "txt_StartDate", "txt_Regn_Fee", "txt_Address", "txt_Address2", "txt_Address3",
    "txt_Address4", "txt_PostCode", "txt_Phone_1", "txt_Phone_2", "txt_Notes", "txt_F_Marker",
    "txt_Correspondence",
};

// The boxes that stay in view while a file is read.
bool alwaysShown(int field)
{
    // These are the same four fields that Show_Record_Fields refreshes during a run; a box added
    // to one list belongs in the other too, or it would stay in view with old text.
    return field == frm_Pupil_Import::First_Name || field == frm_Pupil_Import::Family_Name
        || field == frm_Pupil_Import::BirthDate || field == frm_Pupil_Import::StartDate;
}

// Why a file could not be opened, numbered as the program's file errors are.
Pending_Error openFailure(const QFile &file)
{
    const QFileInfo info(file.fileName());
    // The folder test comes first because a folder also passes the exists test further down.
    if (info.isDir())
        return {75, QStringLiteral("Path/File access error")};
    // A missing file gives 53 when its folder is there and 76 when the folder is missing too.
    if (!info.exists())
        return QFileInfo(info.absolutePath()).isDir() ? Pending_Error{53, QStringLiteral("File not found")}
                                                      : Pending_Error{76, QStringLiteral("Path not found")};
    if (file.error() == QFileDevice::PermissionsError)
        return {70, QStringLiteral("Permission denied")};
    return {75, QStringLiteral("Path/File access error")};
}

} // namespace

frm_Pupil_Import::frm_Pupil_Import() : Screen(kScreen, kControls, kMenus)
{
    // Import_Record has its 27 entries from the start, so that indexing it by Import_Field is
    // valid before a record has been read.
    for (int i = 0; i < bx::records::kImportFieldCount; ++i)
        Import_Record << QString();
    onClick("cmd_Select", [this] { cmd_Select_Click(); });
    onClick("cmd_Add", [this] { cmd_Add_Click(); });
    onClick("cmd_Cancel", [this] { cmd_Cancel_Click(); });
    onClick("mnu_Exit", [this] { mnu_Exit_Click(); });
    onClick("mnu_view_log", [this] { mnu_view_log_Click(); });
}

void frm_Pupil_Import::load()
{
    Glob_Setup_Form(*this, bx::kTrue16, Form_Back_Colour);
    frame("fra_Status")->setBackColour(Form_Back_Colour);
    textBox("txt_Status")->setText(QString());
    Show_Detail_Fields(false);
    Stop_Processing = false;
    Is_Processing = false;
    Is_Header_Record = false;
}

void frm_Pupil_Import::unload(bool &cancel)
{
    Q_UNUSED(cancel)
    // Only the program's shutdown unloads the screen during a run: the run ends then.
    Stop_Processing = true;
}

void frm_Pupil_Import::cmd_Select_Click()
{
    // File_Request is shared with the file chooser: the request is filled in here, and the answer
    // is read from the same object once the modal screen has closed. Emptying Filters first
    // removes entries left by an earlier request.
    File_Request.Filters = {};
    File_Request.Start_Path = Default_Values.Default_Database;
    File_Request.Want_File = bx::kTrue16;
    File_Request.Existing_Only = bx::kTrue16;
    File_Request.New_Only = bx::kFalse16;
    File_Request.Removable_Drives_Only = bx::kFalse16;
    File_Request.Removable_Dirs_Only = bx::kFalse16;
    File_Request.Filters[0] = {QStringLiteral("Pupil Import Files (*.") + kImportExt + QStringLiteral(")"),
                               QStringLiteral("*.") + kImportExt};
    File_Request.Filters[1] = {QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")};
    File_Request.Default_Ext = kImportExt;

    setHourglass(true);
    Screens::showModal(Screens::get<frm_Select_File>());
    // Cancelling the chooser empties the box, even if it held a name before.
    textBox("txt_File_Name")->setText(File_Request.Cancelled ? QString() : File_Request.Chosen_Path);
}

void frm_Pupil_Import::cmd_Add_Click()
{
    const QString fileName = textBox("txt_File_Name")->text();
    // Blanks are trimmed for this test alone; the name is opened exactly as typed.
    if (bx::trimBlanks(fileName).isEmpty()) {
        bx::showBox(QStringLiteral("Please choose a file to read pupils from"), MsgOk);
        return;
    }

    Stop_Processing = false;
    Record_Count = 0;
    Is_Processing = true;
    // The name is copied because the box can still be edited while the run handles events;
    // messages go on naming the file that was opened.
    m_runFileName = fileName;
    // Dropping the queries of the last run makes each one be prepared afresh on its first use in
    // this run.
    m_queries = {};

    // The file is read whole at the start: its encoding is decided for the
    // file as a whole. Nothing locks it.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Report_Error(0, QStringLiteral("Cannot open file ") + fileName, MsgOk, kModule, QString(), openFailure(file));
        // End_Run is not needed here, as the Add button has not been disabled yet.
        Is_Processing = false;
        return;
    }
    ImportFileReader reader(bx::records::decodeImportText(file.readAll()));
    file.close();

    // Without this, a click delivered by processEvents below could start a second run inside the
    // first.
    button("cmd_Add")->setEnabled(false);
    // The screen is brought up to date (the record's fields shown and
    // painted, and Cancel, Exit and View Log heard) after the first record
    // and then a few times a second, and shows the record at fault before any
    // message about it: doing so once a record would cost more than the
    // import itself.
    constexpr int kUpdateEveryMs = 250;
    QElapsedTimer sinceUpdate;
    // A stop takes effect between records, so the record in hand is always finished, either stored
    // or refused. hasData stands first in the test and has already moved past blank lines when
    // readRecord is called.
    while (reader.hasData() && !Stop_Processing) {
        // Refused lines and the header are counted too; blank lines are not.
        ++Record_Count;
        QStringList fields;
        if (reader.readRecord(fields) == ImportFileReader::Read::Unfinished) {
            Abandon_Run(fields);
            return;
        }
        if (fields.size() != bx::records::kImportFieldCount) {
            // A record is one line: a line of the wrong length is refused on
            // its own, and the lines after it are read as they stand.
            Report_Import_Error(fields.size() < bx::records::kImportFieldCount
                                    ? QStringLiteral("Couldn't read a full line of data in file: %1 fields instead of %2")
                                          .arg(fields.size()).arg(bx::records::kImportFieldCount)
                                    : QStringLiteral("Too many fields in the line: %1 fields instead of %2")
                                          .arg(fields.size()).arg(bx::records::kImportFieldCount));
        } else {
            // Assigned only when the line has exactly 27 fields, which keeps every Import_Field
            // index valid.
            Import_Record = fields;
            if (Record_Count == 1)
                Ask_Header_Question();
            else
                Is_Header_Record = false;
            // Cancel in the header question sets Stop_Processing, and the first record must then
            // not be stored.
            if (!Stop_Processing && !Is_Header_Record)
                Import_One_Record();
        }
        // The timer is invalid until its first start, which makes the first record refresh the
        // screen at once. After that, records finished within 250 ms of the last refresh pass
        // without one.
        if (!sinceUpdate.isValid() || sinceUpdate.elapsed() >= kUpdateEveryMs) {
            Show_Record_Fields();
            QCoreApplication::processEvents();
            sinceUpdate.start();
        }
    }
    // The last records may have fallen between two refreshes, so the boxes are brought level with
    // the final one.
    Show_Record_Fields();

    setHourglass(false);
    if (Stop_Processing)
        textBox("txt_Status")->setText(QStringLiteral("Import Cancelled"));
    // Both tests can hold: when the stop came on the last record, nothing is left to read and this
    // text replaces "Import Cancelled". A file with no data ends here as well.
    if (!reader.hasData())
        textBox("txt_Status")->setText(QStringLiteral("File ") + m_runFileName + QStringLiteral(" processed"));
    End_Run();
}

void frm_Pupil_Import::Ask_Header_Question()
{
    Show_Whole_Record();
    textBox("txt_Status")->setText(QStringLiteral("Check that the record has been read correctly"));
    // A named local, so that it lasts until the function returns and is in force while the message
    // is open.
    const KeepClear recordStaysReadable(recordArea());
    const int reply = messageBox(
        QStringLiteral("Is this the header record?") + kCrLf + QStringLiteral("Or Press Cancel to Stop processing"),
        MsgYesNoCancel, App_Title);
    Msg_Reply = qint16(reply);
    Is_Header_Record = false;
    if (reply == ReplyCancel) {
        Stop_Processing = true;
    } else {
        // Yes makes the loop skip this record; No lets it be imported like any other.
        Is_Header_Record = reply == ReplyYes;
        setHourglass(true);
    }
    Show_Detail_Fields(false);
    textBox("txt_Status")->setText(QString());
}

// The file ended inside a record: the records before it stay stored.
void frm_Pupil_Import::Abandon_Run(const QStringList &fieldsRead)
{
    // The answer to this question makes no difference here, since the text has run out and the run
    // ends either way.
    Report_Import_Error(QStringLiteral("Couldn't read a full line of data in file"));
    textBox("txt_Status")->setText(QStringLiteral("File ") + m_runFileName + QStringLiteral(" abandoned"));
    End_Run();
    setHourglass(false);
    // Both limits are needed: the broken record may have fewer whole fields than 27, or more, and
    // those beyond the last box are dropped.
    for (int i = 0; i < fieldsRead.size() && i < Import_Record.size(); ++i)
        Import_Record[i] = fieldsRead.at(i);
    Show_Whole_Record();
}

// Shared by the two ways out of a run that has begun reading, the normal end and Abandon_Run.
void frm_Pupil_Import::End_Run()
{
    Is_Processing = false;
    button("cmd_Add")->setEnabled(true);
}

void frm_Pupil_Import::Show_Record_Fields()
{
    if (Import_Record.size() < bx::records::kImportFieldCount)
        return;   // no record read yet
    for (const Import_Field shown : {First_Name, Family_Name, BirthDate, StartDate})
        textBox(QString::fromLatin1(kFieldBoxes[shown]))->setText(field(shown));
}

// Returns normally whatever the answer is, so the caller has to leave the record itself. showBox
// leaves the reply in Msg_Reply, which is read straight after it.
void frm_Pupil_Import::Report_Import_Error(const QString &text)
{
    Show_Record_Fields();
    const QString problem = QStringLiteral("Error detected in Import File ") + m_runFileName
        + QStringLiteral(" at line ") + QString::number(Record_Count) + kCrLf + text;
    bx::showBox(problem + kCrLf + QStringLiteral("Contine?"), MsgExclamationYesNo);
    if (Msg_Reply == ReplyNo) {
        // After No the problem is not passed to Report_Error; the run just stops.
        Stop_Processing = true;
        return;
    }
    Report_Error(200000, problem, MsgOk, kModule, QString());
}

void frm_Pupil_Import::cmd_Cancel_Click()
{
    bx::showBox(QStringLiteral("Do you wish to stop processing?"), MsgQuestionYesNo);
    // Pressed while no run is going on, this has no lasting effect, because cmd_Add_Click resets
    // the flag when it starts.
    if (Msg_Reply == ReplyYes)
        Stop_Processing = true;
}

void frm_Pupil_Import::mnu_Exit_Click()
{
    // During a run this handler is called from inside the loop of cmd_Add_Click, which still uses
    // the screen's controls when it returns.
    if (!Is_Processing) {
        Screens::unload(*this);
        return;
    }
    bx::showBox(QStringLiteral("Cannot exit yet, still processing ") + QStringLiteral("a file") + kCrLf
                    + QStringLiteral("Press Cancel to stop"),
                MsgOk);
}

void frm_Pupil_Import::mnu_view_log_Click()
{
    // Opened during a run, the log holds up the import until it is closed, because the loop is
    // waiting for processEvents to return.
    Screens::showModal(Screens::get<frm_auditlog>());
}

void frm_Pupil_Import::Show_Detail_Fields(bool visible)
{
    for (int i = 0; i < bx::records::kImportFieldCount; ++i) {
        if (!alwaysShown(i))
            textBox(QString::fromLatin1(kFieldBoxes[i]))->setVisible(visible);
    }
    // Labels are picked by kind, so those of the four boxes that stay in view are hidden too. The
    // label of the file name is left out because its box is always in use.
    for (const ControlSpec &spec : kControls) {
        if (spec.kind == Kind::Label && QLatin1String(spec.name) != QLatin1String("lbl_File_Name"))
            label(QString::fromLatin1(spec.name))->setVisible(visible);
    }
}

QRect frm_Pupil_Import::recordArea() const
{
    QRect area;
    for (int i = 0; i < bx::records::kImportFieldCount; ++i) {
        const QWidget *box = textBox(QString::fromLatin1(kFieldBoxes[i]))->widget();
        // Global coordinates make the area independent of the container each box sits in. Uniting
        // with the null rectangle at the start gives the first box itself, and the result is the
        // smallest rectangle round all 27.
        area |= QRect(box->mapToGlobal(QPoint(0, 0)), box->size());
    }
    return area;
}

void frm_Pupil_Import::Show_Whole_Record()
{
    // The boxes are filled before they are shown, so that they do not appear with the text of an
    // earlier record.
    for (int i = 0; i < bx::records::kImportFieldCount; ++i)
        textBox(QString::fromLatin1(kFieldBoxes[i]))->setText(Import_Record.at(i));
    Show_Detail_Fields(true);
}
