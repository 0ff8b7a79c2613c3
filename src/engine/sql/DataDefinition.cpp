/*
 * Turns a parsed CREATE TABLE, CREATE INDEX, ALTER TABLE or DROP statement into SQLite statements,
 * and maps field types to declared type words and back. The dispatcher at the end picks a handler,
 * which reads the table's description from the catalog and, where the change needs it, edits a
 * copy. The handler then writes either statements that work in place or, from the old and new
 * descriptions, a full rebuild of the table. Nothing is executed here: the statements are returned
 * in the order in which they must run. A request that is refused ends in a DbException before any
 * SQL is handed back.
 */
#include "engine/sql/DataDefinition.h"

#include "engine/sql/Emitter.h"
#include "engine/sql/Errors.h"

namespace bx::sql {

using namespace ast;

namespace {

// The leading space lets this be appended directly to a column's type. BX_NOCASE is not built into
// SQLite, so the connection that runs the statements must have it registered.
const QString kCollate = QStringLiteral(" COLLATE \"BX_NOCASE\"");
// The CREATE TEMP TABLE statements in rebuildSql spell these two names again without the schema,
// so both places must change together. The temp prefix keeps reads and drops away from a table of
// the same name in the main database.
const QString kRebuildCopy = QStringLiteral("temp.\"bx_rebuild\"");
const QString kRebuildSequence = QStringLiteral("temp.\"bx_rebuild_seq\"");

// Names that differ only in case are one name: "Orders" equals "ORDERS".
bool equalNames(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The flags in descending match names by position. A null or shorter list leaves the remaining
// names ascending: names A, B with flags false, true give A, B DESC, each name quoted.
QString nameList(const QStringList &names, const QList<bool> *descending = nullptr)
{
    QString sql;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += quoteName(names[i]);
        if (descending && i < descending->size() && descending->at(i))
            sql += QStringLiteral(" DESC");
    }
    return sql;
}

// The joiner must bring its own blanks, as " AND " does. An empty column list gives an empty
// condition, which is no valid CHECK or WHERE, so callers need at least one column.
QString notNullCondition(const QStringList &columns, const char *joiner)
{
    QString sql;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0)
            sql += QLatin1String(joiner);
        sql += quoteName(columns[i]) + QStringLiteral(" IS NOT NULL");
    }
    return sql;
}

// The table's counter is its key and SQLite's rowid (INTEGER PRIMARY KEY AUTOINCREMENT).
bool hasRowIdKey(const TableInfo &table)
{
    // Only a key of exactly one column can be the rowid; a counter inside a key of two columns
    // does not qualify.
    if (table.primaryKey.size() != 1)
        return false;
    const ColumnInfo *key = table.column(table.primaryKey.front());
    return key && key->type == DataType::Counter;
}

// SQLite names the failed constraint in its error message, so prefix plus field or index name
// tells which rule was broken and where.
QString checkName(const char *prefix, const QString &name)
{
    return quoteName(QLatin1String(prefix) + name);
}

// Writes one column definition, for CREATE TABLE and for ADD COLUMN alike. The parts follow each
// other as type, collation, null rule and named check.
QString columnSql(const ColumnInfo &column, const TableInfo &table)
{
    const QString name = quoteName(column.name);
    // AUTOINCREMENT is accepted only directly behind a column declared INTEGER PRIMARY KEY, so
    // this key is written with its column and createTableSql leaves out the table-level key. The
    // early return also means that a counter key gets no range check.
    if (column.type == DataType::Counter && hasRowIdKey(table)) {
        QString sql = name + QStringLiteral(" INTEGER");
        if (!table.primaryKeyName.isEmpty())
            sql += QStringLiteral(" CONSTRAINT ") + quoteName(table.primaryKeyName);
        return sql + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    }
    QString sql = name + u' ' + declaredType(column.type, column.size);
    // With the collation on the column itself, comparisons and indexes on it follow the same rule
    // without naming it again.
    if (column.type == DataType::Text || column.type == DataType::Memo)
        sql += kCollate;
    // A Yes/No field has no Null, whatever its required flag says. The default gives existing rows
    // a value when the column is added in place.
    if (column.type == DataType::Boolean)
        sql += QStringLiteral(" NOT NULL DEFAULT 0");
    else if (column.required)
        sql += QStringLiteral(" NOT NULL");
    // Both limits are included. A CHECK fails only on a false result, so Null still passes and is
    // left to NOT NULL. A Byte field Qty gets CHECK (Qty BETWEEN 0 AND 255), which refuses 256.
    auto range = [&](const char *low, const char *high) {
        return QStringLiteral(" CONSTRAINT ") + checkName(kCheckRange, column.name) + QStringLiteral(" CHECK (")
            + name + QStringLiteral(" BETWEEN ") + QLatin1String(low) + QStringLiteral(" AND ")
            + QLatin1String(high) + u')';
    };
    switch (column.type) {
    case DataType::Text:
        // SQLite does not enforce the length in a declared type such as TEXT(50), so this check
        // has to. For text, length() counts characters, not bytes.
        sql += QStringLiteral(" CONSTRAINT ") + checkName(kCheckTooLong, column.name)
            + QStringLiteral(" CHECK (length(") + name + QStringLiteral(") <= ") + QString::number(column.size)
            + u')';
        break;
    case DataType::Byte:
        sql += range("0", "255");
        break;
    case DataType::Integer:
        sql += range("-32768", "32767");
        break;
    case DataType::Long:
        sql += range("-2147483648", "2147483647");
        break;
    case DataType::Boolean:
        // Only -1 and 0 are accepted, so a Yes written as 1 is refused.
        sql += QStringLiteral(" CONSTRAINT ") + checkName(kCheckYesNo, column.name) + QStringLiteral(" CHECK (")
            + name + QStringLiteral(" IN (-1, 0))");
        break;
    default:
        break;
    }
    return sql;
}

