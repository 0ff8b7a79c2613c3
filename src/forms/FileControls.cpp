/*
 * Presents drives, folders and files as list controls over Qt's combo box and list widget. A
 * folder list and a file list share one path: opening a folder checks and normalises it, stores
 * it, refills the list from disk and only then raises change. Refilling reads the stored path, so
 * the path has to be set first, and it blocks the widget's signals, so a rebuild never looks like
 * a click. The lists are read from disk only when filled; a refresh reads the same folder again
 * without raising change.
 */
#include "forms/FileControls.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStyle>

namespace bx::forms {

namespace {

const QString kPathNotFound = QStringLiteral("Path not found");

// Gives a folder one spelling, so that paths can be compared as plain strings: "/srv/a/../data/"
// becomes "/srv/data". A relative path is taken from the current directory; symbolic links are not
// resolved.
QString cleanFolder(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isFolder(const QString &path) { return !path.trimmed().isEmpty() && QFileInfo(path).isDir(); }

// "/" is put in front after the sort, so it stands at index 0, which setDrive() uses as its
// fallback.
QStringList driveRoots()
{
    QStringList removable;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        const bool forMedia = root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/mnt/"))
                              || root.startsWith(QLatin1String("/run/media/"));
        if (volume.isValid() && volume.isReady() && forMedia && QFileInfo(root).isDir() && !removable.contains(root))
            removable << root;
    }
    removable.sort(Qt::CaseInsensitive);
    return QStringList{QStringLiteral("/")} + removable;
}

} // namespace

bool matchesFilePattern(const QString &fileName, const QString &pattern)
{
    // Tells whether the pattern held a wildcard at all. Blank parts are skipped, so "*.mdb;"
    // matches only the mdb files, while "" or ";" matches every name.
    bool any = false;
    for (const QString &part : pattern.split(';')) {
        const QString wildcard = part.trimmed();
        if (wildcard.isEmpty())
            continue;
        any = true;
        // As a plain wildcard "*.*" would demand a dot and leave out a name such as "README".
        if (wildcard == QLatin1String("*.*") || wildcard == QLatin1String("*"))
            return true;
        // The converted expression is anchored at both ends: "*.mdb" does not match "a.mdb.bak".
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(wildcard),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch())
            return true;
    }
    return !any;
}

// ---------------------------------------------------------------- DriveList

DriveList::DriveList(Screen &screen, const ControlSpec &spec, QWidget *parent)
    : Control(screen, spec, new QComboBox(parent))
{
    QComboBox *combo = comboBox();
    combo->setIconSize(QSize(16, 16));
    const QIcon icon = combo->style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const QString &root : driveRoots())
        combo->addItem(icon, root, root);
    combo->setCurrentIndex(0);
    // Connected after the list is filled and the first entry chosen, so building the control
    // raises no change.
    QObject::connect(combo, &QComboBox::currentIndexChanged, [this] { raiseChange(); });
}

QComboBox *DriveList::comboBox() const { return static_cast<QComboBox *>(m_widget); }
QString DriveList::drive() const { return comboBox()->currentData().toString(); }
int DriveList::count() const { return comboBox()->count(); }
QString DriveList::list(int index) const { return comboBox()->itemData(index).toString(); }

// The longest matching root wins. For "/media/usb/docs" the root "/media/usb" beats "/"; the added
// '/' keeps "/media/usb2" from matching it. A path under no listed volume falls back to index 0,
// and choosing the drive already chosen raises no change.
void DriveList::setDrive(const QString &path)
{
    const QString wanted = path.trimmed().isEmpty() ? QStringLiteral("/") : cleanFolder(path);
    int best = 0;
    for (int i = 1; i < count(); ++i) {
        const QString root = list(i);
        if ((wanted == root || wanted.startsWith(root + '/')) && root.size() > list(best).size())
            best = i;
    }
    comboBox()->setCurrentIndex(best);
}

// ---------------------------------------------------------------- FolderView

FolderView::FolderView(Screen &screen, const ControlSpec &spec, QWidget *parent)
    : Control(screen, spec, new QListWidget(parent)), m_path(QDir::currentPath())
{
    // fill() cannot be called here, because the derived part does not exist yet; each derived
    // constructor calls it instead.
    listWidget()->setUniformItemSizes(true);
}

QListWidget *FolderView::listWidget() const { return static_cast<QListWidget *>(m_widget); }

bool FolderView::setPath(const QString &path, QString *error)
{
    if (!isFolder(path)) {
        if (error)
            *error = kPathNotFound;
        return false;
    }
    const QString folder = cleanFolder(path);
    // The folder already open is neither listed again nor reported, so two lists that set each
    // other's path on change come to rest.
    if (folder == m_path)
        return true;
    m_path = folder;
    fill();
    raiseChange();
    return true;
}

// ---------------------------------------------------------------- FolderList

