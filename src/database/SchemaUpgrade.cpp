/*
 * Brings an older database file to the current schema one version at a time. DB_Upgrade_Database
 * picks the step for the version it has reached; each step is a list of labelled statements,
 * mostly made from the schema description, which runStep executes in one transaction. The version
 * variable passed by reference links them: a committed step raises it, and that selects the next
 * step. A failure ends the chain but leaves the steps already committed in place.
 */
#include "database/SchemaUpgrade.h"

#include "database/DatabaseServices.h"
#include "database/DatabaseSupport.h"
#include "database/Schema.h"
#include "database/SchemaCreation.h"
#include "database/catalogue/Catalogue.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"

#include <QDate>

using namespace bx::database;

namespace {

// One labelled statement of a step. An empty sql stands for the invoice and
// work tables, which DB_Create_Invoice_Tables makes.
struct UpgradeStatement
{
    // Tells the failure report which statement was running; it plays no part in the execution.
    QString label;
    QString sql;
};

// Table and column must both be in the schema description, which supplies the type and any foreign
// key.
UpgradeStatement addColumn(const QString &label, const char *table, const char *column)
{
    return {label, addColumnStatement(schemaTable(QLatin1String(table)), QLatin1String(column))};
}

// Creates the table as of the current version, not the step's. If Teachers gained a column in a
// later version, this step would already make it, and the later ADD COLUMN would be passed over as
// an existing field. Indexes are not included and need a createIndex of their own.
UpgradeStatement createTable(const QString &label, const char *table)
{
    return {label, createTableStatement(schemaTable(QLatin1String(table)))};
}

UpgradeStatement createIndex(const QString &label, const char *table, const char *index)
{
    const Table &t = schemaTable(QLatin1String(table));
    // The index lookup is dereferenced directly, so the name must belong to that table in the
    // description.
    return {label, createIndexStatement(t, *t.index(QLatin1String(index)))};
}

UpgradeStatement sysRow(const QString &label, int version)
{
    return {label, sysRowUpgradeStatement(version, QDate::currentDate())};
}

// The wider choice is needed where an index may already be there: the step to version 8 creates
// Activity_Dates, which the step to version 6 has made in files that passed through it.
enum class PassOver { Columns, ColumnsAndIndexes };

// Runs one step in its own transaction. Errors 3380 (and, where the step
// says so, 3375) skip the statement; any other error rolls the step back and
// is reported with the current label followed by whereText (and, when asked,
// the failing statement's text).
qint16 runStep(quint8 &version, int target, const QList<UpgradeStatement> &statements, PassOver passOver,
               const QString &whereText, bool whereWithStatement = false)
{
    // Label and statement text live outside the try block, so the handler can report where the
    // step stopped.
    QString label;
    QString current;
    try {
        mainWorkspaceOrRaise().beginTransaction();
        for (const UpgradeStatement &statement : statements) {
            label = statement.label;
            current = statement.sql;
            // Runs inside this step's transaction, so a later failure in the step undoes the
            // invoice tables as well.
            if (statement.sql.isEmpty()) {
                // The table creation has reported its own failure.
                if (!DB_Create_Invoice_Tables().isEmpty()) {
                    rollbackQuietly();
                    return bx::kFalse16;
                }
                continue;
            }
            // The inner handler lets one statement be skipped while the step goes on. Anything
            // else is thrown again to the outer handler, which ends the step.
            try {
                mainDatabaseOrRaise().execute(statement.sql, kFailOnErrorConsistent);
            } catch (const std::exception &error) {
                const long number = pendingError(error).number;
                const bool passedOver = number == bx::engine::err::FieldExists
                    || (passOver == PassOver::ColumnsAndIndexes && number == bx::engine::err::IndexExists);
                if (!passedOver)
                    throw;
            }
        }
        Main_Workspace->commitTransaction();
        // Set only after the commit, so after a failure the version still names the last completed
        // step.
        version = quint8(target);
        return bx::kTrue16;
    } catch (const std::exception &error) {
        QString where = label + whereText;
        if (whereWithStatement)
            where += current;
        // Each step covers a single version, so target 4 reads "from 3 to 4".
        Report_Error(0, QStringLiteral("Could not upgrade the database from %1 to %2").arg(target - 1).arg(target),
                     bx::forms::MsgOk, kModuleServices, where, pendingError(error));
        rollbackQuietly();
        return bx::kFalse16;
    }
}

} // namespace

