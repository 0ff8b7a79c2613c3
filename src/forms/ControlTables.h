#pragma once
#include <QtGlobal>
#include <optional>
#include <span>

// The tables from which a screen is built. Positions and sizes are in twips
// (15 twips a pixel), as the screens were designed; texts are UTF-8.
// The tables use designated initializers, so fields are written in the order
// in which they are declared here and every field left out keeps its default.

namespace bx::forms {

enum class Kind {
    CommandButton,
    Label,
    TextBox,
    ListBox,
    ComboBox,
    CheckBox,
    OptionButton, // grouped with the other option buttons of its container
    Frame,        // a captioned container: controls name it as their container
    Line,
    HScrollBar,
    VScrollBar,
    DriveList,
    FolderList,
    FileList,
    DataGrid,     // rows of a data control, with an ordered selection (DataGrid.h)
    TabControl,   // tabs whose controls name it as container and give their tab (TabControl.h)
};

enum Alignment : int { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };
enum ScrollBarsSetting : int { NoScrollBars = 0, HorizontalBar = 1, VerticalBar = 2, BothBars = 3 };
enum ComboStyle : int { DropDownCombo = 0, SimpleCombo = 1, DropDownList = 2 };
enum MultiSelect : int { SingleSelect = 0, SimpleMultiSelect = 1, ExtendedMultiSelect = 2 };

// System colours (&H80000000 + n); every other value is &H00BBGGRR, or the
// same with the palette-relative high byte &H02.
enum SystemColour : quint32 {
    WindowBackground = 0x80000005,
    WindowText = 0x80000008,
    ButtonFace = 0x8000000F,
    ButtonText = 0x80000012,
};

// One column of a data grid.
struct GridColumn
{
    const char *caption = "";
    const char *field = "";      // the column of the rows it shows; "" shows nothing
    int width = 0;               // twips; 0 the grid's default width
    bool visible = true;         // a hidden column is still read by code (an id, a key)
    const char *format = "";     // "Medium Date", "Long Date", "Currency", "Fixed", "0.00", ...; "" plainly
};

struct ControlSpec
{
    Kind kind;
    const char *name;            // the system name: the widget's objectName
    int index = -1;              // member of a control array (objectName "name_index"), -1 none
    const char *caption = "";    // buttons, labels, frames, check and option buttons; a text box's text
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    const char *container = "";  // the frame it stands in (declared above it), "" the screen
    int tabIndex = 0;            // focus order; ties keep the table's order
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    bool locked = false;         // text box: read-only
    int maxLength = 0;           // text box: 0 no limit; limits typing only
    bool multiLine = false;      // text box
    int scrollBars = NoScrollBars; // multi-line text box
    int alignment = AlignLeft;   // labels, text boxes, check boxes
    bool autoSize = false;       // label sizes itself to its caption
    bool border = false;         // label: a single fixed border
    int style = DropDownCombo;   // combo box
    int multiSelect = SingleSelect; // list box
    bool isDefault = false;      // command button pressed by Enter
    bool isCancel = false;       // command button pressed by Esc
    int min = 0;                 // scroll bar
    int max = 32767;
    int value = 0;               // scroll bar value; check box 0/1/2; option button 0/1
    int smallChange = 1;
    int largeChange = 1;
    int x1 = 0;                  // line ends
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    double fontSize = 0;         // points; 0 the screen's size
    bool bold = false;
    std::optional<quint32> backColour{}; // unset: the kind's own (a label is transparent)
    std::optional<quint32> foreColour{};
    std::span<const GridColumn> columns{}; // data grid
    bool allowAddNew = false;    // data grid: a row at the end for a new row
    bool allowDelete = false;    // data grid: Delete removes the current row
    bool allowUpdate = false;    // data grid: cells can be edited
    std::span<const char *const> tabs{};   // tab control: the tabs' captions (& marks the access key)
    int tab = 0;                 // a control in a tab control: the tab it stands on
};

// A menu: entries with no parent stand on the menu bar; an entry that other
// entries name as their parent drops them down, one that none names acts
// directly. A caption of "-" is a separator.
struct MenuSpec
{
    const char *name;
    int index = -1;
    const char *caption = "";
    const char *parent = "";
    bool checked = false;
    bool enabled = true;
    bool visible = true;
};

struct ScreenSpec
{
    const char *name;            // frm_...
    const char *caption = "";
    int left = 0;                // twips
    int top = 0;
    int width = 9600;
    int height = 7200;
    bool controlBox = true;      // the window's close box; without it only the program closes it
    bool minButton = true;
    bool maxButton = false;
    bool showInTaskbar = true;
    double fontSize = 8;         // points, the controls' default
    std::optional<quint32> backColour{}; // unset: the button face colour
};

} // namespace bx::forms
