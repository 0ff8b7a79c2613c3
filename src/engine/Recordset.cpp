/*
 * Opens a table, a stored definition or a SELECT text as a set of rows, and moves through it,
 * searches it and edits it. open works out a RecordsetDefinition, load fills a Keyset from its
 * rowsSql, and moves go through moveTo, which reads the row into m_row. A keyed recordset holds
 * just row ids and fetches a row when it is visited; otherwise the rows are copied at load and
 * cannot be written. Clones share the definition and the Keyset but have a position and edit
 * buffer of their own. Changes run addNew or edit, then setValue, then update; moving drops them.
 */
#include "engine/Recordset.h"
#include "engine/Connection.h"
#include "engine/Errors.h"
#include "engine/NameIndex.h"
#include "engine/ValueCodec.h"

#include <QSet>
#include <cstring>
#include <sqlite3.h>

namespace bx::engine {

// The order of these columns is the order of the values in m_row, m_buffer and m_changed, so one
// index serves them all and the SELECT that yields a row must list its columns the same way.
struct RecordsetColumn
{
    QString name;                 // as the recordset names it
    DataType type = DataType::Unknown;
    // The declared size that setValue passes on when converting; it stays 0 for a column with no
    // declared table column behind it.
    int size = 0;
    QString base;                 // the base table's column it shows, when updatable
};

// What a recordset and its clones share and never change: where the rows
// come from and how they are read and written.
struct RecordsetDefinition
{
    RecordsetType type = RecordsetType::Dynaset;
    int options = 0;
    // Set by the type or by the option flag. It rules out keys, and with them writing, as well as
    // finds, bookmarks, clones and backward moves.
    bool forwardOnly = false;
    bool keyed = false;           // rows read fresh by row id from baseTable
    // Becomes true only where keyed does, so the writing methods can rely on rowids, baseTable and
    // each column's base being filled.
    bool updatable = false;
    QString findSource;           // the name under which finds select from the source
    QString baseTable;
    std::vector<RecordsetColumn> columns;
    NameIndex columnsByName;
    QString rowsSql;              // keyed: yields the keys; otherwise: yields the rows
    QVariantList rowsValues;
    std::vector<int> keyColumns;  // keyed: columns of rowsSql that give the key
    bool keyIsRowid = true;       // keyColumns hold the row id itself
    QString keyLookupSql;         // otherwise: key values -> row id
    QString fetchSql;             // keyed: one row by row id
    // Kept after opening because each find by criteria translates the source again and needs the
    // values again. The keys must be in lower case, as the lookup lowers the parameter's name.
    QHash<QString, QVariant> parameters;
};

// The rows of a recordset, shared with its clones.
struct Keyset
{
    // Either rowids or rows is filled, never both, and deleted has one flag for each entry of the
    // one in use.
    std::vector<qint64> rowids;       // keyed
    std::vector<QVariantList> rows;   // copies
    std::vector<char> deleted;        // deleted through this recordset or a clone
    // Must equal the number of flags set in deleted; bof, eof and recordCount subtract it instead
    // of scanning.
    int deletedCount = 0;
    QHash<qint64, int> positions;     // row id -> first position, filled when first needed
    bool indexed = false;