// Without referenced columns the list is left out, and SQLite takes the primary key of the
// referenced table. No ON DELETE or ON UPDATE action is written, so the default NO ACTION applies.
QString foreignKeySql(const ForeignKeyInfo &fk)
{
    QString sql = QStringLiteral("CONSTRAINT ") + quoteName(fk.name) + QStringLiteral(" FOREIGN KEY (")
        + nameList(fk.columns) + QStringLiteral(") REFERENCES ") + quoteName(fk.referencedTable);
    if (!fk.referencedColumns.isEmpty())
        sql += QStringLiteral(" (") + nameList(fk.referencedColumns) + u')';
    return sql;
}

// Puts columns, keys and null checks into one statement. Other indexes are not part of it: the
// caller must add createIndexSql for each index that is not primary, after this statement.
QString createTableSql(const TableInfo &table)
{
    QStringList parts;
    for (const ColumnInfo &column : table.columns)
        parts << columnSql(column, table);
    // A rowid key already stands in its column definition, and SQLite refuses a second PRIMARY KEY
    // in the same table.
    if (!table.primaryKey.isEmpty() && !hasRowIdKey(table)) {
        QString key;
        if (!table.primaryKeyName.isEmpty())
            key = QStringLiteral("CONSTRAINT ") + quoteName(table.primaryKeyName) + u' ';
        parts << key + QStringLiteral("PRIMARY KEY (") + nameList(table.primaryKey) + u')';
        // SQLite lets Null into a key that is not the rowid; the original refused it.
        parts << QStringLiteral("CONSTRAINT ")
                + checkName(kCheckNotNull, table.primaryKeyName.isEmpty() ? QStringLiteral("PrimaryKey")
                                                                          : table.primaryKeyName)
                + QStringLiteral(" CHECK (") + notNullCondition(table.primaryKey, " AND ") + u')';
    }
    for (const ForeignKeyInfo &fk : table.foreignKeys)
        parts << foreignKeySql(fk);
    // An SQLite index cannot refuse Null, so that rule becomes a CHECK of the table. This is why
    // adding or dropping such an index takes a rebuild. The primary index is skipped because its
    // check is written above.
    for (const IndexInfo &index : table.indexes) {
        if (index.disallowNulls && !index.primary)
            parts << QStringLiteral("CONSTRAINT ") + checkName(kCheckNotNull, index.name) + QStringLiteral(" CHECK (")
                    + notNullCondition(index.columns, " AND ") + u')';
    }
    return QStringLiteral("CREATE TABLE ") + quoteName(table.name) + QStringLiteral(" (")
        + parts.join(QStringLiteral(", ")) + u')';
}

// A descending flag belongs to its column, not to the whole index, and is passed on by position.
QString createIndexSql(const QString &table, const IndexInfo &index)
{
    QString sql = QStringLiteral("CREATE ") + (index.unique ? QStringLiteral("UNIQUE ") : QString())
        + QStringLiteral("INDEX ") + quoteName(index.name) + QStringLiteral(" ON ") + quoteName(table)
        + QStringLiteral(" (") + nameList(index.columns, &index.descending) + u')';
    // Ignoring Nulls becomes a partial index: a row with Null in at least one of the columns stays
    // out of it. For columns A and B the condition is A IS NOT NULL AND B IS NOT NULL. If the
    // index is unique, rows left out are not compared for duplicates.
    if (index.ignoreNulls)
        sql += QStringLiteral(" WHERE ") + notNullCondition(index.columns, " AND ");
    return sql;
}

