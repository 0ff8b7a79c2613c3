/*
 * Two ready-made screens and a log for watching what the forms layer does to them. frm_Entry hooks
 * its handlers in the constructor and overrides the lifecycle calls; both write plain strings to
 * its EventLog, so a test can compare the whole order of events or one half of it through
 * lifecycle() or focus(). frm_Dialog only counts its calls, which is enough when the order does
 * not matter. Each screen hands its static tables to the Screen base, and handlers find their
 * controls by the names in those tables.
 */
#pragma once
// Small screens declared the way the program's screens are, for the layer's tests.
#include "forms/Screens.h"
#include "support/TestSupport.h"
#include "forms/TestDriverGTest.h"

#include <QStringList>
#include <ostream>

namespace formstest {

using namespace bx::forms;

// Records what the layer raised, in order.
struct EventLog
{
    // One string per event, oldest first, such as "got txt_First" or "click opt_Mode 1". Tests
    // compare these strings exactly, so a change of wording in a handler breaks them.
    QStringList events;
    // Matches whole entries only: with "click chk_Flag 1" in the log, counting "click chk_Flag"
    // gives 0.
    int count(const QString &event) const { return int(events.count(event)); }
    // Keeps whatever does not begin with "got " or "lost ", so clicks and changes stay in as well
    // as load and unload. Together with focus() it splits the log in two: each entry lands in
    // exactly one of them, still in its order.
    QStringList lifecycle() const   // without the focus events
    {
        QStringList kept;
        for (const QString &e : events) {
            if (!e.startsWith(QLatin1String("got ")) && !e.startsWith(QLatin1String("lost ")))
                kept << e;
        }
        return kept;
    }
    // Uses the same two prefixes as lifecycle(); a new kind of focus entry has to be added to
    // both.
    QStringList focus() const   // the focus events alone
    {
        QStringList kept;
        for (const QString &e : events) {
            if (e.startsWith(QLatin1String("got ")) || e.startsWith(QLatin1String("lost ")))
                kept << e;
        }
        return kept;
    }
};

// A data-entry screen: three boxes in tab order, a status frame, a names
// combo, a list, a check box, two option groups, a scroll bar and menus.
class frm_Entry : public Screen
{
public:
    frm_Entry() : Screen(kScreen, kControls, kMenus)
    {
        // Only these three boxes log their focus; moving to txt_Notes or a button leaves no "got"
        // entry. The lambdas copy the pointer box, which stays valid after the loop because it
        // points to a string literal.
        for (const char *box : {"txt_First", "txt_Second", "txt_Third"}) {
            onLostFocus(box, [this, box] { log.events << QStringLiteral("lost ") + box; });
            onGotFocus(box, [this, box] { log.events << QStringLiteral("got ") + box; });
        }
        // The list index is read when the handler runs, so the entry shows the state a real
        // handler would see at that moment.
        onClick("cmb_Names", [this] { log.events << QStringLiteral("click cmb_Names ") + QString::number(comboBox("cmb_Names")->listIndex()); });
        onClick("lst_Items", [this] { log.events << QStringLiteral("click lst_Items ") + QString::number(listBox("lst_Items")->listIndex()); });
        onChange("scr_Value", [this] { log.events << QStringLiteral("change scr_Value ") + QString::number(scrollBar("scr_Value")->value()); });
        onClick("chk_Flag", [this] { log.events << QStringLiteral("click chk_Flag ") + QString::number(checkBox("chk_Flag")->value()); });
        // opt_Mode is declared twice with an index, so its handler is given the index of the
        // button: choosing "Edit" logs "click opt_Mode 1". mnu_Help below works the same way.
        onClick("opt_Mode", [this](int index) { log.events << QStringLiteral("click opt_Mode ") + QString::number(index); });
        onClick("cmd_Update", [this] { log.events << QStringLiteral("click cmd_Update"); });
        onClick("cmd_Cancel", [this] { log.events << QStringLiteral("click cmd_Cancel"); });
        onClick("mnu_Help", [this](int index) { log.events << QStringLiteral("click mnu_Help ") + QString::number(index); });
        onClick("mnu_Exit", [this] { log.events << QStringLiteral("click mnu_Exit"); });
    }