    // Counts deleted entries too: a deletion only sets a flag, so the positions held by clones
    // keep pointing at the same rows.
    int size() const { return int(deleted.size()); }
    // Gives -1 for a row id that is not in the set. The first call pays for building the hash;
    // later ones only look up.
    int positionOfRowid(qint64 rowid)
    {
        if (!indexed) {
            positions.reserve(int(rowids.size()));
            // Runs backwards because insert overwrites: with row ids 7, 9, 7 the last write for 7
            // is position 0, the first one.
            for (int i = int(rowids.size()) - 1; i >= 0; --i)
                positions.insert(rowids[size_t(i)], i);
            indexed = true;
        }
        return positions.value(rowid, -1);
    }
    // Puts a new record at the end whatever the sort order, and grows deleted along with rowids,
    // since size() reads deleted.
    void append(qint64 rowid)
    {
        rowids.push_back(rowid);
        deleted.push_back(0);
        if (indexed && !positions.contains(rowid))
            positions.insert(rowid, int(rowids.size()) - 1);
    }
};

namespace {

// Turns a row into one string that is equal only for equal values of the same kind. Text carries
// its length so that neighbours cannot run together: "a", "b" gives T1:aT1:b, while the single
// text "aT1:b" gives T5:aT1:b. Integer 1 and double 1.0 differ (I1; and D1;), and text is compared
// with its case.
QString tupleKey(const QVariantList &values)
{
    QString key;
    for (const QVariant &value : values) {
        if (!value.isValid() || value.isNull())
            key += QLatin1String("N;");
        else if (value.typeId() == QMetaType::LongLong)
            key += QLatin1Char('I') + QString::number(value.toLongLong()) + QLatin1Char(';');
        else if (value.typeId() == QMetaType::Double)
            key += QLatin1Char('D') + QString::number(value.toDouble(), 'g', 17) + QLatin1Char(';');
        else {
            const QString text = value.toString();
            key += QLatin1Char('T') + QString::number(text.size()) + QLatin1Char(':') + text;
        }
    }
    return key;
}

// Compares two stored values for a find on copied rows. Unlike in SQL, Null equals Null; text is
// compared without regard to case, and text never equals a number.
bool storedEqual(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull && bNull;
    const bool aText = a.typeId() == QMetaType::QString;
    const bool bText = b.typeId() == QMetaType::QString;
    if (aText && bText)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    if (aText != bText)
        return false;
    // Both are non-text here, so integer 1 and double 1.0 count as equal.
    return a.toDouble() == b.toDouble();
}

// Makes a plain name of a bracketed one, so " [My Table] " becomes "My Table". Without brackets at
// both ends the source is only trimmed.
QString unbracketed(const QString &source)
{
    const QString trimmed = source.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed;
}

// The column that SQLite's row id goes by in a table (its INTEGER PRIMARY KEY), or empty.
QString rowidAlias(Connection &connection, const QString &table)
{
    const auto statement = connection.cachedStatement(QStringLiteral("SELECT rowid FROM %1").arg(quoted(table)));
    const QString origin = statement->originColumn(0);
    // SQLite reports the declared INTEGER PRIMARY KEY column as the origin of rowid when there is
    // one. Plain rowid means there is none, which callers see as an empty string.
    return origin.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 ? QString() : origin;
}

// Gives one entry per parameter, in the order of the translation. An absent parameter becomes
// nullopt, which keeps it apart from one that was set to Null.
ParameterValues parameterValuesFor(const sql::Translation &translation, const QHash<QString, QVariant> &byName)
{
    ParameterValues values;
    for (const sql::Parameter &parameter : translation.parameters) {
        const auto found = byName.constFind(parameter.name.toLower());
        values.push_back(found == byName.constEnd() ? std::nullopt : std::optional<QVariant>(*found));
    }
    return values;
}

} // namespace

// ---------------------------------------------------------------- opening

Recordset::Recordset(std::shared_ptr<Connection> connection, std::shared_ptr<const RecordsetDefinition> definition)
    : m_connection(std::move(connection)), m_definition(std::move(definition))
{
}

Recordset::~Recordset() = default;

// Tries the source as a table name first, then as the name of a stored definition, and otherwise
// takes it as query text. The result is loaded and stands on its first row; with no rows it stands
// at position 0 with both bof and eof true.
std::unique_ptr<Recordset> Recordset::open(const std::shared_ptr<Connection> &connection, const QString &source,
                                           RecordsetType type, int options, const QHash<QString, QVariant> &parameters)
{
    connection->ensureOpen();
    auto definition = std::make_shared<RecordsetDefinition>();
    definition->type = type;
    definition->options = options;
    definition->parameters = parameters;
    definition->forwardOnly = type == RecordsetType::ForwardOnly || (options & option::ForwardOnly);
    // Forward-only wins over the type, so a Dynaset opened with the ForwardOnly option is read as
    // copies and cannot be updated.
    const bool wantKeys = (type == RecordsetType::Dynaset || type == RecordsetType::Table) && !definition->forwardOnly;
    const bool readOnly = options & option::ReadOnly;

    try {
        const Connection::SchemaCheck check(*connection);
        const QString name = unbracketed(source);
        if (const std::optional<sql::TableInfo> info = connection->table(name)) {
            definition->baseTable = info->name;
            definition->findSource = info->name;
            QStringList columns;
            for (const sql::ColumnInfo &column : info->columns) {
                // The last member is base: a table's columns appear under their own names, so it
                // equals the first.
                definition->columns.push_back({column.name, column.type, column.size, column.name});
                columns << quoted(column.name);
            }
            QStringList order;
            for (const QString &key : connection->primaryKey(info->name))
                order << quoted(key);
            // A table opens in the order of its primary key, or of its row id if it has none.
            const QString orderBy = QStringLiteral(" ORDER BY ") + (order.isEmpty() ? QStringLiteral("rowid") : order.join(", "));
            if (wantKeys) {
                definition->keyed = true;
                definition->updatable = !readOnly;
                definition->rowsSql = "SELECT rowid FROM " + quoted(info->name) + orderBy;
                // rowsSql selects nothing but the row id, so the key is its column 0 and
                // keyIsRowid keeps its default of true.
                definition->keyColumns = {0};
                definition->fetchSql = "SELECT " + columns.join(", ") + " FROM " + quoted(info->name) + " WHERE rowid = ?";
            } else {
                // Here keyed and updatable stay false, and load copies every row.
                definition->rowsSql = "SELECT " + columns.join(", ") + " FROM " + quoted(info->name) + orderBy;
            }
        } else {
            const auto stored = connection->storedDefinition(name);
            const QString text = stored ? stored->text : source;
            // Finds select from this name in brackets, so a query given as text needs a name as
            // well.
            definition->findSource = stored ? stored->name : connection->sourceName(source);
            const sql::Translation translation = connection->translation(text);
            // Only a SELECT can be opened; an action query raises here, before any of its
            // statements is prepared.
            if (translation.kind != sql::StatementKind::Select || translation.statements.isEmpty())
                raise(err::InvalidOperation);
            const QVariantList values =
                connection->placeholderValues(translation, parameterValuesFor(translation, parameters));
            // The columns' tables, each read once (not once a column).
            QHash<QString, std::optional<sql::TableInfo>> tables;
            // The reference points into the hash, where a later insert may move the entry, so use
            // it before asking for another table. A table that is not found is remembered too, as
            // nullopt.
            const auto tableNamed = [&](const QString &table) -> const std::optional<sql::TableInfo> & {
                const QString key = table.toLower();
                auto found = tables.find(key);
                if (found == tables.end())
                    found = tables.insert(key, connection->table(table));
                return *found;
            };
            const std::shared_ptr<Statement> prepared = connection->cachedStatement(translation.statements.first());
            const Statement &statement = *prepared;
            const int count = statement.columnCount();
            QString baseTable;
            // Stays true only if every column comes straight from one and the same table. A
            // computed column or a second table clears it, and the recordset is then read as
            // copies.
            bool singleTable = count > 0;
            std::vector<QString> origins;
            for (int i = 0; i < count; ++i) {
                RecordsetColumn column;
                // The translated names are used only when there is one for each column; otherwise
                // a name could land on the wrong column.
                column.name = translation.columnNames.size() == count ? translation.columnNames.at(i)
                                                                      : statement.columnName(i);
                if (size_t(i) < translation.columnTypes.size())
                    column.type = translation.columnTypes[size_t(i)];
                const QString originTable = statement.originTable(i);
                const QString originColumn = statement.originColumn(i);
                // An empty origin means the column is an expression, which cannot be written back.
                if (originTable.isEmpty()
                    || (!baseTable.isEmpty() && baseTable.compare(originTable, Qt::CaseInsensitive) != 0))
                    singleTable = false;
                if (!originTable.isEmpty()) {
                    if (baseTable.isEmpty())
                        baseTable = originTable;
                    if (const auto &info = tableNamed(originTable)) {
                        for (const sql::ColumnInfo &declared : info->columns) {
                            if (declared.name.compare(originColumn, Qt::CaseInsensitive) == 0) {
                                // A type given by the translation wins over the declared one,
                                // while the size comes from the declaration in either case.
                                if (column.type == DataType::Unknown)
                                    column.type = declared.type;
                                column.size = declared.size;
                            }
                        }
                    }
                }
                origins.push_back(originColumn);
                definition->columns.push_back(column);
            }
            definition->rowsSql = translation.statements.first();
            definition->rowsValues = values;
            // A dynaset on one table whose rows can be named by key is read fresh and written back by row id.
            if (wantKeys && singleTable && tableNamed(baseTable)) {
                // Looks for a way to name each row: first by the column that is the row id itself,
                // then by the complete primary key. If neither is among the columns, the query
                // stays unkeyed.
                const QString alias = rowidAlias(*connection, baseTable);
                const QStringList primaryKey = connection->primaryKey(baseTable);
                std::vector<int> keyColumns;
                bool keyIsRowid = false;
                if (!alias.isEmpty()) {
                    for (int i = 0; i < count && keyColumns.empty(); ++i)
                        if (origins[size_t(i)].compare(alias, Qt::CaseInsensitive) == 0)
                            keyColumns.push_back(i), keyIsRowid = true;
                }
                // keyColumns follows the order of the primary key, not of the output, because the
                // terms below bind in that order. With key (a, b) and output b, a it becomes {1,
                // 0}.
                if (keyColumns.empty() && !primaryKey.isEmpty()) {
                    QStringList terms;
                    for (const QString &key : primaryKey) {
                        for (int i = 0; i < count; ++i) {
                            if (origins[size_t(i)].compare(key, Qt::CaseInsensitive) == 0) {
                                keyColumns.push_back(i);
                                break;
                            }
                        }
                        terms << quoted(key) + " = ?";
                    }
                    // Part of a key may fit several rows. With key (a, b) and only b selected
                    // there is one column for two terms, so the list is emptied and the rows are
                    // copied instead.
                    if (keyColumns.size() != size_t(primaryKey.size()))
                        keyColumns.clear();
                    definition->keyLookupSql = "SELECT rowid FROM " + quoted(baseTable) + " WHERE " + terms.join(" AND ");
                }
                if (!keyColumns.empty()) {
                    QStringList columns;
                    for (int i = 0; i < count; ++i) {
                        // For a query, base is filled only here, once it is certain that every
                        // column belongs to the one table.
                        definition->columns[size_t(i)].base = origins[size_t(i)];
                        columns << quoted(origins[size_t(i)]);
                    }
                    definition->keyed = true;
                    definition->updatable = !readOnly;
                    definition->baseTable = tableNamed(baseTable)->name;
                    definition->keyColumns = keyColumns;
                    definition->keyIsRowid = keyIsRowid;
                    definition->fetchSql = "SELECT " + columns.join(", ") + " FROM " + quoted(definition->baseTable)
                                           + " WHERE rowid = ?";
                }
            }
        }
    } catch (const SqliteFailure &failure) {
        throw DbException(connection->mapFailure(failure, sql::StatementKind::Select, {}));
    }

    // Has to wait until columns is complete, whichever branch filled it, as it stores positions in
    // that list.
    for (int i = 0; i < int(definition->columns.size()); ++i)
        definition->columnsByName.add(definition->columns[size_t(i)].name, i);

    // From here the definition is shared as const; clones rely on it not changing.
    auto recordset = std::unique_ptr<Recordset>(new Recordset(connection, definition));
    recordset->m_keys = std::make_shared<Keyset>();
    recordset->load();
    recordset->moveTo(recordset->liveFrom(0, 1));
    return recordset;
}

// Appends to m_keys, so the caller must put an empty Keyset there first, as open and requery do.
void Recordset::load()
{
    const RecordsetDefinition &definition = *m_definition;
    Keyset &keys = *m_keys;
    try {
        const std::shared_ptr<Statement> prepared = m_connection->cachedStatement(definition.rowsSql);
        Statement &rows = *prepared;
        rows.bind(definition.rowsValues);
        if (definition.keyed) {
            // Stays null when the key column already holds the row id, and the loop then reads it
            // directly.
            std::shared_ptr<Statement> lookup;
            if (!definition.keyIsRowid && !definition.keyLookupSql.isEmpty())
                lookup = m_connection->cachedStatement(definition.keyLookupSql);
            while (rows.step()) {
                if (!lookup) {
                    keys.rowids.push_back(rows.value(definition.keyColumns.front()).toLongLong());
                    continue;
                }
                QVariantList keyValues;
                for (int column : definition.keyColumns)
                    keyValues << rows.value(column);
                lookup->bind(keyValues);
                // A key that finds no row adds no entry, so the recordset can be shorter than the
                // query's result.
                if (lookup->step())
                    keys.rowids.push_back(lookup->value(0).toLongLong());
            }
            // Done last because size() counts these flags; until then the recordset still looks
            // empty.
            keys.deleted.assign(keys.rowids.size(), 0);
        } else {
            const int count = rows.columnCount();
            while (rows.step()) {
                QVariantList row;
                row.reserve(count);
                for (int i = 0; i < count; ++i)
                    row << rows.value(i);
                keys.rows.push_back(std::move(row));
            }
            keys.deleted.assign(keys.rows.size(), 0);
        }
    } catch (const SqliteFailure &failure) {
        throw DbException(m_connection->mapFailure(failure, sql::StatementKind::Select, {}));
    }
}

// ---------------------------------------------------------------- state

RecordsetType Recordset::type() const { return m_definition->type; }
int Recordset::options() const { return m_definition->options; }
bool Recordset::updatable() const { return m_definition->updatable; }

// Affects this recordset alone: the Keyset is left as it is, so clones go on working.
void Recordset::close()
{
    m_closed = true;
    m_fetch.reset();
    m_editMode = EditNone;
}

void Recordset::checkUsable() const
{
    if (m_closed)
        raise(err::ObjectClosed);
    m_connection->ensureOpen();
}

void Recordset::checkScrollable() const
{
    if (m_definition->forwardOnly)
        raise(err::NotSupported);
}

void Recordset::checkWritable() const
{
    if (!m_definition->updatable)
        raise(err::ReadOnly);
}

// The range is tested first because the position indexes deleted. m_rowMissing tells of a row that
// was gone from the table when it was last read, although nobody deleted it through this set.
void Recordset::checkCurrent() const
{
    if (m_position < 0 || m_position >= rowCount())
        raise(err::NoCurrentRecord);
    if (m_keys->deleted[size_t(m_position)] || m_rowMissing)
        raise(err::RecordDeleted);
}

int Recordset::rowCount() const
{
    return m_keys ? m_keys->size() : 0;
}

// Walks from position over deleted entries in the direction of step. It ends on a live row, on -1
// before the start, or on rowCount() past the end. With four rows and the last two deleted,
// liveFrom(2, 1) gives 4 and liveFrom(3, -1) gives 1.
int Recordset::liveFrom(int position, int step) const
{
    const int count = rowCount();
    while (position >= 0 && position < count && m_keys->deleted[size_t(position)])
        position += step;
    return position < 0 ? -1 : std::min(position, count);
}

// Wraps the read transaction that lasts as long as the Reading that holds it.
struct Recordset::Reading::Held
{
    explicit Held(const Connection &connection) : transaction(connection) {}
    Connection::ReadTransaction transaction;
};

Recordset::Reading::Reading(const Recordset &rows) : m_held(std::make_unique<Held>(*rows.m_connection)) {}

// Defined after Held, since deleting a Held needs its complete type.
Recordset::Reading::~Reading() = default;

// Does not raise when there is no row to read. Before the start and past the end m_row is just
// left empty, and a row that has vanished only sets m_rowMissing, so moving onto it works and
// checkCurrent raises when a value is asked for.
void Recordset::readCurrent()
{
    m_row.clear();
    m_rowMissing = false;
    if (m_position < 0 || m_position >= rowCount())
        return;
    if (!m_definition->keyed) {
        m_row = m_keys->rows[size_t(m_position)];
        return;
    }
    try {
        if (!m_fetch)
            m_fetch = m_connection->cachedStatement(m_definition->fetchSql);
        m_fetch->bind({QVariant(m_keys->rowids[size_t(m_position)])});
        if (m_fetch->step()) {
            for (int i = 0; i < m_fetch->columnCount(); ++i)
                m_row << m_fetch->value(i);
        } else {
            m_rowMissing = true;
        }
        // The step stopped on a row, not at the end. Without the reset the statement would stay
        // active and hold SQLite's read open between moves.
        m_fetch->reset();
    } catch (const SqliteFailure &failure) {
        throw DbException(m_connection->mapFailure(failure, sql::StatementKind::Select, m_definition->baseTable));
    }
}

// Takes the position as given, where -1 means before the first row and rowCount() past the last. A
// pending edit or new record is dropped without an error.
void Recordset::moveTo(int position)
{
    discardPending();
    m_position = position;
    readCurrent();
}

void Recordset::discardPending()
{
    m_editMode = EditNone;
    m_buffer.clear();
    m_changed.clear();
}

// True as well when every row has been deleted, wherever the position stands. After deleting one
// row of several, both this and eof stay false although that record can no longer be read.
bool Recordset::bof() const
{
    return rowCount() - (m_keys ? m_keys->deletedCount : 0) == 0 || m_position < 0;
}

bool Recordset::eof() const
{
    return rowCount() - (m_keys ? m_keys->deletedCount : 0) == 0 || m_position >= rowCount();
}

// The full count from the start, not the number of rows visited so far. Rows removed from the
// table by other means still count until requery.
int Recordset::recordCount() const
{
    return recording(m_connection->errors(), [&] {
        checkUsable();
        return rowCount() - m_keys->deletedCount;
    });
}

// ---------------------------------------------------------------- moves

void Recordset::moveFirst()
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        // A forward-only recordset accepts this only while it has not yet left its first row.
        if (m_definition->forwardOnly && m_position > 0)
            raise(err::NotSupported);
        const int first = liveFrom(0, 1);
        if (first >= rowCount())
            raise(err::NoCurrentRecord);
        moveTo(first);
    });
}

