#include "DatabaseTestSupport.h"

#include "database/DatabaseServices.h"
#include "database/Schema.h"
#include "database/SchemaCreation.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/Workspace.h"
#include "engine/sql/DbError.h"
#include "shell/Globals.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

namespace bx::test {

namespace {

// Rows of an SQL text run on the file's own connection, past the engine
// (the schema's own tables and pragmas are no part of the dialect).
QList<QVariantList> rawRows(engine::Database &database, const QString &sql)
{
    QList<QVariantList> rows;
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    // A text that SQLite will not prepare fails the running test but does not stop it; the caller
    // then goes on with an empty list.
    if (sqlite3_prepare_v2(database.handle(), text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot read " << text.constData() << ": " << sqlite3_errmsg(database.handle());
        return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // The type is asked per value, not per column, since SQLite lets rows of one column
            // differ in type. Null becomes an invalid QVariant, which later reads as 0 or an empty
            // string.
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_NULL: row << QVariant(); break;
            case SQLITE_INTEGER: row << QVariant(qlonglong(sqlite3_column_int64(statement, i))); break;
            case SQLITE_FLOAT: row << QVariant(sqlite3_column_double(statement, i)); break;
            default:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i))));
            }
        }
        rows << row;
    }
    sqlite3_finalize(statement);
    return rows;
}

