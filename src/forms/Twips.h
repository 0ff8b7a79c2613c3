#pragma once
#include <QColor>
#include <QtGlobal>

namespace bx::forms {

// Screens are designed in twips at 15 twips a pixel (640 x 480 pixels is 9600 x 7200 twips).
constexpr int kTwipsPerPixel = 15;

inline int twipsToPixels(int twips) { return qRound(twips / double(kTwipsPerPixel)); }
inline int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// The colour that a platform colour value stands for: &H00BBGGRR (red in the
// lowest byte; the palette-relative high byte &H02 gives the same RGB), or a
// system colour &H80000000 + n taken from the application's palette.
QColor toQColor(quint32 platformColour);

} // namespace bx::forms