void Recordset::moveLast()
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        checkScrollable();
        // On an empty recordset the start is already -1, which liveFrom returns as it is.
        const int last = liveFrom(rowCount() - 1, -1);
        if (last < 0)
            raise(err::NoCurrentRecord);
        moveTo(last);
    });
}

void Recordset::moveNext()
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        // Stepping off the last row is allowed and lands on rowCount(); only the next call raises.
        if (eof())
            raise(err::NoCurrentRecord);
        moveTo(liveFrom(m_position + 1, 1));
    });
}

void Recordset::movePrevious()
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        checkScrollable();
        if (bof())
            raise(err::NoCurrentRecord);
        // Past the end of five rows the position is 5, so this starts at row 4. From row 0 it
        // lands on -1 without an error, and the next call raises.
        moveTo(liveFrom(std::min(m_position, rowCount()) - 1, -1));
    });
}

// ---------------------------------------------------------------- fields

int Recordset::fieldCount() const
{
    return int(m_definition->columns.size());
}

QStringList Recordset::fieldNames() const
{
    QStringList names;
    for (const RecordsetColumn &column : m_definition->columns)
        names << column.name;
    return names;
}

// Raises for an unknown name instead of returning -1, so callers can index with the result
// unchecked.
int Recordset::columnIndex(const QString &name) const
{
    const int index = m_definition->columnsByName.indexOf(name);
    if (index < 0)
        raise(err::ItemNotFound);
    return index;
}

