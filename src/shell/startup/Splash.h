#pragma once
#include "forms/Screen.h"

// frm_Startup: the splash screen, on view while the program starts. It is
// neither scaled nor given the screens' colour.
class frm_Startup : public bx::forms::Screen
{
public:
    frm_Startup();

    void load() override;
};
