#pragma once
#include "forms/ControlTables.h"
#include "forms/Controls.h"
#include "forms/DataGrid.h"
#include "forms/FileControls.h"
#include "forms/TabControl.h"

#include <QHash>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

class QAction;
class QMenuBar;

namespace bx::forms {

// Why a screen is being unloaded, as its queryUnload is told.
enum class UnloadMode { CloseBox, Code, SessionEnd };

// A screen of the program: a top-level window built from a table of controls
// and a table of menus, with the lifecycle events that the layer raises
// (load, activate, queryUnload, unload; see Screens) and handlers connected
// by control name. A screen is written like this:
//
//   // frm_auditlog.h
//   class frm_auditlog : public bx::forms::Screen
//   {
//   public:
//       frm_auditlog();
//   protected:
//       void load() override;                 // Glob_Setup_Form(*this, -1, Form_Back_Colour)
//       void activate() override;
//   private:
//       void cmd_Up_Click();
//   };
//
//   // frm_auditlog.cpp
//   using namespace bx::forms;
//   namespace {
//   constexpr ScreenSpec kScreen{.name = "frm_auditlog", .caption = "Audit Log Viewer",
//                                .left = 492, .top = 1872, .width = 9360, .height = 5832, .controlBox = false};
//   constexpr ControlSpec kControls[] = {
//       {.kind = Kind::TextBox, .name = "txt_Audit", .left = 105, .top = 240, .width = 8250, .height = 5235,
//        .locked = true, .multiLine = true, .scrollBars = HorizontalBar},
//       {.kind = Kind::CommandButton, .name = "cmd_Up", .caption = "Page &Up", .left = 8490, .top = 750,
//        .width = 705, .height = 510},
//   };
//   constexpr MenuSpec kMenus[] = {{.name = "mnu_exit", .caption = "E&xit"}, {.name = "mnu_help", .caption = "&Help"}};
//   }
//   frm_auditlog::frm_auditlog() : Screen(kScreen, kControls, kMenus)
//   {
//       onClick("cmd_Up", [this] { cmd_Up_Click(); });
//       onClick("mnu_exit", [this] { Screens::unload(*this); });
//   }
//   void frm_auditlog::activate() { textBox("txt_Audit")->setText(""); ... }
//
// Table fields are written in the order ControlSpec declares them. Handlers
// take the control array index when they want it: onClick("txt_Edit",
// [this](int index) { ... }); key handlers change the key through a
// reference: onKeyPress("txt_Name", [](int &key) { Glob_Enter_To_Tab(key); }).
// Every control's objectName is its system name ("txt_Edit_0" in an array);
// menu entries' QActions likewise. Asking for a control the screen lacks, or
// of another kind, is a programming error and stops the program with its name.
// Showing, hiding, modal showing and unloading go through Screens; show() and
// hide() of the widget itself do the same.
class Screen : public QWidget
{
    Q_OBJECT

public:
    Screen(const ScreenSpec &spec, std::span<const ControlSpec> controls,
           std::span<const MenuSpec> menus = {});
    ~Screen() override;

    QString name() const { return objectName(); }

    // Controls by system name (and index); nullptr when the screen has none.
    Control *control(const QString &name, int index = -1) const;
    CommandButton *button(const QString &name, int index = -1) const;
    Label *label(const QString &name, int index = -1) const;
    TextBox *textBox(const QString &name, int index = -1) const;
    ListBox *listBox(const QString &name, int index = -1) const;
    ComboBox *comboBox(const QString &name, int index = -1) const;
    CheckBox *checkBox(const QString &name, int index = -1) const;
    OptionButton *optionButton(const QString &name, int index = -1) const;
    Frame *frame(const QString &name, int index = -1) const;
    Line *line(const QString &name, int index = -1) const;
    ScrollBar *scrollBar(const QString &name, int index = -1) const;
    DriveList *driveList(const QString &name, int index = -1) const;
    FolderList *folderList(const QString &name, int index = -1) const;
    FileList *fileList(const QString &name, int index = -1) const;
    DataGrid *dataGrid(const QString &name, int index = -1) const;
    TabControl *tabControl(const QString &name, int index = -1) const;
    // Every control in table order, and the members of one array by index.
    const std::vector<Control *> &controls() const { return m_order; }
    std::vector<Control *> controlArray(const QString &name) const;
    // A menu entry (its text, enabled, checked and visible states); nullptr when none.
    QAction *menu(const QString &name, int index = -1) const;

