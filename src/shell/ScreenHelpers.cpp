/*
 * Fits a loading screen to the display, colours it, and serves the screens' shared needs: Enter as
 * Tab, help calls, list lookups and number parsing. Glob_Scale_Form takes its factors from
 * Glob_Display_Scale, caps them for the screen at hand, then resizes the screen and its controls
 * by kind. Screen_Scale keeps the last factors, and Help_Open carries the help state from one
 * Show_Help call to the next.
 */
#include "shell/ScreenHelpers.h"

#include "forms/Screen.h"
#include "forms/Screens.h"
#include "platform/AppInfo.h"
#include "platform/Help.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

Screen_Scale_Record Screen_Scale;
qint16 Help_Open = 0;

namespace {

constexpr int kDesignWidth = 9600;    // 640 x 480 pixels, in twips
constexpr int kDesignHeight = 7200;

// The whole number of twips not above value x factor, reckoned in single precision.
int scaled(int value, float factor)
{
    // Floor rounds negative coordinates downwards too: -15 at 1.5 gives -23, where a plain cast
    // would give -22.
    return int(std::floor(float(value) * factor));
}

void scaleControl(bx::forms::Control &control, float horizontal, float vertical)
{
    using bx::forms::Kind;
    const int left = scaled(control.left(), horizontal);
    const int top = scaled(control.top(), vertical);
    switch (control.kind()) {
    case Kind::Frame:
    case Kind::TextBox:
    case Kind::ListBox:
    case Kind::CommandButton:
        control.move(left, top, scaled(control.width(), horizontal), scaled(control.height(), vertical));
        break;
    case Kind::ComboBox: {
        // Only a simple combo's height is free; the others have a fixed height.
        const bool simple = static_cast<bx::forms::ComboBox &>(control).style() == bx::forms::SimpleCombo;
        control.move(left, top, scaled(control.width(), horizontal),
                     simple ? scaled(control.height(), vertical) : control.height());
        break;
    }
    case Kind::Line: {
        auto &line = static_cast<bx::forms::Line &>(control);
        line.setEnds(scaled(line.x1(), horizontal), scaled(line.y1(), vertical),
                     scaled(line.x2(), horizontal), scaled(line.y2(), vertical));
        break;
    }
    default:   // labels, check and option buttons, scroll bars, drive, folder and file lists
        control.move(left, top, control.width(), control.height());
        break;
    }
}

// Serves list and combo boxes alike, as it needs only count() and itemData(); where is the calling
// routine's name for the error report.
template <class List>
qint16 searchByItemData(List &list, qint32 id, const char *where)
{
    const int count = list.count();
    for (int index = 0; index < count; ++index) {
        // The search gives up at index 32768, whether or not a later entry would match, and
        // answers as if the id were absent.
        if (index > std::numeric_limits<qint16>::max()) {
            // The index is a 16-bit number, as the screens hold it.
            Report_Error(0, QStringLiteral("Unexpected error "), 64, QStringLiteral("globals"),
                         QString::fromLatin1(where), Pending_Error{6, QStringLiteral("Overflow")});
            return -1;
        }
        if (list.itemData(index) == id)
            return qint16(index);
    }
    return -1;
}

} // namespace

void Glob_Setup_Form(bx::forms::Screen &form, qint16 keepPictures, quint32 &colour)
{
    Glob_Scale_Form(form, keepPictures);
    Glob_Set_Back_Colour(form, colour);
}

Display_Scale_Factors Glob_Display_Scale()
{
    const QSize display = bx::forms::Screen::displaySizeTwips();
    // Height alone decides: at 7200 twips or less both factors stay 1, even on a wide display. A
    // display of 15360 x 11520 twips gives 1.6 both ways.
    if (display.height() <= kDesignHeight)
        return {};
    return {float(display.height()) / float(kDesignHeight), float(display.width()) / float(kDesignWidth)};
}

