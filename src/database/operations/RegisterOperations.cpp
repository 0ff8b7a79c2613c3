// One change of the holiday calendar, the course register or the activity
// register each: one stored query, no transaction of its own (a caller's, if
// any, holds it), True only when the change was made.

#include "database/operations/DataOperations.h"
#include "database/operations/OperationSupport.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Options.h"
#include "engine/Recordset.h"
#include "forms/MessageBox.h"
#include "shell/Globals.h"

#include <QLocale>

using namespace bx::dataops;
using bx::kFalse16;
using bx::kTrue16;
using bx::showBox;
namespace option = bx::engine::option;

namespace {

// Used here only to put ids into the activity lookup and into the report texts; the stored queries
// take theirs as parameters.
QString number(qint64 value) { return QString::number(value); }

// Text for the error report, in the user's own short date format. It must not be used in a
// statement, where dateLiteral gives the fixed form.
QString dateWhere(const QDateTime &day)
{
    return "date = " + QLocale::system().toString(day.date(), QLocale::ShortFormat);
}

// Tells the reader of an error report which pupil and course were involved; it is not an SQL
// condition.
QString courseWhere(qint32 courseId, qint32 pupilId)
{
    return "pupil_id = " + number(pupilId) + " Course_id = " + number(courseId);
}

QString activityWhere(qint32 activityId, qint32 pupilId)
{
    return "pupil_id = " + number(pupilId) + " Exam_id = " + number(activityId);
}

// Runs a stored query that makes one change; a failure is reported with the
// message and where text given and makes the result False.
qint16 changeOne(const QString &query, const Parameters &parameters, int options, const QString &message,
                 const QString &where)
{
    try {
        // Success means that the query ran without raising an error. The number of affected rows
        // is not looked at, unlike in DB_Insert_Pupil_Into_Activity.
        runStoredQuery(query, parameters, options);
        return kTrue16;
    } catch (const std::exception &error) {
        Report_Error(0, message, bx::forms::MsgStop, kModule, where, pendingError(error));
        return kFalse16;
    }
}

} // namespace

// The date travels as a parameter, so no date format is involved in the change itself. Every
// failure, a duplicate key included, gets the same message.
qint16 DB_Insert_Holiday(const QDateTime &dayOff)
{
    return changeOne(QStringLiteral("Qry_Insert_Holiday"), {{QStringLiteral("p_date"), dayOff}}, option::FailOnError,
                     QStringLiteral("Unexpected error inserting Holiday"), dateWhere(dayOff));
}

qint16 DB_Delete_Holiday(const QDateTime &dayOff)
{
    return changeOne(QStringLiteral("Qry_Delete_Holiday"), {{QStringLiteral("p_date"), dayOff}}, option::FailOnError,
                     QStringLiteral("Unexpected error deleting Holiday"), dateWhere(dayOff));
}

// Does not go through changeOne, because the message depends on the error number. displayName
// serves only that message; the ids decide what is inserted.
qint16 DB_Insert_Pupil_On_Course(qint32 courseId, qint32 pupilId, const QString &displayName)
{
    try {
        runStoredQuery(QStringLiteral("Qry_Insert_Pupil_on_Course"),
                       {{QStringLiteral("p_Course_id"), courseId}, {QStringLiteral("p_Pupil_Id"), pupilId}},
                       option::FailOnError);
        return kTrue16;
    } catch (const std::exception &error) {
        // Taken once, so that the choice of message and the report below work from the same error.
        const Pending_Error pending = pendingError(error);
        const QString message = pending.number == bx::engine::err::DuplicateKey
                                    ? "Pupil " + displayName + " is already on this register"
                                    : QStringLiteral("Unexpected error inserting into register");
        Report_Error(0, message, bx::forms::MsgStop, kModule, courseWhere(courseId, pupilId), pending);
        return kFalse16;
    }
}

