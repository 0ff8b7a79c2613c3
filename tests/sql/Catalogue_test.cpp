// Every statement of the stored-query catalogue translates and runs against
// the school schema, straight through the translator.
#include "SqlTestDatabase.h"
#include "database/catalogue/Catalogue.h"

#include <gtest/gtest.h>

using namespace bx;

TEST(Catalogue, EveryStoredStatementTranslatesAndRuns)
{
    struct StoredText
    {
        QString name;
        QString text;
    };
    QList<StoredText> texts;
    for (const database::StoredQueryText &query : database::storedQueryCatalogue())
        texts.append({QString::fromUtf8(query.name), QString::fromUtf8(query.text)});
    EXPECT_EQ(texts.size(), 94);
    test::SqlTestDatabase db;
    db.createSchema();
    for (const StoredText &stored : texts)
        db.addQuery(stored.name, stored.text);
    for (const StoredText &stored : texts) {
        db.raw(QStringLiteral("SAVEPOINT each"));
        try {
            const sql::Translation t = sql::translate(stored.text, db);
            EXPECT_EQ(t.columnNames.size(), qsizetype(t.columnTypes.size())) << stored.name.toStdString();
            db.run(stored.text); // parameters unset: Null
        } catch (const DbException &e) {
            // A row refused for its Null key has run; anything else is a fault.
            if (e.number() != 3058)
                ADD_FAILURE() << stored.name.toStdString() << ": " << e.number() << " "
                              << e.description().toStdString();
        }
        db.raw(QStringLiteral("ROLLBACK TO each"));
        db.raw(QStringLiteral("RELEASE each"));
    }
}
