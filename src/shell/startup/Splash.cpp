/*
 * Shows a small fixed window with the words "Starting up" and the program's title until Start_Up
 * unloads it.
 */
#include "shell/startup/Splash.h"

#include "platform/AppInfo.h"

using namespace bx::forms;

namespace {

// Without a control box or buttons, the window offers the user no way to close it during start-up.
const ScreenSpec kScreen{.name = "frm_Startup", .caption = "Startup", .left = 1296, .top = 1692, .width = 5460,
                         .height = 1440, .controlBox = false, .minButton = false, .maxButton = false,
                         .showInTaskbar = false, .backColour = 0x02FFFFC0};

const ControlSpec kControls[] = {
    {.kind = Kind::Label, .name = "Label1", .caption = "Starting up", .left = 105, .top = 345, .width = 1335,
     .height = 360, .fontSize = 13.8},
    {.kind = Kind::Label, .name = "Label2", .left = 1560, .top = 330, .width = 1785, .height = 360,
     .fontSize = 13.8},
};

} // namespace

frm_Startup::frm_Startup() : Screen(kScreen, kControls) {}

void frm_Startup::load()
{
    // Label2 has no caption in the table because the title is known only at run time.
    label("Label2")->setCaption(bx::platform::appInfo().title);
}
