#pragma once
#include "engine/Errors.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace bx::engine {

// One prepared SQLite statement, finalized when it goes. Throws
// SqliteFailure; the connection turns it into the engine's error.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(const QVariantList &stored);
    bool step();                    // true: a row is ready; false: done
    void reset();
    void finalize();                // the connection closes: the statement is dropped
    int columnCount() const;
    QVariant value(int column) const; // stored form
    QString columnName(int column) const;
    QString originTable(int column) const;  // empty for an expression
    QString originColumn(int column) const;
    sqlite3_stmt *handle() const { return m_statement; }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

SqliteFailure lastFailure(sqlite3 *db, int code);

// Quotes an SQLite identifier.
QString quoted(const QString &name);

} // namespace bx::engine
