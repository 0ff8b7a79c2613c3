#pragma once
#include "forms/Screen.h"

#include <functional>

// frm_DBControl ("Database Control"): one of four maintenance jobs on a
// database file. The opener loads the screen, sets one of its four hidden
// option buttons and then shows it modally:
//   opt_backup   "Create &Backup"     back up the start-up database into a new file
//   opt_refresh  "Refresh &Queries"   rewrite the stored-query catalogue of a database
//   opt_repair   "&Repair Database"   check a database file and rebuild it when damaged
//   opt_Upgrade  "&Upgrade"           bring a database up to the current schema
// e.g. Screens::get<frm_DBControl>().optionButton("opt_repair")->setValue(true).
// Every job closes the open database, works on the chosen file and then
// opens the start-up database again; when that fails, or anything goes
// wrong on the way, the start-up database is still tried, and if it cannot
// be opened Quit_Requested is set. "E&xit" is the only way out.
class frm_DBControl : public bx::forms::Screen
{
public:
    frm_DBControl();

    void load() override;
    void activate() override;

private:
    enum class Mode { Backup, Refresh, Repair, Upgrade };

    void cmd_Select_Click();
    void cmd_copy_Click();
    void cmd_Refresh_Click();
    void cmd_Repair_DB_Click();
    void cmd_upgrade_Click();

    Mode Current_Mode() const;
    QString Working_Name() const;
    void Set_Status(const QString &text);
    // The start of every job: the status blanked and the name vetted (the
    // backup's must be new). False: the job stops with nothing closed.
    bool Begin_Job(qint16 mustBeNew);
    // The rest of every job: work runs with the hourglass up, and then the
    // start-up database is opened again, also after an unexpected error in
    // work. False (and Quit_Requested set) when it could not be opened.
    bool Run_Job(const char *where, const std::function<void()> &work);
    bool Reopen_Startup_Database();
};