// A check that fails the rebuild when existing rows break a new foreign key.
QString foreignKeyCheckSql(const TableInfo &table, const ForeignKeyInfo &fk, const TableInfo &referenced)
{
    // An empty column list means the primary key of the referenced table, the same reading SQLite
    // gives the clause from foreignKeySql.
    const QStringList refColumns = fk.referencedColumns.isEmpty() ? referenced.primaryKey : fk.referencedColumns;
    QString match;
    // Columns pair up by position: CustomerID referring to ID gives p.ID = c.CustomerID, where c
    // is the referring row and p the row it refers to.
    for (qsizetype i = 0; i < fk.columns.size() && i < refColumns.size(); ++i) {
        if (i > 0)
            match += QStringLiteral(" AND ");
        match += QStringLiteral("p.") + quoteName(refColumns[i]) + QStringLiteral(" = c.") + quoteName(fk.columns[i]);
    }
    // A row with Null in one of its key columns refers to nothing and is exempt, as in SQLite's
    // own foreign-key check.
    QString present;
    for (qsizetype i = 0; i < fk.columns.size(); ++i)
        present += QStringLiteral(" AND c.") + quoteName(fk.columns[i]) + QStringLiteral(" IS NOT NULL");
    // WHERE 1 lets each following condition start with AND. The query selects bx_raise for a row
    // without a match, which reports the error with the referenced table's name; if all rows
    // match, it yields no row. One such row is enough, hence the LIMIT. bx_raise is not an SQLite
    // function and must be registered on the connection.
    return QStringLiteral("SELECT bx_raise(") + QString::number(errors::RelatedRecordRequired) + QStringLiteral(", ")
        + quoteText(referenced.name) + QStringLiteral(") FROM ") + quoteName(table.name)
        + QStringLiteral(" AS c WHERE 1") + present + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ")
        + quoteName(referenced.name) + QStringLiteral(" AS p WHERE ") + match + QStringLiteral(") LIMIT 1");
}

