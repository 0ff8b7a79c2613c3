/*
 * Lets the user pick a folder, an existing file or a new file name; the request and the answer
 * both travel in the global File_Request record. Loading sets the caption and the visible boxes,
 * activation fills the file types and opens the start folder, and Select or Cancel writes the
 * answer before unloading the screen. Change handlers keep the lists in step: a new drive moves
 * the folder list, and a new folder moves the file list and then the drive list. A refused or
 * failed change is undone by setting the list back from the next one in that chain. While m_busy
 * is raised, the handlers skip their removable-disc checks.
 */
#include "shell/screens/SelectFile.h"

#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "platform/ApplicationFolder.h"
#include "platform/Drives.h"
#include "shell/ErrorReport.h"
#include "shell/FileNames.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

using namespace bx::forms;
using bx::showBox;

namespace {

const ScreenSpec kScreen{.name = "frm_Select_File", .caption = "Select a New File", .left = 1200, .top = 1200,
                         .width = 7200, .height = 5160, .controlBox = false, .minButton = false};

// The name strings are the keys by which the constructor attaches handlers and the methods look up
// controls, so a control renamed here must be renamed there too.
const ControlSpec kControls[] = {
    {.kind = Kind::Label, .name = "lbl_Existing_Files", .caption = "Existing Files :", .left = 120, .top = 120,
     .width = 3300, .height = 240},
    {.kind = Kind::FileList, .name = "lst_File", .left = 120, .top = 360, .width = 3300, .height = 2640,
     .tabIndex = 1},
    {.kind = Kind::DriveList, .name = "lst_Drive", .left = 3660, .top = 360, .width = 3420, .height = 315,
     .tabIndex = 4},
    {.kind = Kind::FolderList, .name = "lst_Directory", .left = 3660, .top = 780, .width = 3420, .height = 3555,
     .tabIndex = 5},
    {.kind = Kind::Label, .name = "lbl_File_Type", .caption = "Files of Type :", .left = 120, .top = 3120,
     .width = 3300, .height = 240},
    {.kind = Kind::ComboBox, .name = "cmb_file_type", .left = 120, .top = 3360, .width = 3300, .height = 315,
     .tabIndex = 2, .style = DropDownList},
    {.kind = Kind::Label, .name = "lbl_New_Name", .caption = "New File Name:", .left = 120, .top = 3780,
     .width = 3300, .height = 240},
    {.kind = Kind::TextBox, .name = "txt_New_File", .left = 120, .top = 4020, .width = 3300, .height = 315,
     .tabIndex = 0},
    {.kind = Kind::CommandButton, .name = "cmd_Select", .caption = "&Select", .left = 1920, .top = 4560,
     .width = 1215, .height = 420, .tabIndex = 6},
    {.kind = Kind::CommandButton, .name = "cmd_Cancel", .caption = "&Cancel", .left = 3960, .top = 4560,
     .width = 1215, .height = 420, .tabIndex = 7, .isCancel = true},
};

const MenuSpec kMenus[] = {
    {.name = "mnu_exit", .caption = "Exit", .enabled = false},
    {.name = "mnu_Help", .caption = "&Help"},
};

constexpr qint32 kHelpContext = 1090;
const QString kModule = QStringLiteral("ffilesel");
const QString kAllFiles = QStringLiteral("*.*");

// The four kinds of request that the flags in File_Request can express. The mode is not stored: it
// is worked out again on loading and on Select, so those flags must stay unchanged while the
// chooser is open.
enum class Mode { ExistingFile, NewFile, ExistingOrNewFile, Folder };

Mode requestMode()
{
    // The order of the tests settles conflicting flags: a folder request ignores the other two,
    // and Existing_Only wins over New_Only.
    if (File_Request.Want_File == 0)
        return Mode::Folder;
    if (File_Request.Existing_Only != 0)
        return Mode::ExistingFile;
    return File_Request.New_Only != 0 ? Mode::NewFile : Mode::ExistingOrNewFile;
}

QString captionOf(Mode mode)
{
    switch (mode) {
    case Mode::ExistingFile: return QStringLiteral("Select an Existing File");
    case Mode::Folder: return QStringLiteral("Select a Directory");
    // Both modes that accept a typed name share this caption.
    default: return QStringLiteral("Select a New File");
    }
}

QString joinPath(const QString &folder, const QString &name)
{
    // Avoids a double slash at the root: "/" and "a.sql" give "/a.sql", while "/data" and "a.sql"
    // give "/data/a.sql". An empty name gives the folder with a closing slash, which driveHolding
    // relies on.
    return folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name;
}

// The folder at which the chooser opens: the start path itself when it is a
// folder, else its folder when it names a file (it has an extension), else the
// whole path; a folder that has gone opens its nearest existing parent, and a
// path that is not a full path opens the application folder.
QString startFolder(const QString &startPath)
{
    QString path = bx::trimBlanks(startPath);
    if (!path.startsWith(QLatin1Char('/')))
        path = bx::platform::applicationFolder();
    QString folder = path;
    if (!QFileInfo(path).isDir()) {
        File_Name_Parts parts;
        Glob_Split_File_Name(path, parts);
        // A path with no extension is kept whole even when nothing exists there; the loop below
        // then climbs to a folder that does.
        if (!parts.Dot.isEmpty())
            folder = parts.Dir.isEmpty() ? QStringLiteral("/") : parts.Dir;
    }
    folder = QDir::cleanPath(folder);
    // With "/data/old/x" where only "/data" exists, this tries "/data/old/x", then "/data/old",
    // and stops at "/data". The test for "/" ends the climb when no parent is found.
    while (!QFileInfo(folder).isDir() && folder != QLatin1String("/"))
        folder = QFileInfo(folder).path();
    return folder;
}

// The root of the drive (volume) in the list that holds path.
QString driveHolding(const DriveList &drives, const QString &path)
{
    QString best = QStringLiteral("/");
    for (int i = 0; i < drives.count(); ++i) {
        const QString root = drives.list(i);
        // Roots are compared with a closing slash, so "/media/usb" does not claim
        // "/media/usb2/logs". Since "/" holds every full path, the longest matching root wins.
        if ((path == root || path.startsWith(joinPath(root, QString()))) && root.size() > best.size())
            best = root;
    }
    return best;
}

} // namespace

