/*
 * Wraps Qt widgets in control objects built from a ControlSpec, so that a screen's code works in
 * twips, system names and plain values rather than Qt's terms. A constructor creates the widget,
 * the Control base registers it in one map shared by all controls, and setUp must follow once the
 * object is complete, as it reads state the derived constructors set. User input and changes made
 * by code both end in raiseClick, raiseDblClick or raiseChange, which hand the control's name and
 * index to the screen's handlers. Much of the care here goes into deciding which Qt signals count
 * as such an event, and into updating stored state before one is raised.
 */
#include "forms/Controls.h"

#include "forms/Screen.h"
#include "forms/Twips.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QStandardItemModel>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextCursor>
#include <QValidator>

namespace bx::forms {

namespace {

// The text part of an editable combo box. Qt takes leaving it, or Enter in
// it, with a text that matches an entry as choosing that entry; the program's
// combos are chosen only from their list (or by code), so the box notes when
// that is happening and the choice it causes is not a click.
class ComboLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    bool finishingEdit() const { return m_finishing > 0; }

protected:
    // QLineEdit reports the end of editing from inside its own focus-out handling, and the combo
    // box reacts at once. The mark therefore has to stand around the base call: set after it, the
    // choice would already have been taken for a click.
    void focusOutEvent(QFocusEvent *event) override
    {
        ++m_finishing;
        QLineEdit::focusOutEvent(event);
        --m_finishing;
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Adds 1 for Enter and 0 for other keys, so ordinary typing passes through unmarked.
        m_finishing += enter;
        QLineEdit::keyPressEvent(event);
        m_finishing -= enter;
    }

private:
    // A depth rather than a flag: handling Enter can move the focus, which runs focusOutEvent
    // inside keyPressEvent. With a flag the inner call would clear the mark while the outer one is
    // still at work.
    int m_finishing = 0;
};

// A push button whose caption wraps onto more lines when it is wider than the
// button, as the program's buttons always did. The text stays the button's own,
// so its & mnemonic keeps working.
class WrappingPushButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    // The style draws the button with its text emptied, which leaves the frame, the focus mark and
    // the pressed look to it. The caption is then drawn over that with word wrap, which the
    // style's own button label does not do.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        painter.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(),
                             isEnabled(), caption, QPalette::ButtonText);
    }
};

// Finds the Control that belongs to a widget. The map owns neither side: the Control constructor
// adds an entry and the destructor takes it out. As a static inside the function it is created on
// first use.
QHash<const QObject *, Control *> &controlsByWidget()
{
    static QHash<const QObject *, Control *> map;
    return map;
}

// Index 0 is a member of an array like any other: "cmd" with index 0 gives "cmd_0", and only a
// negative index gives the bare "cmd".
QString systemName(const ControlSpec &spec)
{
    const QString name = QString::fromUtf8(spec.name);
    return spec.index < 0 ? name : name + '_' + QString::number(spec.index);
}

// The colours a kind of control has when its table gives none.
quint32 defaultBack(Kind kind)
{
    switch (kind) {
    case Kind::TextBox:
    case Kind::ListBox:
    case Kind::ComboBox:
    case Kind::DriveList:
    case Kind::FolderList:
    case Kind::FileList:
    case Kind::DataGrid:
        return WindowBackground;
    default:
        return ButtonFace;
    }
}

quint32 defaultFore(Kind kind)
{
    switch (kind) {
    case Kind::CommandButton:
    case Kind::CheckBox:
    case Kind::OptionButton:
    case Kind::Frame:
        return ButtonText;
    default:
        return WindowText;
    }
}

// Multi-line text with the platform's CR LF line ends; shown with LF.
QString toShownLines(const QString &text)
{
    // The pairs go first. If lone CRs were replaced first, each CR LF would become two line ends.
    // "a\r\nb\rc" becomes "a\nb\nc".
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace('\r', '\n');
    return shown;
}

} // namespace

// ---------------------------------------------------------------- Control

Control::Control(Screen &screen, const ControlSpec &spec, QWidget *widget)
    : m_widget(widget),
      m_screen(screen),
      m_kind(spec.kind),
      m_name(QString::fromUtf8(spec.name)),
      m_index(spec.index),
      m_tabIndex(spec.tabIndex),
      m_tabStop(spec.tabStop),
      m_left(spec.left),
      m_top(spec.top),
      m_width(spec.width),
      m_height(spec.height),
      m_backColour(spec.backColour.value_or(defaultBack(spec.kind))),
      m_foreColour(spec.foreColour.value_or(defaultFore(spec.kind)))
{
    m_widget->setObjectName(systemName(spec));
    controlsByWidget().insert(m_widget, this);
    // Without a size or bold in the table no font is set, and the widget goes on following its
    // parent's font.
    if (spec.fontSize > 0 || spec.bold) {
        QFont font = m_widget->font();
        if (spec.fontSize > 0)
            font.setPointSizeF(spec.fontSize);
        font.setBold(spec.bold);
        m_widget->setFont(font);
    }
    if (!spec.visible)
        m_widget->setVisible(false);
    m_widget->setEnabled(spec.enabled);
}

