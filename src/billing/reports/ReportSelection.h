#pragma once
#include "billing/reports/ReportList.h"

#include <QString>
#include <array>

// The record and group selection formulas of a report, built from its entry
// of the report list and the shared selection (Selection_Criteria and
// Changed_Pupils), in the report engine's formula language.

// What a builder gives back.
enum Criterion_Result : quint8 {
    Criterion_None = 0,    // nothing chosen: nothing to add
    Criterion_Built = 1,   // a criterion text was built
    Criterion_Failed = 2,  // the builder failed and has said so
};

// The criterion builders. invoiceFlag -1 names the invoice tables' columns,
// 0 the master tables'. Each leaves its text in criterion, in parentheses.
quint8 Setup_Terms(qint16 invoiceFlag, QString &criterion);
quint8 Setup_courses(qint16 invoiceFlag, QString &criterion);
quint8 Setup_exams(qint16 invoiceFlag, QString &criterion);
quint8 Setup_pupils(qint16 invoiceFlag, QString &criterion);
quint8 Setup_Changed_Pupils(qint16 invoiceFlag, QString &criterion);
quint8 Setup_Dates(qint16 invoiceFlag, QString &criterion);
quint8 Setup_Pupil_Families(qint16 invoiceFlag, QString &criterion);
quint8 Setup_Changed_Families(qint16 invoiceFlag, QString &criterion);

// The invoices that a report's script left in Tmp_Invoices, as a criterion;
// the table is emptied when it held any.
quint8 Setup_Invoices(QString &criterion);

namespace bx::reports {

// The six criteria of an entry, in the order in which they are applied.
enum Criterion_Index : int {
    Criterion_Terms = 0,
    Criterion_Courses = 1,
    Criterion_Activities = 2,
    Criterion_Pupils = 3,
    Criterion_Activity_Dates = 4,
    Criterion_Changed_Pupils = 5,
};
inline constexpr int kCriterionCount = 6;

// What a report requires of a criterion.
enum Requirement : int { Requirement_Unknown = 0, Requirement_Unused = 1, Requirement_Optional = 2,
                         Requirement_Mandatory = 3 };

// A criterion code taken apart: 16 the group formula, 8 the invoice
// columns, 4 the pupils' families (criteria 3 and 5), and the requirement.
// Codes from 32 up are taken modulo 32.
struct Criterion_Use
{
    bool group = false;
    bool invoice = false;
    bool families = false;
    int requirement = Requirement_Unknown;
};
Criterion_Use decodeCriterion(quint8 code);

// The two formulas given to the report engine.
struct Selection_Formulas
{
    QString record;
    QString group;
};

// Builds the formulas of an entry: its base formulas with every criterion
// that applies ANDed on in index order. A missing mandatory criterion shows
// "This report needs ..." and stops; so does a failing builder (which has
// reported). True after a complete pass: only then may the report run.
bool Build_Report_Selection(const Report_List_Entry &entry, Selection_Formulas &formulas);

// The labels of one row of the frame "Selected Criteria".
struct Criterion_Labels
{
    bool shown = false;
    QString all;         // lbl_All: "All", "One" or "Some"
    QString requirement; // lbl_Optional: "Unknown", "Optional" or "Mandatory"
};
std::array<Criterion_Labels, kCriterionCount> Criteria_Labels(const Report_List_Entry &entry);

// The record formula of a run: the entry's built formula with the invoices
// of Tmp_Invoices ANDed on when the report's script left any there.
QString Apply_Invoice_Selection(const QString &builtRecordFormula);

} // namespace bx::reports