DataType Recordset::fieldType(const QString &name) const
{
    return recording(m_connection->errors(), [&] { return m_definition->columns[size_t(columnIndex(name))].type; });
}

QVariant Recordset::value(const QString &name) const
{
    return recording(m_connection->errors(), [&] { return value(columnIndex(name)); });
}

QVariant Recordset::value(int index) const
{
    return recording(m_connection->errors(), [&] {
        checkUsable();
        if (index < 0 || index >= fieldCount())
            raise(err::ItemNotFound);
        const DataType type = m_definition->columns[size_t(index)].type;
        // During an edit or addNew the unsaved buffer is what is read. This comes before
        // checkCurrent because a new record can be started where there is no current one.
        if (m_editMode != EditNone)
            return fromStored(m_buffer.value(index), type);
        checkCurrent();
        return fromStored(m_row.value(index), type);
    });
}

// Reports a row missing from the table only as of the last read; it does not look again.
bool Recordset::isDeleted() const
{
    return m_position >= 0 && m_position < rowCount() && (m_keys->deleted[size_t(m_position)] || m_rowMissing);
}

void Recordset::setValue(const QString &name, const QVariant &value)
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        const int index = columnIndex(name);
        if (m_editMode == EditNone)
            raise(err::UpdateWithoutEdit);
        const RecordsetColumn &column = m_definition->columns[size_t(index)];
        // The buffer holds the stored form, so conversion takes place here and not in update, and
        // value() converts back when reading.
        m_buffer[index] = toStoredAs(value, column.type, column.size, err::ConversionError);
        // Marked even when the new value equals the old one, so the column will be written.
        m_changed[size_t(index)] = true;
    });
}