// The parameter names must match those in the stored query, since runStoredQuery sets them by
// name.
qint16 DB_Delete_Pupil_From_Course(qint32 courseId, qint32 pupilId)
{
    return changeOne(QStringLiteral("Qry_Delete_Pupil_on_Course"),
                     {{QStringLiteral("p_Course_id"), courseId}, {QStringLiteral("p_Pupil_Id"), pupilId}},
                     option::FailOnError, QStringLiteral("Unexpected error deleting from register"), courseWhere(courseId, pupilId));
}

// Works in two steps: it looks whether the pupil is on the activity already, then inserts. An
// activity of type 1 is refused at the first step whatever the date; for other types the insert
// goes ahead and a duplicate key is what stops a repeated entry.
qint16 DB_Insert_Pupil_Into_Activity(qint32 activityId, qint32 pupilId, const QDateTime &activityDate)
{
    const QString failure = QStringLiteral("Unexpected error inserting into exam register");
    try {
        // The activity's kind once for every date the pupil is on it already.
        bool takenExam = false;
        {
            // The lookup leaves activityDate out on purpose of the rule for type 1, which allows
            // one entry in all. The block ends the reading before the insert starts.
            auto already = Main_Database->openRecordset(
                QStringLiteral("SELECT Exams.Exam_Type AS Exam_Type FROM Exam_Results, Exams ")
                    + " WHERE Exam_Results.Results_Exam_id = Exams.Exam_id "
                    + " AND Results_Pupil_id = " + number(pupilId)
                    + " AND Results_Exam_id = " + number(activityId) + " ;",
                bx::engine::RecordsetType::ForwardOnly);
            // eof is tested first, as there is no value to read without a row. One row is enough,
            // because the type belongs to the activity and is the same in each row found.
            takenExam = !already->eof() && already->value(QStringLiteral("Exam_Type")).toInt() == 1;
        }
        if (takenExam) {
            showBox(QStringLiteral("The pupil has already taken this exam"), bx::forms::MsgOk);
            return kFalse16;
        }
        // The row count matters here: the insert can run without an error and still add nothing,
        // which the test below turns into a reported failure.
        const int added = runStoredQuery(QStringLiteral("Qry_Insert_Pupil_doing_Activity"),
                                         {{QStringLiteral("p_Exam_id"), activityId},
                                          {QStringLiteral("p_Pupil_Id"), pupilId},
                                          {QStringLiteral("p_Exam_Date"), activityDate}},
                                         option::FailOnError | option::Consistent);
        // The query adds its row from the activity's own row: none when there is no such activity.
        if (added != 1) {
            Report_Error(300000, failure, bx::forms::MsgStop, kModule, activityWhere(activityId, pupilId));
            return kFalse16;
        }
        return kTrue16;
    } catch (const std::exception &error) {
        const Pending_Error pending = pendingError(error);
        // An existing entry is an ordinary answer for the user, so it gets a plain box instead of
        // an error report. The result is still False, as nothing was added.
        if (pending.number == bx::engine::err::DuplicateKey) {
            showBox(QStringLiteral("The pupil is already on this activity"), bx::forms::MsgOk);
            return kFalse16;
        }
        Report_Error(0, failure, bx::forms::MsgStop, kModule, activityWhere(activityId, pupilId), pending);
        return kFalse16;
    }
}

// Passes the date as well, since a pupil can be on the same activity on several dates. The query
// calls it p_date, while the insert calls it p_Exam_Date.
qint16 DB_Delete_Pupil_From_Activity(qint32 activityId, qint32 pupilId, const QDateTime &activityDate)
{
    return changeOne(QStringLiteral("Qry_Delete_Pupil_doing_Exam"),
                     {{QStringLiteral("p_Exam_id"), activityId},
                      {QStringLiteral("p_Pupil_Id"), pupilId},
                      {QStringLiteral("p_date"), activityDate}},
                     option::FailOnError | option::Consistent,
                     QStringLiteral("Unexpected error deleting from exam register"), activityWhere(activityId, pupilId));
}
