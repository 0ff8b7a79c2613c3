// Importing one record of the import file: validation, the existence check,
// and the statements that add or update the family and the pupil, all in one
// transaction per record. Every value reaches the database as a typed value.
#include "records/import/PupilImport.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "records/import/ImportDates.h"
#include "shell/Globals.h"

#include <QDateTime>
#include <functional>
#include <optional>

using bx::engine::RecordsetType;
namespace option = bx::engine::option;

namespace {

const QString kModule = QStringLiteral("fpupimp");

using Field = frm_Pupil_Import::Import_Field;

// How a field is stored: as read, as a date (Null when blank), or as the
// first character of the trimmed field.
enum class Stored { Text, Date, FirstCharacter };

// A field of the record with the column it updates, the parameter of the
// insert that stores it, and the label that names it in messages.
struct Field_Column
{
    Field field;
    const char *column;
    const char *parameter;
    const char *label;
    Stored stored = Stored::Text;
};

// The family's fields, in the order in which they are set.
const Field_Column kFamilyFields[] = {
    {frm_Pupil_Import::Address, "Family_Address", "F_Address", "Family Address"},
    {frm_Pupil_Import::Address2, "Family_Address2", "F_Address2", "Family Address2"},
    {frm_Pupil_Import::Address3, "Family_Address3", "F_Address3", "Family Address3"},
    {frm_Pupil_Import::Address4, "Family_Address4", "F_Address4", "Family Address4"},
    {frm_Pupil_Import::Phone_1, "Family_Phone_1", "F_Phone_1", "Family Phone 1"},
    {frm_Pupil_Import::Phone_2, "Family_Phone_2", "F_Phone_2", "Family Phone 2"},
    {frm_Pupil_Import::PostCode, "Family_PostCode", "F_Postcode", "Family Postcode"},
    {frm_Pupil_Import::Notes, "Family_Notes", "F_Notes", "Family Notes"},
    {frm_Pupil_Import::F_Marker, "Family_Marker", "F_Marker", "Family Markers"},
    {frm_Pupil_Import::Correspondence, "Family_Correspondence", "F_Correspondence", "Family Correspondence"},
};

// The pupil's fields that a stored pupil takes over, in the order in which they are set.
const Field_Column kPupilFields[] = {
    {frm_Pupil_Import::BirthDate, "Pupil_Birthdate", "P_Birthdate", "Pupil Birthdate", Stored::Date},
    {frm_Pupil_Import::StartDate, "Pupil_Startdate", "P_Startdate", "Pupil Start Date", Stored::Date},
    {frm_Pupil_Import::Ref1, "Pupil_Ref_Num", "P_Ref1", "Pupil Reference 1"},
    {frm_Pupil_Import::Ref2, "Pupil_Ref_Num2", "P_Ref2", "Pupil Reference 2"},
    {frm_Pupil_Import::Ref3, "Pupil_Ref_Num3", "P_Ref3", "Pupil Reference 3"},
    {frm_Pupil_Import::Ref4, "Pupil_Ref_Num4", "P_Ref4", "Pupil Reference 4"},
    {frm_Pupil_Import::P_Marker, "Pupil_Marker", "P_Marker", "Pupil Marker"},
    {frm_Pupil_Import::Medical, "Pupil_Medical", "P_Medical", "Pupil Medical"},
    {frm_Pupil_Import::Special, "Pupil_Special_Needs", "P_Special", "Pupil Special"},
    {frm_Pupil_Import::E_Mail, "Pupil_E_Mail", "P_E_Mail", "Pupil E-mail"},
    {frm_Pupil_Import::Pupil_Notes, "Pupil_Notes", "P_Notes", "Pupil Notes"},
    {frm_Pupil_Import::Regn_Fee, "Pupil_Regn_Fee", "P_Regn_Fee", "Pupil Registration "},
    {frm_Pupil_Import::Gender, "Pupil_Gender", "P_Gender", "Pupil Gender", Stored::FirstCharacter},
};

QVariant storedValue(const QString &text, Stored stored)
{
    switch (stored) {
    case Stored::Date: {
        const std::optional<QDate> date = bx::records::importDate(text);
        return date ? QVariant(QDateTime(*date, QTime(0, 0), Qt::UTC)) : QVariant();
    }
    case Stored::FirstCharacter:
        return bx::trimBlanks(text).left(1);
    case Stored::Text:
        break;
    }
    return text;
}

// The update as a statement with placeholders, for the log.
QString updateText(const QString &table, const QStringList &columns, const QString &key, qint32 id)
{
    return QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = %4")
        .arg(table, columns.join(QLatin1String(" = ?, ")), key)
        .arg(id);
}

// The query kept in slot, made by make on its first use in the run.
bx::engine::QueryDef &prepared(std::optional<bx::engine::QueryDef> &slot, const std::function<bx::engine::QueryDef()> &make)
{
    if (!slot)
        slot = make();
    return *slot;
}

bx::engine::QueryDef &temporaryQuery(std::optional<bx::engine::QueryDef> &slot, const QString &text)
{
    return prepared(slot, [&] { return Main_Database->temporaryQueryDef(text); });
}

bx::engine::QueryDef &storedQuery(std::optional<bx::engine::QueryDef> &slot, const QString &name)
{
    return prepared(slot, [&] { return Main_Database->queryDef(name); });
}

// A recordset on the row of that id, found through the table's key, ready to be edited.
std::unique_ptr<bx::engine::Recordset> openRow(std::optional<bx::engine::QueryDef> &slot, const QString &table,
                                               const QString &key, qint32 id)
{
    bx::engine::QueryDef &query = temporaryQuery(
        slot, QStringLiteral("PARAMETERS Row_Id LONG; SELECT * FROM %1 WHERE %2 = Row_Id;").arg(table, key));
    query.setParameter(QStringLiteral("Row_Id"), id);
    auto row = query.openRecordset(RecordsetType::Dynaset);
    if (row->eof())
        bx::engine::raise(bx::engine::err::NoCurrentRecord);
    return row;
}

// The id of the family of that name and first address line (the pair that
// the family table keeps unique), as "Qry_Select_Family_id" gives it.
std::optional<qint32> familyIdOf(std::optional<bx::engine::QueryDef> &slot, const QString &name, const QString &address)
{
    bx::engine::QueryDef &query = storedQuery(slot, QStringLiteral("Qry_Select_Family_id"));
    query.setParameter(QStringLiteral("F_Name"), name);
    query.setParameter(QStringLiteral("F_Address"), address);
    const auto rows = query.openRecordset(RecordsetType::Snapshot);
    if (rows->eof())
        return std::nullopt;
    return rows->value(QStringLiteral("Family_id")).toInt();
}

} // namespace

