// The deletion rules: whether a pupil, family, teacher, course, activity or
// term may go, and what goes or is re-labelled with it. Invoices are never
// deleted here: what invoices name cannot go, and the lines of a deleted
// course or activity keep their text and amount as line type 7.

#include "database/operations/DataOperations.h"
#include "database/operations/OperationSupport.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Options.h"
#include "engine/Recordset.h"
#include "engine/Transaction.h"
#include "engine/Workspace.h"
#include "engine/sql/Values.h"
#include "forms/MessageBox.h"
#include "shell/Globals.h"

#include <QList>
#include <optional>

using namespace bx::dataops;
using bx::kFalse16;
using bx::kTrue16;
using bx::engine::ScopedTransaction;
using bx::showBox;
namespace option = bx::engine::option;

namespace {

// Gives plain decimal digits with no locale grouping, so the result can go into SQL text as well
// as into messages. The 64-bit parameter takes ids and counts alike.
QString number(qint64 value) { return QString::number(value); }

// Rolls back the level a rule opened, when it got that far. A rollback that
// fails is reported under the rule's message with the where "rollback";
// error 3034 (no transaction left) is passed over where the rule says so.
void rollBack(std::optional<ScopedTransaction> &transaction, const QString &message,
              const QString &wherePrefix, bool passOverNoTransaction = false)
{
    // The optional is still empty when opening the transaction was itself what failed, and then
    // there is no level to undo.
    if (!transaction)
        return;
    // This runs while a rule is already failing, often from inside its catch block, so an
    // exception from the rollback is reported here and does not leave the rule.
    try {
        transaction->rollback();
    } catch (const std::exception &error) {
        const Pending_Error pending = pendingError(error);
        // The family check asks for this. checkDependentRows leaves the default, so there error
        // 3034 is reported like any other.
        if (passOverNoTransaction && pending.number == bx::engine::err::NoTransaction)
            return;
        Report_Error(0, message, bx::forms::MsgStop, kModule, wherePrefix + "rollback", pending);
    }
}

// What the course and the activity checks do alike, with the texts in which they differ.
struct DependentRows
{
    // Bound to both stored queries as their parameter. The count statements already carry the same
    // id in their text.
    qint32 id = 0;
    // The stage reported when the transaction cannot even be opened.
    QString firstStage;
    QString costsStatement;       // empty: no cost rows to delete
    // A complete statement. It is run to get the count and also serves as the stage text when that
    // count fails.
    QString registerCount;
    QString registerQuestion;     // follows "There are " and the count
    QString registerQuery;
    QString registerParameter;
    // Message for the case where the delete query touched a different number of rows than
    // registerCount found.
    QString pupilMismatch;
    QString lineCount;
    QString lineQuestion;
    QString lineQuery;
    QString lineParameter;
    QString lineMismatch;
    QString procedure;            // names the check in the mismatch where texts
    QString lineWord;             // "course count = " or "activity count = "
    QString failureMessage;
    QString wherePrefix;          // before the stage of a failure
};

// One transaction: the cost rows go (fail-on-error); after Yes the register
// rows go and after Yes the invoice lines are re-labelled. Those two
// statements skip rows they cannot change, so each is checked against the
// count read before it.
qint16 checkDependentRows(const DependentRows &rule)
{
    // Names the step in progress for the catch block below, so it has to be set before the step
    // runs; set afterwards, a failure would be blamed on the step before.
    QString stage = rule.firstStage;
    std::optional<ScopedTransaction> transaction;
    // Undoes everything since the transaction was opened and yields False, so each early exit can
    // be written as one return statement.
    const auto abandon = [&] {
        rollBack(transaction, rule.failureMessage, rule.wherePrefix);
        return kFalse16;
    };
    // For failures found by comparing results, where no exception exists to report. The report
    // comes before the rollback, so the cause is shown ahead of any trouble in undoing it.
    const auto refuse = [&](qint64 code, const QString &message, const QString &where) {
        Report_Error(code, message, bx::forms::MsgStop, kModule, where);
        return abandon();
    };
    try {
        transaction.emplace(*Main_Workspace);

        // Cost rows go without a question, but not for good: answering No to either question
        // further down brings them back with the rollback.
        if (!rule.costsStatement.isEmpty()) {
            stage = QStringLiteral("Delete Course from Costs");
            runSql(rule.costsStatement);
        }

        stage = rule.registerCount;
        // No value means that the count could not be read, which is a failure. A count of zero is
        // a normal result and only skips the question and the delete.
        const std::optional<qint32> pupils = readCount(rule.registerCount);
        if (!pupils)
            return refuse(300000, rule.failureMessage, rule.procedure + " no count ");
        if (*pupils > 0) {
            // With 3 rows the user reads "There are 3 pupils left in the register.", then the
            // announcement and the question. The transaction stays open while the box waits for an
            // answer.
            if (!askYesNo("There are " + number(*pupils) + rule.registerQuestion + kCrLf
                          + "About to delete them." + kCrLf + "Continue ?"))
                return abandon();
            stage = rule.registerQuery;
            const int affected = runStoredQuery(rule.registerQuery, {{rule.registerParameter, rule.id}},
                                                option::Consistent);
            // With 12 rows counted and 11 deleted, one row was left behind, so the whole check is
            // refused and the 11 come back with the rollback.
            if (affected != *pupils)
                return refuse(300000, rule.pupilMismatch,
                              rule.procedure + " pupil count = " + number(*pupils) + " records affected = "
                                  + number(affected));
        }

        // Reached also when the register was empty, because invoice lines can name a course or
        // activity that no longer has pupils.
        stage = rule.lineCount;
        const std::optional<qint32> lines = readCount(rule.lineCount);
        if (!lines)
            return refuse(300000, rule.failureMessage, rule.procedure + " no count of invoices ");
        if (*lines > 0) {
            // No at this point also restores the register rows deleted above: the two answers
            // stand or fall together.
            if (!askYesNo("There are " + number(*lines) + rule.lineQuestion + kCrLf + "Continue ?"))
                return abandon();
            stage = rule.lineQuery;
            const int affected = runStoredQuery(rule.lineQuery, {{rule.lineParameter, rule.id}}, option::Consistent);
            if (affected != *lines)
                return refuse(300000, rule.lineMismatch,
                              rule.procedure + " " + rule.lineWord + number(*lines) + " records affected = "
                                  + number(affected));
        }

        stage = QStringLiteral("commit");
        // Still inside the try block, so a commit that fails is reported under the stage "commit"
        // and then rolled back like any other step.
        transaction->commit();
        return kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, rule.failureMessage, bx::forms::MsgStop, kModule, rule.wherePrefix + stage,
                     pendingError(error));
        return abandon();
    }
}

} // namespace

