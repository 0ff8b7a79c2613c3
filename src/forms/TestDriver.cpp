/*
 * Operates screens for tests by sending key and mouse events, or by setting a list's selection and
 * emitting its signal, and then lets the event loop run so that queued handlers finish before the
 * next step. Control actions go through ready(), which checks that the control exists, is shown
 * and is enabled, and gives it the focus where asked. A failure goes to a replaceable reporter,
 * and the action then usually returns early. Actions for modal screens are queued in advance,
 * because showModal blocks its caller; the destructor reports those that never ran and resets all
 * screens.
 */
#include "forms/TestDriver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace bx::forms {

namespace {

// A function-local static exists from the first call on, whatever the order of static
// initialisation. Until a test installs its own reporter, failures are logged as warnings.
std::function<void(const QString &)> &reporter()
{
    static std::function<void(const QString &)> report = [](const QString &message) {
        qWarning("%s", qPrintable(message));
    };
    return report;
}

// A negative index means no index: screen Main with control Ok gives Main.Ok, and with index 2 it
// gives Main.Ok(2).
QString describe(const Screen &screen, const QString &name, int index)
{
    return screen.name() + '.' + name + (index < 0 ? QString() : '(' + QString::number(index) + ')');
}

Qt::Key keyFor(QChar c)
{
    // Qt's key codes for letters, digits and space equal their upper case character codes, so 'a'
    // becomes 'A' and then Qt::Key_A. Other characters get Key_unknown and are carried by the
    // event's text alone.
    const QChar upper = c.toUpper();
    if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9') || upper == ' ')
        return Qt::Key(upper.unicode());
    return Qt::Key_unknown;
}

// The row of a list's entry by text (a folder list: by name, or by full path).
int rowOf(QListWidget *list, const QString &entry)
{
    // The first match wins. Only the shown text is trimmed; the stored data must match exactly.
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        if (item->text().trimmed() == entry || item->data(Qt::UserRole).toString() == entry)
            return i;
    }
    return -1;
}

QListWidget *listOf(Control *c)
{
    switch (c->kind()) {
    case Kind::ListBox:
    case Kind::FolderList:
    case Kind::FileList: return qobject_cast<QListWidget *>(c->widget());
    default: return nullptr;
    }
}

} // namespace

void setTestFailureReporter(std::function<void(const QString &)> report) { reporter() = std::move(report); }
void reportTestFailure(const QString &message) { reporter()(message); }

TestDriver::TestDriver() = default;

TestDriver::~TestDriver()
{
    // With three actions queued and two run, one is reported as missing.
    if (m_modalActionsRun < m_modalActions)
        reportTestFailure(QStringLiteral("%1 modal action(s) queued for modal screens that never came")
                              .arg(m_modalActions - m_modalActionsRun));
    // This also empties the queue of modal callbacks, which capture this driver and must not
    // outlive it.
    Screens::resetForTests();
}