bool frm_Pupil_Import::isBlankField(Import_Field which) const
{
    return bx::trimBlanks(field(which)).isEmpty();
}

void frm_Pupil_Import::Report_Step_Failure(const QString &message, const QString &where, const Pending_Error &pending)
{
    Show_Record_Fields();
    Report_Error(0, message, bx::forms::MsgInformation, kModule, where, pending);
    Stop_Processing = true;
}

void frm_Pupil_Import::Import_One_Record()
{
    if (!Validate_Family() || !Validate_Pupil())
        return;
    bool inTransaction = false;
    try {
        Main_Workspace->beginTransaction();
        inTransaction = true;
        qint32 pupilId = -1;
        qint32 familyId = -1;
        bool stored = false;
        switch (Does_Pupil_Already_Exist(pupilId, familyId)) {
        case Match::Found:
            stored = Update_Old_Family(familyId) && Update_Old_Pupil(pupilId);
            break;
        case Match::None:
            stored = Add_New_Family(familyId) && Add_New_Pupil(familyId);
            break;
        case Match::Failed:
            break;
        }
        if (stored)
            Main_Workspace->commitTransaction();
        else
            Main_Workspace->rollbackTransaction();
        inTransaction = false;
    } catch (const bx::DbException &failure) {
        Report_Step_Failure(QStringLiteral("Unexpected error "), QStringLiteral("cmd_Update"), bx::pendingError(failure));
    } catch (...) {
        Report_Step_Failure(QStringLiteral("Unexpected error "), QStringLiteral("cmd_Update"), {});
    }
    if (inTransaction) {
        try {
            Main_Workspace->rollbackTransaction();
        } catch (...) {
            // The transaction is gone already: nothing of the record is stored.
        }
    }
}

bool frm_Pupil_Import::Validate_Family()
{
    if (isBlankField(Family_Name)) {
        Report_Import_Error(QStringLiteral("Invalid family name"));
        return false;
    }
    // A family is found again by name and first address line, so that line is never empty.
    if (isBlankField(Address))
        Import_Record[Address] = QStringLiteral(" ");
    return true;
}