frm_Select_File::frm_Select_File() : Screen(kScreen, kControls, kMenus)
{
    onClick("cmb_file_type", [this] { cmb_file_type_Click(); });
    onChange("lst_Drive", [this] { lst_Drive_Change(); });
    onChange("lst_Directory", [this] { lst_Directory_Change(); });
    onKeyPress("lst_Drive", [this](int &key) {
        // Key 13 is Enter. It is zeroed once handled, then the drive change is run again for the
        // drive shown.
        if (key == 13) {
            key = 0;
            lst_Drive_Change();
        }
    });
    onKeyPress("lst_Directory", [this](int &key) {
        if (key == 13) {
            key = 0;
            lst_Directory_Open_Highlighted();
        }
    });
    onLostFocus("lst_Directory", [this] { lst_Directory_Open_Highlighted(); });
    onClick("cmd_Select", [this] { cmd_Select_Click(); });
    onClick("cmd_Cancel", [this] { cmd_Cancel_Click(); });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, kHelpContext); });
}

void frm_Select_File::load()
{
    m_busy = bx::kTrue16;
    Glob_Setup_Form(*this, -1, Form_Back_Colour);
    // The default is written back into the request because activate reads Start_Path from there.
    if (bx::trimBlanks(File_Request.Start_Path).isEmpty())
        File_Request.Start_Path = bx::platform::applicationFolder();
    const Mode mode = requestMode();
    setWindowTitle(captionOf(mode));
    const bool newName = mode == Mode::NewFile || mode == Mode::ExistingOrNewFile;
    // The box and its label are shown only when a name may be typed; activate later reads the
    // label's visibility to decide where the focus goes.
    textBox("txt_New_File")->setVisible(newName);
    label("lbl_New_Name")->setVisible(newName);
    m_busy = bx::kFalse16;
}

void frm_Select_File::activate()
{
    m_busy = bx::kTrue16;
    // Each entry carries its filter's number, so a blank filter between two
    // used ones does not shift the patterns.
    ComboBox &types = *comboBox("cmb_file_type");
    types.clear();
    for (int filter = 0; filter < int(File_Request.Filters.size()); ++filter) {
        const QString description = File_Request.Filters[filter].Filter_Description;
        // The filter's index goes in as item data. With filters 0 and 2 filled and 1 blank, the
        // second entry carries 2, and cmb_file_type_Click uses that number to fetch the pattern.
        if (!bx::trimBlanks(description).isEmpty())
            types.addItem(description, filter);
    }
    types.setListIndex(0);
    cmb_file_type_Click();   // also when there is no entry to choose

    if (label("lbl_New_Name")->visible())
        textBox("txt_New_File")->setFocus();
    else if (fileList("lst_File")->enabled())
        fileList("lst_File")->setFocus();
    else
        types.setFocus();

    const QString folder = startFolder(File_Request.Start_Path);
    // The drive is set before the folder: a drive change may open the drive's root, and the folder
    // set afterwards then has the last word.
    driveList("lst_Drive")->setDrive(folder);
    folderList("lst_Directory")->setPath(folder);

    m_busy = bx::kFalse16;
    setHourglass(false);
}

