#include "engine/sql/DataDefinition.h"
#include "engine/sql/Translator.h"

#include <sqlite3.h>

namespace bx::sql {

// Returns the first match, or nullptr. The pointer leads into columns, so it holds only until that
// list changes.
const ColumnInfo *TableInfo::column(const QString &name) const
{
    for (const ColumnInfo &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const IndexInfo *TableInfo::index(const QString &name) const
{
    for (const IndexInfo &i : indexes) {
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    }
    return nullptr;
}

namespace {

// One prepared statement, finalized when it goes out of scope.
class Query
{
public:
    // A failed prepare leaves m_stmt null, and next() then reports no rows, so a caller sees an
    // error and an empty result alike.
    Query(sqlite3 *db, const char *sql, const QString &argument)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            m_stmt = nullptr;
            return;
        }
        const QByteArray utf8 = argument.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is gone when the constructor
        // returns.
        sqlite3_bind_text(m_stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    ~Query() { sqlite3_finalize(m_stmt); }
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    bool next() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }
    // Needs a next() that returned true. SQL NULL becomes a null QString. The text is fetched
    // before its byte count, so the count is that of the UTF-8 form.
    QString text(int column) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    int integer(int column) const { return sqlite3_column_int(m_stmt, column); }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// The names the table's CREATE text gives its constraints (SQLite keeps them
// only in that text): primary key, foreign keys and CHECKs.
struct DeclaredConstraints
{
    QString primaryKeyName;
    QList<ForeignKeyInfo> foreignKeys;
    QStringList checks;
};

// A string literal has neither flag set, so a parenthesis or comma inside it is never taken for
// structure.
struct SqlToken
{
    // Quoted names are stored without their quotes, string literals with them.
    QString text;
    bool name = false;   // a bare or quoted name
    bool symbol = false;
};

std::vector<SqlToken> scan(const QString &sql)
{
    std::vector<SqlToken> tokens;
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString value;
            int j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    // A doubled quote stands for one quote inside the name: "a""b" gives a"b.
                    // Brackets have no such escape, so the first ] closes.
                    if (close != u']' && j + 1 < n && sql[j + 1] == close) {
                        value += close;
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += sql[j++];
            }
            tokens.push_back({value, true, false});
            i = j + 1;
        } else if (c == u'\'') {
            int j = i + 1;
            // Stops at a quote that no second quote follows. In 'it''s' the inner pair is stepped
            // over as one unit and j ends on the last quote.
            while (j < n && !(sql[j] == u'\'' && (j + 1 >= n || sql[j + 1] != u'\'')))
                j += sql[j] == u'\'' ? 2 : 1;
            tokens.push_back({sql.mid(i, j - i + 1), false, false});
            i = j + 1;
        } else if (c.isLetterOrNumber() || c == u'_') {
            int j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$'))
                ++j;
            // Digits come this way too, so the 100 of a declared size is flagged as a name. A $
            // may continue a word but not start one.
            tokens.push_back({sql.mid(i, j - i), true, false});
            i = j;
        } else {
            tokens.push_back({QString(c), false, true});
            ++i;
        }
    }
    return tokens;
}

bool isWord(const SqlToken &t, const char *word)
{
    return t.name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Picks up only constraints introduced by CONSTRAINT and a name. For (a INT, CONSTRAINT f FOREIGN
// KEY (a) REFERENCES t (id)) the second element yields a foreign key f from a to t, column id.
DeclaredConstraints readConstraints(const QString &sql)
{
    DeclaredConstraints result;
    const std::vector<SqlToken> tokens = scan(sql);
    size_t i = 0;
    // Skips CREATE TABLE and the table's name. Without an opening parenthesis i runs past the end
    // and the result stays empty.
    while (i < tokens.size() && !(tokens[i].symbol && tokens[i].text == u"("))
        ++i;
    ++i;
    // The elements of the definition, split at commas outside parentheses.
    while (i < tokens.size()) {
        size_t end = i;
        int depth = 0;
        // Finds the end of one element. In "a DECIMAL(10, 2), b INT" the first comma is met at
        // depth 1 and passed over, the second at depth 0 ends the element. The closing parenthesis
        // of the whole list is the one met at depth 0; any other lowers the depth as part of the
        // test.
        while (end < tokens.size()) {
            const SqlToken &t = tokens[end];
            if (t.symbol && t.text == u"(")
                ++depth;
            else if (t.symbol && t.text == u")" && depth-- == 0)
                break;
            else if (t.symbol && t.text == u"," && depth == 0)
                break;
            ++end;
        }
        const bool tableConstraint = i < end
            && (isWord(tokens[i], "CONSTRAINT") || isWord(tokens[i], "PRIMARY") || isWord(tokens[i], "FOREIGN")
                || isWord(tokens[i], "CHECK") || isWord(tokens[i], "UNIQUE"));
        // A column definition begins with the column's name, which a REFERENCES written inline
        // needs below because it does not repeat it.
        const QString columnName = !tableConstraint && i < end ? tokens[i].text : QString();
        // The whole element is searched, as one column may carry several named constraints, say a
        // primary key and a reference.
        for (size_t k = i; k < end; ++k) {
            if (!isWord(tokens[k], "CONSTRAINT") || k + 2 >= end)
                continue;
            const QString name = tokens[k + 1].text;
            size_t m = k + 2;
            // Collects the names of a parenthesised list and leaves m after the closing
            // parenthesis. Without an opening parenthesis it changes nothing, so a REFERENCES
            // without columns leaves referencedColumns empty.
            auto readList = [&](QStringList &out) {
                if (m < end && tokens[m].symbol && tokens[m].text == u"(") {
                    ++m;
                    while (m < end && !(tokens[m].symbol && tokens[m].text == u")")) {
                        if (tokens[m].name)
                            out << tokens[m].text;
                        ++m;
                    }
                    ++m;
                }
            };
            if (isWord(tokens[m], "PRIMARY")) {
                result.primaryKeyName = name;
            } else if (isWord(tokens[m], "CHECK")) {
                result.checks << name;
            } else if (isWord(tokens[m], "FOREIGN") || isWord(tokens[m], "REFERENCES")) {
                ForeignKeyInfo fk;
                fk.name = name;
                if (isWord(tokens[m], "FOREIGN")) {
                    m += 2; // FOREIGN KEY
                    readList(fk.columns);
                } else {
                    fk.columns << columnName;
                }
                if (m < end && isWord(tokens[m], "REFERENCES") && m + 1 < end) {
                    fk.referencedTable = tokens[m + 1].text;
                    m += 2;
                    readList(fk.referencedColumns);
                }
                result.foreignKeys << fk;
            }
        }
        // A comma leads on to the next element; the closing parenthesis ends the search, so table
        // options after it are not read.
        i = end + 1;
        if (end < tokens.size() && tokens[end].text == u")")
            break;
    }
    return result;
}

} // namespace

std::optional<TableInfo> readTable(sqlite3 *db, const QString &name)
{
    if (name.isEmpty() || name.startsWith(u"sqlite_", Qt::CaseInsensitive))
        return std::nullopt;
    TableInfo table;
    QString createSql;
    {
        Query q(db, "SELECT name, sql FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                name);
        if (!q.next())
            return std::nullopt;
        table.name = q.text(0);
        createSql = q.text(1);
    }
    const DeclaredConstraints declared = readConstraints(createSql);
    QList<QPair<int, QString>> key;
    int rowIdColumn = -1;   // a column declared INTEGER that is the key: SQLite's rowid
    {
        Query q(db, "SELECT name, type, \"notnull\", pk, hidden FROM pragma_table_xinfo(?1, 'main')", table.name);
        while (q.next()) {
            if (q.integer(4) != 0)
                continue; // generated or hidden
            ColumnInfo column;
            column.name = q.text(0);
            column.type = typeFromDeclared(q.text(1), &column.size);
            // Yes/No is never Null by the storage's own rule, not because it was declared required.
            column.required = q.integer(2) != 0 && column.type != DataType::Boolean;
            // pk is the column's place in the key, counted from 1, and 0 outside it. The size of
            // table.columns before the append is the index this column is about to get.
            if (q.integer(3) > 0) {
                key.append({q.integer(3), column.name});
                if (q.text(1).compare(u"INTEGER", Qt::CaseInsensitive) == 0)
                    rowIdColumn = int(table.columns.size());
            }
            table.columns.append(column);
        }
    }
    // Puts the key in its declared order: PRIMARY KEY (b, a) on columns a, b collects (2, a), (1,
    // b) and sorts to b, a.
    std::sort(key.begin(), key.end());
    for (const auto &k : key)
        table.primaryKey << k.second;
    table.primaryKeyName = declared.primaryKeyName;
    // The DDL writes an INTEGER key with AUTOINCREMENT only for a counter.
    if (table.primaryKey.size() == 1 && rowIdColumn >= 0
        && createSql.contains(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive))
        table.columns[rowIdColumn].type = DataType::Counter;
    // The key's index is built from the key itself, since SQLite keeps no separate index for a
    // rowid key. One false per column keeps descending as long as columns.
    if (!table.primaryKey.isEmpty()) {
        IndexInfo primary;
        primary.name = table.primaryKeyName.isEmpty() ? QStringLiteral("PrimaryKey") : table.primaryKeyName;
        primary.columns = table.primaryKey;
        for (qsizetype i = 0; i < primary.columns.size(); ++i)
            primary.descending << false;
        primary.primary = primary.unique = primary.disallowNulls = true;
        table.indexes << primary;
    }
    // Works on copies, giving the key's own columns the spelling of the table's columns. A name
    // that matches no column stays as written, as do the referenced names.
    for (ForeignKeyInfo fk : declared.foreignKeys) {
        for (QString &column : fk.columns) {
            if (const ColumnInfo *c = table.column(column))
                column = c->name;
        }
        table.foreignKeys << fk;
    }
    QList<IndexInfo> indexes;
    {
        Query q(db, "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1, 'main')", table.name);
        while (q.next()) {
            // Origin "c" marks an index made by CREATE INDEX. Those SQLite makes itself for a key
            // or a UNIQUE constraint are passed over.
            if (q.text(2) != u"c")
                continue; // the primary key's own index
            IndexInfo index;
            index.name = q.text(0);
            index.unique = q.integer(1) != 0;
            index.ignoreNulls = q.integer(3) != 0;
            // Null is refused by a CHECK on the table, not by the index; the two are tied by name,
            // so index ix looks for kCheckNotNull followed by ix.
            index.disallowNulls = declared.checks.contains(QLatin1String(kCheckNotNull) + index.name, Qt::CaseInsensitive);
            indexes << index;
        }
    }
    for (IndexInfo &index : indexes) {
        // key = 1 leaves out the columns SQLite adds to reach the row, and seqno keeps the order
        // in which the index compares its columns.
        Query q(db, "SELECT name, \"desc\" FROM pragma_index_xinfo(?1, 'main') WHERE key = 1 ORDER BY seqno",
                index.name);
        while (q.next()) {
            index.columns << q.text(0);
            index.descending << (q.integer(1) != 0);
        }
    }
    // pragma_index_list gives the newest first; keep the order of creation.
    std::reverse(indexes.begin(), indexes.end());
    // Appended last, so the primary key's index stays first in the list.
    table.indexes << indexes;
    return table;
}

} // namespace bx::sql