bool frm_Pupil_Import::Validate_Pupil()
{
    if (!isBlankField(BirthDate)) {
        const std::optional<QDate> born = bx::records::importDate(field(BirthDate));
        if (!born) {
            Report_Import_Error(QStringLiteral("invalid birthdate"));
            return false;
        }
        if (*born > QDate::currentDate()) {
            Report_Import_Error(QStringLiteral("birthdate is in the future"));
            return false;
        }
    }
    if (!isBlankField(StartDate) && !bx::records::importDate(field(StartDate))) {
        Report_Import_Error(QStringLiteral("invalid start date"));
        return false;
    }
    const QString gender = bx::trimBlanks(field(Gender));
    if (gender != QLatin1String("M") && gender != QLatin1String("F")) {
        Report_Import_Error(QStringLiteral("invalid gender"));
        return false;
    }
    return true;
}

// The stored pupil of the record's first name in a family of the record's
// family name, both compared as the database compares text. When families of
// that name have several such pupils, the record's first address line picks
// the family.
frm_Pupil_Import::Match frm_Pupil_Import::Does_Pupil_Already_Exist(qint32 &pupilId, qint32 &familyId)
{
    pupilId = -1;
    familyId = -1;
    try {
        const QString familyName = field(Family_Name);
        // Both names are looked up through the keys of the two tables.
        bx::engine::QueryDef &named = temporaryQuery(
            m_queries.pupilsNamed,
            QStringLiteral("PARAMETERS F_Name TEXT, P_FirstName TEXT; SELECT P.Pupil_id, P.Pupil_Family_Id "
                           "FROM Families F, Pupils P WHERE P.Pupil_Family_Id = F.Family_id "
                           "AND F.Family_Name = F_Name AND P.Pupil_FirstName = P_FirstName;"));
        named.setParameter(QStringLiteral("F_Name"), familyName);
        named.setParameter(QStringLiteral("P_FirstName"), field(First_Name));
        struct Stored_Pupil { qint32 pupil; qint32 family; };
        QList<Stored_Pupil> matches;
        const auto pupils = named.openRecordset(RecordsetType::Snapshot);
        for (; !pupils->eof(); pupils->moveNext())
            matches.append({pupils->value(QStringLiteral("Pupil_id")).toInt(),
                            pupils->value(QStringLiteral("Pupil_Family_Id")).toInt()});
        if (matches.isEmpty())
            return Match::None;

        if (matches.size() > 1) {
            const std::optional<qint32> addressed = familyIdOf(m_queries.familyId, familyName, field(Address));
            QList<Stored_Pupil> atAddress;
            for (const Stored_Pupil &match : matches) {
                if (addressed && match.family == *addressed)
                    atAddress.append(match);
            }
            if (atAddress.size() != 1) {
                Report_Import_Error(QStringLiteral("Pupil matches more than one family"));
                return Match::Failed;
            }
            matches = atAddress;
        }
        pupilId = matches.first().pupil;
        familyId = matches.first().family;
        return Match::Found;
    } catch (const bx::DbException &failure) {
        Report_Step_Failure(QStringLiteral("Unexpected error"), QStringLiteral("Does_Pupil_Already_Exist"),
                            bx::pendingError(failure));
        return Match::Failed;
    }
}

// The record's family fields that are not blank replace those of the stored family.
bool frm_Pupil_Import::Update_Old_Family(qint32 familyId)
{
    QStringList columns;
    for (const Field_Column &f : kFamilyFields) {
        if (!isBlankField(f.field))
            columns << QString::fromLatin1(f.column);
    }
    if (columns.isEmpty())
        return true;

    QString label = QString::fromLatin1(kFamilyFields[0].label);
    try {
        const auto family = openRow(m_queries.familyRow, QStringLiteral("Families"), QStringLiteral("Family_id"), familyId);
        family->edit();
        for (const Field_Column &f : kFamilyFields) {
            label = QString::fromLatin1(f.label);
            if (!isBlankField(f.field))
                family->setValue(QString::fromLatin1(f.column), storedValue(field(f.field), f.stored));
        }
        family->update();
        return true;
    } catch (const bx::DbException &failure) {
        Report_Step_Failure(QStringLiteral("Unexpected error on ") + label,
                            QStringLiteral("Update_Old_Family :")
                                + updateText(QStringLiteral("Families"), columns, QStringLiteral("Family_id"), familyId),
                            bx::pendingError(failure));
        return false;
    }
}

