/*
 * Turns the shared selection lists into condition texts for the report engine and ANDs them onto
 * an entry's base formulas. Build_Report_Selection decodes each criterion code and lets runBuilder
 * pick the Setup_ function, which passes its list to listCriterion (through idCriterion for ids)
 * or familyCriterion; the result code then decides whether the text is added, skipped or stops the
 * pass. The lists are read afresh on each call, so a changed selection takes effect only when the
 * formulas are built again. Apply_Invoice_Selection stands apart: it belongs after the report's
 * script, because reading Tmp_Invoices also empties it.
 */
#include "billing/reports/ReportSelection.h"

#include "engine/Database.h"
#include "engine/Options.h"
#include "engine/Recordset.h"
#include "forms/MessageBox.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"

#include <QDate>
#include <QStringList>

using namespace bx::reports;

namespace {

// The column texts of one criterion, with and without the invoice flag.
struct Columns
{
    const char *master;
    const char *invoice;
};
// Each text ends in its comparison, so a builder only has to append the value.
constexpr Columns kTermColumns{"{Term_Dates.Term_id} = ", "{invoices.invoice_term_id} = "};
constexpr Columns kCourseColumns{"{Courses.Course_id} = ", "{Invoice_Lines.Inv_Line_Course_id} = "};
constexpr Columns kActivityColumns{"{exams.exam_id} = ", "{Invoice_Lines.Inv_Line_Exam_id} = "};
constexpr Columns kPupilColumns{"{pupils.pupil_id} = ", "{Invoice_Lines.Inv_Line_Pupil_id} = "};
constexpr Columns kFamilyColumns{"{families.family_id} = ", "{invoices.invoice_family_id} = "};
// The master text ends without a blank; Setup_Dates puts one before "Date(" for either column.
constexpr Columns kDateColumns{"{Exam_Results.Results_Date} =", "{invoices.invoice_Activity_Date} = "};

// Any flag but 0 selects the invoice column, not just -1.
QString columnText(const Columns &columns, qint16 invoiceFlag)
{
    return QString::fromLatin1(invoiceFlag != 0 ? columns.invoice : columns.master);
}

// The terms joined with " OR ", in parentheses; empty when there are none.
QString anyOf(const QStringList &terms)
{
    // The parentheses keep the terms one unit when andCriterion joins them on: terms a and b on
    // formula f give "f AND (a OR b)", so that b cannot apply without f.
    return terms.isEmpty() ? QString() : "(" + terms.join(QStringLiteral(" OR ")) + ")";
}

// Called from the builders' catch blocks; where carries the builder's name into the report.
void reportFailure(const QString &message, const QString &where, const std::exception &error)
{
    Report_Error(0, message, bx::forms::MsgStop, QString::fromLatin1(kModuleFormulas), where, bx::pendingError(error));
}

// The criterion joined onto a formula: the criterion alone when the formula is blank.
QString andCriterion(const QString &formula, const QString &criterion)
{
    // The formula is taken over as written; parentheses stand only round the criterion. A formula
    // of nothing but blanks counts as empty, because a text that starts with AND would be no
    // formula.
    return bx::trimBlanks(formula).isEmpty() ? criterion : formula + QStringLiteral(" AND ") + criterion;
}

// One term per chosen value, joined with " OR ". A list that holds nothing
// above the empty value, its spare slot alone or not, adds no criterion: an
// empty text ANDed on would break the formula.
template <class T, class Term>
quint8 listCriterion(const bx::SlotList<T> &list, const Term &term, QString &criterion, const QString &message,
                     const QString &where)
{
    // Cleared first, so that neither an empty list nor an exception leaves the caller's earlier
    // text behind.
    criterion.clear();
    try {
        QStringList terms;
        for (const T &value : list.chosen())
            terms << term(value);
        criterion = anyOf(terms);
        // An empty text is the sign that no value was chosen; whether that is allowed is for
        // Build_Report_Selection to decide.
        return criterion.isEmpty() ? Criterion_None : Criterion_Built;
    } catch (const std::exception &error) {
        // The exception ends here: the caller sees a result code and need not report the error
        // again.
        reportFailure(message, where, error);
        return Criterion_Failed;
    }
}

// Ids 3 and 7 in Sel_Terms with flag 0 give "({Term_Dates.Term_id} = 3 OR {Term_Dates.Term_id} =
// 7)".
quint8 idCriterion(const bx::SlotList<qint32> &list, const Columns &columns, qint16 invoiceFlag, QString &criterion,
                   const QString &message, const QString &where)
{
    const QString column = columnText(columns, invoiceFlag);
    return listCriterion(list, [&](qint32 id) { return column + QString::number(id); }, criterion, message, where);
}

// One term per family of the chosen pupils. When none of them is left, a
// family that cannot exist, so that the report prints nobody rather than everybody.
quint8 familyCriterion(const bx::SlotList<qint32> &pupils, qint16 invoiceFlag, QString &criterion, const QString &where)
{
    criterion.clear();
    try {
        QStringList ids;
        for (const qint32 id : pupils.chosen())
            ids << QString::number(id);
        // An empty list must stop before the query: "IN ( )" is not valid SQL, and no chosen pupil
        // means no restriction, not the family that matches nobody.
        if (ids.isEmpty())
            return Criterion_None;
        // DISTINCT gives pupils of one family a single term: pupils 4 and 9, both of family 2,
        // lead to one condition on family 2.
        const QString sql = QStringLiteral("SELECT DISTINCT Pupil_Family_id FROM PUPILS ") + "WHERE Pupil_id IN ( "
                            + ids.join(QStringLiteral(", ")) + ");";
        const QString column = columnText(kFamilyColumns, invoiceFlag);
        QStringList terms;
        {
            auto families = Main_Database->openRecordset(sql, bx::engine::RecordsetType::ForwardOnly);
            for (; !families->eof(); families->moveNext())
                terms << column + QString::number(families->value(QStringLiteral("Pupil_Family_id")).toLongLong());
        }
        if (terms.isEmpty()) {
            // This only informs the user; the build goes on with the family added below.
            Report_Error(200000,
                         QStringLiteral("None of the chosen pupils (") + ids.join(QStringLiteral(", "))
                             + QStringLiteral(") is on file any more: the report selects no family"),
                         bx::forms::MsgOk, QString::fromLatin1(kModuleFormulas), where);
            // With flag 0 the criterion becomes "({families.family_id} = 0)". It counts as built,
            // so it also meets a mandatory requirement.
            terms << column + QStringLiteral("0");
        }
        criterion = anyOf(terms);
        return Criterion_Built;
    } catch (const std::exception &error) {
        reportFailure(QStringLiteral("Unexpected error selecting a pupil's family"), where, error);
        return Criterion_Failed;
    }
}

// What a report that needs a criterion asks for: "This report needs " and this.
const char *const kNeeds[kCriterionCount] = {
    "a Term",
    "a Course",
    "an Activity",
    "a Pupil",
    "an Activity Date",
    "a list of Changed Pupils as displayed on the Automated Invoicing Screen",
};

// The families flag matters only for the two pupil criteria; the other builders are called without
// regard to it. The default branch serves Criterion_Changed_Pupils.
quint8 runBuilder(int index, const Criterion_Use &use, QString &criterion)
{
    const qint16 invoiceFlag = use.invoice ? bx::kTrue16 : bx::kFalse16;
    switch (index) {
    case Criterion_Terms:
        return Setup_Terms(invoiceFlag, criterion);
    case Criterion_Courses:
        return Setup_courses(invoiceFlag, criterion);
    case Criterion_Activities:
        return Setup_exams(invoiceFlag, criterion);
    case Criterion_Pupils:
        return use.families ? Setup_Pupil_Families(invoiceFlag, criterion) : Setup_pupils(invoiceFlag, criterion);
    case Criterion_Activity_Dates:
        return Setup_Dates(invoiceFlag, criterion);
    default:
        criterion.clear();
        // The list counts only while this flag is set. Otherwise the criterion is treated as not
        // chosen, even if Changed_Pupils still holds values.
        if (Run_Flags.Store_Changed_Pupils == bx::kFalse16)
            return Criterion_None;
        return use.families ? Setup_Changed_Families(invoiceFlag, criterion)
                            : Setup_Changed_Pupils(invoiceFlag, criterion);
    }
}

// How many values a list holds besides its spare.
qsizetype chosenCount(int index)
{
    // The upper bound includes the spare slot: 3 means two values, 1 means none.
    switch (index) {
    case Criterion_Terms:
        return Selection_Criteria.Sel_Terms.upperBound() - 1;
    case Criterion_Courses:
        return Selection_Criteria.Sel_Courses.upperBound() - 1;
    case Criterion_Activities:
        return Selection_Criteria.Sel_Activities.upperBound() - 1;
    case Criterion_Pupils:
        return Selection_Criteria.Sel_Pupils.upperBound() - 1;
    case Criterion_Activity_Dates:
        return Selection_Criteria.Sel_Activity_Dates.upperBound() - 1;
    default:
        return Changed_Pupils.upperBound() - 1;
    }
}

} // namespace

