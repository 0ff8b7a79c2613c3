#pragma once
#include "reportengine/Data.h"
#include "reportengine/Document.h"
#include "reportengine/Template.h"

#include <QDateTime>
#include <vector>

namespace bx::engine {
class Database;
}

namespace bx::report {

// Everything a template reads, read once at the start of a run.
struct ReportData
{
    RowSet main;
    std::vector<RowSet> lookups;
    std::vector<RowSet> lists;
};

ReportData fetchData(engine::Database &database, const Template &report);

// What the engine's properties give a run besides the template and data.
struct RunSettings
{
    QString selectionFormula;
    QString groupSelectionFormula;
    QString formulaOverride;   // "Name= text" or empty
    QDateTime printTime;
};

// Selects, sorts, groups and lays out the report. Fails (ReportError) on a
// formula or field the template or the settings get wrong.
Document layoutReport(const Template &report, const ReportData &data, const RunSettings &settings);

} // namespace bx::report