// The record's pupil fields that are not blank replace those of the stored pupil.
bool frm_Pupil_Import::Update_Old_Pupil(qint32 pupilId)
{
    QStringList columns;
    for (const Field_Column &f : kPupilFields) {
        if (!isBlankField(f.field))
            columns << QString::fromLatin1(f.column);
    }
    if (columns.isEmpty())
        return true;

    QString label = QString::fromLatin1(kPupilFields[0].label);
    try {
        const auto pupil = openRow(m_queries.pupilRow, QStringLiteral("Pupils"), QStringLiteral("Pupil_id"), pupilId);
        pupil->edit();
        for (const Field_Column &f : kPupilFields) {
            label = QString::fromLatin1(f.label);
            if (!isBlankField(f.field))
                pupil->setValue(QString::fromLatin1(f.column), storedValue(field(f.field), f.stored));
        }
        label = QStringLiteral("execute query");
        pupil->update();
        return true;
    } catch (const bx::DbException &failure) {
        Report_Step_Failure(QStringLiteral("Unexpected error at ") + label + QStringLiteral(" for pupil ")
                                + field(First_Name) + QStringLiteral(" ") + field(Alt_Surname),
                            QStringLiteral("Update_Old_Pupil :")
                                + updateText(QStringLiteral("Pupils"), columns, QStringLiteral("Pupil_id"), pupilId),
                            bx::pendingError(failure));
        return false;
    }
}

// Adds the record's family, or takes the stored family of the same name and
// first address line as it stands.
bool frm_Pupil_Import::Add_New_Family(qint32 &familyId)
{
    QString label = QStringLiteral("opening insert query");
    try {
        bx::engine::QueryDef &insert = storedQuery(m_queries.insertFamily, QStringLiteral("Qry_Insert_Family"));
        label = QStringLiteral("Family Name");
        insert.setParameter(QStringLiteral("F_Name"), field(Family_Name));
        for (const Field_Column &f : kFamilyFields) {
            label = QString::fromLatin1(f.label);
            insert.setParameter(QString::fromLatin1(f.parameter), storedValue(field(f.field), f.stored));
        }
        try {
            insert.execute(option::FailOnError);
        } catch (const bx::DbException &failure) {
            if (failure.number() != bx::engine::err::DuplicateKey)
                throw;
            label = QStringLiteral("re-reading record");
            const std::optional<qint32> stored = familyIdOf(m_queries.familyId, field(Family_Name), field(Address));
            if (!stored)
                bx::engine::raise(bx::engine::err::NoCurrentRecord);
            familyId = *stored;
            return true;
        }
        // The counter gives a new row an id above every id given before, so
        // inside this record's transaction the highest id is the row just added.
        label = QStringLiteral("re-reading record");
        const auto newest = Main_Database->openRecordset(
            QStringLiteral("SELECT Max(Family_id) AS Newest_id FROM Families"), RecordsetType::Snapshot);
        familyId = newest->value(QStringLiteral("Newest_id")).toInt();
        return true;
    } catch (const bx::DbException &failure) {
        Report_Step_Failure(QStringLiteral("Unexpected error on ") + label, QStringLiteral("Add_New_Family"),
                            bx::pendingError(failure));
        return false;
    }
}

bool frm_Pupil_Import::Add_New_Pupil(qint32 familyId)
{
    QString label = QStringLiteral("opening query");
    try {
        bx::engine::QueryDef &insert = storedQuery(m_queries.insertPupil, QStringLiteral("Qry_Insert_Pupil"));
        const auto set = [&](const Field_Column &f) {
            label = QString::fromLatin1(f.label);
            insert.setParameter(QString::fromLatin1(f.parameter), storedValue(field(f.field), f.stored));
        };
        set(kPupilFields[0]);   // the two dates
        set(kPupilFields[1]);
        label = QStringLiteral("Family id");
        insert.setParameter(QStringLiteral("P_Family_id"), familyId);
        label = QStringLiteral("First Name");
        insert.setParameter(QStringLiteral("P_FirstName"), field(First_Name));
        label = QStringLiteral("Surname");
        insert.setParameter(QStringLiteral("P_Surname"), field(Alt_Surname));
        for (size_t i = 2; i < std::size(kPupilFields); ++i)
            set(kPupilFields[i]);
        label = QStringLiteral("execute query");
        insert.execute(option::FailOnError);
        return true;
    } catch (const bx::DbException &failure) {
        if (failure.number() == bx::engine::err::DuplicateKey) {
            Report_Import_Error(QStringLiteral("This pupil ") + field(First_Name) + QStringLiteral(" ")
                                + field(Alt_Surname) + QStringLiteral(" already exists"));
            return false;
        }
        Report_Step_Failure(QStringLiteral("Unexpected error at ") + label + QStringLiteral(" for pupil ")
                                + field(First_Name) + QStringLiteral(" ") + field(Alt_Surname),
                            QStringLiteral("Add_New_Pupil"), bx::pendingError(failure));
        return false;
    }
}