Control::~Control()
{
    // The widget outlives this object a little (its screen deletes it): it
    // must not call back into a control that is gone.
    QObject::disconnect(m_widget, nullptr, nullptr, nullptr);
    // The line edit is an object of its own, with a connection that captures this control, so
    // disconnecting the combo box alone would leave that one alive.
    if (auto *combo = qobject_cast<QComboBox *>(m_widget); combo && combo->lineEdit())
        QObject::disconnect(combo->lineEdit(), nullptr, nullptr, nullptr);
    // The widget's address may be used again by a later object, which must not be found under a
    // control that is gone.
    controlsByWidget().remove(m_widget);
}

// Walks up from an inner object to the control around it, so a list's viewport or a combo box's
// line edit finds its ListBox or ComboBox. A window that is not itself a control ends the walk, so
// a popup or dialog does not count as part of the control that is its parent. Null in gives null
// out.
Control *Control::of(const QObject *object)
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (Control *c = controlsByWidget().value(o))
            return c;
        if (o->isWidgetType() && static_cast<const QWidget *>(o)->isWindow())
            return nullptr;
    }
    return nullptr;
}

// Cannot be part of the base constructor: move asks a combo box for its style and applyColours
// reads m_transparent, and both are settled only by the derived constructors.
void Control::setUp()
{
    if (m_kind != Kind::Line)   // a line is placed by its ends already
        move(m_left, m_top, m_width, m_height);
    applyColours();
    setTabStop(m_tabStop);
}

void Control::move(int left, int top, int width, int height)
{
    // A drop-down box is as high as its font makes it.
    const bool fixedHeight = m_kind == Kind::DriveList
                             || (m_kind == Kind::ComboBox && static_cast<ComboBox *>(this)->style() != SimpleCombo);
    // The height asked for is replaced, not just ignored, so the stored height agrees with what is
    // shown. A SimpleCombo keeps the height it is given.
    if (fixedHeight)
        height = pixelsToTwips(m_widget->sizeHint().height());
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    place();
}

// Converts both edges and subtracts, rather than converting the width. A control at left 100 and
// 50 wide ends at 150 twips, and a neighbour starting at 150 converts the same number, so rounding
// leaves neither gap nor overlap between them.
void Control::place()
{
    const int x = twipsToPixels(m_left);
    const int y = twipsToPixels(m_top);
    m_widget->setGeometry(x, y, twipsToPixels(m_left + m_width) - x, twipsToPixels(m_top + m_height) - y);
}

// Tells the control's own setting: isHidden stays false for a control whose frame is hidden or
// whose screen is not shown yet, where isVisible would say no.
bool Control::visible() const { return !m_widget->isHidden(); }
void Control::setVisible(bool visible) { m_widget->setVisible(visible); }
// Unlike visible, this takes in the parents: Qt reports a control in a disabled frame as disabled
// too.
bool Control::enabled() const { return m_widget->isEnabled(); }
void Control::setEnabled(bool enabled) { m_widget->setEnabled(enabled); }