void Glob_Scale_Form(bx::forms::Screen &form, qint16 keepPictures)
{
    // The flag concerns picture boxes and images only, which no screen of ours has.
    Q_UNUSED(keepPictures)
    const QSize display = bx::forms::Screen::displaySizeTwips();
    QRect place = form.twipsGeometry();
    // A screen designed larger than the design display would grow past the
    // real one, its right or lower controls out of reach: it grows only as
    // far as the display (never shrinks below its design size).
    const auto fit = [](float factor, int displayTwips, int formTwips) {
        // With a factor of 1.6, a display 11520 twips high and a screen 9000 high, the cap is 1.28
        // and the screen grows just to the display's height. The test for a size above 0 avoids a
        // division by zero.
        return formTwips > 0 ? std::max(1.0f, std::min(factor, float(displayTwips) / float(formTwips))) : factor;
    };
    const Display_Scale_Factors factors = Glob_Display_Scale();
    Screen_Scale.Vertical = fit(factors.Vertical, display.height(), place.height());
    Screen_Scale.Horizontal = fit(factors.Horizontal, display.width(), place.width());
    // A small tolerance takes the place of equality with 1, as the factors come out of
    // single-precision divisions.
    const auto unscaled = [](float factor) { return factor >= 0.999f && factor <= 1.001f; };

    if (!(unscaled(Screen_Scale.Vertical) && unscaled(Screen_Scale.Horizontal))) {
        place = QRect(0, 0, scaled(place.width(), Screen_Scale.Horizontal),
                      scaled(place.height(), Screen_Scale.Vertical) - 10);
        form.setTwipsGeometry(place);
        const auto &controls = form.controls();
        for (std::size_t i = 0; i < controls.size(); ++i) {
            Screen_Scale.Control_Index = qint16(i);
            scaleControl(*controls[i], Screen_Scale.Horizontal, Screen_Scale.Vertical);
        }
    }

    // Centring a screen larger than the display would give a negative offset and hide its top or
    // left edge, so such a screen goes to the corner.
    if (place.height() >= display.height() || place.width() >= display.width()) {
        place.moveTo(0, 0);
    } else {
        place.moveTo((display.width() - place.width()) / 2, (display.height() - place.height()) / 2);
    }
    form.setTwipsGeometry(place);
}

void Glob_Set_Back_Colour(bx::forms::Screen &form, quint32 &colour)
{
    form.setBackColour(kFormBackColour);
    colour = kFormBackColour;
}

void Glob_Enter_To_Tab(int &key)
{
    if (key != 13)
        return;
    bx::forms::sendTab();
    key = 0;
}

qint16 Show_Help(QWidget &form, qint16 command, qint32 context)
{
    using bx::platform::HelpEngine;
    if (bx::platform::appInfo().helpFile.isEmpty() || (command == HelpEngine::ShowContext && context == 0)
        || (command == HelpEngine::Quit && Help_Open == 0))
        return 0;
    if (!bx::platform::helpEngine().call(&form, bx::platform::helpFilePath(), command, context))
        return 0;
    // An accepted command other than quit marks help as open, which lets a later quit pass the
    // test above. A refused call leaves Help_Open as it was.
    Help_Open = command == HelpEngine::Quit ? bx::kFalse16 : bx::kTrue16;
    return bx::kTrue16;
}

qint16 Glob_Search_List(bx::forms::ListBox &list, qint32 id)
{
    return searchByItemData(list, id, "Glob_Search_List");
}

qint16 Glob_Search_Combo(bx::forms::ComboBox &combo, qint32 id)
{
    return searchByItemData(combo, id, "Glob_Search_Combo");
}

namespace bx {

bool isNumericText(const QString &text) { return typedNumber(text).has_value(); }

std::optional<double> typedNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The C notation is tried first, so 1.5 reads the same on every system; only a text it refuses
    // goes to the system's notation.
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::system().toDouble(trimmed, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace bx