namespace bx::database {

// There is no WHERE, so each row of the table is updated. Dates stand between # signs with the
// month first: 9 March begins 03/09. Besides the version this sets the creation date to the day
// passed in, the backup date to the zero date and the backup file name to one blank.
QString sysRowUpgradeStatement(int version, const QDate &today)
{
    return QStringLiteral("UPDATE sys_tab ") + QStringLiteral("SET  s_DB_Type = ") + QString::number(version)
        + QStringLiteral(", ") + QStringLiteral("s_Creation_Date = #") + today.toString(QStringLiteral("MM/dd/yyyy"))
        + QStringLiteral("#, ") + QStringLiteral("s_backup_date = #")
        + bx::zeroDate().date().toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral("#, ")
        + QStringLiteral("s_backup_filename = \" \" ") + QStringLiteral(" ; ");
}

} // namespace bx::database

// Runs 28 statements: five named columns, the 22 Standard_Values columns marked version 2, and the
// system row.
qint16 DB_Upgrade_1_to_2(quint8 &version)
{
    QList<UpgradeStatement> statements{
        addColumn(QStringLiteral("Pupil_Marker"), "Pupils", "Pupil_Marker"),
        addColumn(QStringLiteral("Pupil_Ref_Num"), "Pupils", "Pupil_Ref_Num"),
        addColumn(QStringLiteral("Pupil_Medical"), "Pupils", "Pupil_Medical"),
        addColumn(QStringLiteral("Course_Teacher"), "Courses", "Course_Teacher"),
        addColumn(QStringLiteral("Course_Type"), "Courses", "Course_Type"),
    };
    // The Standard_Values texts that arrived with version 2, each under its own name.
    for (const Column &column : schemaTable(QStringLiteral("Standard_Values")).columns)
        if (column.since == 2)
            statements.append({column.name, addColumnStatement(schemaTable(QStringLiteral("Standard_Values")),
                                                               column.name)});
    // The system row takes over the label of the last column, txt_Discount_8, so a failure under
    // that label can mean either statement; the statement text added to the report tells them
    // apart.
    statements.append(sysRow(statements.last().label, 2));
    return runStep(version, 2, statements, PassOver::Columns, QStringLiteral(" in DB_Upgrade_1_to_2"), true);
}

qint16 DB_Upgrade_2_to_3(quint8 &version)
{
    return runStep(version, 3,
                   {addColumn(QStringLiteral("Pupil_E_Mail"), "Pupils", "Pupil_E_Mail"),
                    addColumn(QStringLiteral("Pupil_Special_Needs"), "Pupils", "Pupil_Special_Needs"),
                    addColumn(QStringLiteral("Pupil_Notes"), "Pupils", "Pupil_Notes"),
                    addColumn(QStringLiteral("Exam_Description"), "Exams", "Exam_Description"),
                    addColumn(QStringLiteral("Exam_Marker"), "Exams", "Exam_Marker"),
                    addColumn(QStringLiteral("Exam_Grade"), "Exams", "Exam_Grade"),
                    addColumn(QStringLiteral("Family_Marker"), "Families", "Family_Marker"),
                    sysRow(QStringLiteral("sys_tab"), 3)},
                   PassOver::Columns, QStringLiteral("in DB_Upgrade_2_to_3"));
}