void Control::setTabStop(bool tabStop)
{
    m_tabStop = tabStop;
    // Widgets that take no focus at all, such as labels, stay that way. The others lose only the
    // Tab key when the stop is turned off, and can still be clicked into.
    if (m_widget->focusPolicy() != Qt::NoFocus)
        m_widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void Control::setFocus() { m_widget->setFocus(Qt::OtherFocusReason); }

// The focus is often on an inner widget, such as the line edit of a combo box, so the focus widget
// is traced back to its control instead of being compared with m_widget.
bool Control::hasFocus() const
{
    QWidget *focus = QApplication::focusWidget();
    return focus && Control::of(focus) == this;
}

// Giving a colour ends a label's transparency for good, even when it is the colour it already had.
// The flag is cleared first because applyColours reads it.
void Control::setBackColour(quint32 colour)
{
    m_backColour = colour;
    m_transparent = false;
    applyColours();
}

void Control::setForeColour(quint32 colour)
{
    m_foreColour = colour;
    applyColours();
}

// Starts from the widget's present palette and overwrites only the roles its kind paints with, so
// the others stay as they were. Backgrounds are set for all colour groups, the disabled one
// included, while text colours go through setFore and leave that group alone.
void Control::applyColours()
{
    QPalette p = m_widget->palette();
    const QColor back = toQColor(m_backColour);
    const QColor fore = toQColor(m_foreColour);
    auto setFore = [&](QPalette::ColorRole role) {
        // The disabled look stays the style's, as a disabled control is greyed.
        p.setColor(QPalette::Active, role, fore);
        p.setColor(QPalette::Inactive, role, fore);
    };
    switch (m_kind) {
    case Kind::TextBox:
    case Kind::ListBox:
    case Kind::ComboBox:
    case Kind::DriveList:
    case Kind::FolderList:
    case Kind::FileList:
    case Kind::DataGrid:
        p.setColor(QPalette::Base, back);
        setFore(QPalette::Text);
        // A combo box may be painted with the button roles instead of the text ones, depending on
        // the style and on whether it is editable, so both sets get the colours.
        if (m_kind == Kind::ComboBox || m_kind == Kind::DriveList) {
            p.setColor(QPalette::Button, back);
            setFore(QPalette::ButtonText);
        }
        break;
    case Kind::CommandButton:
        p.setColor(QPalette::Button, back);
        setFore(QPalette::ButtonText);
        break;
    case Kind::Line:
        setFore(QPalette::WindowText);
        break;
    case Kind::HScrollBar:
    // Scroll bars keep the style's look, though the colours set for them are still stored.
    case Kind::VScrollBar:
        break;
    default:
        // A transparent control must not fill its background, so that what lies behind it shows
        // through. An opaque one has to ask for the fill, since a plain child widget does not
        // paint its Window colour by itself.
        if (!m_transparent) {
            p.setColor(QPalette::Window, back);
            p.setColor(QPalette::Button, back);   // check and option buttons fill with it
            m_widget->setAutoFillBackground(true);
        } else {
            m_widget->setAutoFillBackground(false);
        }
        setFore(QPalette::WindowText);
        setFore(QPalette::ButtonText);
        break;
    }
    m_widget->setPalette(p);
}

// The member pointer picks which handler is meant. The name goes with the index, -1 outside a
// control array, so one handler can serve a whole array and tell its members apart.
void Control::raiseClick() { m_screen.dispatch(&Screen::Handlers::click, m_name, m_index); }
void Control::raiseDblClick() { m_screen.dispatch(&Screen::Handlers::dblClick, m_name, m_index); }
void Control::raiseChange() { m_screen.dispatch(&Screen::Handlers::change, m_name, m_index); }

// ---------------------------------------------------------------- CommandButton

CommandButton::CommandButton(Screen &screen, const ControlSpec &spec, QWidget *parent)
    : Control(screen, spec, new WrappingPushButton(QString::fromUtf8(spec.caption), parent)),
      m_default(spec.isDefault),
      m_cancel(spec.isCancel)
{
    // In a dialog Qt would otherwise let a push button become the default one when it gets the
    // focus, and Enter would then press it. The table's isDefault and isCancel are only recorded
    // here.
    button()->setAutoDefault(false);
    QObject::connect(button(), &QPushButton::clicked, [this] { raiseClick(); });
}

QPushButton *CommandButton::button() const { return static_cast<QPushButton *>(m_widget); }
QString CommandButton::caption() const { return button()->text(); }
void CommandButton::setCaption(const QString &caption)
{
    button()->setText(caption);
    // Setting the text also gives the button a new shortcut from its & mnemonic, so the screen
    // settles the access keys after the change, not before it.
    screen().settleAccessKeys();
}
// Raises the event directly rather than through QPushButton::click, which does nothing on a
// disabled button.
void CommandButton::click() { raiseClick(); }

// ---------------------------------------------------------------- Label

Label::Label(Screen &screen, const ControlSpec &spec, QWidget *parent)
    : Control(screen, spec, new QLabel(parent)), m_autoSize(spec.autoSize)
{
    QLabel *l = label();
    // Qt would otherwise guess the format, and a caption that looks like markup would lose its
    // tags.
    l->setTextFormat(Qt::PlainText);
    // A label that sizes itself stays on one line unless its caption has line breaks, so that its
    // size hint is the full width of the text.
    l->setWordWrap(!m_autoSize);
    const Qt::Alignment horizontal = spec.alignment == AlignRight    ? Qt::AlignRight
                                     : spec.alignment == AlignCenter ? Qt::AlignHCenter
                                                                     : Qt::AlignLeft;
    l->setAlignment(horizontal | Qt::AlignTop);
    if (spec.border) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setLineWidth(1);
    }
    l->setText(QString::fromUtf8(spec.caption));
    // Known only after the base has been built, and read when setUp applies the colours.
    m_transparent = !spec.backColour.has_value();
}

QLabel *Label::label() const { return static_cast<QLabel *>(m_widget); }
// While the end is shown the widget holds a shortened text, so the whole caption has to come from
// m_caption.
QString Label::caption() const { return m_showsEnd ? m_caption : label()->text(); }

void Label::setCaption(const QString &caption)
{
    m_caption = caption;
    // The widget keeps its size here and the text is cut to fit, even for a label that otherwise
    // sizes itself.
    if (m_showsEnd) {
        showCaptionEnd();
        return;
    }
    label()->setText(caption);
    // Measures again from the same corner. The width and height passed are replaced in move by the
    // size of the new caption.
    if (m_autoSize)
        move(left(), top(), width(), height());
}

void Label::setShowsEnd(bool showsEnd)
{
    // Read before the flag changes, because caption picks its source by that flag. Read
    // afterwards, turning the setting on could give an outdated m_caption, and turning it off
    // would give the shortened text.
    const QString whole = caption();
    m_showsEnd = showsEnd;
    label()->setWordWrap(!showsEnd && !m_autoSize);
    setCaption(whole);
}