// SQLite cannot add or drop keys and constraints in place: the table is made
// anew under its own name and its rows copied back with their rowids. Foreign
// keys are deferred meanwhile, so rows of other tables that refer to it stay
// valid (they count as broken while it is away and mended as its rows return).
QStringList rebuildSql(const TableInfo &old, const TableInfo &neu, const Catalog &catalog)
{
    // Only columns found in both descriptions are copied. A column that is new in neu takes its
    // default or Null, so a new NOT NULL column without a default makes the INSERT fail if the
    // table has rows.
    QStringList columns;
    for (const ColumnInfo &column : neu.columns) {
        if (old.column(column.name))
            columns << quoteName(column.name);
    }
    // With a counter key the key column is itself the rowid and is copied among the columns. In
    // other tables the rowid has to be named explicitly, or SQLite would number the rows anew.
    const bool keepRowId = !hasRowIdKey(neu);
    // Only AUTOINCREMENT tables have an entry in sqlite_sequence, and the table itself exists only
    // once such a table was made, so it is not read otherwise.
    const bool sequence = hasRowIdKey(old);
    const QString table = quoteName(old.name);
    const QString tableText = quoteText(old.name);
    QStringList sql;
    // SQLite clears this setting at the end of a transaction, so the whole list must run inside
    // one. That also lets a failure in a later step undo the DROP.
    sql << QStringLiteral("PRAGMA defer_foreign_keys = ON");
    sql << QStringLiteral("CREATE TEMP TABLE \"bx_rebuild\" AS SELECT rowid AS \"bx_rowid\", * FROM ") + table;
    // This must come before the DROP TABLE, which removes the table's entry from sqlite_sequence
    // along with its rows.
    if (sequence)
        sql << QStringLiteral("CREATE TEMP TABLE \"bx_rebuild_seq\" AS SELECT seq FROM sqlite_sequence WHERE name = ")
                + tableText;
    // The DROP also removes the table's indexes; they are made again further down.
    sql << QStringLiteral("DROP TABLE ") + table;
    // neu must bear the name of old, because the INSERT below addresses the table by the old name.
    // The handlers ensure this by starting from a copy.
    sql << createTableSql(neu);
    const QString list = columns.join(QStringLiteral(", "));
    // The same column list serves both sides of the INSERT, so values match by name even if the
    // order of columns has changed.
    sql << QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + (keepRowId ? QStringLiteral("rowid, ") : QString())
            + list + QStringLiteral(") SELECT ") + (keepRowId ? QStringLiteral("\"bx_rowid\", ") : QString()) + list
            + QStringLiteral(" FROM ") + kRebuildCopy;
    sql << QStringLiteral("DROP TABLE ") + kRebuildCopy;
    if (sequence && hasRowIdKey(neu)) {
        // Keep the counter from giving out again the numbers of rows deleted before.
        sql << QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, (SELECT seq FROM ") + kRebuildSequence
                + QStringLiteral(")) WHERE name = ") + tableText + QStringLiteral(" AND EXISTS (SELECT 1 FROM ")
                + kRebuildSequence + u')';
        // If no rows were copied, the new table has no entry yet and the UPDATE above changes
        // nothing. The saved number is then inserted. With rows 1 to 7 left and a saved 10, the
        // UPDATE instead raises 7 to 10, and the next row gets 11.
        sql << QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ") + tableText
                + QStringLiteral(", seq FROM ") + kRebuildSequence
                + QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ") + tableText
                + u')';
    }
    if (sequence)
        sql << QStringLiteral("DROP TABLE ") + kRebuildSequence;
    // Made after the rows are back, so a unique index fails here if existing rows hold duplicates.
    // The primary index is already part of CREATE TABLE.
    for (const IndexInfo &index : neu.indexes) {
        if (!index.primary)
            sql << createIndexSql(neu.name, index);
    }
    // Only foreign keys whose name is new are checked against the rows; the others were in force
    // before the rebuild.
    for (const ForeignKeyInfo &fk : neu.foreignKeys) {
        bool existed = false;
        for (const ForeignKeyInfo &before : old.foreignKeys)
            existed = existed || equalNames(before.name, fk.name);
        if (existed)
            continue;
        // For a reference to itself the new description counts, since the catalog still holds the
        // old one, perhaps without the key being referred to.
        const auto referenced = equalNames(fk.referencedTable, neu.name) ? std::optional<TableInfo>(neu)
                                                                           : catalog.table(fk.referencedTable);
        if (referenced)
            sql << foreignKeyCheckSql(neu, fk, *referenced);
    }
    // Later statements in the same transaction get immediate foreign-key checks again.
    sql << QStringLiteral("PRAGMA defer_foreign_keys = OFF");
    return sql;
}

// --- the statements ---

class DefinitionTranslator
{
public:
    // The catalog is held by reference and must outlive the translator.
    explicit DefinitionTranslator(const Catalog &catalog) : m_catalog(catalog) {}

    Translation createTable(const CreateTable &create);
    Translation createIndex(const CreateIndex &create);
    Translation alterTable(const AlterTable &alter);
    Translation drop(const Drop &drop);

private:
    TableInfo existingTable(const QString &name, int error) const;
    QString columnName(const TableInfo &table, const QString &name) const;
    QStringList columnNames(const TableInfo &table, const QStringList &names) const;
    void addConstraint(TableInfo &table, const ConstraintDef &constraint, const QStringList &columns,
                       const TableInfo *self);
    void checkNewIndexName(const TableInfo &table, const QString &name) const;
    Translation result(const TableInfo &table, QStringList statements, bool rebuilt = false) const;
    Translation rebuild(const TableInfo &old, const TableInfo &neu) const;

    const Catalog &m_catalog;
};

// Returns a copy of the table's description. SQLite's own tables are treated as if they did not
// exist, so no statement can change them. The caller chooses the error because the dialect reports
// a missing table differently by statement.
TableInfo DefinitionTranslator::existingTable(const QString &name, int error) const
{
    if (!name.startsWith(u"sqlite_", Qt::CaseInsensitive)) {
        if (auto table = m_catalog.table(name))
            return *table;
    }
    throw DbException(errors::make(error, name));
}

// Gives the spelling stored in the table, not the one typed, so that keys and indexes hold the
// same form as the columns.
QString DefinitionTranslator::columnName(const TableInfo &table, const QString &name) const
{
    const ColumnInfo *column = table.column(name);
    if (!column)
        throw DbException(errors::make(errors::ItemNotFound));
    return column->name;
}

// Keeps the order given, which matters for keys and indexes. One unknown name refuses the whole
// list.
QStringList DefinitionTranslator::columnNames(const TableInfo &table, const QStringList &names) const
{
    QStringList stored;
    for (const QString &name : names)
        stored << columnName(table, name);
    return stored;
}

// Indexes, the primary key and foreign keys of a table share one set of names. DROP CONSTRAINT
// relies on this, as it searches all three by name alone.
void DefinitionTranslator::checkNewIndexName(const TableInfo &table, const QString &name) const
{
    bool taken = table.index(name) || equalNames(table.primaryKeyName, name);
    for (const ForeignKeyInfo &fk : table.foreignKeys)
        taken = taken || equalNames(fk.name, name);
    if (taken)
        throw DbException(errors::make(errors::IndexExists, table.name, name));
}

// Adds a primary key, unique or foreign-key constraint on the given columns.
void DefinitionTranslator::addConstraint(TableInfo &table, const ConstraintDef &constraint,
                                         const QStringList &columns, const TableInfo *self)
{
    // The table is edited in place, so callers pass a description they own. Names are resolved
    // before any change is made.
    const QStringList stored = columnNames(table, columns);
    switch (constraint.kind) {
    // The column's own flag already carries NOT NULL.
    case ConstraintDef::Kind::NotNull:
        return;
    case ConstraintDef::Kind::PrimaryKey: {
        if (!table.primaryKey.isEmpty())
            throw DbException(errors::make(errors::PrimaryKeyExists));
        // An empty name would equal the empty name of a missing key and count as taken, so it is
        // not checked.
        if (!constraint.name.isEmpty())
            checkNewIndexName(table, constraint.name);
        // The key is recorded twice, as the table's key and as a primary index, and both must
        // change together. An unnamed key keeps an empty primaryKeyName, so no constraint name is
        // written, while its index entry is called PrimaryKey.
        table.primaryKey = stored;
        table.primaryKeyName = constraint.name;
        IndexInfo key;
        key.name = constraint.name.isEmpty() ? QStringLiteral("PrimaryKey") : constraint.name;
        key.columns = stored;
        key.primary = key.unique = key.disallowNulls = true;
        // The primary index goes to the front and others to the end; alterTable relies on finding
        // newly added ones last.
        table.indexes.prepend(key);
        return;
    }
    case ConstraintDef::Kind::Unique: {
        IndexInfo index;
        // An unnamed constraint is called after table and columns: Code in Orders gives
        // Orders_Code.
        index.name = constraint.name.isEmpty() ? table.name + u'_' + stored.join(u'_') : constraint.name;
        checkNewIndexName(table, index.name);
        index.columns = stored;
        index.unique = true;
        table.indexes.append(index);
        return;
    }
    case ConstraintDef::Kind::ForeignKey: {
        // While a table is being created the catalog does not know it, so a reference to itself is
        // resolved from self. ALTER TABLE passes null, and the catalog then answers. Taking a copy
        // also keeps the referenced description apart from the table edited here.
        const TableInfo referenced = self && equalNames(constraint.referencedTable, table.name)
            ? *self
            : existingTable(constraint.referencedTable, errors::CannotFindConstraint);
        ForeignKeyInfo fk;
        // The default name is the referenced table followed by this one: Orders referring to
        // Customers gives CustomersOrders. A second unnamed reference between the same two tables
        // would get the same name and is refused.
        fk.name = constraint.name.isEmpty() ? referenced.name + table.name : constraint.name;
        checkNewIndexName(table, fk.name);
        fk.columns = stored;
        fk.referencedTable = referenced.name;
        // If no columns are named, the list stays empty and stands for the primary key, which must
        // then have as many columns as the constraint.
        if (!constraint.referencedColumns.isEmpty()) {
            for (const QString &name : constraint.referencedColumns) {
                const ColumnInfo *column = referenced.column(name);
                if (!column)
                    throw DbException(errors::make(errors::CannotFindConstraint));
                fk.referencedColumns << column->name;
            }
        } else if (referenced.primaryKey.size() != stored.size()) {
            throw DbException(errors::make(errors::CannotFindConstraint));
        }
        // SQL pairs the columns by position, so both lists must be equally long.
        if (!fk.referencedColumns.isEmpty() && fk.referencedColumns.size() != stored.size())
            throw DbException(errors::make(errors::SyntaxInConstraint));
        table.foreignKeys.append(fk);
        return;
    }
    }
}

// The rebuilt flag tells the caller that the statements replace the table instead of changing it
// in place.
Translation DefinitionTranslator::result(const TableInfo &table, QStringList statements, bool rebuilt) const
{
    Translation t;
    t.kind = StatementKind::DataDefinition;
    t.statements = std::move(statements);
    t.targetTable = table.name;
    t.rebuildsTable = rebuilt;
    return t;
}

Translation DefinitionTranslator::rebuild(const TableInfo &old, const TableInfo &neu) const
{
    return result(old, rebuildSql(old, neu, m_catalog), true);
}

Translation DefinitionTranslator::createTable(const CreateTable &create)
{
    // The bx_rebuild names are reserved for the temporary tables of rebuildSql, and SQLite keeps
    // sqlite_ for itself.
    if (create.name.startsWith(u"sqlite_", Qt::CaseInsensitive) || create.name.startsWith(u"bx_rebuild", Qt::CaseInsensitive))
        throw DbException(errors::make(errors::SyntaxInCreateTable));
    // Tables and stored queries share one set of names.
    if (m_catalog.table(create.name) || m_catalog.storedQuery(create.name))
        throw DbException(errors::make(errors::TableExists, create.name));
    TableInfo table;
    table.name = create.name;
    for (const ColumnDef &def : create.columns) {
        if (table.column(def.name))
            throw DbException(errors::make(errors::FieldDefinedTwice));
        table.columns.append(ColumnInfo{def.name, def.type, def.size, def.notNull});
    }
    // Constraints are added in a second pass, when all columns are known, so a column may refer to
    // one declared after it.
    for (const ColumnDef &def : create.columns) {
        for (const ConstraintDef &constraint : def.constraints)
            addConstraint(table, constraint, QStringList{def.name}, &table);
    }
    for (const ConstraintDef &constraint : create.constraints)
        addConstraint(table, constraint, constraint.columns, &table);

    // A counter is the table's row id: its key, or the key of a table that declares none.
    int counters = 0;
    for (const ColumnInfo &column : std::as_const(table.columns)) {
        if (column.type != DataType::Counter)
            continue;
        ++counters;
        // Only the first counter of a table without a key gets here; after that the key is no
        // longer empty.
        if (table.primaryKey.isEmpty()) {
            table.primaryKey = QStringList{column.name};
            IndexInfo key;
            key.name = QStringLiteral("PrimaryKey");
            key.columns = table.primaryKey;
            key.primary = key.unique = key.disallowNulls = true;
            table.indexes.prepend(key);
        }
    }
    // A counter must end up as the sole column of the key. ID as Counter next to Code as primary
    // key is refused: one counter, but no rowid key. Two counters are refused too.
    if (counters > 1 || (counters == 1 && !hasRowIdKey(table)))
        throw DbException(errors::make(errors::SyntaxInFieldDefinition));

    // The table has to exist before its indexes can be made.
    QStringList statements{createTableSql(table)};
    for (const IndexInfo &index : std::as_const(table.indexes)) {
        if (!index.primary)
            statements << createIndexSql(table.name, index);
    }
    return result(table, statements);
}

Translation DefinitionTranslator::createIndex(const CreateIndex &create)
{
    const TableInfo table = existingTable(create.table, errors::CannotFindConstraint);
    checkNewIndexName(table, create.name);
    IndexInfo index;
    index.name = create.name;
    index.columns = columnNames(table, create.columns);
    index.descending = create.descending;
    index.unique = create.unique;
    // A primary key and a ban on Nulls are part of the CREATE TABLE text, so those two need a
    // rebuild. The other forms are a plain CREATE INDEX.
    switch (create.with) {
    case CreateIndex::With::Primary: {
        if (!table.primaryKey.isEmpty())
            throw DbException(errors::make(errors::PrimaryKeyExists));
        TableInfo neu = table;
        neu.primaryKey = index.columns;
        neu.primaryKeyName = create.name;
        index.primary = index.unique = index.disallowNulls = true;
        neu.indexes.prepend(index);
        if (hasRowIdKey(neu)) // a counter becoming the key would have to become the rowid
            throw DbException(errors::make(errors::SyntaxInCreateIndex));
        return rebuild(table, neu);
    }
    case CreateIndex::With::DisallowNull: {
        TableInfo neu = table;
        index.disallowNulls = true;
        // The rebuild writes this entry twice: as a CHECK in the table and as the index itself.
        neu.indexes.append(index);
        return rebuild(table, neu);
    }
    case CreateIndex::With::IgnoreNull:
        index.ignoreNulls = true;
        break;
    case CreateIndex::With::None:
        break;
    }
    return result(table, QStringList{createIndexSql(table.name, index)});
}

Translation DefinitionTranslator::alterTable(const AlterTable &alter)
{
    const TableInfo table = existingTable(alter.table, errors::CannotFindConstraint);
    switch (alter.action) {
    case AlterTable::Action::AddColumn: {
        const ColumnDef &def = alter.column;
        if (table.column(def.name))
            throw DbException(errors::make(errors::FieldExists, def.name, table.name));
        // A counter would have to be the rowid, and SQLite cannot add a primary key column in
        // place.
        if (def.type == DataType::Counter)
            throw DbException(errors::make(errors::SyntaxInFieldDefinition));
        TableInfo neu = table;
        neu.columns.append(ColumnInfo{def.name, def.type, def.size, def.notNull});
        for (const ConstraintDef &constraint : def.constraints)
            addConstraint(neu, constraint, QStringList{def.name}, nullptr);
        // A key or a required column needs the table made anew; the rest SQLite adds in place.
        const bool inPlace = neu.primaryKey == table.primaryKey && !(def.notNull && def.type != DataType::Boolean);
        // A Yes/No column is exempt because columnSql gives it a default, which SQLite demands of
        // a NOT NULL column added in place.
        if (!inPlace)
            return rebuild(table, neu);
        QString sql = QStringLiteral("ALTER TABLE ") + quoteName(table.name) + QStringLiteral(" ADD COLUMN ")
            + columnSql(neu.columns.back(), neu);
        // ADD COLUMN takes only the short REFERENCES form behind the column, not the FOREIGN KEY
        // clause that foreignKeySql writes.
        if (neu.foreignKeys.size() > table.foreignKeys.size()) {
            const ForeignKeyInfo &fk = neu.foreignKeys.back();
            sql += QStringLiteral(" CONSTRAINT ") + quoteName(fk.name) + QStringLiteral(" REFERENCES ")
                + quoteName(fk.referencedTable);
            if (!fk.referencedColumns.isEmpty())
                sql += QStringLiteral(" (") + nameList(fk.referencedColumns) + u')';
        }
        QStringList statements{sql};
        // No key was added on this path, so nothing was put in front and the entries beyond the
        // old count are the new ones. A unique constraint becomes an index here because SQLite
        // refuses UNIQUE in ADD COLUMN.
        for (qsizetype i = table.indexes.size(); i < neu.indexes.size(); ++i)
            statements << createIndexSql(table.name, neu.indexes[i]);
        return result(table, statements);
    }
    case AlterTable::Action::AddConstraint: {
        const ConstraintDef &constraint = alter.constraint;
        TableInfo neu = table;
        addConstraint(neu, constraint, constraint.columns, nullptr);
        // addConstraint has just appended the index, so it is the last one. A unique index needs
        // no change to the table itself.
        if (constraint.kind == ConstraintDef::Kind::Unique)
            return result(table, QStringList{createIndexSql(table.name, neu.indexes.back())});
        // Refused for the same reason as in createIndex: the values of the counter would have to
        // become rowids.
        if (hasRowIdKey(neu) && !hasRowIdKey(table))
            throw DbException(errors::make(errors::SyntaxInConstraint));
        return rebuild(table, neu);
    }
    case AlterTable::Action::DropConstraint: {
        // Edits go to neu, so pointers into table stay valid until the end of the case.
        TableInfo neu = table;
        if (!table.primaryKey.isEmpty() && equalNames(table.primaryKeyName, alter.name)) {
            // A counter key is the table's rowid and cannot be taken away from it.
            if (hasRowIdKey(table))
                throw DbException(errors::make(errors::FieldInIndex));
            neu.primaryKey.clear();
            neu.primaryKeyName.clear();
            neu.indexes.removeIf([](const IndexInfo &i) { return i.primary; });
            return rebuild(table, neu);
        }
        for (qsizetype i = 0; i < table.foreignKeys.size(); ++i) {
            if (equalNames(table.foreignKeys[i].name, alter.name)) {
                neu.foreignKeys.removeAt(i);
                return rebuild(table, neu);
            }
        }
        const IndexInfo *index = table.index(alter.name);
        if (!index || index->primary)
            throw DbException(errors::make(errors::CannotFindConstraint));
        // The null check is part of the table, so DROP INDEX alone would leave it in force.
        if (index->disallowNulls) {
            neu.indexes.removeIf([&](const IndexInfo &i) { return equalNames(i.name, alter.name); });
            return rebuild(table, neu);
        }
        return result(table, QStringList{QStringLiteral("DROP INDEX ") + quoteName(index->name)});
    }
    case AlterTable::Action::DropColumn: {
        const QString column = columnName(table, alter.name);
        // A column used by a key, an index or a foreign key is refused here, with the dialect's
        // own error instead of SQLite's. The column's own CHECK goes away with it.
        bool used = table.primaryKey.contains(column, Qt::CaseInsensitive);
        for (const IndexInfo &index : table.indexes)
            used = used || index.columns.contains(column, Qt::CaseInsensitive);
        for (const ForeignKeyInfo &fk : table.foreignKeys)
            used = used || fk.columns.contains(column, Qt::CaseInsensitive);
        if (used)
            throw DbException(errors::make(errors::FieldInIndex));
        return result(table, QStringList{QStringLiteral("ALTER TABLE ") + quoteName(table.name)
                                         + QStringLiteral(" DROP COLUMN ") + quoteName(column)});
    }
    }
    // Each case above returns or throws, so only an action without a case gets here.
    throw DbException(errors::make(errors::SyntaxInAlterTable));
}

Translation DefinitionTranslator::drop(const Drop &drop)
{
    if (!drop.index) {
        const TableInfo table = existingTable(drop.name, errors::TableDoesNotExist);
        return result(table, QStringList{QStringLiteral("DROP TABLE ") + quoteName(table.name)});
    }
    const TableInfo table = existingTable(drop.table, errors::CannotFindConstraint);
    const IndexInfo *index = table.index(drop.name);
    if (!index)
        throw DbException(errors::make(errors::ItemNotFound));
    // index points into table, which stays unchanged while neu is edited.
    TableInfo neu = table;
    // The key exists only as part of CREATE TABLE, so DROP INDEX cannot remove it and the table is
    // rebuilt without it.
    if (index->primary) {
        if (hasRowIdKey(table))
            throw DbException(errors::make(errors::FieldInIndex));
        neu.primaryKey.clear();
        neu.primaryKeyName.clear();
        neu.indexes.removeIf([](const IndexInfo &i) { return i.primary; });
        return rebuild(table, neu);
    }
    if (index->disallowNulls) {
        neu.indexes.removeIf([&](const IndexInfo &i) { return equalNames(i.name, drop.name); });
        return rebuild(table, neu);
    }
    return result(table, QStringList{QStringLiteral("DROP INDEX ") + quoteName(index->name)});
}

} // namespace