// Works alone or nested in Check_Family_Deletion. Either way it undoes only its own level and has
// already told the user why, so a caller needs to add no message after False.
qint16 DB_Delete_Pupil(qint32 pupilId)
{
    std::optional<ScopedTransaction> transaction;
    try {
        transaction.emplace(*Main_Workspace);
        const qint32 lines = requireCount("Select count(*) as count from Invoice_Lines "
                                          "WHERE Inv_Line_Pupil_id = " + number(pupilId) + ";");
        if (lines > 0) {
            showBox("There are " + number(lines) + " invoices that reference this pupil." + kCrLf
                        + "Please delete them manually. " + kCrLf + "Abandoning Deletion",
                    bx::forms::MsgOk);
            transaction->rollback();
            return kFalse16;
        }
        const Parameters pupil{{QStringLiteral("p_Pupil_Id"), pupilId}};
        // The rows that name the pupil go before the pupil's own row. FailOnError turns a row that
        // cannot be deleted into an exception, so a partial deletion ends in the catch block and
        // not in the commit.
        runStoredQuery(QStringLiteral("Qry_Delete_Pupil_from_Courses"), pupil, option::FailOnError);
        runStoredQuery(QStringLiteral("Qry_Delete_Pupil_from_Exams"), pupil, option::FailOnError);
        runStoredQuery(QStringLiteral("Qry_Delete_Pupil"), pupil, option::FailOnError);
        transaction->commit();
        return kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Unexpected error deleting pupil"), bx::forms::MsgStop, kModule,
                     "pupil_id = " + number(pupilId), pendingError(error));
        rollBackQuietly(transaction);
        return kFalse16;
    }
}

