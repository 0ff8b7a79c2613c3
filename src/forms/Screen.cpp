/*
 * Builds a top-level window from tables of controls and menus, then routes what happens in it to
 * handlers stored by control or menu name. The constructor creates menu bar, client area, controls
 * and menu entries in that order, because tab order, access keys and window size are worked out
 * from the finished set. Afterwards eventFilter sees each control's keys, mouse and focus,
 * keyPressed decides who gets a key, and dispatch calls the handler with the array index. Focus
 * changes take a detour through one queue shared by all screens, which runFocusEvents drains from
 * the event loop or just before a click is handled. Sizes are designed in twips and turned into
 * pixels here, with the window kept inside the available area.
 */
#include "forms/Screen.h"

#include "forms/Screens.h"
#include "forms/Twips.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <deque>

namespace bx::forms {

namespace {

// Held in twips, while g_areaOverride below is in pixels. Both start out invalid, and an invalid
// value leaves the real screen in charge.
QSize g_displayOverride;
QRect g_areaOverride;

// The name a menu entry is registered under: "mnu_item" with index 2 gives "mnu_item_2", and a
// negative index gives the bare name. menu() composes its lookup key the same way, so the two must
// change together.
QString systemName(const char *name, int index)
{
    const QString n = QString::fromUtf8(name);
    return index < 0 ? n : n + '_' + QString::number(index);
}

// The platform's number for a key, as key-down handlers test it.
int platformKeyCode(const QKeyEvent *event)
{
    const int key = event->key();
    // Qt numbers letters and digits by their upper-case character codes, which are the platform's
    // numbers too, so they pass unchanged: A is 65 whether or not Shift is down.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    // F1 gives 112, and F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F16)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Zero means the key has no number here; keyPressed then skips the key-down handler, since
    // zero is also how a handler swallows a key.
    default: return 0;
    }
}

// Adds up the bits handlers test: Shift with Alt gives 1 + 4 = 5.
int shiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
           | (modifiers & Qt::AltModifier ? 4 : 0);
}

// Finds the Qt key to put in a replacement key event. 'a' (97) and 'A' (65) both give Key_A; a
// character such as '%' gives Key_unknown, and the event's text alone then says what was typed.
Qt::Key keyForCharacter(int character)
{
    if (character == 13)
        return Qt::Key_Return;
    const QChar c = QChar(character).toUpper();
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')
        return Qt::Key(c.unicode());
    return Qt::Key_unknown;
}

// Focus events waiting to run: queued so that each runs after the move that
// raised it, in order, and none inside another.
struct FocusEvent
{
    // Becomes null if the screen is destroyed while the event waits, and the event is then
    // dropped. The control is kept as name and index, so no pointer to it can go stale.
    QPointer<Screen> screen;
    bool lost;
    QString name;
    int index;
};
// One queue for all screens, so a move between two screens keeps its place in the order.
std::deque<FocusEvent> g_focusEvents;
// The text box that Tab has just moved into, until the user types or clicks
// in it: text that the leaving of the field before gives it is selected, as
// Tab selects what a field holds when it arrives.
QPointer<QLineEdit> g_tabbedInto;
// Set while the queue is being drained, so that a handler which lets events run does not start a
// second drain inside the first.
bool g_focusRunning = false;
// Set while a drain is already posted to the event loop; further focus moves just join the queue.
bool g_focusScheduled = false;

} // namespace