// ---------------------------------------------------------------- finds

std::function<bool(int)> Recordset::criteriaMatcher(const QString &criteria) const
{
    const RecordsetDefinition &definition = *m_definition;
    // Runs the criteria once as a query over the recordset's source and gathers what matched. The
    // returned function only tests whether the row at a position is among those, which keeps the
    // recordset's own order of rows.
    const QString text = QStringLiteral("SELECT * FROM [%1] WHERE %2").arg(definition.findSource, criteria);
    const sql::Translation translation = m_connection->translation(text);
    const QVariantList values =
        m_connection->placeholderValues(translation, parameterValuesFor(translation, definition.parameters));
    sqlite3 *db = m_connection->db();
    try {
        const std::shared_ptr<Statement> prepared = m_connection->cachedStatement(translation.statements.value(0));
        Statement &matches = *prepared;
        matches.bind(values);
        if (definition.keyed) {
            // The matching rows named by row id, through the base table's key where it is there.
            const QString alias = rowidAlias(*m_connection, definition.baseTable);
            const QStringList primaryKey = m_connection->primaryKey(definition.baseTable);
            int aliasColumn = -1;
            std::vector<int> keyColumns;
            for (int i = 0; i < matches.columnCount(); ++i) {
                if (matches.originTable(i).compare(definition.baseTable, Qt::CaseInsensitive) != 0)
                    continue;
                if (!alias.isEmpty() && matches.originColumn(i).compare(alias, Qt::CaseInsensitive) == 0)
                    aliasColumn = i;
            }
            for (const QString &key : primaryKey)
                for (int i = 0; i < matches.columnCount(); ++i)
                    if (matches.originColumn(i).compare(key, Qt::CaseInsensitive) == 0) {
                        keyColumns.push_back(i);
                        break;
                    }
            // Going by key needs the row id's column or every column of the primary key in the
            // result; otherwise whole rows are compared further down.
            if (aliasColumn >= 0 || (!primaryKey.isEmpty() && keyColumns.size() == size_t(primaryKey.size()))) {
                QStringList terms;
                for (const QString &key : primaryKey)
                    terms << quoted(key) + " = ?";
                std::unique_ptr<Statement> lookup;
                // Needed only on the primary key route; with the alias present the row id is read
                // straight from the result.
                if (aliasColumn < 0)
                    lookup = std::make_unique<Statement>(
                        db, "SELECT rowid FROM " + quoted(definition.baseTable) + " WHERE " + terms.join(" AND "));
                // Shared so that the set outlives this call and copies of the returned function do
                // not copy it.
                auto rowids = std::make_shared<QSet<qint64>>();
                while (matches.step()) {
                    if (aliasColumn >= 0) {
                        rowids->insert(matches.value(aliasColumn).toLongLong());
                        continue;
                    }
                    QVariantList keyValues;
                    for (int column : keyColumns)
                        keyValues << matches.value(column);
                    lookup->bind(keyValues);
                    while (lookup->step())
                        rowids->insert(lookup->value(0).toLongLong());
                }
                auto keys = m_keys;
                // Captures the Keyset itself and not the recordset, and expects a position within
                // it, which find ensures.
                return [keys, rowids](int position) { return rowids->contains(keys->rowids[size_t(position)]); };
            }
        }
        // No key to go by: a row matches when all its values are those of a matching row.
        auto wanted = std::make_shared<QSet<QString>>();
        while (matches.step()) {
            QVariantList row;
            for (int i = 0; i < matches.columnCount(); ++i)
                row << matches.value(i);
            // Equal rows collapse into one key, so of two identical rows both match even if only
            // one was found.
            wanted->insert(tupleKey(row));
        }
        auto keys = m_keys;
        if (!definition.keyed)
            return [keys, wanted](int position) { return wanted->contains(tupleKey(keys->rows[size_t(position)])); };
        // The matcher owns this statement, which therefore lives as long as the matcher does.
        auto fetch = std::make_shared<Statement>(db, definition.fetchSql);
        return [keys, wanted, fetch](int position) {
            // The Keyset holds no values for keyed rows, so each position tried costs a fetch.
            fetch->bind({QVariant(keys->rowids[size_t(position)])});
            QVariantList row;
            if (fetch->step())
                for (int i = 0; i < fetch->columnCount(); ++i)
                    row << fetch->value(i);
            fetch->reset();
            // A row that is gone from the table leaves the list empty and never matches.
            return !row.isEmpty() && wanted->contains(tupleKey(row));
        };
    } catch (const SqliteFailure &failure) {
        throw DbException(m_connection->mapFailure(failure, sql::StatementKind::Select, {}));
    }
}