void TestDriver::settle()
{
    // Several passes give events posted by one pass their turn in a later one. Timers with a real
    // delay are not waited for.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

Control *TestDriver::find(Screen &screen, const QString &name, int index)
{
    // Reports the missing control itself, so callers need only stop on null.
    Control *c = screen.control(name, index);
    if (!c)
        reportTestFailure(QStringLiteral("No control %1").arg(describe(screen, name, index)));
    return c;
}

// Returns null only after reporting the reason. The checks run in order: found, shown, enabled,
// window active, focus taken; a later step relies on the earlier ones.
Control *TestDriver::ready(Screen &screen, const QString &name, int index, bool needsFocus)
{
    settle();   // what came before has run its course
    Control *c = find(screen, name, index);
    if (!c)
        return nullptr;
    if (!screen.isVisible() || !c->widget()->isVisible()) {
        reportTestFailure(QStringLiteral("%1 is not shown").arg(describe(screen, name, index)));
        return nullptr;
    }
    if (!c->widget()->isEnabled()) {
        reportTestFailure(QStringLiteral("%1 is disabled").arg(describe(screen, name, index)));
        return nullptr;
    }
    // A widget becomes the application's focus widget only in the active window, so the window is
    // activated before any focus is given.
    if (!screen.isActiveWindow()) {
        screen.activateWindow();
        QApplication::setActiveWindow(&screen);
    }
    // A control that already has the focus is left alone, so its handlers see no extra focus
    // change.
    if (needsFocus && !c->hasFocus()) {
        c->widget()->setFocus(Qt::MouseFocusReason);
        settle();
        // Checked again after settling, because a handler of the field being left may have pulled
        // the focus back.
        if (!c->hasFocus()) {
            reportTestFailure(QStringLiteral("%1 does not take the focus").arg(describe(screen, name, index)));
            return nullptr;
        }
    }
    return c;
}

void TestDriver::focus(Screen &screen, const QString &name, int index) { ready(screen, name, index, true); }

// Both events go to the same target, even when the press moves the focus elsewhere. They are
// delivered directly, so their handlers have run before settle() deals with whatever they queued.
void TestDriver::sendKey(QWidget *target, Qt::Key key, const QString &text, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
    settle();
}

void TestDriver::type(Screen &screen, const QString &name, const QString &text, int index)
{
    if (!ready(screen, name, index, true))
        return;
    for (const QChar c : text) {
        // Looked up again for each character, since a handler may move the focus and the rest of
        // the text should follow it, as real typing does. When nothing has the focus, the
        // remaining characters are dropped.
        QWidget *target = QApplication::focusWidget();
        if (!target)
            return;
        if (c == '\r' || c == '\n')
            sendKey(target, Qt::Key_Return, QStringLiteral("\r"));
        else
            sendKey(target, keyFor(c), QString(c), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

void TestDriver::pressEnter(Screen &screen, const QString &name, int index)
{
    if (ready(screen, name, index, true))
        sendKey(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
}

void TestDriver::pressKey(Screen &screen, const QString &name, Qt::Key key, int index)
{
    if (!ready(screen, name, index, true))
        return;
    // Escape and Backspace carry their control characters as text, as a keyboard would send them;
    // other keys go with empty text.
    QString text;
    if (key == Qt::Key_Escape)
        text = QStringLiteral("\x1b");
    else if (key == Qt::Key_Backspace)
        text = QStringLiteral("\b");
    sendKey(QApplication::focusWidget(), key, text);
}

// Leaves by a real Tab key rather than by setting the focus, so the control's key and focus
// handling both take part.
void TestDriver::leave(Screen &screen, const QString &name, int index)
{
    if (ready(screen, name, index, true))
        sendKey(QApplication::focusWidget(), Qt::Key_Tab, QStringLiteral("\t"));
}

void TestDriver::clickAt(QWidget *widget, QPoint at, Qt::KeyboardModifiers modifiers)
{
    // Mouse events need the point in both widget and screen coordinates.
    const QPointF local(at), global(widget->mapToGlobal(at));
    // The window system gives the focus on the press (to the first widget
    // from the one clicked outwards that takes the focus by click).
    for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        // All the bits of ClickFocus must be present: StrongFocus and WheelFocus include them,
        // TabFocus alone does not.
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            w->setFocus(Qt::MouseFocusReason);
            break;
        }
    }
    // The last button argument is the state after the event: the left button is held after the
    // press and none after the release.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(widget, &press);
    // Press and release back to back, as a touchpad tap or a click while the
    // program is busy arrive: the leaving of the field the focus came from is
    // still queued when the click lands.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(widget, &release);
    settle();
}

void TestDriver::click(Screen &screen, const QString &name, int index)
{
    // Menus are looked up first, so a menu entry wins over a control of the same name. It is
    // triggered directly, without mouse events or a focus change.
    if (QAction *action = screen.menu(name, index)) {
        if (!action->isEnabled() || !action->isVisible()) {
            reportTestFailure(QStringLiteral("Menu %1 is disabled or hidden").arg(describe(screen, name, index)));
            return;
        }
        action->trigger();
        settle();
        return;
    }
    // Focus is not demanded here, because clickAt gives it by the click rules and a label may not
    // take it at all.
    Control *c = ready(screen, name, index, false);
    if (!c)
        return;
    QWidget *w = c->widget();
    switch (c->kind()) {
    case Kind::CheckBox:
    case Kind::OptionButton:
        clickAt(w, QPoint(6, w->height() / 2));   // on the box itself
        break;
    case Kind::CommandButton:
    case Kind::Label:
    case Kind::TextBox:
        clickAt(w, w->rect().center());
        break;
    default:
        reportTestFailure(QStringLiteral("%1 is not clicked; choose an entry instead").arg(describe(screen, name, index)));
        break;
    }
}

bool TestDriver::choose(Screen &screen, const QString &name, const QString &entry, int index)
{
    Control *c = ready(screen, name, index, true);
    if (!c)
        return false;
    if (QListWidget *list = listOf(c)) {
        // A list without the entry falls through to the report at the end.
        const int row = rowOf(list, entry);
        if (row >= 0) {
            list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            settle();
            return true;
        }
    } else if (auto *combo = qobject_cast<QComboBox *>(c->widget())) {
        // The text must match exactly; the item data is tried only when no text does.
        int row = combo->findText(entry, Qt::MatchExactly);
        if (row < 0)
            row = combo->findData(entry);   // a drive by its root
        if (row >= 0) {
            combo->setCurrentIndex(row);
            // Setting the index in code does not emit activated, which Qt keeps for a user's
            // choice, so it is emitted by hand. It is sent even when the row was already current.
            emit combo->activated(row);
            settle();
            return true;
        }
    }
    reportTestFailure(QStringLiteral("%1 has no entry \"%2\"").arg(describe(screen, name, index), entry));
    return false;
}

bool TestDriver::chooseData(Screen &screen, const QString &name, qint64 itemData, int index)
{
    Control *c = ready(screen, name, index, true);
    if (!c)
        return false;
    if (c->kind() == Kind::ListBox) {
        auto *box = static_cast<ListBox *>(c);
        // The first entry with the data is taken; duplicates further down are not reached.
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemData(i) == itemData) {
                box->listWidget()->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
                settle();
                return true;
            }
        }
    } else if (c->kind() == Kind::ComboBox) {
        auto *box = static_cast<ComboBox *>(c);
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemData(i) == itemData) {
                box->comboBox()->setCurrentIndex(i);
                // Emitted by hand for the same reason as in choose().
                emit box->comboBox()->activated(i);
                settle();
                return true;
            }
        }
    }
    reportTestFailure(QStringLiteral("%1 has no entry with item data %2").arg(describe(screen, name, index)).arg(itemData));
    return false;
}