Screen::Screen(const ScreenSpec &spec, std::span<const ControlSpec> controls, std::span<const MenuSpec> menus)
    : QWidget(nullptr), m_backColour(spec.backColour.value_or(ButtonFace)), m_controlBox(spec.controlBox)
{
    Screens::hookApplication();
    setObjectName(QString::fromUtf8(spec.name));
    setWindowTitle(QString::fromUtf8(spec.caption));

    // CustomizeWindowHint turns off the default title bar buttons, so the window gets just those
    // added below.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!spec.showInTaskbar)
        flags |= Qt::Tool;
    if (spec.controlBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (spec.minButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (spec.maxButton)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);

    // The screens were laid out for a narrow sans-serif face; a wide one would
    // cut their captions, so the first of these that is installed is used.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans Condensed"), font.family()});
    font.setPointSizeF(spec.fontSize);
    setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // setTwipsGeometry sizes the client area alone; this constraint makes the window follow, with
    // the menu bar's height added.
    layout->setSizeConstraint(QLayout::SetFixedSize);   // the window is as big as its design
    if (!menus.empty()) {
        m_menuBar = new QMenuBar(this);
        // Menus keep the system's own font, whatever size the screen's controls use.
        m_menuBar->setFont(QApplication::font(m_menuBar));
        layout->setMenuBar(m_menuBar);
    }
    // Controls whose table entry names no container become children of this widget, so it must
    // exist before the first addControl.
    m_client = new QWidget(this);
    m_client->setObjectName(objectName() + QLatin1String("_client"));
    layout->addWidget(m_client);

    for (const ControlSpec &control : controls)
        addControl(control);
    addMenus(menus);
    orderTabs();
    // Needs both the buttons and the menu entries in place, since it compares their access keys.
    settleAccessKeys();
    setBackColour(m_backColour);
    // Comes last because placing the window uses its size hint, which counts the menu bar as well
    // as the client area.
    setTwipsGeometry(QRect(spec.left, spec.top, spec.width, spec.height));
}

Screen::~Screen() { Screens::forget(*this); }

// Creates one control, checks its name, sets it up and registers it. Containers are looked up
// among the controls already made, so a container has to stand above its contents in the table.
void Screen::addControl(const ControlSpec &spec)
{
    QWidget *parent = m_client;
    if (*spec.container) {
        Control *container = control(QString::fromUtf8(spec.container));
        if (!container)
            qFatal("%s: container %s of %s is not declared above it", spec.name, spec.container, spec.name);
        // A tab control picks the parent widget from the spec itself, as it has more than one
        // place to put a control; other containers offer their own widget.
        parent = container->kind() == Kind::TabControl ? static_cast<TabControl *>(container)->containerFor(spec)
                                                        : container->widget();
    }
    std::unique_ptr<Control> made;
    switch (spec.kind) {
    case Kind::CommandButton: made = std::make_unique<CommandButton>(*this, spec, parent); break;
    case Kind::Label: made = std::make_unique<Label>(*this, spec, parent); break;
    case Kind::TextBox: made = std::make_unique<TextBox>(*this, spec, parent); break;
    case Kind::ListBox: made = std::make_unique<ListBox>(*this, spec, parent); break;
    case Kind::ComboBox: made = std::make_unique<ComboBox>(*this, spec, parent); break;
    case Kind::CheckBox: made = std::make_unique<CheckBox>(*this, spec, parent); break;
    case Kind::OptionButton: made = std::make_unique<OptionButton>(*this, spec, parent); break;
    case Kind::Frame: made = std::make_unique<Frame>(*this, spec, parent); break;
    case Kind::Line: made = std::make_unique<Line>(*this, spec, parent); break;
    case Kind::HScrollBar:
    case Kind::VScrollBar: made = std::make_unique<ScrollBar>(*this, spec, parent); break;
    case Kind::DriveList: made = std::make_unique<DriveList>(*this, spec, parent); break;
    case Kind::FolderList: made = std::make_unique<FolderList>(*this, spec, parent); break;
    case Kind::FileList: made = std::make_unique<FileList>(*this, spec, parent); break;
    case Kind::DataGrid: made = std::make_unique<DataGrid>(*this, spec, parent); break;
    case Kind::TabControl: made = std::make_unique<TabControl>(*this, spec, parent); break;
    }
    Control *c = made.get();
    const QString key = c->widget()->objectName();
    if (m_byName.contains(key))
        qFatal("%s: control %s is declared twice", qPrintable(objectName()), qPrintable(key));
    c->setUp();
    c->widget()->installEventFilter(this);
    // The edit field inside an editable combo box receives keys and focus itself, so it needs the
    // filter as well; a combo box that is not editable has no line edit.
    if (auto *combo = qobject_cast<QComboBox *>(c->widget()); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
    m_byName.insert(key, c);
    m_order.push_back(c);
    // m_controls owns the control, while m_byName and m_order hold plain pointers to it. Moving
    // the unique_ptr leaves the object where it is, so those pointers stay good.
    m_controls.push_back(std::move(made));
}

void Screen::addMenus(std::span<const MenuSpec> menus)
{
    // A first pass collects the names used as parents, so that the second can tell a menu-bar
    // entry that opens a drop-down from one that acts when clicked.
    QSet<QString> parents;
    for (const MenuSpec &m : menus) {
        if (*m.parent)
            parents.insert(QString::fromUtf8(m.parent));
    }
    // Holds menu-bar entries alone, so menus go one level deep: an entry inside a drop-down cannot
    // be a parent.
    QHash<QString, QMenu *> dropDowns;
    for (const MenuSpec &m : menus) {
        const QString name = QString::fromUtf8(m.name);
        const QString caption = QString::fromUtf8(m.caption);
        QAction *action = nullptr;
        // Cleared for drop-down titles and separators, which get no click handler.
        bool acts = true;
        if (!*m.parent) {
            if (parents.contains(name)) {
                QMenu *menu = m_menuBar->addMenu(caption);
                dropDowns.insert(name, menu);
                action = menu->menuAction();
                acts = false;
            } else {
                action = m_menuBar->addAction(caption);
            }
        } else {
            QMenu *menu = dropDowns.value(QString::fromUtf8(m.parent));
            if (!menu)
                qFatal("%s: menu %s names %s, which is not on the menu bar above it", qPrintable(objectName()),
                       m.name, m.parent);
            if (caption == QLatin1String("-")) {
                action = menu->addSeparator();
                acts = false;
            } else {
                action = menu->addAction(caption);
                // Only an entry that carries a check shows the check's box.
                action->setCheckable(m.checked);
                action->setChecked(m.checked);
            }
        }
        action->setObjectName(systemName(m.name, m.index));
        action->setEnabled(m.enabled);
        action->setVisible(m.visible);
        m_menus.insert(action->objectName(), action);
        if (acts) {
            // Qt has already toggled a checkable action when it emits triggered, so flipping it
            // once more restores the old state: a checked entry arrives unchecked and is checked
            // again before the handler reads it.
            connect(action, &QAction::triggered, this, [this, action, name, index = m.index] {
                // The program sets the check mark itself; a click does not toggle it.
                if (action->isCheckable())
                    action->setChecked(!action->isChecked());
                // The handler is found by the bare name, so the entries of a menu array share one
                // handler and are told apart by the index.
                dispatch(&Handlers::click, name, index);
            });
        }
    }
}

// Links the focusable controls into one chain by tab index. Tab indexes 2, 0, 1 in table order
// give second, third, first; with fewer than two controls nothing is linked.
void Screen::orderTabs()
{
    std::vector<Control *> focusable;
    for (Control *c : m_order) {
        if (c->widget()->focusPolicy() != Qt::NoFocus)
            focusable.push_back(c);
    }
    // A stable sort, so that controls with equal tab indexes keep their table order.
    std::stable_sort(focusable.begin(), focusable.end(),
                     [](const Control *a, const Control *b) { return a->tabIndex() < b->tabIndex(); });
    for (size_t i = 1; i < focusable.size(); ++i)
        QWidget::setTabOrder(focusable[i - 1]->widget(), focusable[i]->widget());
}

Control *Screen::control(const QString &name, int index) const
{
    return m_byName.value(index < 0 ? name : name + '_' + QString::number(index));
}

// A missing control and one of another kind both give a null cast and end in qFatal, so callers
// get a usable pointer and need no null check; control() is the lookup for a name that may be
// absent.
template<class T> T *Screen::typed(const QString &name, int index) const
{
    T *c = dynamic_cast<T *>(control(name, index));
    if (!c)
        qFatal("%s has no control %s (index %d) of the kind asked for", qPrintable(objectName()), qPrintable(name),
               index);
    return c;
}

// The template's body is in this source file, so the accessor for a new kind of control has to be
// defined here too.
CommandButton *Screen::button(const QString &n, int i) const { return typed<CommandButton>(n, i); }
Label *Screen::label(const QString &n, int i) const { return typed<Label>(n, i); }
TextBox *Screen::textBox(const QString &n, int i) const { return typed<TextBox>(n, i); }
ListBox *Screen::listBox(const QString &n, int i) const { return typed<ListBox>(n, i); }
ComboBox *Screen::comboBox(const QString &n, int i) const { return typed<ComboBox>(n, i); }
CheckBox *Screen::checkBox(const QString &n, int i) const { return typed<CheckBox>(n, i); }
OptionButton *Screen::optionButton(const QString &n, int i) const { return typed<OptionButton>(n, i); }
Frame *Screen::frame(const QString &n, int i) const { return typed<Frame>(n, i); }
Line *Screen::line(const QString &n, int i) const { return typed<Line>(n, i); }
ScrollBar *Screen::scrollBar(const QString &n, int i) const { return typed<ScrollBar>(n, i); }
DriveList *Screen::driveList(const QString &n, int i) const { return typed<DriveList>(n, i); }
FolderList *Screen::folderList(const QString &n, int i) const { return typed<FolderList>(n, i); }
FileList *Screen::fileList(const QString &n, int i) const { return typed<FileList>(n, i); }
DataGrid *Screen::dataGrid(const QString &n, int i) const { return typed<DataGrid>(n, i); }
TabControl *Screen::tabControl(const QString &n, int i) const { return typed<TabControl>(n, i); }

// Array indexes may have gaps: members 0, 2 and 5 come back at positions 0, 1 and 2, so use each
// control's index() rather than its position.
std::vector<Control *> Screen::controlArray(const QString &name) const
{
    std::vector<Control *> members;
    for (Control *c : m_order) {
        if (c->index() >= 0 && c->name() == name)
            members.push_back(c);
    }
    std::sort(members.begin(), members.end(), [](const Control *a, const Control *b) { return a->index() < b->index(); });
    return members;
}

QAction *Screen::menu(const QString &name, int index) const
{
    return m_menus.value(index < 0 ? name : name + '_' + QString::number(index));
}

// Looks up without inserting, unlike handlers(), which creates an empty record. The pointer goes
// into the hash and may go stale once a handler is added under a new name, so fetch it again after
// running program code.
const Screen::Handlers *Screen::handlersOf(const QString &name) const
{
    auto it = m_handlers.constFind(name);
    return it == m_handlers.constEnd() ? nullptr : &it.value();
}

void Screen::dispatch(std::function<void(int)> Handlers::*event, const QString &name, int index)
{
    // A click's action follows the leaving of the field it took the focus
    // from, however fast the press and release came (they may arrive
    // together, before the queued focus handlers have run).
    if (event == &Handlers::click)
        runFocusEvents();
    // Looked up after the focus handlers have run, since they may have connected or replaced
    // handlers.
    const Handlers *h = handlersOf(name);
    if (h && h->*event) {
        const std::function<void(int)> handler = h->*event;   // a handler may replace itself
        handler(index);
    }
    // Cleared after the handler, so that clickedWithMouse can still answer while it runs.
    if (event == &Handlers::click)
        m_mousePress = nullptr;
}

// Recomputes every button's shortcut from its caption, so it can be called again at will: a button
// that lost Alt+X to a menu entry "E&xit" gets it back once that entry is hidden.
void Screen::settleAccessKeys()
{
    // One rule for every screen: where a menu-bar entry and a control share
    // an access key, the menu entry takes it; the control keeps its caption
    // (and its underlined letter). Otherwise the key would do both by turns.
    QSet<QKeySequence> menuKeys;
    if (m_menuBar) {
        for (const QAction *entry : m_menuBar->actions()) {
            const QKeySequence key = QKeySequence::mnemonic(entry->text());
            if (!entry->isSeparator() && entry->isVisible() && !key.isEmpty())
                menuKeys.insert(key);
        }
    }
    for (Control *c : m_order) {
        auto *button = qobject_cast<QAbstractButton *>(c->widget());
        if (!button)
            continue;
        const QKeySequence key = QKeySequence::mnemonic(button->text());
        // An empty sequence removes the shortcut and leaves the text alone. Empty keys are kept
        // out of menuKeys, so a caption without an access key simply gets no shortcut.
        button->setShortcut(menuKeys.contains(key) ? QKeySequence() : key);
    }
}

bool Screen::clickedWithMouse(const Control &control) const { return m_mousePress && m_mousePress == control.widget(); }

void Screen::setTwipsGeometry(const QRect &twips)
{
    // Keeps the geometry as asked for. The window itself may be moved to fit the display, so
    // twipsGeometry() can differ from where it stands.
    m_twips = twips;
    // Must come before the move, which reads the window's size hint while the screen is hidden.
    m_client->setFixedSize(twipsToPixels(twips.width()), twipsToPixels(twips.height()));
    move(insideAvailableArea(QPoint(twipsToPixels(twips.left()), twipsToPixels(twips.top()))));
}

// The first valid source wins: the pixel override, the display override converted to pixels, the
// primary screen's free area, and 640 by 480 when there is no screen.
QRect Screen::availableArea()
{
    if (g_areaOverride.isValid())
        return g_areaOverride;
    if (g_displayOverride.isValid())
        return QRect(QPoint(0, 0), g_displayOverride / kTwipsPerPixel);
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

void Screen::setAvailableArea(const QRect &pixels) { g_areaOverride = pixels; }

QMargins Screen::frameAllowance() const
{
    // A visible window whose frame equals its contents has no measurable frame yet, so it falls
    // through to the estimate below.
    if (isVisible() && frameGeometry() != geometry()) {
        const QRect outer = frameGeometry(), inner = geometry();
        // Each margin is the gap between the two rectangles: outer left 100 and inner left 104
        // give 4.
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    }
    // Not yet framed by the window manager: room for a title bar and borders.
    const int border = 4;
    return QMargins(border, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + border, border, border);
}

QPoint Screen::insideAvailableArea(QPoint wanted) const
{
    // The frame's top left as wanted, moved so that the whole window, frame
    // included, lies inside the part of the display that windows may take;
    // a window larger than that keeps its title bar on view at its top left.
    const QRect area = availableArea();
    // A hidden window may not have been laid out, so its size hint stands in for its size.
    const QSize outer = (isVisible() ? size() : sizeHint()).grownBy(frameAllowance());
    // With an area starting at 0 and 1000 wide, a window 300 wide wanted at 900 goes to 700, and
    // one wanted at -50 goes to 0. The length test comes first because std::clamp needs its lower
    // bound not to exceed its upper.
    const auto inside = [](int at, int length, int first, int room) {
        return length >= room ? first : std::clamp(at, first, first + room - length);
    };
    return QPoint(inside(wanted.x(), outer.width(), area.left(), area.width()),
                  inside(wanted.y(), outer.height(), area.top(), area.height()));
}

QSize Screen::displaySizeTwips()
{
    if (g_displayOverride.isValid())
        return g_displayOverride;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Measures the whole screen, task bars included, unlike availableArea. Without a screen, 9600
    // by 7200 twips matches that function's 640 by 480 pixels at 15 twips each.
    return screen ? screen->geometry().size() * kTwipsPerPixel : QSize(9600, 7200);
}

void Screen::setDisplaySizeTwips(const QSize &twips) { g_displayOverride = twips; }

void Screen::setBackColour(quint32 colour)
{
    m_backColour = colour;
    QPalette p = m_client->palette();
    p.setColor(QPalette::Window, toQColor(colour));
    m_client->setPalette(p);
    // A plain child widget does not paint its palette's window colour unless this is set.
    m_client->setAutoFillBackground(true);
}

void Screen::setVisible(bool visible)
{
    if (visible) {
        if (Screens::shuttingDown())
            return;   // nothing comes back on screen once the program is ending
        // Read before showing, as isVisible() is true afterwards. Showing a visible screen again
        // still raises and activates it, and Screens is told that it was not hidden.
        const bool wasHidden = !isVisible();
        settleAccessKeys();   // menu entries may have been shown or hidden since
        QWidget::setVisible(true);
        // The constructor placed the window with an estimated frame; now that it is shown, the
        // place is checked again.
        move(insideAvailableArea(pos()));   // the frame is known now
        QWidget::raise();
        activateWindow();
        Screens::becameVisible(*this, wasHidden);
    } else {
        // Hiding a screen that is already hidden reports nothing to Screens.
        const bool wasVisible = isVisible();
        QWidget::setVisible(false);
        if (wasVisible)
            Screens::becameHidden(*this);
    }
}

void Screen::closeEvent(QCloseEvent *event)
{
    // Only the program closes a screen: the close box asks it to unload.
    event->ignore();
    // Without a control box a close request, from the keyboard for instance, has no effect; nor
    // has one that arrives while m_unloading is set.
    if (m_controlBox && !m_unloading)
        Screens::unload(*this, UnloadMode::CloseBox);
}

// Returning true keeps the event from the widget. Just keyPressed can do that here; the other
// cases take note and let the event go on.
bool Screen::eventFilter(QObject *watched, QEvent *event)
{
    Control *c = Control::of(watched);
    if (!c || &c->screen() != this)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        // Any other way of gaining focus clears the mark. A text box that is not a QLineEdit gives
        // null here and is not marked.
        g_tabbedInto = tabbed && c->kind() == Kind::TextBox ? qobject_cast<QLineEdit *>(watched) : nullptr;
        break;
    }
    case QEvent::MouseButtonPress:
        g_tabbedInto = nullptr;
        // Stores the control's own widget, so a press in a combo box's edit field counts as a
        // press on the combo box.
        m_mousePress = c->widget();
        break;
    case QEvent::KeyPress:
        if (watched == g_tabbedInto) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
                g_tabbedInto = nullptr;
        }
        // The replacement key sent by keyPressed comes through this filter too; running the
        // handlers on it again would change it a second time.
        if (!m_replaying)
            return keyPressed(*c, static_cast<QKeyEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        if (c->kind() == Kind::Label || c->kind() == Kind::TextBox)
            c->raiseClick();
        break;
    case QEvent::MouseButtonDblClick:
        if (c->kind() == Kind::Label)
            c->raiseDblClick();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Takes the first match in table order. isVisibleTo also rules out a button inside a hidden
// container, whether or not the screen itself is on view.
CommandButton *Screen::defaultOrCancel(bool isDefault) const
{
    for (Control *c : m_order) {
        auto *button = c->kind() == Kind::CommandButton ? static_cast<CommandButton *>(c) : nullptr;
        if (button && (isDefault ? button->isDefault() : button->isCancel()) && button->widget()->isVisibleTo(this)
            && button->widget()->isEnabled())
            return button;
    }
    return nullptr;
}

// Offers a key to the key-down handler, then to the buttons that answer Enter and Esc, then to the
// key-press handler. True means the key is used up; false lets the widget have it.
bool Screen::keyPressed(Control &control, QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;   // focus moves; no key events, as on the platform
    const Handlers *h = handlersOf(control.name());
    const int code = platformKeyCode(event);
    if (h && h->keyDown && code) {
        int keyCode = code;
        const auto keyDown = h->keyDown;
        keyDown(control.index(), keyCode, shiftState(event->modifiers()));
        // Zero is the one change acted on; any other value the handler leaves in keyCode is
        // ignored.
        if (keyCode == 0)
            return true;
        // The handler may have connected others, which can move the records, so the old pointer is
        // not used again.
        h = handlersOf(control.name());
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter presses the button that has the focus, else the default button;
    // Esc the cancel button. Neither reaches the key-press handlers then.
    if (enter && control.kind() == Kind::CommandButton) {
        static_cast<CommandButton &>(control).button()->click();
        return true;
    }
    if (CommandButton *button = enter ? defaultOrCancel(true) : key == Qt::Key_Escape ? defaultOrCancel(false) : nullptr) {
        button->button()->click();
        return true;
    }
    // Keys without text, such as the arrows, give 0 and go straight to the widget without a
    // key-press event.
    const int character = enter ? 13 : event->text().isEmpty() ? 0 : event->text().at(0).unicode();
    if (!character || !h || !h->keyPress)
        return false;
    int typed = character;
    const auto keyPress = h->keyPress;
    keyPress(control.index(), typed);
    if (typed == 0)
        return true;
    if (typed != character) {
        // The original cannot be altered, so a new event is sent and the original swallowed: a
        // handler that turns 'a' (97) into 65 makes the widget receive Key_A with the text "A".
        QKeyEvent replacement(QEvent::KeyPress, keyForCharacter(typed), event->modifiers(),
                              typed == 13 ? QStringLiteral("\r") : QString(QChar(typed)));
        // sendEvent delivers before it returns, so the flag covers this one key and no later one.
        m_replaying = true;
        QCoreApplication::sendEvent(control.widget(), &replacement);
        m_replaying = false;
        return true;
    }
    return false;
}

// Turns a change of focus into queued events. Tabbing from one field to the next queues the first
// one's lostFocus and then the second one's gotFocus.
void Screen::focusMoved(QWidget *old, QWidget *now)
{
    Control *from = Control::of(old);
    Control *to = Control::of(now);
    // A move within one control, or between widgets that belong to none, raises nothing.
    if (from == to)
        return;
    // Leaving counts only for a move to another control of the same screen,
    // not to a message box, another screen or another program.
    if (from && now && now->window() == from->screen().window())
        g_focusEvents.push_back({&from->screen(), true, from->name(), from->index()});
    if (to) {
        Screen &screen = to->screen();
        // Focus that returns from another window, or from nowhere, to the control that last had it
        // is not a new arrival: closing a message box does not raise gotFocus again.
        const bool cameBack = (!old || old->window() != now->window()) && screen.m_lastFocus == to->widget();
        if (!cameBack)
            g_focusEvents.push_back({&screen, false, to->name(), to->index()});
        screen.m_lastFocus = to->widget();
    }
    if (!g_focusEvents.empty() && !g_focusScheduled) {
        g_focusScheduled = true;
        QMetaObject::invokeMethod(qApp, &Screen::runFocusEvents, Qt::QueuedConnection);
    }
}

// Drains the queue for all screens, oldest first. Events that a handler adds by moving the focus
// go to the back and are run by the same loop.
void Screen::runFocusEvents()
{
    // Cleared at the start, so that a move made from now on can post a fresh call; if the queue is
    // empty by then, that call does nothing.
    g_focusScheduled = false;
    if (g_focusRunning)
        return;   // the outer run takes the rest
    g_focusRunning = true;
    while (!g_focusEvents.empty()) {
        // Copied and removed before the handler runs, since the handler may add to the queue.
        const FocusEvent e = g_focusEvents.front();
        g_focusEvents.pop_front();
        if (e.screen)
            e.screen->dispatch(e.lost ? &Handlers::lostFocus : &Handlers::gotFocus, e.name, e.index);
        // A lostFocus handler may have put new text in the box just tabbed into, which drops its
        // selection; selecting again lets the next key replace that text. The mark is gone once
        // the user has typed or clicked there.
        if (e.lost && g_tabbedInto && g_tabbedInto->hasFocus())
            g_tabbedInto->selectAll();
    }
    g_focusRunning = false;
}

} // namespace bx::forms