void Label::showCaptionEnd()
{
    QLabel *l = label();
    // The width left for text, less two pixels of slack. With a contents width of 100 and QLabel's
    // defaults, margin 0 and indent -1, this is 100 - 0 + 1 - 2 = 99. A very narrow label can make
    // it negative, hence the lower bound of 0 below.
    const int room = l->contentsRect().width() - 2 * l->margin() - l->indent() - 2;
    // ElideLeft drops the beginning and keeps the end. The whole caption goes into the tool tip
    // only when something was cut.
    const QString shown = l->fontMetrics().elidedText(m_caption, Qt::ElideLeft, std::max(room, 0));
    l->setText(shown);
    l->setToolTip(shown == m_caption ? QString() : m_caption);
}

void Label::move(int left, int top, int width, int height)
{
    if (m_autoSize) {
        const QSize size = label()->sizeHint();
        width = pixelsToTwips(size.width());
        height = pixelsToTwips(size.height());
    }
    // The new size must be in place before the caption is cut, since the room is measured from the
    // widget.
    Control::move(left, top, width, height);
    if (m_showsEnd)
        showCaptionEnd();
}

// ---------------------------------------------------------------- TextBox

// Limits what is typed or pasted into a single-line box to its maximum
// length; code sets whatever text it likes.
class MaxLengthGuard : public QValidator
{
public:
    MaxLengthGuard(TextBox &box, QObject *parent) : QValidator(parent), m_box(box) {}
    State validate(QString &input, int &) const override
    {
        if (m_box.m_settingByCode || m_box.m_maxLength <= 0)
            return Acceptable;
        // Only growth beyond the limit is refused. With a limit of 5 and 8 characters set by code,
        // deleting one leaves 7, which is over the limit but shorter than before, so it passes;
        // typing a ninth is refused. Invalid makes the line edit undo the whole step, so a paste
        // that is too long is dropped, not cut.
        if (input.size() > m_box.m_maxLength && input.size() > m_box.m_lastLength)
            return Invalid;
        return Acceptable;
    }

private:
    TextBox &m_box;
};

