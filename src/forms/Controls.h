#pragma once
#include "forms/ControlTables.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QListWidget;
class QComboBox;
class QCheckBox;
class QRadioButton;
class QGroupBox;
class QScrollBar;

namespace bx::forms {

class Screen;

// One control of a screen, as the screen's code sees it: its place in twips
// (kept exactly as set, so that scaling reads back what it wrote), its colours
// as platform values (screens compare them), visibility, enabled state and
// focus. widget() is the Qt widget that shows it. Controls are made by their
// screen from its table and live as long as it does.
class Control
{
public:
    virtual ~Control();
    Control(const Control &) = delete;
    Control &operator=(const Control &) = delete;

    Kind kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    int index() const { return m_index; }    // -1 when not in a control array
    Screen &screen() const { return m_screen; }
    QWidget *widget() const { return m_widget; }

    int left() const { return m_left; }
    int top() const { return m_top; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    void setLeft(int twips) { move(twips, m_top, m_width, m_height); }
    void setTop(int twips) { move(m_left, twips, m_width, m_height); }
    void setWidth(int twips) { move(m_left, m_top, twips, m_height); }
    void setHeight(int twips) { move(m_left, m_top, m_width, twips); }
    virtual void move(int left, int top, int width, int height);

    bool visible() const;                     // its own setting, also on a hidden screen
    void setVisible(bool visible);
    bool enabled() const;
    void setEnabled(bool enabled);
    bool tabStop() const { return m_tabStop; }
    void setTabStop(bool tabStop);
    int tabIndex() const { return m_tabIndex; }
    void setFocus();
    bool hasFocus() const;

    quint32 backColour() const { return m_backColour; }
    void setBackColour(quint32 colour);
    quint32 foreColour() const { return m_foreColour; }
    void setForeColour(quint32 colour);

    // The caption of buttons, labels, frames, check and option buttons.
    virtual QString caption() const { return {}; }
    virtual void setCaption(const QString &) {}

    // The control that a widget belongs to (the widget itself or a child), or nullptr.
    static Control *of(const QObject *widget);

protected:
    friend class Screen;
    Control(Screen &screen, const ControlSpec &spec, QWidget *widget);
    void setUp();   // places the widget and gives it its colours, once it is made
    void raiseClick();
    void raiseDblClick();
    void raiseChange();
    // Where back and fore colours go: the kind's palette roles.
    virtual void applyColours();
    void place();

    QWidget *m_widget;
    bool m_transparent = false;   // a label without a back colour of its own

private:
    Screen &m_screen;
    Kind m_kind;
    QString m_name;
    int m_index;
    int m_tabIndex;
    bool m_tabStop;
    int m_left, m_top, m_width, m_height;
    quint32 m_backColour;
    quint32 m_foreColour;
};

class CommandButton : public Control
{
public:
    CommandButton(Screen &screen, const ControlSpec &spec, QWidget *parent);
    QString caption() const override;
    void setCaption(const QString &caption) override;
    bool isDefault() const { return m_default; }
    bool isCancel() const { return m_cancel; }
    // Presses the button from code: its click handling runs as if it were clicked.
    void click();
    QPushButton *button() const;

private:
    bool m_default;
    bool m_cancel;
};

class Label : public Control
{
public:
    Label(Screen &screen, const ControlSpec &spec, QWidget *parent);
    QString caption() const override;
    void setCaption(const QString &caption) override;
    void move(int left, int top, int width, int height) override;
    QLabel *label() const;
    // A caption too long for the label (a path) shows its end, the file
    // name, rather than being cut off; the whole caption is its tool tip.
    void setShowsEnd(bool showsEnd);

private:
    void showCaptionEnd();
    bool m_autoSize;
    bool m_showsEnd = false;
    QString m_caption;
};

// A text box, single- or multi-line. Text set by code is kept whole whatever
// the maximum length, which limits typing (and pasting) only, and reads back
// exactly as it was set. A click on a single-line box runs its Click. In a
// multi-line box CR LF, CR or LF break lines, and lines the user has typed
// read back joined by CR LF.
class TextBox : public Control
{
public:
    TextBox(Screen &screen, const ControlSpec &spec, QWidget *parent);
    QString text() const;
    void setText(const QString &text);
    bool locked() const { return m_locked; }
    void setLocked(bool locked);
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }
    bool multiLine() const { return m_multi != nullptr; }
    void selectAll();
    QLineEdit *lineEdit() const { return m_line; }          // single-line boxes
    QPlainTextEdit *textEdit() const { return m_multi; }    // multi-line boxes

private:
    friend class MaxLengthGuard;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    bool m_locked = false;
    int m_maxLength = 0;
    bool m_settingByCode = false;
    int m_lastLength = 0;
    QString m_setText;              // a multi-line box's text as code last set it
    bool m_editedSinceSet = false;
};

// A list box: entries with item data; listIndex -1 when none is chosen.
// Click runs when the chosen entry changes, by the user or by code.
class ListBox : public Control
{
public:
    ListBox(Screen &screen, const ControlSpec &spec, QWidget *parent);
    int addItem(const QString &text, qint64 itemData = 0);   // returns the new entry's index
    int insertItem(int position, const QString &text, qint64 itemData = 0);
    void removeItem(int index);
    void clear();
    int count() const;
    QString list(int index) const;
    qint64 itemData(int index) const;
    void setItemData(int index, qint64 itemData);
    int listIndex() const;
    void setListIndex(int index);
    QString text() const;                     // the chosen entry's text, "" when none
    bool selected(int index) const;           // multi-select lists
    void setSelected(int index, bool selected);
    QListWidget *listWidget() const;

private:
    int m_lastIndex = -1;
    void currentMoved();
};

// A combo box (drop-down list, or editable). It shows no entry until one is
// chosen: adding entries never chooses one. Click runs on the user's choice
// and when code changes listIndex; Change runs when an editable box's text changes.
class ComboBox : public Control
{
public:
    ComboBox(Screen &screen, const ControlSpec &spec, QWidget *parent);
    int addItem(const QString &text, qint64 itemData = 0);
    struct Entry
    {
        QString text;
        qint64 itemData = 0;
    };
    // Adds the entries at the end in one insertion (a long list fills at once).
    void addItems(const QList<Entry> &entries);
    int insertItem(int position, const QString &text, qint64 itemData = 0);
    void removeItem(int index);
    void clear();
    int count() const;
    QString list(int index) const;
    qint64 itemData(int index) const;
    void setItemData(int index, qint64 itemData);
    int listIndex() const;
    void setListIndex(int index);
    // The text shown. Setting it chooses the entry of that text (without Click),
    // or none when no entry has it; an editable box shows the text in any case.
    QString text() const;
    void setText(const QString &text);
    int style() const { return m_style; }
    QComboBox *comboBox() const;

private:
    void keepChoice(int before, const QString &textBefore);
    int m_style;
};

// A check box: value 0 unchecked, 1 checked, 2 greyed. Click runs when the
// value changes, by the user or by code.
class CheckBox : public Control
{
public:
    CheckBox(Screen &screen, const ControlSpec &spec, QWidget *parent);
    QString caption() const override;
    void setCaption(const QString &caption) override;
    int value() const;
    void setValue(int value);
    QCheckBox *checkBox() const;
};

// An option button; the option buttons of one container form one group.
// Click runs when it becomes the chosen one, by the user or by code.
class OptionButton : public Control
{
public:
    OptionButton(Screen &screen, const ControlSpec &spec, QWidget *parent);
    QString caption() const override;
    void setCaption(const QString &caption) override;
    bool value() const;
    void setValue(bool value);
    QRadioButton *radioButton() const;
};

class Frame : public Control
{
public:
    Frame(Screen &screen, const ControlSpec &spec, QWidget *parent);
    QString caption() const override;
    void setCaption(const QString &caption) override;
    QGroupBox *groupBox() const;
};

// A line between two points (twips, relative to its container).
class Line : public Control
{
public:
    Line(Screen &screen, const ControlSpec &spec, QWidget *parent);
    int x1() const { return m_x1; }
    int y1() const { return m_y1; }
    int x2() const { return m_x2; }
    int y2() const { return m_y2; }
    void setEnds(int x1, int y1, int x2, int y2);
    void move(int left, int top, int width, int height) override;

private:
    int m_x1, m_y1, m_x2, m_y2;
};

// A horizontal or vertical scroll bar. Change runs when the value changes:
// at once when code sets it, when the user lets go of the thumb, or on a step.
class ScrollBar : public Control
{
public:
    ScrollBar(Screen &screen, const ControlSpec &spec, QWidget *parent);
    int min() const;
    int max() const;
    int value() const;
    int smallChange() const;
    int largeChange() const;
    void setMin(int value);
    void setMax(int value);
    void setValue(int value);
    void setSmallChange(int value);
    void setLargeChange(int value);
    QScrollBar *scrollBar() const;
};

} // namespace bx::forms