qint16 DB_Upgrade_3_to_4(quint8 &version)
{
    // The empty pair stands for the invoice tables. They refer to Families, Pupils, Courses, Exams
    // and Term_Dates, which are there since version 1.
    return runStep(version, 4,
                   {{QString(), QString()},
                    addColumn(QStringLiteral("Results_Grade"), "Exam_Results", "Results_Grade"),
                    addColumn(QStringLiteral("Family_Correspondence"), "Families", "Family_Correspondence"),
                    sysRow(QStringLiteral("sys_tab"), 4)},
                   PassOver::Columns, QStringLiteral("in DB_Upgrade_3_to_4"));
}

qint16 DB_Upgrade_4_to_5(quint8 &version)
{
    // The labels are descriptive words here and need not match the column names, which come from
    // the third argument.
    return runStep(version, 5,
                   {addColumn(QStringLiteral("Suppress Invoicing"), "Courses", "Course_Suppressed"),
                    addColumn(QStringLiteral("Cancelled"), "Courses", "Course_Cancelled"),
                    addColumn(QStringLiteral("Location"), "Courses", "Course_Location"),
                    sysRow(QStringLiteral("sys_tab"), 5)},
                   PassOver::Columns, QStringLiteral("in DB_Upgrade_4_to_5"));
}

qint16 DB_Upgrade_5_to_6(quint8 &version)
{
    // Only existing columns are passed over, so an Activity_Dates index that is already there
    // makes this step fail and roll back.
    return runStep(version, 6,
                   {createIndex(QStringLiteral("Results Index"), "Exam_Results", "Activity_Dates"),
                    sysRow(QStringLiteral("sys_tab"), 6)},
                   PassOver::Columns, QStringLiteral("in DB_Upgrade_5_to_6"));
}

qint16 DB_Upgrade_6_to_7(quint8 &version)
{
    return runStep(version, 7,
                   {addColumn(QStringLiteral("Address2"), "Families", "Family_Address2"),
                    addColumn(QStringLiteral("Address3"), "Families", "Family_Address3"),
                    addColumn(QStringLiteral("Address4"), "Families", "Family_Address4"),
                    addColumn(QStringLiteral("Pupil Start date"), "Pupils", "Pupil_StartDate"),
                    addColumn(QStringLiteral("Pupil Registration Fee"), "Pupils", "Pupil_Regn_Fee"),
                    addColumn(QStringLiteral("Pupil Ethnicity"), "Pupils", "Pupil_Ethnicity"),
                    addColumn(QStringLiteral("Pupil Reference Numbers"), "Pupils", "Pupil_Ref_Num2"),
                    addColumn(QStringLiteral("Pupil reference Numbers"), "Pupils", "Pupil_Ref_Num3"),
                    addColumn(QStringLiteral("Pupil reference Numbers"), "Pupils", "Pupil_Ref_Num4"),
                    sysRow(QStringLiteral("sys_tab"), 7)},
                   PassOver::Columns, QStringLiteral("in DB_Upgrade_6_to_7"));
}

