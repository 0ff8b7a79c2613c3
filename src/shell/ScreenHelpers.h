#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

class QWidget;

namespace bx::forms {
class Screen;
class ListBox;
class ComboBox;
}

// The routines that every screen calls: set-up and scaling, Enter as Tab,
// context help, and the search of a list or combo box by record id.

// The factors of the last Glob_Scale_Form (nothing else reads them).
struct Screen_Scale_Record
{
    float Vertical = 1;
    float Horizontal = 1;
    qint16 Control_Index = 0;
};
extern Screen_Scale_Record Screen_Scale;

// -1 while the help engine has been called for a topic and not yet told to quit.
extern qint16 Help_Open;

// The program's screen background, light green (palette-relative RGB(192,255,192)).
inline constexpr quint32 kFormBackColour = 0x02C0FFC0;

// Scales, centres and colours a screen as it loads: Glob_Scale_Form, then
// Glob_Set_Back_Colour. Every caller passes -1 and Form_Back_Colour.
void Glob_Setup_Form(bx::forms::Screen &form, qint16 keepPictures, quint32 &colour);

// The factors by which the design's 640 x 480 display grows to the real one:
// both 1 on a display no taller than 7200 twips.
struct Display_Scale_Factors
{
    float Vertical = 1;
    float Horizontal = 1;
};
Display_Scale_Factors Glob_Display_Scale();

// Scales a screen designed for 640 x 480 to a display taller than 7200 twips
// (its controls by kind; fonts stay) and centres it on the display.
void Glob_Scale_Form(bx::forms::Screen &form, qint16 keepPictures);

// The screen's background := the program's colour, and colour := the same.
void Glob_Set_Back_Colour(bx::forms::Screen &form, quint32 &colour);

// In a key-press handler: Enter (13) moves the focus on as Tab does and is
// swallowed (key := 0); any other key is left alone.
void Glob_Enter_To_Tab(int &key);

// Context help: command 1 the topic of context id, 2 close the help window,
// 3 the contents, 4 help on using help. -1 when the help engine accepted the
// call; 0 (and nothing done) when help is off, for command 1 with context 0,
// and for command 2 while no help is open.
qint16 Show_Help(QWidget &form, qint16 command, qint32 context);

// The index of the first entry whose item data is id; -1 when none has it.
qint16 Glob_Search_List(bx::forms::ListBox &list, qint32 id);
qint16 Glob_Search_Combo(bx::forms::ComboBox &combo, qint32 id);

namespace bx {
// The program's numeric test on typed text (digits with an optional sign,
// point and exponent, in the C or the system's notation; blanks around it allowed).
bool isNumericText(const QString &text);
// A typed number as that test reads it, or nothing.
std::optional<double> typedNumber(const QString &text);
} // namespace bx