// Converts the wanted value to the column's stored form once. Copied rows are then compared by
// storedEqual, while for keyed ones SQLite compares, under the column's own collation, and the
// matching row ids are collected up front.
std::function<bool(int)> Recordset::valueMatcher(const QString &columnName, const QVariant &value) const
{
    const int index = columnIndex(columnName);
    const RecordsetColumn &column = m_definition->columns[size_t(index)];
    const QVariant wanted = toStoredAs(value, column.type, 0, err::TypeMismatch);
    auto keys = m_keys;
    if (!m_definition->keyed)
        return [keys, index, wanted](int position) { return storedEqual(keys->rows[size_t(position)].value(index), wanted); };
    try {
        // In SQL "= NULL" matches no row, so Null needs IS NULL, which has no placeholder and
        // hence binds nothing.
        const bool isNull = !wanted.isValid() || wanted.isNull();
        Statement matches(m_connection->db(), "SELECT rowid FROM " + quoted(m_definition->baseTable) + " WHERE "
                                                  + quoted(column.base) + (isNull ? " IS NULL" : " = ?"));
        matches.bind(isNull ? QVariantList() : QVariantList{wanted});
        auto rowids = std::make_shared<QSet<qint64>>();
        while (matches.step())
            rowids->insert(matches.value(0).toLongLong());
        return [keys, rowids](int position) { return rowids->contains(keys->rowids[size_t(position)]); };
    } catch (const SqliteFailure &failure) {
        throw DbException(m_connection->mapFailure(failure, sql::StatementKind::Select, {}));
    }
}