// The id builders differ in their list, column pair and error texts; the text and the result code
// come from idCriterion.
quint8 Setup_Terms(qint16 invoiceFlag, QString &criterion)
{
    return idCriterion(Selection_Criteria.Sel_Terms, kTermColumns, invoiceFlag, criterion,
                       QStringLiteral("Unexpected error selecting a term"), QStringLiteral("Setup_Terms"));
}

// With the invoice flag the condition falls on the invoice lines, where Setup_Terms uses a column
// of the invoice itself.
quint8 Setup_courses(qint16 invoiceFlag, QString &criterion)
{
    return idCriterion(Selection_Criteria.Sel_Courses, kCourseColumns, invoiceFlag, criterion,
                       QStringLiteral("Unexpected error selecting a course"), QStringLiteral("Setup_courses"));
}

quint8 Setup_exams(qint16 invoiceFlag, QString &criterion)
{
    return idCriterion(Selection_Criteria.Sel_Activities, kActivityColumns, invoiceFlag, criterion,
                       QStringLiteral("Unexpected error selecting a exam"), QStringLiteral("Setup_exams"));
}

// Selects the pupils themselves; when the code asks for families, runBuilder takes
// Setup_Pupil_Families instead.
quint8 Setup_pupils(qint16 invoiceFlag, QString &criterion)
{
    return idCriterion(Selection_Criteria.Sel_Pupils, kPupilColumns, invoiceFlag, criterion,
                       QStringLiteral("Unexpected error selecting a pupil"), QStringLiteral("Setup_pupils"));
}

