/*
 * Runs dialect text on an in-memory SQLite database and reports failures under the engine's
 * numbers. run translates with this object as the catalog, then step prepares the SQL, binds the
 * values, collects the rows and turns a failed step into a DbException through numberedError. Data
 * definition may become several statements, which run inside one savepoint. raw and rawRows go
 * round the translator, so stored values can be seen as they are. The connection is shared by all
 * of this, and its error text and change count must be read before the next statement replaces
 * them.
 */
#include "SqlTestDatabase.h"

#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <sqlite3.h>

namespace bx::test {

SqlTestDatabase::SqlTestDatabase()
{
    sqlite3_open(":memory:", &m_db);
    sql::registerDialect(m_db);
    // SQLite leaves foreign keys unenforced unless a connection asks for them; without this no
    // 3201 would ever arise.
    raw(QStringLiteral("PRAGMA foreign_keys = ON"));
}

SqlTestDatabase::~SqlTestDatabase()
{
    // SQLite refuses to close a connection that still has a prepared statement, so step has to
    // finalize its own.
    sqlite3_close(m_db);
}

std::optional<sql::TableInfo> SqlTestDatabase::table(const QString &name) const
{
    return sql::readTable(m_db, name);
}

std::optional<QString> SqlTestDatabase::storedQuery(const QString &name) const
{
    // addQuery stores the names in lower case, so the lookup must lower its key too.
    const auto it = m_queries.constFind(name.toLower());
    if (it == m_queries.constEnd())
        return std::nullopt;
    return it.value();
}

void SqlTestDatabase::addFixtureQueries()
{
    QFile file(fixturePath(QStringLiteral("sql/queries.txt")));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("query fixture missing");
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        const int tab = int(line.indexOf(u'\t'));
        // A line is a name, a tab and the text. Lines that start with #, have no tab or have an
        // empty name are skipped, and a repeated name replaces the earlier text.
        if (tab > 0 && !line.startsWith(u'#'))
            addQuery(line.left(tab), line.mid(tab + 1));
    }
}

QString SqlTestDatabase::query(const QString &name) const
{
    // An unknown name gives empty text, which the translator refuses with 3129.
    return storedQuery(name).value_or(QString());
}

void SqlTestDatabase::createSchema()
{
    QFile file(fixturePath(QStringLiteral("sql/schema.sql")));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema fixture missing");
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        // Each line is run as one whole dialect statement, so a statement in the schema file
        // cannot span lines.
        if (!line.trimmed().isEmpty() && !line.startsWith(QStringLiteral("--")))
            run(line);
    }
}

DbError numberedError(sqlite3 *db)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    // Errors raised by dialect functions carry their number in the message, so they are looked for
    // before SQLite's own codes.
    if (const auto own = sql::dialectError(message))
        return *own;
    const int code = sqlite3_extended_errcode(db);
    // One code covers every failed check; the constraint's name within the message tells which
    // kind it was.
    if (code == SQLITE_CONSTRAINT_CHECK) {
        if (message.contains(QLatin1String(sql::kCheckTooLong)))
            return DbError{3163, message};
        if (message.contains(QLatin1String(sql::kCheckRange)))
            return DbError{3349, message};
        if (message.contains(QLatin1String(sql::kCheckNotNull)))
            return DbError{3058, message};
        if (message.contains(QLatin1String(sql::kCheckYesNo)))
            return DbError{3464, message};
    }
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
        return DbError{3022, message};
    if (code == SQLITE_CONSTRAINT_FOREIGNKEY)
        return DbError{3201, message};
    if (code == SQLITE_CONSTRAINT_NOTNULL)
        return DbError{3314, message};
    return DbError{0, message};
}

namespace {

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone before the statement
        // is stepped.
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::Bool:
        // True is -1 in the dialect, not 1.
        sqlite3_bind_int(stmt, index, value.toBool() ? -1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::QDateTime:
        sqlite3_bind_double(stmt, index, toSerialDate(value.toDateTime()));
        return;
    default:
        // Currency is a registered type without a constant id, so it cannot be a case label.
        if (value.canConvert<Currency>() && value.metaType() == QMetaType::fromType<Currency>()) {
            sqlite3_bind_double(stmt, index, value.value<Currency>().toDouble());
            return;
        }
        sqlite3_bind_double(stmt, index, value.toDouble());
    }
}

QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    default:
        return QVariant();
    }
}

} // namespace

SqlTestDatabase::Result SqlTestDatabase::step(const QString &sql, const sql::Translation &translation,
                                              const QVariantMap &parameters, bool bind)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        throw DbException(0, QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(" in: ") + sql);
    // Binding i fills placeholder i + 1, as SQLite counts from 1.
    if (bind) {
        for (size_t i = 0; i < translation.bindings.size(); ++i) {
            const sql::Binding &b = translation.bindings[i];
            QVariant value;
            if (b.kind == sql::Binding::Kind::Constant) {
                value = b.constant;
            } else if (b.kind == sql::Binding::Kind::Now) {
                value = now;
            } else {
                const QString name = translation.parameters[size_t(b.parameter)].name;
                // The map's keys are case-sensitive, hence the scan. A parameter that was not
                // supplied stays invalid and is bound as Null.
                for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
                    if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                        value = it.value();
                }
            }
            bindValue(stmt, int(i) + 1, value);
        }
    }
    Result result;
    // Names are read before stepping, so a result without rows still has its columns.
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        result.columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            row << columnValue(stmt, c);
        result.rows << row;
    }
    if (rc != SQLITE_DONE) {
        const DbError error = numberedError(m_db);
        sqlite3_finalize(stmt);
        throw DbException(error);
    }
    sqlite3_finalize(stmt);
    // SELECT does not reset this count; it is meaningful after an insert, update or delete.
    result.changes = sqlite3_changes(m_db);
    return result;
}

SqlTestDatabase::Result SqlTestDatabase::run(const QString &dialect, const QVariantMap &parameters)
{
    const sql::Translation t = sql::translate(dialect, *this);
    if (t.kind != sql::StatementKind::DataDefinition) {
        return step(t.statements.front(), t, parameters, true);
    }
    // A later statement that fails must also undo the earlier ones. ROLLBACK TO leaves the
    // savepoint open, so RELEASE has to follow it.
    raw(QStringLiteral("SAVEPOINT bx_ddl"));
    try {
        for (const QString &statement : t.statements)
            step(statement, t, {}, false);
    } catch (...) {
        raw(QStringLiteral("ROLLBACK TO bx_ddl"));
        raw(QStringLiteral("RELEASE bx_ddl"));
        throw;
    }
    raw(QStringLiteral("RELEASE bx_ddl"));
    return {};
}

QVariant SqlTestDatabase::value(const QString &dialect, const QVariantMap &parameters)
{
    const Result r = run(dialect, parameters);
    // No row and a Null value look the same to the caller.
    return r.rows.isEmpty() || r.rows.front().isEmpty() ? QVariant() : r.rows.front().front();
}

void SqlTestDatabase::raw(const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        throw DbException(numberedError(m_db).number, message);
    }
}

QList<QVariantList> SqlTestDatabase::rawRows(const QString &sql)
{
    // An empty translation will do, since nothing is bound.
    sql::Translation none;
    return step(sql, none, {}, false).rows;
}

} // namespace bx::test