// Tries positions in turn and moves to the first that matches. Without a match only m_noMatch
// changes: the position and any pending edit stay as they were.
void Recordset::find(Direction direction, const std::function<bool(int)> &matches)
{
    const int count = rowCount();
    int start = 0;
    int step = 1;
    switch (direction) {
    case Direction::First:
        break;
    case Direction::Last:
        start = count - 1;
        step = -1;
        break;
    case Direction::Next:
        // Starts beyond the current row, so repeated calls advance instead of finding the same row
        // again.
        start = m_position < 0 ? 0 : m_position + 1;
        break;
    case Direction::Previous:
        // Past the end of five rows this starts at 4; on row 0 it starts at -1 and the loop does
        // not run.
        start = std::min(m_position, count) - 1;
        step = -1;
        break;
    }
    for (int position = start; position >= 0 && position < count; position += step) {
        // The deleted flag goes first, which spares the matcher, and the fetch it may make, for
        // rows that cannot be a result.
        if (!m_keys->deleted[size_t(position)] && matches(position)) {
            m_noMatch = false;
            moveTo(position);
            return;
        }
    }
    m_noMatch = true;
}

void Recordset::findFirst(const QString &criteria)
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        checkScrollable();
        // The matcher is built before the search begins, so criteria that fail raise with the
        // position and m_noMatch unchanged.
        find(Direction::First, criteriaMatcher(criteria));
    });
}

void Recordset::findNext(const QString &criteria)
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        checkScrollable();
        find(Direction::Next, criteriaMatcher(criteria));
    });
}

void Recordset::findPrevious(const QString &criteria)
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        checkScrollable();
        find(Direction::Previous, criteriaMatcher(criteria));
    });
}

void Recordset::findLast(const QString &criteria)
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        checkScrollable();
        find(Direction::Last, criteriaMatcher(criteria));
    });
}

void Recordset::findFirst(const QString &column, const QVariant &value)
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        checkScrollable();
        // An unknown column name raises even when there are no rows, since the matcher is made
        // first.
        find(Direction::First, valueMatcher(column, value));
    });
}

void Recordset::findNext(const QString &column, const QVariant &value)
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        checkScrollable();
        find(Direction::Next, valueMatcher(column, value));
    });
}

// ---------------------------------------------------------------- bookmarks, clones, requery

QByteArray Recordset::bookmarkAt(int position) const
{
    // A bookmark is a kind letter and the raw bytes of a number: nine bytes with the row id when
    // keyed, five with the position otherwise. The row id still names its row after a requery,
    // whereas a position may then show another one.
    QByteArray bookmark;
    if (m_definition->keyed) {
        const qint64 rowid = m_keys->rowids[size_t(position)];
        bookmark.append('K');
        bookmark.append(reinterpret_cast<const char *>(&rowid), sizeof rowid);
    } else {
        const qint32 index = position;
        bookmark.append('P');
        bookmark.append(reinterpret_cast<const char *>(&index), sizeof index);
    }
    return bookmark;
}

// The inverse of bookmarkAt. Letter and length must both fit this recordset's kind; anything else,
// or a row id that is not in the set, gives -1.
int Recordset::positionOf(const QByteArray &bookmark) const
{
    if (m_definition->keyed && bookmark.size() == 1 + int(sizeof(qint64)) && bookmark.at(0) == 'K') {
        qint64 rowid = 0;
        // Copied bytewise because the number starts at offset 1 and need not be aligned.
        std::memcpy(&rowid, bookmark.constData() + 1, sizeof rowid);
        return m_keys->positionOfRowid(rowid);
    }
    if (!m_definition->keyed && bookmark.size() == 1 + int(sizeof(qint32)) && bookmark.at(0) == 'P') {
        qint32 index = 0;
        std::memcpy(&index, bookmark.constData() + 1, sizeof index);
        return index >= 0 && index < rowCount() ? index : -1;
    }
    return -1;
}

QByteArray Recordset::bookmark() const
{
    return recording(m_connection->errors(), [&] {
        checkUsable();
        checkScrollable();
        // Only the range is checked, so the bookmark of a deleted record can still be taken.
        if (m_position < 0 || m_position >= rowCount())
            raise(err::NoCurrentRecord);
        return bookmarkAt(m_position);
    });
}

void Recordset::setBookmark(const QByteArray &bookmark)
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        checkScrollable();
        const int position = positionOf(bookmark);
        if (position < 0)
            raise(err::InvalidBookmark);
        // Moving onto a deleted record succeeds; reading a value there is what raises.
        moveTo(position);
    });
}

// Raises until the first update has succeeded. It does not check that the recordset is open, so it
// still answers after close.
QByteArray Recordset::lastModified() const
{
    return recording(m_connection->errors(), [&] {
        if (m_lastModified.isEmpty())
            raise(err::NoCurrentRecord);
        return m_lastModified;
    });
}

QVariant Recordset::lastInsertId() const
{
    return m_lastInsertId;
}

std::unique_ptr<Recordset> Recordset::clone() const
{
    return recording(m_connection->errors(), [&] {
        checkUsable();
        checkScrollable();
        auto copy = std::unique_ptr<Recordset>(new Recordset(m_connection, m_definition));
        // Sharing the Keyset makes records added or deleted through one appear so in the other.
        copy->m_keys = m_keys;
        // A clone has no current record until it is moved, and it does not take over a pending
        // edit.
        copy->m_position = -1;
        return copy;
    });
}

void Recordset::requery()
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        discardPending();
        // A new Keyset, not a cleared one: clones keep the old rows and their positions, and from
        // here on the two no longer see each other's additions and deletions.
        m_keys = std::make_shared<Keyset>();
        load();
        moveTo(liveFrom(0, 1));
    });
}

// ---------------------------------------------------------------- changes