// Shares its columns with Setup_pupils and differs in the list it reads.
// Run_Flags.Store_Changed_Pupils is not tested here; runBuilder does that before the call.
quint8 Setup_Changed_Pupils(qint16 invoiceFlag, QString &criterion)
{
    return idCriterion(Changed_Pupils, kPupilColumns, invoiceFlag, criterion,
                       QStringLiteral("Unexpected error selecting a pupil"), QStringLiteral("Setup_Changed_Pupils"));
}

// The time of day is dropped, so a value of 5 March 2024 14:30 gives "{Exam_Results.Results_Date}
// = Date(2024,3,5)".
quint8 Setup_Dates(qint16 invoiceFlag, QString &criterion)
{
    const QString column = columnText(kDateColumns, invoiceFlag);
    const auto term = [&](const QDateTime &dateTime) {
        const QDate date = dateTime.date();
        return column + QStringLiteral(" Date(%1,%2,%3)").arg(date.year()).arg(date.month()).arg(date.day());
    };
    return listCriterion(Selection_Criteria.Sel_Activity_Dates, term, criterion,
                         QStringLiteral("Unexpected error selecting an Activity Date"), QStringLiteral("Setup_Dates"));
}

// Unlike Setup_pupils this queries the database, so the result depends on the PUPILS table as well
// as on the list.
quint8 Setup_Pupil_Families(qint16 invoiceFlag, QString &criterion)
{
    return familyCriterion(Selection_Criteria.Sel_Pupils, invoiceFlag, criterion,
                           QStringLiteral("Setup_Pupil_Families"));
}

quint8 Setup_Changed_Families(qint16 invoiceFlag, QString &criterion)
{
    return familyCriterion(Changed_Pupils, invoiceFlag, criterion, QStringLiteral("Setup_Changed_Families"));
}

// The table is read completely before it is emptied, since afterwards the criterion text is what
// remains of the script's choice.
quint8 Setup_Invoices(QString &criterion)
{
    const auto report = [](const std::exception &error) {
        reportFailure(QStringLiteral("Unexpected error reading the invoices chosen for the report"),
                      QStringLiteral("Setup_Invoices"), error);
    };
    criterion.clear();
    try {
        QStringList terms;
        {
            // The block ends the recordset's scope before the DELETE below works on the same
            // table.
            auto invoices = Main_Database->openRecordset(QStringLiteral("SELECT * FROM tmp_Invoices;"),
                                                         bx::engine::RecordsetType::ForwardOnly);
            for (; !invoices->eof(); invoices->moveNext())
                terms << QStringLiteral("{Invoices.Invoice_id} = ")
                             + QString::number(invoices->value(QStringLiteral("Tmp_Invoice_id")).toLongLong());
        }
        if (terms.isEmpty())
            return Criterion_None;
        criterion = anyOf(terms);
    } catch (const std::exception &error) {
        // A failed result carries no text, as with the other builders.
        criterion.clear();
        report(error);
        return Criterion_Failed;
    }
    // The invoices read are this run's whatever happens to the table: a run
    // without them would print every invoice of the school. A table that could
    // not be emptied is emptied again when the reports screen next becomes active.
    try {
        Main_Database->execute(QStringLiteral("DELETE * FROM Tmp_Invoices;"), bx::engine::option::FailOnError);
    } catch (const std::exception &error) {
        // A failure here is reported but does not change the result: the criterion is still
        // returned as built.
        report(error);
    }
    return Criterion_Built;
}