// Prepares the deletion but leaves the family row itself to the caller. The invoice count comes
// before the transaction is opened, so a refusal there has nothing to undo.
qint16 Check_Family_Deletion(qint32 familyId)
{
    const QString message = QStringLiteral("Unexpected error deleting Family");
    const QString wherePrefix = QStringLiteral("Check_Family_Deletion - ");
    // Holds the count statement first and stage names later; whichever is current ends up in the
    // error report.
    QString stage = "Select count(*) AS count from Invoices WHERE Invoice_Family_id = " + number(familyId) + ";";
    std::optional<ScopedTransaction> transaction;
    try {
        const qint32 invoices = requireCount(stage);
        if (invoices > 0) {
            showBox("There are " + number(invoices) + " invoices that reference this Family." + kCrLf
                        + "Please delete these manually." + kCrLf
                        + "Note that deleting these Invoices will affect "
                        + "your full accounts - the totals Owed and Received will change. " + kCrLf
                        + "Unable to Continue",
                    bx::forms::MsgOk);
            return kFalse16;
        }

        stage = QStringLiteral("begin transaction");
        transaction.emplace(*Main_Workspace);

        // The pupils' ids are read first: the list is closed before any pupil goes.
        stage = QStringLiteral("Qry_Select_Pupil_Names");
        QList<qint32> pupils;
        {
            // Here stage is both the label for a failure and the name of the stored query to open.
            bx::engine::QueryDef names = Main_Database->queryDef(stage);
            names.setParameter(QStringLiteral("par_fid"), familyId);
            auto list = names.openRecordset(bx::engine::RecordsetType::Dynaset);
            // A family without pupils gives an empty list. The loop below then does nothing and
            // the check still succeeds.
            for (; !list->eof(); list->moveNext())
                pupils << qint32(list->value(QStringLiteral("pupil_id")).toLongLong());
        }
        for (const qint32 pupil : pupils) {
            // Nested: the pupil's own transaction becomes final only with the family's.
            if (DB_Delete_Pupil(pupil) != kTrue16) {
                // Take pupils 4, 7 and 9, where 7 has invoice lines: 4 is already deleted in its
                // nested transaction, 7 is refused, and this rollback brings 4 back. Pupil 9 is
                // never tried.
                transaction->rollback();
                return kFalse16;
            }
        }

        stage = QStringLiteral("commit");
        transaction->commit();
        return kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, message, bx::forms::MsgStop, kModule, wherePrefix + stage, pendingError(error));
        // When the failure has left no transaction open, the error reported above is the only one
        // the user sees.
        rollBack(transaction, message, wherePrefix, true);
        return kFalse16;
    }
}

// Runs up to three counts and stops at the first that is not zero, so the user hears of one
// obstacle at a time. It only reads, so it needs no transaction of its own.
qint16 Check_Teacher_Deletion(qint32 teacherId)
{
    struct Count
    {
        // Ends in the comparison, so the teacher's id can be appended directly.
        const char *clause;
        // The count is placed between these two texts, as in "This teacher is teaching 2 courses
        // so cannot be deleted."
        const char *before;
        const char *after;
    };
    static const Count counts[] = {
        {"from Courses WHERE Course_Teacher_id = ", "This teacher is teaching ", " courses so cannot be deleted."},
        {"from Exams WHERE Exam_Teacher = ", "This teacher is on ", " exams so cannot be deleted."},
        {"from Exam_Results WHERE Results_Teacher_id = ", "This teacher is in the results for ",
         " exams so cannot be deleted."},
    };
    // Declared outside the try block so that the catch block can report the statement that failed.
    QString sql;
    try {
        for (const Count &count : counts) {
            sql = QStringLiteral("Select count(*) as count ") + count.clause + number(teacherId) + ";";
            const qint32 n = requireCount(sql);
            if (n != 0) {
                showBox(count.before + number(n) + count.after, bx::forms::MsgOk);
                return kFalse16;
            }
        }
        return kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Unexpected error deleting Teacher"), bx::forms::MsgStop, kModule,
                     "Check_Teacher_Deletion - " + sql, pendingError(error));
        return kFalse16;
    }
}

