#pragma once
#include "forms/Screen.h"

// frm_db_stats ("Database information"): the start-up database's file name
// and size, and from its system row (as read when it was opened, and as the
// last backup of this run changed it) its creation date and its last backup.
// Shown modally; it changes nothing and needs nothing from its opener.
class frm_db_stats : public bx::forms::Screen
{
public:
    frm_db_stats();

    void load() override;
    void activate() override;
};
