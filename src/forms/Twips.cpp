/*
 * Turns a packed 32-bit colour value into a QColor, either by unpacking its bytes or by looking up
 * a role in the application's palette.
 */
#include "forms/Twips.h"

#include <QApplication>
#include <QPalette>

namespace bx::forms {

QColor toQColor(quint32 value)
{
    // The top bit alone selects the palette, and then only the lowest byte picks the role:
    // 0x8000000D gives Highlight. The palette is read on each call, so a changed palette shows in
    // the next conversion.
    if (value & 0x80000000u) {
        const QPalette p = QApplication::palette();
        switch (value & 0xFF) {
        case 0x04: return p.color(QPalette::Window);            // menu bar
        case 0x05: return p.color(QPalette::Base);              // window background
        case 0x07: return p.color(QPalette::WindowText);        // menu text
        case 0x08: return p.color(QPalette::Text);              // window text
        case 0x0C: return p.color(QPalette::Dark);              // application workspace
        case 0x0D: return p.color(QPalette::Highlight);
        case 0x0E: return p.color(QPalette::HighlightedText);
        case 0x10: return p.color(QPalette::Dark);              // button shadow
        case 0x11: return p.color(QPalette::Disabled, QPalette::Text); // grey text
        case 0x12: return p.color(QPalette::ButtonText);
        case 0x14: return p.color(QPalette::Light);             // 3-D highlight
        case 0x17: return p.color(QPalette::ToolTipText);
        case 0x18: return p.color(QPalette::ToolTipBase);
        default: return p.color(QPalette::Button);              // button face and the rest
        }
    }
    // For example, 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace bx::forms