void TestDriver::doubleClick(Screen &screen, const QString &name, const QString &entry, int index)
{
    Control *c = ready(screen, name, index, true);
    QListWidget *list = c ? listOf(c) : nullptr;
    const int row = list ? rowOf(list, entry) : -1;
    if (row < 0) {
        reportTestFailure(QStringLiteral("%1 has no entry \"%2\" to double-click").arg(describe(screen, name, index), entry));
        return;
    }
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    // Only the signal is sent, with no mouse events, so the row has to be made current first.
    emit list->itemDoubleClicked(list->item(row));
    settle();
}

DataGrid *TestDriver::readyGrid(Screen &screen, const QString &name)
{
    // The focus is left to the click that follows.
    Control *c = ready(screen, name, -1, false);
    if (!c)
        return nullptr;
    // The cast also tells a control of another kind apart, which is reported and returned as null.
    auto *grid = dynamic_cast<DataGrid *>(c);
    if (!grid)
        reportTestFailure(QStringLiteral("%1 is not a data grid").arg(describe(screen, name, -1)));
    return grid;
}

DataGrid *TestDriver::gridRow(Screen &screen, const QString &name, int row)
{
    DataGrid *grid = readyGrid(screen, name);
    if (!grid)
        return nullptr;
    QTableView *view = grid->view();
    // Checked against the model, so rows scrolled out of view count as well.
    if (row < 0 || row >= view->model()->rowCount()) {
        reportTestFailure(QStringLiteral("%1 has no row %2").arg(describe(screen, name, -1)).arg(row));
        return nullptr;
    }
    // The row must be in view before its position is used for a click. A shown column is needed,
    // because scrollTo ignores an index in a hidden one.
    view->scrollTo(view->model()->index(row, grid->firstShownColumn()));
    settle();
    return grid;
}

void TestDriver::selectRow(Screen &screen, const QString &name, int row, Qt::KeyboardModifiers modifiers)
{
    if (DataGrid *grid = gridRow(screen, name, row)) {
        QHeaderView *selectors = grid->view()->verticalHeader();
        // Viewport positions already take scrolling into account. A header 20 wide with the row at
        // 60 and 18 high is clicked at 10, 69.
        const QPoint at(selectors->width() / 2, selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2);
        clickAt(selectors->viewport(), at, modifiers);
    }
}

