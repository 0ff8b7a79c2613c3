/*
 * Writes the stored query catalogue into a test database with DB_Create_Queries() and reads it
 * back: into a new database, over existing queries, with one name blocked by a table, and with no
 * database open. Names and texts are compared with storedQueryCatalogue(), counts with fixed
 * numbers. The run returns -1 when all went well and 0 when something failed. The tests steer it
 * through the globals Main_Database and Log_File_Path, and read its failures from the message
 * boxes and the log.
 */
#include "CatalogueFixture.h"

#include "database/catalogue/Catalogue.h"
#include "engine/QueryDef.h"
#include "shell/Globals.h"

#include <QFile>
#include <QSet>

using bx::database::storedQueryCatalogue;
using bx::test::CatalogueDatabase;

namespace {

// Names that differ only in case collapse into one entry, so a set comparison cannot show a
// duplicate; the tests check the list's size as well.
QSet<QString> lowered(const QStringList &names)
{
    QSet<QString> set;
    for (const QString &name : names)
        set.insert(name.toLower());
    return set;
}

QSet<QString> catalogueNames()
{
    QSet<QString> names;
    for (const auto &q : storedQueryCatalogue())
        names.insert(QString::fromUtf8(q.name).toLower());
    return names;
}

} // namespace

class CatalogueWrite : public CatalogueDatabase
{
protected:
    // The exception is caught inside the loop, so one absent query is reported by name and the
    // rest are still compared. Queries outside the catalogue go unnoticed here; the callers count
    // queryDefNames() for that.
    void expectWholeCatalogue()
    {
        for (const auto &q : storedQueryCatalogue()) {
            try {
                EXPECT_EQ(db().queryDef(QString::fromUtf8(q.name)).sql().toStdString(), std::string(q.text))
                    << q.name;
            } catch (const bx::DbException &e) {
                ADD_FAILURE() << q.name << ": " << e.description().toStdString();
            }
        }
    }
};

// A new database lacks every query: each delete meets 3265, which is passed over.
TEST_F(CatalogueWrite, WritesEveryQueryIntoANewDatabaseWithoutAMessage)
{
    EXPECT_EQ(DB_Create_Queries(), -1);
    EXPECT_TRUE(messages().boxes().empty());
    EXPECT_EQ(lowered(db().queryDefNames()), catalogueNames());
    EXPECT_EQ(db().queryDefNames().size(), 94);
    expectWholeCatalogue();
}

TEST_F(CatalogueWrite, RefreshReplacesEachDefinitionAndLeavesOthersAlone)
{
    ASSERT_EQ(DB_Create_Queries(), -1);
    // The same name gets a different text, so a run that skipped names already present would fail
    // in expectWholeCatalogue().
    db().deleteQueryDef(QStringLiteral("Qry_Select_Sys"));
    db().createQueryDef(QStringLiteral("Qry_Select_Sys"), QStringLiteral("SELECT s_DB_Type FROM Sys_tab"));
    db().createQueryDef(QStringLiteral("Qry_School_List"), QStringLiteral("SELECT * FROM Families"));

    EXPECT_EQ(DB_Create_Queries(), -1);
    EXPECT_TRUE(messages().boxes().empty());
    // The 94 queries of the catalogue plus Qry_School_List, which is not one of them.
    EXPECT_EQ(db().queryDefNames().size(), 95);
    expectWholeCatalogue();
    EXPECT_EQ(db().queryDef(QStringLiteral("Qry_School_List")).sql(), QStringLiteral("SELECT * FROM Families"));
}

// A table that takes a query's name makes the engine refuse that one
// definition: one message naming it, every other query still written.
class CatalogueRefusal : public CatalogueWrite
{
protected:
    void expectOneRefusal(const char *query, bool invoicing, const QString &message)
    {
        const QString log = scratchFile(QStringLiteral("bursalix.log"));
        Log_File_Path = log;
        exec(QStringLiteral("CREATE TABLE %1 (Id LONG)").arg(QLatin1String(query)));

        // The invoicing part runs alone first and then again inside DB_Create_Queries(), so a
        // blocked invoicing query fails twice and leaves two boxes and two log lines. The checks
        // below look at the last of each.
        if (invoicing) {
            EXPECT_EQ(DB_Create_Invoicing_Queries(), 0);
            ASSERT_EQ(messages().boxes().size(), 1u);
        }
        EXPECT_EQ(DB_Create_Queries(), 0);

        ASSERT_EQ(messages().boxes().size(), invoicing ? 2u : 1u);
        const auto &box = messages().boxes().back();
        EXPECT_TRUE(box.text.startsWith(message)) << box.text.toStdString();
        EXPECT_EQ(box.style, 0);
        EXPECT_EQ(db().queryDefNames().size(), 93);
        EXPECT_FALSE(lowered(db().queryDefNames()).contains(QString::fromLatin1(query).toLower()));

        // Module code "gen_dbde", the engine's error, the message, and no where text.
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Log lines count from 0, so the second failure is at index 1. For an absent line value()
        // gives an empty string, which fails the checks below without an out-of-range read.
        const QString line = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n")).value(invoicing ? 1 : 0);
        EXPECT_TRUE(line.contains(QLatin1String(" -- gen_dbde   : 3012 : "))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(message + QLatin1String(" ."))) << line.toStdString();
        Log_File_Path.clear();
    }
};

TEST_F(CatalogueRefusal, OfOneOfItsOwnQueries)
{
    expectOneRefusal("Qry_Select_Sys", false,
                     QStringLiteral("Error during querydef creation querydef Qry_Select_Sys"));
}

// DB_Create_Queries counts the failed invoicing part once and still writes its own 39.
TEST_F(CatalogueRefusal, OfAnInvoicingQuery)
{
    expectOneRefusal("Qry_Delete_Lone_Invoices", true,
                     QStringLiteral("Error during Invoicing querydef creation querydef Qry_Delete_Lone_Invoices"));
}

TEST_F(CatalogueWrite, WithoutAnOpenDatabaseNothingIsWrittenAndFalseIsReturned)
{
    Main_Database = nullptr;
    EXPECT_EQ(DB_Create_Queries(), 0);
    ASSERT_EQ(messages().boxes().size(), 2u);   // the invoicing part, then the rest
    // With no query to name, two spaces follow "creation" where the refusal tests expect
    // "querydef" and a name.
    EXPECT_TRUE(messages().boxes()[0].text.startsWith(QLatin1String("Error during Invoicing querydef creation  ")));
    EXPECT_TRUE(messages().boxes()[1].text.startsWith(QLatin1String("Error during querydef creation  ")));
}
