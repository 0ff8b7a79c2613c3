#pragma once

namespace bx::startup {

// Gives every screen of the program its loader by its system name (see
// shell/ScreenLoaders.h), which start-up, the main menu and any screen then
// load it by. The one list of them is in OtherScreens.cpp.
void registerProgramScreens();

} // namespace bx::startup