void frm_Select_File::closeEvent(QCloseEvent *event)
{
    // The window manager's close leaves the chooser as "&Cancel" does.
    event->ignore();
    // The event is refused above, so the screen goes away through the unload in cmd_Cancel_Click.
    // That is skipped when the screen is already unloaded or the program is shutting down.
    if (Screens::isLoaded(*this) && !Screens::shuttingDown())
        cmd_Cancel_Click();
}

void frm_Select_File::cmb_file_type_Click()
{
    const ComboBox &types = *comboBox("cmb_file_type");
    const int index = types.listIndex();
    // No entry chosen gives index -1 and lists every file; otherwise the item data, not the list
    // position, selects the filter.
    fileList("lst_File")->setPattern(
        index < 0 ? kAllFiles : File_Request.Filters[std::size_t(types.itemData(index))].Filter_Pattern);
}

void frm_Select_File::lst_Drive_Change()
{
    DriveList &drives = *driveList("lst_Drive");
    FolderList &folders = *folderList("lst_Directory");
    // Checked before the folder list is touched, so that Set_Drive_Back can still read the old
    // folder from it.
    if (m_busy == 0 && File_Request.Removable_Drives_Only != 0) {
        const int type = bx::platform::driveType(drives.drive());
        if (type == bx::platform::DriveUnknown) {
            Report_Error(0, QStringLiteral("Could not determine the type of Drive - cannot change drive"), 0,
                         kModule, QString());
            Set_Drive_Back();
            return;
        }
        if (type != bx::platform::DriveRemovable) {
            showBox(QStringLiteral("You can only change drive to a removable disc drive, such as a floppy"), 0);
            Set_Drive_Back();
            return;
        }
    }
    // A folder already on the drive chosen stays open (each drive keeps its
    // current folder); otherwise the drive's root opens.
    if (driveHolding(drives, folders.path()) == drives.drive())
        return;
    QString error;
    if (!folders.setPath(drives.drive(), &error)) {
        showBox(QStringLiteral("Error changing drives - ") + error, 0);
        Set_Drive_Back();
    }
}

void frm_Select_File::Set_Drive_Back()
{
    // The old value is put back instead of plain false, because a caller such as activate may have
    // raised the flag already and still need it.
    const qint16 saved = m_busy;
    m_busy = bx::kTrue16;
    driveList("lst_Drive")->setDrive(folderList("lst_Directory")->path());
    m_busy = saved;
}

void frm_Select_File::lst_Directory_Change()
{
    FolderList &folders = *folderList("lst_Directory");
    // Runs before the file list moves, so its path is still the previous folder when
    // Set_Directory_Back asks for it.
    if (m_busy == 0 && File_Request.Removable_Dirs_Only != 0) {
        // The folder list reaches every volume from "/", so the drive asked
        // about is the one that holds the folder being opened.
        if (bx::platform::driveType(folders.path()) != bx::platform::DriveRemovable) {
            showBox(QStringLiteral("You can only change directory to a removable disc drive, such as a floppy"),
                        0);
            Set_Directory_Back();
            return;
        }
    }
    QString error;
    if (!fileList("lst_File")->setPath(folders.path(), &error)) {
        showBox(QStringLiteral("Error changing directory - ") + error, 0);
        Set_Directory_Back();
        return;
    }
    // The drive list follows the open folder onto its volume.
    const qint16 saved = m_busy;
    // Raised so that following the folder is not taken for a drive choice and put through the
    // removable-drive check.
    m_busy = bx::kTrue16;
    driveList("lst_Drive")->setDrive(folders.path());
    m_busy = saved;
}

void frm_Select_File::Set_Directory_Back()
{
    const qint16 saved = m_busy;
    m_busy = bx::kTrue16;
    // The file list's path serves as the record of the last folder opened, so no separate copy is
    // kept.
    folderList("lst_Directory")->setPath(fileList("lst_File")->path());
    m_busy = saved;
}

// Enter in the folder list, or leaving it: the highlighted folder is opened,
// so that the folder the user sees chosen is the one whose files are listed.
void frm_Select_File::lst_Directory_Open_Highlighted()
{
    FolderList &folders = *folderList("lst_Directory");
    // Leaving the list without moving the highlight must not reopen the folder and list its files
    // again.
    if (folders.highlighted() == folders.path())
        return;
    const qint16 saved = m_busy;
    m_busy = bx::kTrue16;
    folders.setPath(folders.highlighted());
    m_busy = saved;
}