namespace bx::reports {

// Code 27 as an example: 27 is at least 16, so group is set and 11 remains; 11 is at least 8, so
// invoice is set and 3 remains; 3 is below 4, so families stays false and the requirement is 3,
// mandatory.
Criterion_Use decodeCriterion(quint8 code)
{
    int rest = code % 32;
    Criterion_Use use;
    if (rest >= 16) {
        use.group = true;
        rest -= 16;
    }
    if (rest >= 8) {
        use.invoice = true;
        rest -= 8;
    }
    if (rest >= 4) {
        use.families = true;
        rest -= 4;
    }
    // What remains is 0 to 3, so it always matches a Requirement value.
    use.requirement = rest;
    return use;
}

// After false, formulas holds whatever was joined on before the stop, so a caller must go by the
// return value. Report_Params leaves the run button disabled in that case.
bool Build_Report_Selection(const Report_List_Entry &entry, Selection_Formulas &formulas)
{
    formulas.record = entry.Rpt_Record_Selection;
    formulas.group = entry.Rpt_Group_Selection;
    for (int index = 0; index < kCriterionCount; ++index) {
        const Criterion_Use use = decodeCriterion(entry.Rpt_Criteria[index]);
        // Skipped before any builder runs, so an unused criterion needs no query and cannot fail
        // the pass.
        if (use.requirement == Requirement_Unused)
            continue;
        QString criterion;
        const quint8 result = runBuilder(index, use, criterion);
        if (result == Criterion_Failed)
            return false;
        if (result == Criterion_Built) {
            // A reference, so that each further criterion is joined onto the result of the earlier
            // ones in the same formula.
            QString &formula = use.group ? formulas.group : formulas.record;
            formula = andCriterion(formula, criterion);
        } else if (use.requirement == Requirement_Mandatory) {
            // Reached when nothing was chosen. An optional or unknown criterion passes by here and
            // simply adds no restriction.
            bx::showBox(
                QStringLiteral("This report needs ") + QString::fromLatin1(kNeeds[index]) + QStringLiteral("."),
                forms::MsgOk);
            return false;
        }
    }
    return true;
}

// Works from the counts and codes alone and runs no builder, so it brings up none of their
// messages and can be called before the selection is complete.
std::array<Criterion_Labels, kCriterionCount> Criteria_Labels(const Report_List_Entry &entry)
{
    std::array<Criterion_Labels, kCriterionCount> labels;
    for (int index = 0; index < kCriterionCount; ++index) {
        Criterion_Labels &row = labels[index];
        const qsizetype chosen = chosenCount(index);
        // Nothing chosen reads "All" because it puts no restriction on the report. The text is set
        // for hidden rows too.
        row.all = chosen <= 0 ? QStringLiteral("All") : chosen == 1 ? QStringLiteral("One") : QStringLiteral("Some");
        switch (decodeCriterion(entry.Rpt_Criteria[index]).requirement) {
        case Requirement_Unknown:
            row.shown = true;
            row.requirement = QStringLiteral("Unknown");
            break;
        case Requirement_Optional:
            row.shown = true;
            row.requirement = QStringLiteral("Optional");
            break;
        case Requirement_Mandatory:
            row.shown = true;
            row.requirement = QStringLiteral("Mandatory");
            break;
        // Requirement_Unused ends here; the other three values have cases of their own.
        default:
            row.shown = false;
            break;
        }
    }
    return labels;
}

// Call it after the script and once a run, because a successful read empties the table. Only a
// built criterion changes the formula; otherwise it is returned as it came in.
QString Apply_Invoice_Selection(const QString &builtRecordFormula)
{
    QString invoices;
    if (Setup_Invoices(invoices) == Criterion_Built)
        return andCriterion(builtRecordFormula, invoices);
    return builtRecordFormula;
}

} // namespace bx::reports
