#pragma once
#include "forms/Screen.h"

// frm_About: what the program is and where it keeps its things (title,
// version, company, legal notice, comments, help file, settings). Opened
// modally from the main menu; it changes nothing.
class frm_About : public bx::forms::Screen
{
public:
    frm_About();

    void load() override;
};