QString sqlQuoted(const QString &name)
{
    // A quote inside the name is doubled, so a"b becomes "a""b" and stays one identifier.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString lowerJoined(const QStringList &names)
{
    // The order of the names is kept, so keys over (a, b) and (b, a) give "a,b" and "b,a" and
    // count as different.
    QStringList lower;
    for (const QString &name : names)
        lower << name.toLower();
    return lower.join(QLatin1Char(','));
}

struct IndexFound
{
    QString name;
    bool unique = false;
    bool partial = false;
    QStringList columns;
};

QList<IndexFound> indexesOf(engine::Database &database, const QString &table)
{
    QList<IndexFound> found;
    // Each index_list row holds sequence, name, unique flag, origin and partial flag, hence
    // positions 1, 2 and 4.
    for (const QVariantList &row : rawRows(database, QStringLiteral("PRAGMA index_list(%1)").arg(sqlQuoted(table)))) {
        IndexFound index;
        index.name = row.at(1).toString();
        index.unique = row.at(2).toInt() != 0;
        index.partial = row.at(4).toInt() != 0;
        // index_info gives one row per indexed column in index order, with the column's name in
        // the third place.
        for (const QVariantList &col : rawRows(database, QStringLiteral("PRAGMA index_info(%1)").arg(sqlQuoted(index.name))))
            index.columns << col.at(2).toString();
        found << index;
    }
    return found;
}

struct ForeignKeyFound
{
    QStringList from;
    QString table;
    QStringList to;
};

QList<ForeignKeyFound> foreignKeysOf(engine::Database &database, const QString &table)
{
    // A key over several columns comes as several rows with the same id. Two rows with id 0, a ->
    // x and b -> y, are gathered into one entry with from (a, b) and to (x, y).
    QMap<int, ForeignKeyFound> byId;
    for (const QVariantList &row : rawRows(database, QStringLiteral("PRAGMA foreign_key_list(%1)").arg(sqlQuoted(table)))) {
        ForeignKeyFound &key = byId[row.at(0).toInt()];
        key.table = row.at(2).toString();
        key.from << row.at(3).toString();
        key.to << row.at(4).toString();
    }
    return byId.values();
}

// Every "CONSTRAINT name" in the statements SQLite keeps for the table and its indexes,
// and the names of its indexes.
QStringList constraintNamesOf(engine::Database &database, const QString &table)
{
    // The optional character after the blanks takes in an opening quote, backtick or bracket, so
    // CONSTRAINT "PK_A" and CONSTRAINT PK_A both capture PK_A.
    static const QRegularExpression named(QStringLiteral("CONSTRAINT\\s+[\"`\\[]?(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    // The quoted identifier is turned into a string literal, "Pupils" into 'Pupils', because here
    // the name is a value to compare with. NOCASE is needed since that comparison would otherwise
    // heed letter case.
    for (const QVariantList &row : rawRows(database, QStringLiteral("SELECT name, sql FROM sqlite_schema "
                                                                    "WHERE tbl_name = %1 COLLATE NOCASE")
                                                         .arg(sqlQuoted(table).replace(QLatin1Char('"'), QLatin1Char('\''))))) {
        // An index that SQLite made for a constraint has no SQL text of its own; it adds its name
        // here and no match below.
        names << row.at(0).toString().toLower();
        auto matches = named.globalMatch(row.at(1).toString());
        while (matches.hasNext())
            names << matches.next().captured(1).toLower();
    }
    return names;
}

} // namespace

void DatabaseTest::SetUp()
{
    Log_File_Path = scratch.file(QStringLiteral("bursalix.log"));
    // The Trash lies under the XDG data folder on Linux, so this keeps deleted test files out of
    // the user's own Trash.
    qputenv("XDG_DATA_HOME", scratch.file(QStringLiteral("share")).toUtf8());
    App_Title = QStringLiteral("Bursalix 2.2");
    Database_Path.clear();
    DB_Open_Workspace();
    ASSERT_NE(Main_Workspace, nullptr);
    // The workspace is global and outlives a test. A handle left open would upset the tests that
    // count open databases, so it is caught here, before the test body runs.
    ASSERT_TRUE(Main_Workspace->databases().isEmpty()) << "a database was left open by an earlier test";
}

void DatabaseTest::TearDown()
{
    // The program's own close comes first, while the globals still describe the open file;
    // closeAll then takes the handles that a test opened for itself and did not close.
    DB_Close_Database();
    Main_Database.reset();
    Database_Path.clear();
    // TearDown also runs when SetUp failed, so the workspace may be null here.
    if (Main_Workspace)
        Main_Workspace->closeAll();
    qunsetenv("XDG_DATA_HOME");
}

QStringList DatabaseTest::boxTexts() const
{
    QStringList texts;
    for (const auto &box : messages.boxes())
        texts << box.text;
    return texts;
}

QString DatabaseTest::log() const
{
    // A log that does not exist yet reads as an empty string, the same as an empty one.
    QFile file(Log_File_Path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString DatabaseTest::createDatabase(const QString &name)
{
    const QString path = scratch.file(name);
    const auto before = messages.boxes().size();
    // The answer must be queued before the call, because the box is shown during it.
    messages.answer(forms::ReplyOk);
    // The checks are EXPECT and not ASSERT because ASSERT can only be used in a function that
    // returns void. The shown texts are added to say why the call failed.
    EXPECT_EQ(DB_Create_Database(path), kTrue16) << boxTexts().join(QLatin1Char('\n')).toStdString();
    // The box stays in messages.boxes(), so a test that has made one file counts its own boxes
    // from 1.
    EXPECT_EQ(messages.boxes().size(), before + 1);   // only "has been created."
    return path;
}

QString DatabaseTest::writeFixture(const QString &name, int version)
{
    const QString path = scratch.file(name);
    // This goes past DB_Create_Database, so no box is shown and Main_Database stays as it was.
    auto database = Main_Workspace->createDatabase(path);
    // Each table of the description is handed over whatever its age; leaving out what is newer
    // than the version is up to tableStatements.
    for (const database::Table &table : database::schemaTables())
        for (const database::LabelledStatement &statement : database::tableStatements(table, version))
            database->execute(statement.sql, 160);
    database->createQueryDef(QStringLiteral("Qry_Select_Sys"), QStringLiteral("SELECT * FROM Sys_tab;"));
    database->execute(QStringLiteral("INSERT INTO Sys_tab (s_DB_Type, s_Creation_Date, s_Backup_Date, s_Backup_filename) "
                                     "VALUES (%1, #01/15/2003#, #12/30/1899#, \" \")")
                          .arg(version),
                      160);
    // The file is closed so that the test can open it afresh and read its bytes.
    database->close();
    return path;
}

std::shared_ptr<engine::Database> DatabaseTest::openForCheck(const QString &path)
{
    // The handle is listed in Main_Workspace->databases() until it is closed, so close it before a
    // check that nothing is open.
    return Main_Workspace->openDatabase(path);
}

QStringList schemaLines(engine::Database &database)
{
    QStringList lines;
    for (const QString &table : database.tableNames()) {
        const QString t = table.toLower();
        lines << QStringLiteral("table %1").arg(t);
        const auto info = database.tableInfo(table);
        // A table whose details cannot be read still leaves its "table" line, so the comparison
        // shows it.
        if (!info)
            continue;
        for (const sql::ColumnInfo &column : info->columns)
            lines << QStringLiteral("column %1.%2 type %3 size %4%5")
                         .arg(t, column.name.toLower())
                         .arg(int(column.type))
                         .arg(column.size)
                         .arg(column.required ? QStringLiteral(" not null") : QString());
        lines << QStringLiteral("primary key %1 (%2)").arg(t, lowerJoined(info->primaryKey));
        for (const IndexFound &index : indexesOf(database, table)) {
            // SQLite numbers the indexes it makes for constraints, so their names depend on the
            // order of creation; a fixed word stands in for them in these lines.
            const bool named = !index.name.startsWith(QLatin1String("sqlite_autoindex"));
            lines << QStringLiteral("index %1 %2%3%4 (%5)")
                         .arg(t, named ? index.name.toLower() : QStringLiteral("(unnamed)"),
                              index.unique ? QStringLiteral(" unique") : QString(),
                              index.partial ? QStringLiteral(" partial") : QString(), lowerJoined(index.columns));
        }
        for (const ForeignKeyFound &key : foreignKeysOf(database, table))
            lines << QStringLiteral("foreign key %1 (%2) -> %3 (%4)")
                         .arg(t, lowerJoined(key.from), key.table.toLower(), lowerJoined(key.to));
        for (const QString &name : constraintNamesOf(database, table))
            lines << QStringLiteral("name %1 %2").arg(t, name);
    }
    // Sorting takes away the order in which tables and columns were created, and equal lines, such
    // as two unnamed indexes over the same columns, become one.
    lines.sort();
    lines.removeDuplicates();
    return lines;
}

QStringList schemaProblems(engine::Database &database, int version)
{
    using database::Constraint;
    QStringList problems;
    QStringList expectedTables;
    for (const database::Table &table : database::schemaTables()) {
        // A table that came after the version is not expected, so if the file has it the last loop
        // reports it as unexpected.
        if (table.since > version)
            continue;
        expectedTables << table.name.toLower();
        const auto info = database.tableInfo(table.name);
        if (!info) {
            problems << QStringLiteral("no table %1").arg(table.name);
            // Without the table's details each further check would only repeat the same loss, so
            // one line is enough.
            continue;
        }
        QStringList expectedColumns;
        for (const database::Column &column : table.columns) {
            if (column.since > version)
                continue;
            // The name is noted before the search, so a column with a wrong type or size is not
            // also called unexpected.
            expectedColumns << column.name.toLower();
            const auto found = std::find_if(info->columns.begin(), info->columns.end(), [&](const sql::ColumnInfo &c) {
                return c.name.compare(column.name, Qt::CaseInsensitive) == 0;
            });
            if (found == info->columns.end()) {
                problems << QStringLiteral("no column %1.%2").arg(table.name, column.name);
                continue;
            }
            if (found->type != column.type)
                problems << QStringLiteral("column %1.%2 has type %3, not %4")
                                .arg(table.name, column.name).arg(int(found->type)).arg(int(column.type));
            // A size of 0 in the description means that no size is checked, whatever the file
            // says.
            if (column.size > 0 && found->size != column.size)
                problems << QStringLiteral("column %1.%2 has size %3, not %4")
                                .arg(table.name, column.name).arg(found->size).arg(column.size);
        }
        for (const sql::ColumnInfo &column : info->columns)
            if (!expectedColumns.contains(column.name.toLower()))
                problems << QStringLiteral("unexpected column %1.%2").arg(table.name, column.name);

        const QList<IndexFound> indexes = indexesOf(database, table.name);
        const QList<ForeignKeyFound> keys = foreignKeysOf(database, table.name);
        const QStringList names = constraintNamesOf(database, table.name);
        // It stays empty when the description has no primary key for this version, and then the
        // file must have none either.
        QStringList primaryKey;
        for (const Constraint &constraint : table.constraints) {
            if (constraint.since > version)
                continue;
            // The name is looked for apart from the structure: a key with the right columns but
            // another name gives this line alone.
            if (!names.contains(constraint.name.toLower()))
                problems << QStringLiteral("constraint %1 of %2 is not named").arg(constraint.name, table.name);
            const QString columns = lowerJoined(constraint.columns);
            switch (constraint.kind) {
            case Constraint::Kind::PrimaryKey:
                primaryKey = constraint.columns;
                break;
            case Constraint::Kind::Unique:
                // The index may have any name, since SQLite enforces a unique constraint through
                // an index it names itself. Columns must match in number and order.
                if (std::none_of(indexes.begin(), indexes.end(), [&](const IndexFound &index) {
                        return index.unique && lowerJoined(index.columns) == columns;
                    }))
                    problems << QStringLiteral("unique %1 (%2) missing").arg(constraint.name, columns);
                break;
            case Constraint::Kind::ForeignKey:
                // The columns, the table referred to and its columns must all match within one
                // key; parts found in different keys do not add up.
                if (std::none_of(keys.begin(), keys.end(), [&](const ForeignKeyFound &key) {
                        return lowerJoined(key.from) == columns
                            && key.table.compare(constraint.refTable, Qt::CaseInsensitive) == 0
                            && lowerJoined(key.to) == lowerJoined(constraint.refColumns);
                    }))
                    problems << QStringLiteral("foreign key %1 (%2) missing").arg(constraint.name, columns);
                break;
            }
        }
        if (lowerJoined(info->primaryKey) != lowerJoined(primaryKey))
            problems << QStringLiteral("primary key of %1 is (%2), not (%3)")
                            .arg(table.name, lowerJoined(info->primaryKey), lowerJoined(primaryKey));
        for (const database::Index &index : table.indexes) {
            if (index.since > version)
                continue;
            // Here the name counts too, unlike for unique constraints, because these indexes are
            // created under a name of their own.
            if (std::none_of(indexes.begin(), indexes.end(), [&](const IndexFound &found) {
                    return found.name.compare(index.name, Qt::CaseInsensitive) == 0
                        && lowerJoined(found.columns) == lowerJoined(index.columns);
                }))
                problems << QStringLiteral("index %1 of %2 missing").arg(index.name, table.name);
        }
    }
    for (const QString &table : database.tableNames())
        if (!expectedTables.contains(table.toLower()))
            problems << QStringLiteral("unexpected table %1").arg(table);
    return problems;
}

QVariantList column(engine::Database &database, const QString &select)
{
    QVariantList values;
    // The text may also be the name of a stored query, as the demo test uses it. A statement that
    // fails throws instead of giving an empty list.
    auto rows = database.openRecordset(select, engine::RecordsetType::Snapshot);
    while (!rows->eof()) {
        values << rows->value(0);
        rows->moveNext();
    }
    return values;
}

QVariant scalar(engine::Database &database, const QString &select)
{
    const QVariantList values = column(database, select);
    // No row gives an invalid QVariant, whose toInt() is 0, so a test that expects 0 cannot tell
    // it from a stored 0.
    return values.isEmpty() ? QVariant() : values.first();
}

QString storageClass(engine::Database &database, const QString &select)
{
    const auto rows = rawRows(database, select);
    // Just the first row is looked at; a caller that cares about several rows has to narrow the
    // select, for example with DISTINCT.
    return rows.isEmpty() ? QString() : rows.first().first().toString();
}

int executeError(engine::Database &database, const QString &statement)
{
    // A DbException becomes a number to compare; an exception of another kind passes through and
    // fails the test.
    try {
        database.execute(statement, 160);
        return 0;
    } catch (const DbException &error) {
        return error.number();
    }
}

} // namespace bx::test