// The order matters. Teachers must exist before Exam_Teacher, Course_Teacher_id and
// Results_Teacher_id are added, since each of these brings a foreign key to it. Results_Uniq is
// dropped before a constraint of the same name is added. The data is filled in last, when both new
// tables exist. DISTINCT keeps the inserts within the keys: courses taught by Anna, Anna and Ben
// give two teachers, and several results on one day give one title row.
qint16 DB_Upgrade_7_to_8(quint8 &version)
{
    const Table &results = schemaTable(QStringLiteral("Exam_Results"));
    const QString resultsUnique = QStringLiteral("Results_Uniq");
    return runStep(
        version, 8,
        {addColumn(QStringLiteral("Faculty"), "Exams", "Exam_Faculty"),
         addColumn(QStringLiteral("Branch"), "Exams", "Exam_Branch"),
         addColumn(QStringLiteral("Category"), "Exams", "Exam_Category"),
         addColumn(QStringLiteral("Male Dressing Notes"), "Exams", "Exam_Notes_M"),
         createTable(QStringLiteral("Teachers"), "Teachers"),
         addColumn(QStringLiteral("Exam Teacher"), "Exams", "Exam_Teacher"),
         addColumn(QStringLiteral("Course Teacher"), "Courses", "Course_Teacher_id"),
         addColumn(QStringLiteral("Results_Order"), "Exam_Results", "Results_Order"),
         addColumn(QStringLiteral("Results_Teacher"), "Exam_Results", "Results_Teacher_id"),
         createTable(QStringLiteral("Activity_Titles"), "Activity_Titles"),
         createIndex(QStringLiteral("Results Index"), "Exam_Results", "Activity_Dates"),
         {QStringLiteral("Results Unique"), dropConstraintStatement(results, resultsUnique)},
         {QStringLiteral("Results Unique"), addConstraintStatement(results, *results.constraint(resultsUnique))},
         sysRow(QStringLiteral("sys_tab"), 8),
         // The data the new tables start with, undone with the version change if it fails.
         {QStringLiteral("setting up Activity Titles"),
          QStringLiteral("INSERT INTO Activity_Titles ( ActT_Date ) "
                         "SELECT DISTINCT Exam_Results.Results_Date FROM Exam_Results")},
         {QStringLiteral("updating Activity Titles"),
          QStringLiteral("UPDATE Activity_Titles SET ActT_Title = \"Activity\"")},
         {QStringLiteral("setting up Teachers"),
          QStringLiteral("INSERT INTO Teachers ( Teacher_NickName ) "
                         "SELECT DISTINCT Courses.Course_Teacher FROM Courses "
                         "WHERE Courses.Course_Teacher Is Not Null")}},
        PassOver::ColumnsAndIndexes, QStringLiteral("in DB_Upgrade_7_to_8"));
}

qint16 DB_Upgrade_8_to_9(quint8 &version)
{
    // An index that already exists is passed over, and the step still records version 9.
    return runStep(version, 9,
                   {createIndex(QStringLiteral("Results Pupils/Exams"), "Exam_Results", "Results_PE"),
                    sysRow(QStringLiteral("sys_tab"), 9)},
                   PassOver::ColumnsAndIndexes, QStringLiteral("in DB_Upgrade_8_to_9"));
}

qint16 DB_Upgrade_Database(const QString &path, const quint8 &version)
{
    Q_UNUSED(path);
    try {
        // The steps advance this copy, so the caller's version stays as it was. Starting at 7, the
        // loop runs the steps to 8 and 9 and then stops.
        quint8 v = version;
        bool ok = true;
        // Ends in each case: a successful step raises v by one and a failed one clears ok. A file
        // already at the current version runs no step and goes straight to the stored queries.
        while (ok && v < kCurrentSchemaVersion) {
            qint16 result = bx::kFalse16;
            switch (v) {
            case 1: result = DB_Upgrade_1_to_2(v); break;
            case 2: result = DB_Upgrade_2_to_3(v); break;
            case 3: result = DB_Upgrade_3_to_4(v); break;
            case 4: result = DB_Upgrade_4_to_5(v); break;
            case 5: result = DB_Upgrade_5_to_6(v); break;
            case 6: result = DB_Upgrade_6_to_7(v); break;
            case 7: result = DB_Upgrade_7_to_8(v); break;
            case 8: result = DB_Upgrade_8_to_9(v); break;
            // Only version 0 can get here, since the loop condition keeps v below 9 and the cases
            // cover 1 to 8. The result stays false, which ends the loop.
            default:
                Report_Error(300001, QStringLiteral("Could not upgrade the database"), bx::forms::MsgOk,
                             kModuleServices, QStringLiteral("DB_Upgrade_Database"));
                break;
            }
            ok = ok && result == bx::kTrue16;
        }
        // The stored queries are created once, after the last step and outside the steps'
        // transactions. If this fails the function returns 0, though the tables have already been
        // upgraded.
        if (ok)
            ok = DB_Create_Queries() == bx::kTrue16;
        return ok ? bx::kTrue16 : bx::kFalse16;
    } catch (const std::exception &error) {
        Report_Error(0, QStringLiteral("Could not upgrade the database"), bx::forms::MsgOk, kModuleServices,
                     QString(), pendingError(error));
        return bx::kFalse16;
    }
}
