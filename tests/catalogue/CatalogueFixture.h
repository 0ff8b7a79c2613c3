#pragma once
#include "engine/Database.h"
#include "engine/Workspace.h"
#include "forms/MessageBox.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace bx::test {

// A parameter as a caller sets it: by name, often in another letter case
// than the declaration.
struct Param
{
    QString name;
    QVariant value;
};
using Params = std::vector<Param>;

// One select of the catalogue run on the fixture. `columns` are the result
// columns exactly as the query names them (empty: not checked, for SELECT *);
// `show` picks the columns whose values are compared (empty: `columns`).
// Rows render as "value|value", Null as "~"; unordered rows are compared sorted.
struct SelectCase
{
    const char *label;
    const char *query;
    Params params;
    QStringList setup;        // statements run first (stored-query names allowed)
    QStringList columns;
    QStringList show;
    QStringList rows;
    bool ordered = true;
};

// One action query: the rows it affects (or the engine error it raises), then
// what a check select reads afterwards (every column, in order).
struct ActionCase
{
    const char *label;
    const char *query;
    Params params;
    QStringList setup;
    int affected = 0;
    const char *check = nullptr;
    QStringList rows;
    int error = 0;            // the engine error expected instead of a result
};

// A fresh database with the schema's tables (and optionally the catalogue)
// as Main_Database, with every message box recorded. Each case runs inside a
// transaction that is rolled back afterwards, so cases do not see each other.
class CatalogueDatabase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the catalogue and expects it to succeed without a message.
    void writeCatalogue();
    // The school of the tests: families, pupils, teachers, courses, the course
    // register, activities, results, activity titles, terms, lesson counts, holidays.
    void seedSchool();
    // Invoices, lines and receipts of three families (see the .cpp).
    void seedInvoices();

    void exec(const QString &statement);
    void execAll(const QStringList &statements);
    // Every row of a select, every column.
    QStringList rowsOf(const QString &select);

    void runSelects(const std::vector<SelectCase> &cases);
    void runActions(const std::vector<ActionCase> &cases);

    engine::Database &db() { return *m_db; }
    forms::ScriptedMessages &messages() { return *m_messages; }
    QString scratchFile(const QString &name) const { return m_scratch.file(name); }

private:
    ScratchDir m_scratch;
    std::unique_ptr<forms::ScriptedMessages> m_messages;
    std::unique_ptr<engine::Workspace> m_workspace;
    std::shared_ptr<engine::Database> m_db;
};

// The catalogue written and the school seeded: where the query groups start.
class SchoolDatabase : public CatalogueDatabase
{
protected:
    void SetUp() override
    {
        CatalogueDatabase::SetUp();
        writeCatalogue();
        seedSchool();
    }
};

// Renders a value as the tables of cases write it.
QString render(const QVariant &value);
QStringList rowsOf(engine::Recordset &recordset, const QStringList &show);

// Dates as the cases write them.
inline QVariant day(int y, int m, int d) { return QDate(y, m, d); }
inline QVariant when(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

} // namespace bx::test