// Each word keeps the exact field type and also contains the part from which SQLite derives the
// storage affinity: INT, REAL or TEXT. typeFromDeclared reads the words back, except that a
// counter's INTEGER comes back as Long, so the word alone does not identify a counter.
QString declaredType(DataType type, int size)
{
    switch (type) {
    case DataType::Boolean:
        return QStringLiteral("YESNO_INT");
    case DataType::Byte:
        return QStringLiteral("BYTE_INT");
    case DataType::Integer:
        return QStringLiteral("SHORT_INT");
    case DataType::Long:
        return QStringLiteral("LONG_INT");
    case DataType::Counter:
        return QStringLiteral("INTEGER");
    case DataType::Currency:
        return QStringLiteral("CURRENCY_REAL");
    case DataType::Single:
        return QStringLiteral("SINGLE_REAL");
    case DataType::Double:
        return QStringLiteral("DOUBLE_REAL");
    case DataType::DateTime:
        return QStringLiteral("DATETIME_REAL");
    case DataType::Text:
        return QStringLiteral("TEXT(") + QString::number(size > 0 ? size : 255) + u')';
    case DataType::Memo:
        return QStringLiteral("MEMO_TEXT");
    case DataType::Unknown:
        break;
    }
    return QStringLiteral("BLOB");
}

