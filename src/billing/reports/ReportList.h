#pragma once
#include <QList>
#include <QString>
#include <array>

namespace bx::forms {
class ListBox;
}

// One report of the report list file: its template, title, base formulas,
// how it uses the shared selection, its kind, its one report formula and the
// script run before it.
struct Report_List_Entry
{
    QString Rpt_File_Name;          // template, relative to Report_Format_Dir; "*" a heading
    QString Rpt_Title;
    QString Rpt_Record_Selection;
    QString Rpt_Group_Selection;
    // Criterion codes for: 0 terms, 1 courses, 2 activities, 3 pupils,
    // 4 activity dates, 5 changed pupils (see decodeCriterion).
    std::array<quint8, 6> Rpt_Criteria{};
    quint8 Rpt_Kind = 1;            // 3: a notices letter
    QString Rpt_Formula_Name;
    QString Rpt_Formula_Value;
    QString Rpt_Script_Name;        // relative to Script_Dir; blank: none

    bool isHeading() const;
};

// Entry 0 of every list, "Choose myself": the user picks a template by hand.
Report_List_Entry builtInReportEntry();

// The reports of the report list file (Default_Values.Report_List_File):
// entry 0 built in, then the file's records in file order, comments and blank
// records skipped. A file that cannot be opened or read leaves entry 0 alone,
// after reporting why.
//
// The file is a stream of values separated by commas or line ends (LF or
// CR LF), 14 to a record whatever line ends fall between them. A value may be
// in double quotes (then it keeps its commas and blanks); blanks before a
// value are skipped and blanks after an unquoted one dropped. A comma at the
// end of a line is followed by an empty value; an empty line is no value, and blank space after the last record ends the file. Values
// 5 to 11 are whole numbers from 0 to 255 (empty reads as 0). UTF-8, else
// Windows-1252.
void Read_Report_List(QList<Report_List_Entry> &reportList);

// Fills the list with one line per entry: its title, with the entry's index
// as item data, -1 for headings.
void Fill_Report_List(bx::forms::ListBox &list, const QList<Report_List_Entry> &reportList);

namespace bx::reports {

inline constexpr const char *kModuleReports = "freports";
inline constexpr const char *kModuleReport = "freport";
inline constexpr const char *kModuleFormulas = "fReport";

} // namespace bx::reports