    void load() override { log.events << QStringLiteral("load"); }
    void activate() override { log.events << QStringLiteral("activate"); }
    // Logs before answering, so a refused attempt leaves its entry too. The mode is logged as its
    // number, and cancel is always overwritten with the flag, whatever it held on entry.
    void queryUnload(bool &cancel, UnloadMode mode) override
    {
        log.events << QStringLiteral("queryUnload %1").arg(int(mode));
        cancel = refuseQueryUnload;
    }
    void unload(bool &cancel) override
    {
        log.events << QStringLiteral("unload");
        cancel = refuseUnload;
    }

    EventLog log;
    // The two refusals are separate, so a test can stop an unload at either stage. A flag stays
    // set until the test clears it.
    bool refuseQueryUnload = false;
    bool refuseUnload = false;

    static constexpr ScreenSpec kScreen{.name = "frm_Entry", .caption = "Entry", .left = 600, .top = 900,
                                        .width = 7200, .height = 5400, .backColour = 0x02C0FFC0};
    // txt_Third stands before txt_Second here but has the later tabIndex, so going by table order
    // instead of tab order would show up as First, Third, Second. Positions inside a container
    // count from the container: opt_Mode 1 ends at 660 + 285 = 945, within frame_Mode's height of
    // 1080, though the frame itself starts at 2520.
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::Label, .name = "lbl_First", .caption = "First :", .left = 120, .top = 150, .width = 1200, .height = 285, .alignment = AlignRight},
        {.kind = Kind::TextBox, .name = "txt_First", .left = 1440, .top = 120, .width = 2400, .height = 315, .tabIndex = 0, .maxLength = 5},
        {.kind = Kind::TextBox, .name = "txt_Third", .left = 1440, .top = 960, .width = 2400, .height = 315, .tabIndex = 2},
        {.kind = Kind::TextBox, .name = "txt_Second", .left = 1440, .top = 540, .width = 2400, .height = 315, .tabIndex = 1},
        {.kind = Kind::TextBox, .name = "txt_Notes", .left = 1440, .top = 1380, .width = 2400, .height = 600, .tabIndex = 3, .multiLine = true, .scrollBars = VerticalBar},
        {.kind = Kind::ComboBox, .name = "cmb_Names", .left = 4080, .top = 120, .width = 2880, .height = 315, .tabIndex = 4, .style = DropDownList},
        {.kind = Kind::ComboBox, .name = "cmb_Edit", .left = 4080, .top = 540, .width = 2880, .height = 315, .tabIndex = 5},
        {.kind = Kind::ListBox, .name = "lst_Items", .left = 4080, .top = 960, .width = 2880, .height = 1020, .tabIndex = 6},
        {.kind = Kind::CheckBox, .name = "chk_Flag", .caption = "Flag", .left = 120, .top = 2160, .width = 1800, .height = 285, .tabIndex = 7},
        {.kind = Kind::Frame, .name = "frame_Mode", .caption = "Mode", .left = 120, .top = 2520, .width = 3000, .height = 1080},
        {.kind = Kind::OptionButton, .name = "opt_Mode", .index = 0, .caption = "Browse", .left = 120, .top = 300, .width = 1300, .height = 285, .container = "frame_Mode", .tabIndex = 8},
        {.kind = Kind::OptionButton, .name = "opt_Mode", .index = 1, .caption = "Edit", .left = 120, .top = 660, .width = 1300, .height = 285, .container = "frame_Mode", .tabIndex = 9},
        {.kind = Kind::OptionButton, .name = "opt_Other", .caption = "Other", .left = 3360, .top = 2760, .width = 1300, .height = 285, .tabIndex = 10},
        {.kind = Kind::HScrollBar, .name = "scr_Value", .left = 3360, .top = 3240, .width = 3600, .height = 255, .tabIndex = 11, .max = 100, .smallChange = 1, .largeChange = 10},
        {.kind = Kind::Line, .name = "Line1", .x1 = 120, .y1 = 3720, .x2 = 6960, .y2 = 3720},
        {.kind = Kind::Frame, .name = "frame_Status", .caption = "Status Message", .left = 120, .top = 3840, .width = 4200, .height = 700},
        {.kind = Kind::TextBox, .name = "txt_Status", .left = 120, .top = 270, .width = 3960, .height = 315, .container = "frame_Status", .tabStop = false, .locked = true},
        {.kind = Kind::CommandButton, .name = "cmd_Update", .caption = "&Update", .left = 4560, .top = 3960, .width = 1140, .height = 420, .tabIndex = 12},
        {.kind = Kind::CommandButton, .name = "cmd_Cancel", .caption = "&Cancel", .left = 5820, .top = 3960, .width = 1140, .height = 420, .tabIndex = 13},
        {.kind = Kind::TextBox, .name = "txt_Edit", .index = 0, .left = 120, .top = 4680, .width = 1200, .height = 315, .tabIndex = 14},
        {.kind = Kind::TextBox, .name = "txt_Edit", .index = 1, .left = 1440, .top = 4680, .width = 1200, .height = 315, .tabIndex = 15},
    };
    // A submenu item names its parent, which must match a name in this table. The mnu_Help indexes
    // start at 1, not 0. Only mnu_Exit and mnu_Help have handlers, so the other items log nothing.
    static constexpr MenuSpec kMenus[] = {
        {.name = "mnu_Exit", .caption = "E&xit"},
        {.name = "mnu_Options", .caption = "&Options"},
        {.name = "mnu_Defaults", .caption = "Change &Defaults", .parent = "mnu_Options", .checked = true},
        {.name = "mnu_Sep1", .caption = "-", .parent = "mnu_Options"},
        {.name = "mnu_Stats", .caption = "Database &Statistics", .parent = "mnu_Options", .enabled = false},
        {.name = "mnu_HelpMenu", .caption = "&Help"},
        {.name = "mnu_Help", .index = 1, .caption = "How to &Get Help", .parent = "mnu_HelpMenu"},
        {.name = "mnu_Help", .index = 2, .caption = "About This &Screen", .parent = "mnu_HelpMenu"},
    };
};