// Supplies only the texts and query names for a course; checkDependentRows does the work. The
// course row itself is left for the caller to delete.
qint16 Check_Course_Deletion(qint32 courseId)
{
    DependentRows rule;
    rule.id = courseId;
    rule.firstStage = QStringLiteral("begin transaction");
    // Setting this statement is what switches on the cost step, which runs without asking the
    // user.
    rule.costsStatement = "DELETE * FROM tmp_CourseCosts WHERE Tmp_Course_id = " + number(courseId) + ";";
    rule.registerCount = "Select count(*) as count from Register_Courses WHERE Course_id = " + number(courseId) + ";";
    rule.registerQuestion = QStringLiteral(" pupils left in the register.");
    rule.registerQuery = QStringLiteral("Qry_Delete_All_Pupils_from_Course");
    rule.registerParameter = QStringLiteral("p_Course_id");
    rule.pupilMismatch = QStringLiteral("Unexpected error deleting pupils from Course");
    rule.lineCount = "Select count(*) AS count from Invoice_Lines WHERE Inv_Line_Course_id = " + number(courseId) + ";";
    rule.lineQuestion = QStringLiteral(" invoices that reference this course.") + kCrLf
                        + "About to re-name them. The detail "
                        + "of the course will no-longer be available on the invoices.";
    rule.lineQuery = QStringLiteral("Qry_Update_Invoice_Line_Null_Course");
    // The two stored queries for a course name their parameter differently, p_Course_id for the
    // register and par_Course_id here, so each name must match its own query.
    rule.lineParameter = QStringLiteral("par_Course_id");
    rule.lineMismatch = QStringLiteral("Unexpected error deleting course from Invoices");
    rule.procedure = QStringLiteral("Check_Course_Deletion");
    rule.lineWord = QStringLiteral("course count = ");
    rule.failureMessage = QStringLiteral("Unexpected error deleting Course");
    rule.wherePrefix = QStringLiteral("Check_Course_Deletion - ");
    return checkDependentRows(rule);
}

// Leaves costsStatement empty, so the cost step is skipped. Register and results are rows of the
// one table Exam_Results, so a single count and a single query cover both.
qint16 Check_Exam_Deletion(qint32 activityId)
{
    DependentRows rule;
    rule.id = activityId;
    rule.firstStage = QStringLiteral("about to begin transaction");
    rule.registerCount = "Select count(*) as count from Exam_Results WHERE Results_Exam_id = " + number(activityId) + ";";
    rule.registerQuestion = QStringLiteral(" pupils left in the register or results.");
    rule.registerQuery = QStringLiteral("Qry_Delete_All_Pupils_from_Activity");
    rule.registerParameter = QStringLiteral("p_Activity_id");
    rule.pupilMismatch = QStringLiteral("Unexpected error deleting pupils from activity");
    rule.lineCount = "Select count(*) as count from Invoice_Lines WHERE Inv_Line_Exam_id = " + number(activityId) + ";";
    rule.lineQuestion = QStringLiteral(" invoices that reference this activity.") + kCrLf
                        + "About to re-name them. The detail "
                        + "of the activity will no-longer be available on the invoices.";
    rule.lineQuery = QStringLiteral("Qry_Update_Invoice_Line_Null_Activity");
    rule.lineParameter = QStringLiteral("p_Activity_id");
    rule.lineMismatch = QStringLiteral("Unexpected error deleting activity from Invoices");
    rule.procedure = QStringLiteral("Check_Exam_Deletion");
    rule.lineWord = QStringLiteral("activity count = ");
    rule.failureMessage = QStringLiteral("Unexpected error deleting activity");
    rule.wherePrefix = QStringLiteral("Check_Exam_Deletion ");
    return checkDependentRows(rule);
}