// size must not be null. It is set to 0 first and changed only when a text length is read, so 0
// means that no length was given.
DataType typeFromDeclared(const QString &declared, int *size)
{
    *size = 0;
    const QString d = declared.trimmed().toUpper();
    // Exact words must be tried before the general rules, which would lose detail: BYTE_INT would
    // become Long through INT, and SINGLE_REAL would become Double through REAL.
    static const QHash<QString, DataType> ours = {
        {QStringLiteral("YESNO_INT"), DataType::Boolean},      {QStringLiteral("BYTE_INT"), DataType::Byte},
        {QStringLiteral("SHORT_INT"), DataType::Integer},      {QStringLiteral("LONG_INT"), DataType::Long},
        {QStringLiteral("INTEGER"), DataType::Long},           {QStringLiteral("CURRENCY_REAL"), DataType::Currency},
        {QStringLiteral("SINGLE_REAL"), DataType::Single},     {QStringLiteral("DOUBLE_REAL"), DataType::Double},
        {QStringLiteral("DATETIME_REAL"), DataType::DateTime}, {QStringLiteral("MEMO_TEXT"), DataType::Memo},
    };
    const auto it = ours.constFind(d);
    if (it != ours.constEnd())
        return it.value();
    // TEXT(n), and the text types of tables made elsewhere: VARCHAR(n), CHAR(n)
    const int open = int(d.indexOf(u'('));
    // For VARCHAR(50) the bracket is at position 7, so the word is VARCHAR and the two characters
    // from position 8 give 50.
    const QString word = (open >= 0 ? d.left(open) : d).trimmed();
    if (open >= 0 && d.endsWith(u')')) {
        bool ok = false;
        const int n = d.mid(open + 1, d.size() - open - 2).trimmed().toInt(&ok);
        // Other bracketed types go on with the word alone. DECIMAL(10,2) has no single number in
        // the brackets, matches none of the rules below and ends as Unknown.
        if (ok && (word == u"TEXT" || word.contains(u"CHAR"))) {
            *size = n;
            return DataType::Text;
        }
    }
    // Otherwise SQLite's own affinity rules, with the original engine's type words.
    if (word == u"BIT" || word == u"YESNO" || word.contains(u"BOOL"))
        return DataType::Boolean;
    // The order decides when a word fits more than one rule. INT is tested early, as SQLite does,
    // so SMALLINT gives Long.
    if (word.contains(u"INT") || word == u"LONG" || word == u"COUNTER")
        return DataType::Long;
    if (word == u"SHORT")
        return DataType::Integer;
    if (word == u"BYTE")
        return DataType::Byte;
    if (word.contains(u"CURRENCY") || word.contains(u"MONEY"))
        return DataType::Currency;
    if (word.contains(u"DATE") || word.contains(u"TIME"))
        return DataType::DateTime;
    // Text types without a readable length have no limit to enforce and are therefore read as
    // Memo.
    if (word.contains(u"CHAR") || word.contains(u"CLOB") || word.contains(u"TEXT") || word == u"MEMO")
        return DataType::Memo;
    if (word.contains(u"REAL") || word.contains(u"FLOA") || word.contains(u"DOUB") || word == u"SINGLE")
        return DataType::Double;
    // Words without a rule, such as NUMERIC or BLOB, and an empty declaration end here.
    return DataType::Unknown;
}

// The kind tells which part of the statement is filled in, and only that part is read. A statement
// that defines no data ends in InvalidStatement.
Translation translateDataDefinition(const Statement &statement, const Catalog &catalog)
{
    DefinitionTranslator translator(catalog);
    switch (statement.kind) {
    case Statement::Kind::CreateTable:
        return translator.createTable(*statement.createTable);
    case Statement::Kind::CreateIndex:
        return translator.createIndex(*statement.createIndex);
    case Statement::Kind::AlterTable:
        return translator.alterTable(*statement.alterTable);
    case Statement::Kind::Drop:
        return translator.drop(*statement.drop);
    default:
        break;
    }
    throw DbException(errors::make(errors::InvalidStatement));
}

} // namespace bx::sql