// A small screen opened modally or modeless by the entry screen's tests.
class frm_Dialog : public Screen
{
public:
    // The two buttons end the dialog in different ways: OK goes through Screens::unload, while
    // Hide calls only hide().
    frm_Dialog() : Screen(kScreen, kControls)
    {
        onClick("cmd_OK", [this] { Screens::unload(*this); });
        onClick("cmd_Hide", [this] { hide(); });
    }
    void load() override { ++loads; }
    void activate() override { ++activations; }
    // Leaves cancel as it came, so this screen never refuses on its own account.
    void queryUnload(bool &, UnloadMode) override { ++queries; }

    // The counts belong to the object: a newly made frm_Dialog starts again from zero, one that is
    // shown again keeps counting.
    int loads = 0;
    int activations = 0;
    int queries = 0;

    static constexpr ScreenSpec kScreen{.name = "frm_Dialog", .caption = "Dialog", .width = 3600, .height = 1800, .controlBox = false};
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::TextBox, .name = "txt_Answer", .left = 120, .top = 120, .width = 3000, .height = 315},
        {.kind = Kind::CommandButton, .name = "cmd_OK", .caption = "OK", .left = 120, .top = 600, .width = 1200, .height = 420, .isDefault = true},
        {.kind = Kind::CommandButton, .name = "cmd_Hide", .caption = "&Hide", .left = 1440, .top = 600, .width = 1200, .height = 420, .isCancel = true},
    };
};

} // namespace formstest