// Has no try block on purpose of its contract: an exception from deleteRow must reach the screen.
// Each exit other than the commit leaves the transaction object to undo the level as it goes out
// of scope.
qint16 DB_Delete_With_Rule(Deletion_Rule rule, qint32 id, const std::function<void()> &deleteRow)
{
    // The check's own transaction nests in this one, so that what it did is
    // undone with the parent row when that row cannot be deleted.
    ScopedTransaction transaction(*Main_Workspace);
    // Starts as False, so a rule value that matches no case refuses the deletion.
    qint16 allowed = kFalse16;
    switch (rule) {
    case Deletion_Rule::Family: allowed = Check_Family_Deletion(id); break;
    case Deletion_Rule::Teacher: allowed = Check_Teacher_Deletion(id); break;
    case Deletion_Rule::Course: allowed = Check_Course_Deletion(id); break;
    case Deletion_Rule::Exam: allowed = Check_Exam_Deletion(id); break;
    }
    // The check has already given its reason or its error report, so nothing is shown here.
    if (allowed != kTrue16)
        return kFalse16;
    // Must stay between the check and the commit. An exception here skips the commit, so the
    // dependent rows removed by the check return together with the parent row.
    deleteRow();
    transaction.commit();
    return kTrue16;
}

// The count has three outcomes: above zero refuses with a message, below zero is a failure already
// reported, and only exactly zero goes on to delete.
qint16 DB_Delete_Term(qint32 termId)
{
    const qint32 invoices = DB_Term_Invoice_Count(termId);
    if (invoices > 0) {
        showBox("There are " + number(invoices) + " invoices that reference this term." + kCrLf
                    + "So the term cannot be deleted.",
                bx::forms::MsgOk);
        return kFalse16;
    }
    if (invoices < 0)
        return kFalse16;   // the count has reported its failure

    // Keeps the last statement built, so a failure in the commit is reported with the Term_Dates
    // deletion as its text.
    QString sql;
    std::optional<ScopedTransaction> transaction;
    try {
        transaction.emplace(*Main_Workspace);
        // The rows that carry the term's id go first and the term last. All three must precede
        // DB_Tidy_Holidays, which works from the terms that remain.
        for (const char *statement : {"Delete * from Number_Lessons WHERE Term_id = ",
                                      "Delete * from tmp_CourseCosts WHERE tmp_Term_id = ",
                                      "Delete * from Term_Dates WHERE Term_id = "}) {
            sql = statement + number(termId) + ";";
            runSql(sql);
        }
        // A failure there is already reported and comes back as False, not as an exception, so it
        // has to be tested here; the rollback then restores the term.
        if (DB_Tidy_Holidays() != kTrue16) {
            transaction->rollback();
            return kFalse16;
        }
        transaction->commit();
        return kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Unexpected error deleting Term Dates"), bx::forms::MsgStop, kModule,
                     "SQl = " + sql, pendingError(error));
        rollBackQuietly(transaction);
        return kFalse16;
    }
}

// If terms start on 4 September and 8 January and the September one has just been deleted,
// holidays before 8 January go and one on 8 January stays.
qint16 DB_Tidy_Holidays()
{
    try {
        QVariant earliest;
        {
            // MIN over an empty table still returns one row, holding Null. That Null, not a
            // missing row, is the usual sign that no term is left.
            auto start = Main_Database->openRecordset(QStringLiteral("SELECT MIN(Term_Start) AS Min_Start from Term_Dates;"),
                                                      bx::engine::RecordsetType::ForwardOnly);
            if (!start->eof())
                earliest = start->value(QStringLiteral("Min_Start"));
        }
        // Dates only, in the dialect's fixed month/day/year form: a holiday on
        // the first day of the earliest term stays, whatever the locale.
        QString sql;
        // Also true when no row was read, since earliest is then still unset.
        if (earliest.isNull()) {
            sql = QStringLiteral("DELETE * from Holidays;");
        } else {
            // The value can arrive as a date-time or as a serial number. Both are cut down to the
            // day, because a time of day left in the limit would also delete a holiday on the
            // first day itself.
            const QDate firstDay = earliest.metaType().id() == QMetaType::QDateTime
                                       ? earliest.toDateTime().date()
                                       : bx::fromSerialDate(earliest.toDouble()).date();
            sql = "DELETE * from Holidays WHERE day_off < " + dateLiteral(firstDay) + ";";
        }
        runSql(sql);
        return kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Unexpected error tidying Holidays"), bx::forms::MsgStop, kModule, QString(),
                     pendingError(error));
        // The caller sees only False and must roll back itself, since no transaction is opened
        // here.
        return kFalse16;
    }
}