FolderList::FolderList(Screen &screen, const ControlSpec &spec, QWidget *parent) : FolderView(screen, spec, parent)
{
    QListWidget *list = listWidget();
    list->setIconSize(QSize(16, 16));
    fill();
    // A double-click opens the folder; a click or the keys only highlight it.
    QObject::connect(list, &QListWidget::itemDoubleClicked,
                     [this](QListWidgetItem *item) { setPath(item->data(Qt::UserRole).toString()); });
}

void FolderList::fill()
{
    QListWidget *list = listWidget();
    const QSignalBlocker block(list);
    list->clear();
    QStringList chain;
    // Climbs from the open folder to the root, prepending each step: "/srv/data" gives "/",
    // "/srv", "/srv/data". A failed cdUp() also ends the climb, with the chain as far as it got.
    for (QDir dir(m_path);; ) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    const QIcon open = list->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = list->style()->standardIcon(QStyle::SP_DirIcon);
    auto add = [&](const QString &path, int depth, const QIcon &icon) {
        // The root has no file name, so its path is shown instead.
        const QString name = path == QLatin1String("/") ? path : QFileInfo(path).fileName();
        auto *item = new QListWidgetItem(icon, QString(depth * 2, ' ') + name);
        // The text is indented and holds just the name, so the full path travels with the item;
        // opening and highlighting read it from here.
        item->setData(Qt::UserRole, path);
        list->addItem(item);
        return item;
    };
    QListWidgetItem *openItem = nullptr;
    // The last pass leaves openItem on the open folder. The chain holds at least that folder, so
    // the pointer is set when it is made current below.
    for (int i = 0; i < chain.size(); ++i)
        openItem = add(chain.at(i), i, open);
    for (const QString &sub : subFolders())
        add(sub, int(chain.size()), closed);
    list->setCurrentItem(openItem);
}

QStringList FolderList::subFolders() const
{
    QStringList paths;
    const QDir dir(m_path);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        paths << dir.absoluteFilePath(name);
    return paths;
}

// Reads the current item, not the open folder; the two differ once the user has clicked another
// entry.
QString FolderList::highlighted() const
{
    const QListWidgetItem *item = listWidget()->currentItem();
    return item ? item->data(Qt::UserRole).toString() : m_path;
}

// Finds only entries now in the list, by exact path. It opens nothing and raises no change.
bool FolderList::setHighlighted(const QString &path)
{
    QListWidget *list = listWidget();
    const QString wanted = cleanFolder(path);
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toString() == wanted) {
            list->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

// The highlight goes back to the open folder.
void FolderList::refresh() { fill(); }

// ---------------------------------------------------------------- FileList

FileList::FileList(Screen &screen, const ControlSpec &spec, QWidget *parent) : FolderView(screen, spec, parent)
{
    QListWidget *list = listWidget();
    fill();
    QObject::connect(list, &QListWidget::itemSelectionChanged, [this] {
        // Raises a click only when the selected row differs from the last one reported; losing the
        // selection counts too, as -1. The index is stored first, so a handler that changes the
        // selection is compared with the new row.
        if (listIndex() != m_lastIndex) {
            m_lastIndex = listIndex();
            raiseClick();
        }
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, [this] { raiseDblClick(); });
}

void FileList::fill()
{
    QListWidget *list = listWidget();
    const QSignalBlocker block(list);
    list->clear();
    for (const QString &name : QDir(m_path).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        if (matchesFilePattern(name, m_pattern))
            list->addItem(name);
    }
    // The selection went while signals were blocked, so the remembered row is reset by hand.
    // Otherwise choosing the same row number in the new list would raise no click.
    m_lastIndex = -1;
}

void FileList::setPattern(const QString &pattern)
{
    if (pattern == m_pattern)
        return;
    m_pattern = pattern;
    fill();
    raiseChange();
}

int FileList::count() const { return listWidget()->count(); }

QString FileList::list(int index) const
{
    const QListWidgetItem *item = listWidget()->item(index);
    return item ? item->text() : QString();
}

// Goes by the selection, since a list widget can have a current row that is not selected.
int FileList::listIndex() const
{
    const QList<QListWidgetItem *> chosen = listWidget()->selectedItems();
    return chosen.isEmpty() ? -1 : listWidget()->row(chosen.first());
}

// Signals stay on, so a new row raises a click just as the user's choice does. An index out of
// range clears the selection.
void FileList::setListIndex(int index)
{
    QListWidget *list = listWidget();
    if (index < 0 || index >= count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
    } else {
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
}

QString FileList::fileName() const { return list(listIndex()); }

// The first match in list order wins when two names differ only in case.
bool FileList::setFileName(const QString &name)
{
    for (int i = 0; i < count(); ++i) {
        if (list(i).compare(name, Qt::CaseInsensitive) == 0) {
            setListIndex(i);
            return true;
        }
    }
    return false;
}

// Keeps the selected file by name, because its row can shift: with a new file sorted before it,
// row 1 becomes row 2. No click is raised, even when the file has gone and the selection ends up
// empty.
void FileList::refresh()
{
    const QString chosen = fileName();
    fill();
    if (!chosen.isEmpty()) {
        const QSignalBlocker block(listWidget());
        setFileName(chosen);
        m_lastIndex = listIndex();
    }
}

} // namespace bx::forms
