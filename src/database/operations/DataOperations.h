#pragma once
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>

// The data operations that screens of every subsystem call: the deletion
// rules, the register and holiday changes, the invoice counts, the bulk
// invoice deletions and the work tables. All of them work on Main_Workspace
// and Main_Database, report their own failures through Report_Error (module
// code "gendbde") and let no error escape, save that DB_Delete_With_Rule
// passes on what the caller's own row deletion throws. Truth values are the
// program's 16-bit ones (-1 true, 0 false).
//
// Transactions nest: an operation that opens a transaction may run inside a
// caller's; its commit is final only with the caller's, and its rollback
// undoes only what it did itself.

// ---- Deletion rules ---------------------------------------------------------

// Deletes the pupil with its course-register and activity rows, in one
// transaction. Refused (with a message) while invoice lines name the pupil.
qint16 DB_Delete_Pupil(qint32 pupilId);

// The checks below prepare the deletion of a parent row and give True when
// the caller may now delete that row. Screens do not call them on their own:
// they call DB_Delete_With_Rule, so that what a check does and the deletion of
// the row are kept or undone together.

// Refused while invoices name the family; otherwise deletes every pupil of
// the family (each through DB_Delete_Pupil, nested), and none when one of
// them cannot go.
qint16 Check_Family_Deletion(qint32 familyId);
// Refused while a course, an activity or an activity result names the teacher; changes nothing.
qint16 Check_Teacher_Deletion(qint32 teacherId);
// Deletes the course's cost rows and (after Yes) its register rows, and
// (after Yes) re-labels its invoice lines as line type 7.
qint16 Check_Course_Deletion(qint32 courseId);
// Deletes (after Yes) the activity's register and result rows and (after
// Yes) re-labels its invoice lines as line type 7.
qint16 Check_Exam_Deletion(qint32 activityId);

// The kinds of parent row whose deletion runs through a check.
enum class Deletion_Rule { Family, Teacher, Course, Exam };

// What a screen's "&Delete" runs once the user has confirmed: in one
// transaction, the rule's check for that kind of row (its own transaction
// nests inside) and then deleteRow, which deletes the screen's current row on
// the open database (a bound recordset shares Main_Database's connection, so
// it runs inside this transaction). True: both done and committed. False: the
// check refused, after telling the user why, and nothing has changed. When
// deleteRow (or the transaction itself) throws, everything the check did is
// rolled back and the exception goes on to the screen, whose own handler
// reports it ("Unexpected error ", where "cmd_Delete").
qint16 DB_Delete_With_Rule(Deletion_Rule rule, qint32 id, const std::function<void()> &deleteRow);

// Deletes the term with its lesson counts and course costs and tidies the
// holidays, in one transaction; refused while invoices name the term.
qint16 DB_Delete_Term(qint32 termId);
// Deletes the holidays before the earliest remaining term start (every
// holiday when no term is left). Runs inside DB_Delete_Term's transaction.
qint16 DB_Tidy_Holidays();

// ---- Register and holiday operations ------------------------------------------
// Each makes one change through one stored query, opens no transaction of its
// own, and gives True only when the change was made.

qint16 DB_Insert_Holiday(const QDateTime &dayOff);
qint16 DB_Delete_Holiday(const QDateTime &dayOff);
// displayName names the pupil in the message when the pupil is on the course already.
qint16 DB_Insert_Pupil_On_Course(qint32 courseId, qint32 pupilId, const QString &displayName);
qint16 DB_Delete_Pupil_From_Course(qint32 courseId, qint32 pupilId);
// A pupil takes an exam (activity kind 1) only once, whatever the date; other
// kinds take a pupil on any number of dates, once per date.
qint16 DB_Insert_Pupil_Into_Activity(qint32 activityId, qint32 pupilId, const QDateTime &activityDate);
qint16 DB_Delete_Pupil_From_Activity(qint32 activityId, qint32 pupilId, const QDateTime &activityDate);

// ---- Invoice counts, bulk deletions and work tables ---------------------------

// The number of invoices of the term; -1 after a failure (reported).
qint32 DB_Term_Invoice_Count(qint32 termId);
// The number of pairs of an invoice and a Tmp_Activities row with its
// activity date; -1 after a failure (reported).
qint32 DB_Activity_Invoice_Count();

// Empties the six work tables, outside any transaction.
qint16 DB_Clear_Temp_Tables();
// Fills Tmp_Pupils with the pupils of Changed_Pupils and their families.
qint16 DB_Setup_Changed_Pupils();

// The bulk deletions remove the chosen invoices with their receipts and lines
// in one transaction, all of them or nothing. count is written only when the
// deletion has been committed; after a failure or a refusal it keeps the
// value it had.
qint16 DB_Delete_All_Invoices(qint32 &count);
// The invoices whose receipts add up exactly to their lines.
qint16 DB_Delete_Paid_Invoices(qint32 &count);
// Every invoice of each family that is settled: over all the family's
// invoices the receipts add up to the lines, the invoices that are not
// exactly paid making up for each other.
qint16 DB_Delete_Settled_Family_Invoices(qint32 &count);
// The invoices of the families in Tmp_Pupils for the terms in Tmp_Terms
// (byTerm -1) or the activity dates in Tmp_Activities (any other value),
// narrowed to the chosen courses or activities when there are any. Refused
// when money has been received against any of them.
qint16 DB_Delete_Selected_Invoices(qint16 byTerm, qint32 &count);
// Deletes the invoices listed in Tmp_Invoices and empties it. It runs inside
// its caller's transaction, after the caller has deleted their receipts and
// lines; the three deletions above are its only callers.
qint16 DB_Delete_Tmp_Invoices(qint32 &count);