void frm_Select_File::cmd_Select_Click()
{
    FolderList &folders = *folderList("lst_Directory");
    FileList &files = *fileList("lst_File");
    TextBox &newFile = *textBox("txt_New_File");

    // The old answer is cleared first, so nothing from an earlier request remains. The early
    // returns below leave the chooser open for another try, with the answer still incomplete.
    File_Request.Cancelled = bx::kFalse16;
    File_Request.Chosen_Drive.clear();
    File_Request.Chosen_Dir.clear();
    File_Request.Chosen_File.clear();
    File_Request.Chosen_Drive = driveList("lst_Drive")->drive();

    switch (requestMode()) {
    case Mode::Folder:
        File_Request.Chosen_Dir = folders.highlighted();
        break;
    case Mode::ExistingFile:
        if (files.listIndex() < 0) {
            showBox(QStringLiteral("Please select a file"), MsgInformation);
            return;
        }
        // The folder comes from the file list, not from the highlight, because the file name
        // belongs to the folder whose files are listed.
        File_Request.Chosen_Dir = files.path();
        File_Request.Chosen_File = files.fileName();
        break;
    case Mode::NewFile:
        if (bx::trimBlanks(newFile.text()).isEmpty()) {
            showBox(QStringLiteral("Please enter a new file"), MsgInformation);
            return;
        }
        // The extension goes on before the check, so the name tested is the one returned: with
        // default "sql", typing "fees" tests "fees.sql".
        Add_Default_Extension();
        if (!Check_New_File())
            return;
        File_Request.Chosen_Dir = folders.highlighted();
        File_Request.Chosen_File = newFile.text();
        break;
    case Mode::ExistingOrNewFile:
        File_Request.Chosen_Dir = folders.highlighted();
        File_Request.Chosen_File = files.fileName();
        // A typed name must be new in this mode too, as Check_New_File turns down one that exists;
        // an existing file is taken from the list.
        if (!bx::trimBlanks(newFile.text()).isEmpty()) {
            Add_Default_Extension();
            if (!Check_New_File())
                return;
            File_Request.Chosen_File = newFile.text();   // a typed name wins over a highlighted file
        }
        break;
    }
    // For a folder request Chosen_File is empty, so the path ends in a slash, as in
    // "/data/reports/".
    File_Request.Chosen_Path = joinPath(File_Request.Chosen_Dir, File_Request.Chosen_File);
    Screens::unload(*this);
}

void frm_Select_File::cmd_Cancel_Click()
{
    // Callers can tell a cancel by this flag; the drive and folder are still filled in, but the
    // file and path are left empty.
    File_Request.Cancelled = bx::kTrue16;
    File_Request.Chosen_Drive = driveList("lst_Drive")->drive();
    File_Request.Chosen_Dir = fileList("lst_File")->path();
    File_Request.Chosen_File.clear();
    File_Request.Chosen_Path.clear();
    Screens::unload(*this);
}

// fees becomes fees.sql and fees. becomes fees.sql; fees.txt and a.b. stay.
// A blank default extension adds nothing.
void frm_Select_File::Add_Default_Extension()
{
    TextBox &newFile = *textBox("txt_New_File");
    const QString typed = newFile.text();
    QString suffix = QStringLiteral(".") + File_Request.Default_Ext;
    // Scans back from the end. In "fees." the last dot is already there, so only "sql" is added;
    // in "a.b." the scan goes on, meets the earlier dot and drops the suffix. With no dot at all
    // the suffix stays ".sql".
    for (qsizetype i = typed.size() - 1; i >= 0; --i) {
        if (typed.at(i) != QLatin1Char('.'))
            continue;
        if (i == typed.size() - 1) {
            suffix = File_Request.Default_Ext;
        } else {
            suffix.clear();
            break;
        }
    }
    if (bx::trimBlanks(File_Request.Default_Ext).isEmpty())
        suffix.clear();
    newFile.setText(bx::trimBlanks(typed) + bx::trimBlanks(suffix));
}

qint16 frm_Select_File::Check_New_File()
{
    TextBox &newFile = *textBox("txt_New_File");
    newFile.setText(bx::trimBlanks(newFile.text()));
    // Uses the highlighted folder, the same one cmd_Select_Click returns as Chosen_Dir, so the
    // path checked is the path handed back.
    const QString fullName = joinPath(folderList("lst_Directory")->highlighted(), newFile.text());

    QString errorText;
    quint8 found = 0;
    if (newFile.text().contains(QLatin1Char('/'))) {
        // A name, not a path: it may not reach into another folder.
        errorText = QStringLiteral("Error Occurred, 52 : Bad file name or number");
        found = 2;
    } else {
        found = Glob_File_Exists(fullName, errorText);
    }
    // Code 1 means the file exists and 2 that the name is bad or the lookup failed, with errorText
    // saying why. Both return false, which keeps the chooser open; any other code accepts the
    // name.
    switch (found) {
    case 1:
        showBox(QStringLiteral("The file ") + fullName + QStringLiteral(" already exists. Type another name."), 0);
        newFile.setFocus();
        return bx::kFalse16;
    case 2:
        Report_Error(300000, errorText + QStringLiteral(" - ") + fullName, 0, kModule,
                     QStringLiteral("file = ") + fullName);
        return bx::kFalse16;
    default:
        return bx::kTrue16;
    }
}