void Recordset::addNew()
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        checkWritable();
        discardPending();
        // update returns here after the insert, so adding does not lose the caller's place.
        m_positionBeforeAdd = m_position;
        m_editMode = EditAdd;
        const size_t count = m_definition->columns.size();
        // Starts with every value Null and unmarked. Columns never set stay out of the INSERT and
        // get the table's defaults.
        m_buffer = QVariantList(int(count));
        m_changed.assign(count, false);
        for (size_t i = 0; i < count; ++i) {
            if (m_definition->columns[i].type == DataType::Boolean) {
                m_buffer[int(i)] = QVariant(qint64(0)); // Yes/No is never Null
                // Marked as changed so that the INSERT writes the 0; unmarked, the column would be
                // left to the table's default.
                m_changed[i] = true;
            }
        }
    });
}

void Recordset::edit()
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        checkWritable();
        discardPending();
        readCurrent(); // edit what the file holds now
        // Has to follow readCurrent, which finds out whether the row still exists.
        checkCurrent();
        m_editMode = EditInProgress;
        m_buffer = m_row;
        m_changed.assign(m_definition->columns.size(), false);
    });
}

void Recordset::update()
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        if (m_editMode == EditNone)
            raise(err::UpdateWithoutEdit);
        checkWritable();
        const RecordsetDefinition &definition = *m_definition;
        QStringList names;
        QVariantList values;
        // Only columns that were set are written, so changes made elsewhere to the other columns
        // are not overwritten.
        for (size_t i = 0; i < definition.columns.size(); ++i) {
            if (m_changed[i]) {
                names << quoted(definition.columns[i].base);
                values << m_buffer.value(int(i));
            }
        }
        const QString table = quoted(definition.baseTable);
        if (m_editMode == EditInProgress) {
            if (!names.isEmpty()) {
                const qint64 rowid = m_keys->rowids[size_t(m_position)];
                // Goes last because its placeholder, the one in WHERE, comes after those of SET.
                // For columns a and b the joined text reads a = ?, b = ? WHERE rowid = ?.
                values << QVariant(rowid);
                const int changed = m_connection->runWrite(
                    "UPDATE " + table + " SET " + names.join(" = ?, ") + " = ? WHERE rowid = ?", values,
                    sql::StatementKind::Update, definition.baseTable);
                // No row changed means it has gone from the table. The raise comes before
                // discardPending, so the edit is still pending afterwards.
                if (changed == 0)
                    raise(err::RecordDeleted);
            }
            // Set even when no column was changed and nothing was written.
            m_lastModified = bookmarkAt(m_position);
            discardPending();
            // m_row still holds the values from before the edit until it is read again.
            readCurrent();
            return;
        }
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        // SQLite does not accept an empty column list, so a record with nothing set needs the
        // DEFAULT VALUES form.
        m_connection->runWrite(names.isEmpty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                               : "INSERT INTO " + table + " (" + names.join(", ") + ") VALUES ("
                                                     + marks.join(", ") + ")",
                               values, sql::StatementKind::Insert, definition.baseTable);
        // Read before anything else is written, as the next insert on this connection would
        // replace it.
        const qint64 rowid = sqlite3_last_insert_rowid(m_connection->db());
        m_keys->append(rowid);
        m_lastModified = bookmarkAt(rowCount() - 1);
        m_lastInsertId = QVariant(rowid);
        // The first Counter column supplies the id reported to the caller; without one the row id
        // stands.
        for (const RecordsetColumn &column : definition.columns) {
            if (column.type != DataType::Counter)
                continue;
            Statement counter(m_connection->db(), "SELECT " + quoted(column.base) + " FROM " + table + " WHERE rowid = ?");
            counter.bind({QVariant(rowid)});
            if (counter.step())
                m_lastInsertId = fromStored(counter.value(0), DataType::Counter);
            break;
        }
        // For a table without a Counter, a row id of 42 is given as an int, while 3000000000 does
        // not fit and stays 64-bit.
        if (m_lastInsertId.typeId() == QMetaType::LongLong && rowid <= std::numeric_limits<int>::max())
            m_lastInsertId = QVariant(int(rowid));
        discardPending();
        // The new record does not become the current one; setBookmark with lastModified goes to
        // it.
        m_position = m_positionBeforeAdd;
        readCurrent();
    });
}

void Recordset::cancelUpdate()
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        if (m_editMode == EditNone)
            raise(err::UpdateWithoutEdit);
        // The position and m_row were not touched by the edit, so the current record reads as
        // before.
        discardPending();
    });
}

void Recordset::deleteRecord()
{
    recording(m_connection->errors(), [&] {
        checkUsable();
        checkWritable();
        discardPending();
        // Also refuses a row already flagged as deleted, so deletedCount cannot count it twice.
        checkCurrent();
        const int changed = m_connection->runWrite("DELETE FROM " + quoted(m_definition->baseTable) + " WHERE rowid = ?",
                                                   {QVariant(m_keys->rowids[size_t(m_position)])},
                                                   sql::StatementKind::Delete, m_definition->baseTable);
        // Raises before the flag is set, so a row that something else removed is not counted as
        // deleted here.
        if (changed == 0)
            raise(err::RecordDeleted);
        // The entry is flagged, not erased, and the position stays on it: reading now raises,
        // while moveNext goes on to the next live row.
        m_keys->deleted[size_t(m_position)] = 1;
        ++m_keys->deletedCount;
    });
}

} // namespace bx::engine