void TestDriver::clickCell(Screen &screen, const QString &name, int row, int column, Qt::KeyboardModifiers modifiers)
{
    DataGrid *grid = gridRow(screen, name, row);
    if (!grid)
        return;
    QTableView *view = grid->view();
    // The model returns an invalid index for a column outside its range, so one check covers both
    // too small and too large numbers.
    const QModelIndex cell = view->model()->index(row, column);
    if (!cell.isValid() || view->isColumnHidden(column)) {
        reportTestFailure(QStringLiteral("%1 shows no column %2").arg(describe(screen, name, -1)).arg(column));
        return;
    }
    // gridRow brought only the row into view; this scrolls sideways to the wanted column too.
    view->scrollTo(cell);
    clickAt(view->viewport(), view->visualRect(cell).center(), modifiers);
}

void TestDriver::clickHeader(Screen &screen, const QString &name, int column)
{
    DataGrid *grid = readyGrid(screen, name);
    if (!grid)
        return;
    if (column < 0 || column >= grid->columnCount() || grid->view()->isColumnHidden(column)) {
        reportTestFailure(QStringLiteral("%1 shows no column head %2").arg(describe(screen, name, -1)).arg(column));
        return;
    }
    QHeaderView *heads = grid->view()->horizontalHeader();
    // The middle of the column head: one that starts at 100 and is 80 wide is clicked at x 140.
    clickAt(heads->viewport(), QPoint(heads->sectionViewportPosition(column) + heads->sectionSize(column) / 2,
                                      heads->height() / 2));
}

void TestDriver::editCell(Screen &screen, const QString &name, int row, int column, const QString &text)
{
    clickCell(screen, name, row, column);
    auto *grid = dynamic_cast<DataGrid *>(screen.control(name));
    // clickCell returns no result, so the grid's current row tells whether the click took effect;
    // a handler may have kept the old row.
    if (!grid || grid->row() != row) {
        reportTestFailure(QStringLiteral("%1: row %2 did not become current").arg(describe(screen, name, -1)).arg(row));
        return;
    }
    sendKey(grid->view(), Qt::Key_F2, QString());
    // An opened editor is a line edit that has the focus and lies inside the grid. Anything else
    // means F2 opened none.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor || !grid->widget()->isAncestorOf(editor)) {
        reportTestFailure(QStringLiteral("%1: cell %2, %3 is not editable").arg(describe(screen, name, -1)).arg(row).arg(column));
        return;
    }
    // Selects the old contents so that the first typed character replaces them.
    editor->selectAll();
    for (const QChar c : text)
        sendKey(QApplication::focusWidget(), keyFor(c), QString(c), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    // Return ends the edit as a user would, through the editor's own key handling.
    sendKey(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
}

QString TestDriver::cellText(Screen &screen, const QString &name, int row, int column)
{
    // Uses find() rather than ready(), so cells can be read while the screen is hidden or the grid
    // disabled, and without running pending events.
    auto *grid = dynamic_cast<DataGrid *>(find(screen, name));
    if (!grid) {
        reportTestFailure(QStringLiteral("%1 is not a data grid").arg(describe(screen, name, -1)));
        return {};
    }
    return grid->cellText(row, column);
}

void TestDriver::whenModal(std::function<void(Screen &)> action)
{
    // Counted when queued and again when run; the destructor compares the two.
    ++m_modalActions;
    Screens::whenModal([this, action = std::move(action)](Screen &screen) {
        ++m_modalActionsRun;
        // The action may unload the screen, and settling can then delete it, so it is reached only
        // through this pointer afterwards.
        const QPointer<Screen> modal = &screen;
        settle();
        action(screen);
        settle();
        if (modal && Screens::isLoaded(*modal) && modal->isVisible()) {
            reportTestFailure(QStringLiteral("The modal screen %1 was left open").arg(modal->name()));
            // Hiding ends the modal loop, so showModal returns and the test goes on instead of
            // hanging.
            modal->hide();
        }
    });
}

QString TestDriver::grab(Screen &screen, const QString &folder)
{
    settle();
    // Creates missing parent folders too. Screen Main in folder out is written to out/Main.png.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(screen.name() + QLatin1String(".png"));
    if (!screen.grab().save(path))
        reportTestFailure(QStringLiteral("Could not write %1").arg(path));
    // The path is returned even when saving failed; the report is the only sign of that.
    return path;
}

} // namespace bx::forms