    // Handlers, by control or menu name: f() or f(int index).
    template<class F> void onClick(const QString &name, F f) { handlers(name).click = indexed(f); }
    template<class F> void onDblClick(const QString &name, F f) { handlers(name).dblClick = indexed(f); }
    template<class F> void onChange(const QString &name, F f) { handlers(name).change = indexed(f); }
    template<class F> void onGotFocus(const QString &name, F f) { handlers(name).gotFocus = indexed(f); }
    // Leaving a field: runs after the focus has moved to another control of
    // this screen, once per move, never inside another focus handler.
    // Focus handlers are queued and run as soon as events are processed; code
    // that moves the focus and needs the leaving handled lets events run. A
    // click's handler always runs after the leaving still queued.
    template<class F> void onLostFocus(const QString &name, F f) { handlers(name).lostFocus = indexed(f); }
    // A typed character: f(int &key) or f(int index, int &key); key is the
    // character code (13 Enter, 8 Backspace, 27 Esc). Setting it to 0
    // swallows the key; another code types that character instead.
    template<class F> void onKeyPress(const QString &name, F f)
    {
        if constexpr (std::is_invocable_v<F, int, int &>)
            handlers(name).keyPress = f;
        else
            handlers(name).keyPress = [f](int, int &key) { f(key); };
    }
    // A key going down: f(int &keyCode, int shift) or f(int index, int &keyCode, int shift);
    // keyCode as the platform numbers keys (13 Enter, 37-40 arrows, 112 F1...),
    // shift 1 Shift, 2 Ctrl, 4 Alt. Setting keyCode to 0 swallows the key.
    template<class F> void onKeyDown(const QString &name, F f)
    {
        if constexpr (std::is_invocable_v<F, int, int &, int>)
            handlers(name).keyDown = f;
        else
            handlers(name).keyDown = [f](int, int &code, int shift) { f(code, shift); };
    }

    // Whether the click being handled came from the mouse on that control
    // (whose press gave it the focus and had the field left handled).
    bool clickedWithMouse(const Control &control) const;

    // Where a menu-bar entry and a control share an access key, the menu
    // entry takes it and the control keeps its caption. Applied when the
    // screen is built or shown and when a control's caption changes.
    void settleAccessKeys();

    // The screen's place and size in twips (the window as designed).
    QRect twipsGeometry() const { return m_twips; }
    void setTwipsGeometry(const QRect &twips);
    // The size of the display in twips.
    static QSize displaySizeTwips();
    static void setDisplaySizeTwips(const QSize &twips);   // tests; an empty size: the real one
    // The part of the display that windows may take (no task bars), in
    // pixels; every screen, frame included, is kept inside it. Tests may set
    // it; without, a display size set for tests is the whole of it.
    static QRect availableArea();
    static void setAvailableArea(const QRect &pixels);   // tests; an empty rectangle: as above

    quint32 backColour() const { return m_backColour; }
    void setBackColour(quint32 colour);

    // Lifecycle events, raised by the layer (never by the window manager).
    virtual void load() {}
    virtual void activate() {}
    virtual void queryUnload(bool &cancel, UnloadMode mode) { Q_UNUSED(cancel) Q_UNUSED(mode) }
    virtual void unload(bool &cancel) { Q_UNUSED(cancel) }

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class Control;
    friend class Screens;
    struct Handlers
    {
        std::function<void(int)> click, dblClick, change, gotFocus, lostFocus;
        std::function<void(int, int &)> keyPress;
        std::function<void(int, int &, int)> keyDown;
    };
    template<class F> static std::function<void(int)> indexed(F f)
    {
        if constexpr (std::is_invocable_v<F, int>)
            return f;
        else
            return [f](int) { f(); };
    }
    Handlers &handlers(const QString &name) { return m_handlers[name]; }
    const Handlers *handlersOf(const QString &name) const;
    void dispatch(std::function<void(int)> Handlers::*event, const QString &name, int index);
    void addControl(const ControlSpec &spec);
    void addMenus(std::span<const MenuSpec> menus);
    void orderTabs();
    QMargins frameAllowance() const;
    QPoint insideAvailableArea(QPoint wanted) const;
    bool keyPressed(Control &control, QKeyEvent *event);
    CommandButton *defaultOrCancel(bool isDefault) const;
    static void focusMoved(QWidget *old, QWidget *now);
    static void runFocusEvents();
    template<class T> T *typed(const QString &name, int index) const;

    QWidget *m_client = nullptr;      // the area the controls stand on, below the menu bar
    QMenuBar *m_menuBar = nullptr;
    std::vector<std::unique_ptr<Control>> m_controls;
    std::vector<Control *> m_order;
    QHash<QString, Control *> m_byName;  // "name" or "name_index"
    QHash<QString, QAction *> m_menus;
    QHash<QString, Handlers> m_handlers;
    QRect m_twips;
    quint32 m_backColour;
    bool m_controlBox;
    bool m_unloading = false;
    bool m_replaying = false;         // a changed key being typed in place of the original
    QPointer<QWidget> m_lastFocus;    // the control that had the focus in this screen
    QPointer<QWidget> m_mousePress;   // the control of the last mouse press, until its click is handled
};

} // namespace bx::forms
