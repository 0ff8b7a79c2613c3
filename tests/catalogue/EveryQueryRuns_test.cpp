#include "CatalogueFixture.h"

#include "database/catalogue/Catalogue.h"
#include "engine/Options.h"
#include "engine/QueryDef.h"
#include "engine/Recordset.h"
#include "engine/Transaction.h"
#include "shell/Globals.h"

#include <QRegularExpression>

using bx::DataType;
using bx::test::CatalogueDatabase;

namespace {

// A value of the parameter's declared type, as a caller would pass it; ids
// stay empty so that no foreign key of the empty database refuses them.
QVariant sampleOf(DataType type)
{
    switch (type) {
    case DataType::DateTime: return QDate(2024, 3, 10);
    case DataType::Text:
    case DataType::Memo: return QStringLiteral("x");
    case DataType::Byte:
    case DataType::Integer:
    case DataType::Currency:
    case DataType::Single:
    case DataType::Double: return 1;
    default: return QVariant();
    }
}

bool isSelect(const QString &text)
{
    static const QRegularExpression statement(QStringLiteral("^\\s*(PARAMETERS[^;]*;)?\\s*SELECT\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    return statement.match(text).hasMatch();
}

} // namespace

class EveryQuery : public CatalogueDatabase
{
protected:
    void SetUp() override
    {
        CatalogueDatabase::SetUp();
        writeCatalogue();
    }
};

// Each definition is looked up by name, its declared parameters set by name,
// and then it is opened (a select) or executed (an action) on the empty tables.
TEST_F(EveryQuery, TranslatesAndRunsOnTheEmptySchema)
{
    int selects = 0;
    int withParameters = 0;
    for (const auto &entry : bx::database::storedQueryCatalogue()) {
        const QString name = QString::fromUtf8(entry.name);
        SCOPED_TRACE(entry.name);
        bx::engine::ScopedTransaction transaction(*Main_Workspace);
        try {
            bx::engine::QueryDef query = db().queryDef(name);
            const QStringList parameters = query.parameterNames();
            if (!parameters.isEmpty())
                ++withParameters;
            for (const QString &parameter : parameters)
                query.setParameter(parameter.toUpper(), sampleOf(query.parameterType(parameter)));
            if (isSelect(query.sql())) {
                ++selects;
                auto recordset = query.openRecordset(bx::engine::RecordsetType::Snapshot);
                EXPECT_GT(recordset->fieldCount(), 0);
                const bool aggregateOnly = name == QLatin1String("Qry_Select_Invoice_Amount");
                EXPECT_EQ(recordset->recordCount(), aggregateOnly ? 1 : 0);
            } else {
                // On empty tables only an insert of values adds a row.
                query.execute(bx::engine::option::FailOnError);
                static const QRegularExpression values(QStringLiteral("\\bVALUES\\s*\\("),
                                                       QRegularExpression::CaseInsensitiveOption);
                EXPECT_EQ(query.recordsAffected(), values.match(query.sql()).hasMatch() ? 1 : 0);
            }
        } catch (const bx::DbException &e) {
            ADD_FAILURE() << entry.name << ": engine error " << e.number() << " " << e.description().toStdString();
        }
    }
    EXPECT_EQ(withParameters, 58);
    EXPECT_GT(selects, 0);
}
