// Every statement of the stored-query catalogue translates and runs against
// the school schema. The catalogue's source is read as text, so this test
// follows the catalogue as it is written without linking its library.
#include "SqlTestDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace bx;

namespace {

struct StoredText
{
    QString name;
    QString text;
};

// The {"Qry_...", R"sql(...)sql"} entries of the catalogue's source.
QList<StoredText> catalogueTexts()
{
    QFile file(QStringLiteral(BX_CATALOGUE_TEXTS));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString source = QString::fromUtf8(file.readAll());
    QList<StoredText> texts;
    const QString open = QStringLiteral("R\"sql(");
    const QString close = QStringLiteral(")sql\"");
    for (qsizetype at = source.indexOf(QStringLiteral("{\"Qry_")); at >= 0;
         at = source.indexOf(QStringLiteral("{\"Qry_"), at + 1)) {
        const qsizetype nameEnd = source.indexOf(u'"', at + 2);
        const qsizetype textStart = source.indexOf(open, nameEnd);
        const qsizetype textEnd = source.indexOf(close, textStart);
        if (nameEnd < 0 || textStart < 0 || textEnd < 0)
            break;
        texts.append({source.mid(at + 2, nameEnd - at - 2),
                      source.mid(textStart + open.size(), textEnd - textStart - open.size())});
    }
    return texts;
}

} // namespace

TEST(Catalogue, EveryStoredStatementTranslatesAndRuns)
{
    const QList<StoredText> texts = catalogueTexts();
    if (texts.isEmpty())
        GTEST_SKIP() << "no catalogue source yet";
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
