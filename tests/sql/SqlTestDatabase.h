#pragma once
#include "engine/sql/Translator.h"
#include "support/TestSupport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <ostream>

struct sqlite3;

namespace bx::test {

// A raw SQLite connection with the dialect registered and foreign keys on,
// and a catalog read from it (tables by readTable, stored queries kept here).
// It runs dialect text as the engine does: translate, bind, step.
class SqlTestDatabase final : public sql::Catalog
{
public:
    SqlTestDatabase();
    ~SqlTestDatabase() override;
    SqlTestDatabase(const SqlTestDatabase &) = delete;
    SqlTestDatabase &operator=(const SqlTestDatabase &) = delete;

    std::optional<sql::TableInfo> table(const QString &name) const override;
    std::optional<QString> storedQuery(const QString &name) const override;

    sqlite3 *handle() const { return m_db; }
    void addQuery(const QString &name, const QString &text) { m_queries.insert(name.toLower(), text); }
    // The school schema of tests/fixtures/sql/schema.sql.
    void createSchema();
    // The stored statements of tests/fixtures/sql/queries.txt.
    void addFixtureQueries();
    QString query(const QString &name) const;

    struct Result
    {
        QStringList columns;    // as SQLite names them
        QList<QVariantList> rows;
        int changes = 0;
    };
    // Runs one dialect statement; parameters by name without regard to case.
    // Throws DbException: the translator's, or the engine number of a failed step.
    Result run(const QString &dialect, const QVariantMap &parameters = {});
    // The first value of the first row.
    QVariant value(const QString &dialect, const QVariantMap &parameters = {});
    // Plain SQLite, for setting up and looking at rows behind the dialect.
    void raw(const QString &sql);
    QList<QVariantList> rawRows(const QString &sql);

    double now = 45306.5; // what NOW binds to: 15 Jan 2024 12:00

private:
    Result step(const QString &sql, const sql::Translation &translation, const QVariantMap &parameters,
                bool bind);

    sqlite3 *m_db = nullptr;
    QHash<QString, QString> m_queries;
};

// The engine's number for a failed SQLite step: a dialect function's own, or
// the refusals of the named checks, else 0 with SQLite's text.
DbError numberedError(sqlite3 *db);

} // namespace bx::test
