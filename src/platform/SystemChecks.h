#pragma once
#include <QString>
#include <functional>

namespace bx::platform {

// The start-up test that a library loads: a value above 32 means it loaded
// (and was freed again at once); 32 or below is the loader's failure code.
// On Linux the shell services are part of the program, so the test answers
// "loaded"; tests replace it to drive start-up's failure path.
int loadLibraryCode(const QString &name);
using LibraryLoader = std::function<int(const QString &name)>;
void setLibraryLoader(LibraryLoader loader);   // an empty loader restores the real one

// Whether the display is palette-based (indexed colour, 8 bits a pixel or
// fewer). A true-colour display is not; tests may replace the answer.
bool hasPaletteDisplay();
using PaletteTest = std::function<bool()>;
void setPaletteTest(PaletteTest test);          // an empty test restores the real one

} // namespace bx::platform
