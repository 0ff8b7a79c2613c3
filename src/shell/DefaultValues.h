#pragma once
#include "shell/Globals.h"

#include <QString>

// The nine settings of the per-user store, section "Startup".

// Reads the nine settings into record and fills in the derived defaults of
// the script and report-list files. Asks nothing and writes nothing: the
// settings editor re-reads the store with it.
void Glob_Read_Defaults(Default_Values_Record &record);

// Start-up's read: Glob_Read_Defaults, then, when the main settings are all
// empty, the first run: asks whether this is the first run and writes the
// defaults below the application folder (seeded from the shipped data), or
// sets Quit_Requested when the answer is No or the defaults cannot be saved.
void Read_Default_Values(Default_Values_Record &record);

// Writes eight of the settings in this order, each into its field of record
// after its write; the first write that fails stops the run and is reported.
// -1: all eight saved.
qint16 Save_Default_Values(const QString &reportDir, const QString &reportFormatDir,
                           const QString &reportListFile, const QString &scriptDir,
                           const QString &logFile, const QString &termInvoiceScript,
                           const QString &activityInvoiceScript, const QString &courseCostsScript,
                           Default_Values_Record &record);

// Writes "$DF" and Default_Values.Default_Database and reports the change. -1: saved.
qint16 Save_Default_Database(const QString &path);