namespace {

// A multi-line box whose typing and pasting stop at the maximum length.
class MultiLineEdit : public QPlainTextEdit
{
public:
    MultiLineEdit(QWidget *parent, const int &maxLength) : QPlainTextEdit(parent), m_maxLength(maxLength) {}

protected:
    // Selected text counts as free, because what is inserted replaces it. With a limit of 10, a
    // full box and 3 characters selected, 7 are used and 3 may come in. The result is negative
    // when code has set a longer text.
    int room() const
    {
        const int used = toPlainText().size() - textCursor().selectedText().size();
        return m_maxLength - used;
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString typed = event->text();
        // Only keys that add a character are held back: printable ones and Enter, whose text is
        // CR. Backspace and the arrow keys must go on working in a full box.
        const bool inserts = !typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0) == '\r');
        if (m_maxLength > 0 && inserts && room() < 1) {
            // Accepted although nothing happens, so that the key does not travel on to the parent
            // widget.
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void insertFromMimeData(const QMimeData *source) override
    {
        if (m_maxLength <= 0 || !source->hasText()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        // Here a long paste is cut to fit. The bound at 0 matters because QString::left returns
        // the whole string for a negative length.
        insertPlainText(source->text().left(qMax(0, room())));
    }

private:
    // A reference to the TextBox's own field, not a copy: the widget is created while the base is
    // being initialised, before that field has its value. It must therefore be read only later,
    // when input arrives.
    const int &m_maxLength;
};

} // namespace

TextBox::TextBox(Screen &screen, const ControlSpec &spec, QWidget *parent)
    : Control(screen, spec,
              spec.multiLine ? static_cast<QWidget *>(new MultiLineEdit(parent, m_maxLength))
                             : static_cast<QWidget *>(new QLineEdit(parent))),
      m_maxLength(spec.maxLength)
{
    const Qt::Alignment align = spec.alignment == AlignRight    ? Qt::AlignRight
                                : spec.alignment == AlignCenter ? Qt::AlignHCenter
                                                                : Qt::AlignLeft;
    if (spec.multiLine) {
        m_multi = static_cast<QPlainTextEdit *>(m_widget);
        // Tab goes to the next control instead of putting a tab character into the text.
        m_multi->setTabChangesFocus(true);
        const bool horizontal = spec.scrollBars & HorizontalBar;
        const bool vertical = spec.scrollBars & VerticalBar;
        // Lines wrap at the box's width unless there is a horizontal bar to reach their ends with.
        m_multi->setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        m_multi->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        m_multi->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        QTextOption option = m_multi->document()->defaultTextOption();
        option.setAlignment(align);
        m_multi->document()->setDefaultTextOption(option);
        m_multi->document()->setDocumentMargin(1);
        QObject::connect(m_multi, &QPlainTextEdit::textChanged, [this] {
            // Set before the event, because a handler that calls text must already get the edited
            // text.
            if (!m_settingByCode)
                m_editedSinceSet = true;
            raiseChange();
        });
    } else {
        m_line = static_cast<QLineEdit *>(m_widget);
        m_line->setAlignment(align | Qt::AlignVCenter);
        m_line->setValidator(new MaxLengthGuard(*this, m_line));
        QObject::connect(m_line, &QLineEdit::textChanged, [this](const QString &text) {
            // Updated before the event for the same reason: the length guard compares the next
            // input with it.
            m_lastLength = int(text.size());
            raiseChange();
        });
    }
    // The signals are connected by now, so a caption from the table raises a change while the box
    // is being built.
    setText(QString::fromUtf8(spec.caption));
    setLocked(spec.locked);
}

QString TextBox::text() const
{
    if (m_line)
        return m_line->text();
    // Until the user edits a multi-line box, the exact text that code set is given back with its
    // own line ends. Code that sets "a\nb" reads "a\nb"; once the user adds a "c" at the end it
    // reads "a\r\nbc".
    if (!m_editedSinceSet)
        return m_setText;
    QString text = m_multi->toPlainText();
    text.replace('\n', QLatin1String("\r\n"));
    return text;
}

void TextBox::setText(const QString &text)
{
    // While this is on, the length guard lets any text through and the multi-line box does not
    // take the change for an edit by the user.
    m_settingByCode = true;
    if (m_line) {
        m_line->setText(text);
        // Needed as well as the signal handler, which does not run when the new text equals the
        // old one.
        m_lastLength = int(m_line->text().size());
    } else {
        const QString shown = toShownLines(text);
        // Compared before m_setText is overwritten, as text may answer from it. The two
        // assignments then come before setPlainText, whose signal runs the change handler at once.
        const bool changed = text != this->text();
        m_setText = text;
        m_editedSinceSet = false;
        if (shown != m_multi->toPlainText())
            m_multi->setPlainText(shown);
        else if (changed)
            raiseChange();   // the same lines, but other line ends: still a change
    }
    m_settingByCode = false;
}

void TextBox::setLocked(bool locked)
{
    m_locked = locked;
    if (m_line) {
        m_line->setReadOnly(locked);
    } else {
        m_multi->setReadOnly(locked);
        // Must follow setReadOnly, which resets the flags and by itself leaves selection to the
        // mouse. When unlocking, setReadOnly(false) brings the editing flags back.
        if (locked)
            m_multi->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

void TextBox::selectAll()
{
    if (m_line)
        m_line->selectAll();
    else
        m_multi->selectAll();
}

// ---------------------------------------------------------------- ListBox

ListBox::ListBox(Screen &screen, const ControlSpec &spec, QWidget *parent)
    : Control(screen, spec, new QListWidget(parent))
{
    QListWidget *list = listWidget();
    list->setSelectionMode(spec.multiSelect == SimpleMultiSelect     ? QAbstractItemView::MultiSelection
                           : spec.multiSelect == ExtendedMultiSelect ? QAbstractItemView::ExtendedSelection
                                                                     : QAbstractItemView::SingleSelection);
    // Lets Qt measure one row for all of them, which keeps long lists quick. It requires rows of
    // equal height.
    list->setUniformItemSizes(true);
    // Connected to the selection rather than to mouse clicks, so that choosing with the keyboard
    // or by code raises a click as well.
    QObject::connect(list, &QListWidget::itemSelectionChanged, [this] { currentMoved(); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, [this] { raiseDblClick(); });
}

QListWidget *ListBox::listWidget() const { return static_cast<QListWidget *>(m_widget); }

int ListBox::addItem(const QString &text, qint64 itemData) { return insertItem(count(), text, itemData); }

int ListBox::insertItem(int position, const QString &text, qint64 itemData)
{
    // Positions outside the list are moved to its nearest end: 99 in a list of 3 inserts at 3. The
    // position really used is returned.
    position = qBound(0, position, count());
    auto *item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, itemData);
    listWidget()->insertItem(position, item);
    // Inserting above the chosen row shifts it. If row 2 is chosen and an item goes in at 0, the
    // choice is now row 3; with 2 still remembered, choosing the item now at row 2 would look like
    // no change and raise no click.
    m_lastIndex = listIndex();
    return position;
}

void ListBox::removeItem(int index)
{
    // takeItem hands the item over to the caller, hence the delete. It gives null for a row that
    // does not exist, and deleting null does nothing.
    delete listWidget()->takeItem(index);
    m_lastIndex = listIndex();
}

void ListBox::clear()
{
    // Emptying the list raises no click. The remembered index goes to -1, so that choosing row 0
    // after a refill counts as a change.
    const QSignalBlocker block(listWidget());
    listWidget()->clear();
    m_lastIndex = -1;
}

int ListBox::count() const { return listWidget()->count(); }

QString ListBox::list(int index) const
{
    const QListWidgetItem *item = listWidget()->item(index);
    return item ? item->text() : QString();
}

qint64 ListBox::itemData(int index) const
{
    const QListWidgetItem *item = listWidget()->item(index);
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

void ListBox::setItemData(int index, qint64 itemData)
{
    if (QListWidgetItem *item = listWidget()->item(index))
        item->setData(Qt::UserRole, itemData);
}

int ListBox::listIndex() const
{
    const QListWidget *list = listWidget();
    // With multiple selection the index is the current row, whether it is selected or not. With
    // single selection it has to come from the selection, since a list can have a current row
    // while nothing is chosen.
    if (list->selectionMode() != QAbstractItemView::SingleSelection)
        return list->currentRow();
    const QList<QListWidgetItem *> chosen = list->selectedItems();
    return chosen.isEmpty() ? -1 : list->row(chosen.first());
}

void ListBox::setListIndex(int index)
{
    QListWidget *list = listWidget();
    if (index < 0 || index >= count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
    } else {
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
    // In single selection the selection signal has usually run this already, and the second call
    // then finds the index unchanged and returns.
    currentMoved();
}

QString ListBox::text() const { return list(listIndex()); }

bool ListBox::selected(int index) const
{
    const QListWidgetItem *item = listWidget()->item(index);
    return item && item->isSelected();
}

void ListBox::setSelected(int index, bool selected)
{
    if (QListWidgetItem *item = listWidget()->item(index))
        item->setSelected(selected);
}

void ListBox::currentMoved()
{
    const int now = listIndex();
    const bool multi = listWidget()->selectionMode() != QAbstractItemView::SingleSelection;
    // With multiple selection the chosen rows can change while the current row stays the same, so
    // an equal index proves nothing there and the click is raised.
    if (now == m_lastIndex && !multi)
        return;
    // Stored before the event, so that a handler that sets the index again is compared with the
    // new value.
    m_lastIndex = now;
    raiseClick();
}

// ---------------------------------------------------------------- ComboBox

ComboBox::ComboBox(Screen &screen, const ControlSpec &spec, QWidget *parent)
    : Control(screen, spec, new QComboBox(parent)), m_style(spec.style)
{
    QComboBox *combo = comboBox();
    ComboLineEdit *edit = nullptr;
    // Only the drop-down list goes without a line edit. Giving the combo box one is what makes it
    // editable.
    if (m_style != DropDownList) {
        edit = new ComboLineEdit(combo);
        combo->setLineEdit(edit);
    }
    // Qt would otherwise add a typed text to the list when Enter is pressed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(12);
    if (edit) {
        // Turns off Qt's completion of typed text from the entries. The completer works on the
        // line edit, so this applies to editable boxes only.
        combo->setCompleter(nullptr);
        edit->setText(QString::fromUtf8(spec.caption));
        // textEdited reports only the user's typing. A text set by code raises its change in
        // setText instead.
        QObject::connect(edit, &QLineEdit::textEdited, [this] { raiseChange(); });
    }
    combo->setCurrentIndex(-1);
    // activated reports the user's choices, including choosing the same entry again, and not those
    // made by code, for which setListIndex raises the click.
    QObject::connect(combo, &QComboBox::activated, [this, edit] {
        if (!edit || !edit->finishingEdit())
            raiseClick();
    });
}

QComboBox *ComboBox::comboBox() const { return static_cast<QComboBox *>(m_widget); }

void ComboBox::keepChoice(int before, const QString &textBefore)
{
    // Qt chooses the first entry added to an empty box; these boxes show
    // nothing until one is chosen.
    QComboBox *combo = comboBox();
    // Typed text has to be put back because clearing the index empties the edit part. With "abc"
    // typed into an empty box, adding "Red" makes Qt choose it and show "Red"; this returns to no
    // choice and "abc".
    if (before == -1 && combo->currentIndex() != -1) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(textBefore);
    }
}

int ComboBox::addItem(const QString &text, qint64 itemData) { return insertItem(count(), text, itemData); }

void ComboBox::addItems(const QList<Entry> &entries)
{
    QComboBox *combo = comboBox();
    // With the standard item model the entries go in as one insertion, so the box and its list
    // update once rather than once for each entry. Another model takes them one by one.
    auto *model = qobject_cast<QStandardItemModel *>(combo->model());
    if (!model) {
        for (const Entry &entry : entries)
            addItem(entry.text, entry.itemData);
        return;
    }
    if (entries.isEmpty())
        return;
    const int before = combo->currentIndex();
    const QString textBefore = combo->currentText();
    // The items as QComboBox::insertItem makes them: the text, and the data in Qt::UserRole.
    QList<QStandardItem *> items;
    items.reserve(entries.size());
    for (const Entry &entry : entries) {
        auto *item = new QStandardItem(entry.text);
        item->setData(QVariant(entry.itemData), Qt::UserRole);
        items << item;
    }
    {
        // Only the combo box's signals are held back. The model's must still get through, as the
        // box learns of its new rows from them.
        const QSignalBlocker block(combo);
        model->invisibleRootItem()->appendRows(items);
    }
    keepChoice(before, textBefore);
}

int ComboBox::insertItem(int position, const QString &text, qint64 itemData)
{
    QComboBox *combo = comboBox();
    position = qBound(0, position, count());
    const int before = combo->currentIndex();
    const QString textBefore = combo->currentText();
    {
        const QSignalBlocker block(combo);
        combo->insertItem(position, text, itemData);
    }
    keepChoice(before, textBefore);
    return position;
}

void ComboBox::removeItem(int index)
{
    const QSignalBlocker block(comboBox());
    comboBox()->removeItem(index);
}

void ComboBox::clear()
{
    QComboBox *combo = comboBox();
    const QSignalBlocker block(combo);
    combo->clear();
    if (combo->isEditable())
        combo->setEditText(QString());
}

int ComboBox::count() const { return comboBox()->count(); }
QString ComboBox::list(int index) const { return comboBox()->itemText(index); }
qint64 ComboBox::itemData(int index) const { return comboBox()->itemData(index).toLongLong(); }
void ComboBox::setItemData(int index, qint64 itemData) { comboBox()->setItemData(index, itemData); }
int ComboBox::listIndex() const { return comboBox()->currentIndex(); }

void ComboBox::setListIndex(int index)
{
    QComboBox *combo = comboBox();
    // Any index outside the list means no choice: with 3 entries, 3 and -5 both become -1.
    if (index < 0 || index >= count())
        index = -1;
    // Setting the index it already has raises no click. With -1 set again, a typed text stays as
    // well.
    if (index == combo->currentIndex())
        return;
    {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index);
        if (index == -1 && combo->isEditable())
            combo->setEditText(QString());
    }
    // Raised by hand, after the blocker's scope has ended, so that a handler works on a box whose
    // signals are on again. Going to no choice counts as a click too.
    raiseClick();
}

// An editable box can show typed text that matches no entry, so its text does not depend on the
// index.
QString ComboBox::text() const
{
    const QComboBox *combo = comboBox();
    if (combo->isEditable())
        return combo->currentText();
    return combo->currentIndex() < 0 ? QString() : combo->itemText(combo->currentIndex());
}

void ComboBox::setText(const QString &text)
{
    QComboBox *combo = comboBox();
    const QString before = this->text();
    {
        const QSignalBlocker block(combo);
        // MatchFixedString compares whole texts without regard to case, so "red" chooses "Red".
        // The edit text is set after the index, because changing the index overwrites it; the box
        // then shows "red" as given. In a box without an edit part, a text that is not found
        // leaves nothing chosen.
        combo->setCurrentIndex(text.isEmpty() ? -1 : combo->findText(text, Qt::MatchFixedString));
        if (combo->isEditable())
            combo->setEditText(text);
    }
    if (combo->isEditable() && before != text)
        raiseChange();
}

// ---------------------------------------------------------------- CheckBox

namespace {

// A user's click turns a box on, or off when it is on (a greyed box comes on).
class PlatformCheckBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    // Setting the greyed state makes Qt treat the box as having three states, and its own stepping
    // would then bring users to the greyed one by clicking.
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

} // namespace

CheckBox::CheckBox(Screen &screen, const ControlSpec &spec, QWidget *parent)
    : Control(screen, spec, new PlatformCheckBox(QString::fromUtf8(spec.caption), parent))
{
    // Set before the signal is connected, so the table's value raises no click. Later on, setValue
    // does raise one whenever the state changes, just as the user's click does.
    setValue(spec.value);
    QObject::connect(checkBox(), &QCheckBox::stateChanged, [this] { raiseClick(); });
}

QCheckBox *CheckBox::checkBox() const { return static_cast<QCheckBox *>(m_widget); }
QString CheckBox::caption() const { return checkBox()->text(); }
void CheckBox::setCaption(const QString &caption)
{
    checkBox()->setText(caption);
    screen().settleAccessKeys();
}

int CheckBox::value() const
{
    switch (checkBox()->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void CheckBox::setValue(int value)
{
    // Only 1 and 2 have a meaning of their own; any other value, -1 included, turns the box off.
    checkBox()->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// ---------------------------------------------------------------- OptionButton

OptionButton::OptionButton(Screen &screen, const ControlSpec &spec, QWidget *parent)
    : Control(screen, spec, new QRadioButton(QString::fromUtf8(spec.caption), parent))
{
    radioButton()->setChecked(spec.value != 0);
    // When the choice moves, toggled comes from the button going off as well as from the one going
    // on. Only the latter raises a click, so a change of choice is reported once.
    QObject::connect(radioButton(), &QRadioButton::toggled, [this](bool on) {
        if (on)
            raiseClick();
    });
}

QRadioButton *OptionButton::radioButton() const { return static_cast<QRadioButton *>(m_widget); }
QString OptionButton::caption() const { return radioButton()->text(); }
void OptionButton::setCaption(const QString &caption)
{
    radioButton()->setText(caption);
    screen().settleAccessKeys();
}
bool OptionButton::value() const { return radioButton()->isChecked(); }

void OptionButton::setValue(bool value)
{
    QRadioButton *radio = radioButton();
    if (value) {
        radio->setChecked(true);
    } else {
        // An exclusive group would refuse to leave no option chosen.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        // Turned on again so that choosing an option goes on clearing the others in its container.
        radio->setAutoExclusive(true);
    }
}

// ---------------------------------------------------------------- Frame

Frame::Frame(Screen &screen, const ControlSpec &spec, QWidget *parent)
    : Control(screen, spec, new QGroupBox(QString::fromUtf8(spec.caption), parent))
{
}

QGroupBox *Frame::groupBox() const { return static_cast<QGroupBox *>(m_widget); }
QString Frame::caption() const { return groupBox()->title(); }
void Frame::setCaption(const QString &caption) { groupBox()->setTitle(caption); }

// ---------------------------------------------------------------- Line

namespace {

class LineWidget : public QWidget
{
public:
    using QWidget::QWidget;
    QPoint from, to;   // pixels, relative to the widget

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // WindowText is the role applyColours fills for a line, so this is how its fore colour
        // reaches the screen.
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
        painter.drawLine(from, to);
    }
};

} // namespace

Line::Line(Screen &screen, const ControlSpec &spec, QWidget *parent)
    : Control(screen, spec, new LineWidget(parent)), m_x1(spec.x1), m_y1(spec.y1), m_x2(spec.x2), m_y2(spec.y2)
{
    // A slanting line's widget covers the whole rectangle between its ends, and would otherwise
    // take the clicks meant for controls beneath it.
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnds(m_x1, m_y1, m_x2, m_y2);
}

// The ends may come in any order. From (300,150) to (0,150), at 15 twips a pixel, the widget
// stands at (0,150) and is 315 by 15 twips, or 21 by 1 pixels; the line is drawn in it from (20,0)
// to (0,0). The base's move is called by its full name because Line::move leads back here.
void Line::setEnds(int x1, int y1, int x2, int y2)
{
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    const int left = qMin(x1, x2), top = qMin(y1, y2);
    // One pixel more than the span, so that a level line has a height.
    Control::move(left, top, qAbs(x2 - x1) + kTwipsPerPixel, qAbs(y2 - y1) + kTwipsPerPixel);
    auto *w = static_cast<LineWidget *>(m_widget);
    w->from = QPoint(twipsToPixels(x1) - twipsToPixels(left), twipsToPixels(y1) - twipsToPixels(top));
    w->to = QPoint(twipsToPixels(x2) - twipsToPixels(left), twipsToPixels(y2) - twipsToPixels(top));
    w->update();
}

// Takes the rectangle's top left and bottom right corners as the ends. A line that slopes the
// other way has to be placed with setEnds.
void Line::move(int left, int top, int width, int height) { setEnds(left, top, left + width, top + height); }

// ---------------------------------------------------------------- ScrollBar

ScrollBar::ScrollBar(Screen &screen, const ControlSpec &spec, QWidget *parent)
    : Control(screen, spec, new QScrollBar(spec.kind == Kind::HScrollBar ? Qt::Horizontal : Qt::Vertical, parent))
{
    QScrollBar *bar = scrollBar();
    bar->setTracking(false);   // a drag changes the value when the thumb is let go
    bar->setRange(spec.min, spec.max);
    bar->setSingleStep(spec.smallChange);
    bar->setPageStep(spec.largeChange);
    // Comes after the range, because Qt forces a value into the range in force at that moment. The
    // signal is connected last, so that none of this raises a change.
    bar->setValue(spec.value);
    QObject::connect(bar, &QScrollBar::valueChanged, [this] { raiseChange(); });
}

QScrollBar *ScrollBar::scrollBar() const { return static_cast<QScrollBar *>(m_widget); }
int ScrollBar::min() const { return scrollBar()->minimum(); }
int ScrollBar::max() const { return scrollBar()->maximum(); }
int ScrollBar::value() const { return scrollBar()->value(); }
int ScrollBar::smallChange() const { return scrollBar()->singleStep(); }
int ScrollBar::largeChange() const { return scrollBar()->pageStep(); }
// Qt keeps range and value consistent: a minimum above the maximum takes the maximum with it, and
// a value left outside is moved in. With the value at 50, a minimum of 60 makes it 60 and raises a
// change. setMax works the same way from the other end.
void ScrollBar::setMin(int value) { scrollBar()->setMinimum(value); }
void ScrollBar::setMax(int value) { scrollBar()->setMaximum(value); }
void ScrollBar::setValue(int value) { scrollBar()->setValue(value); }
void ScrollBar::setSmallChange(int value) { scrollBar()->setSingleStep(value); }
void ScrollBar::setLargeChange(int value) { scrollBar()->setPageStep(value); }

} // namespace bx::forms
