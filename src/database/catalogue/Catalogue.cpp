#include "database/catalogue/Catalogue.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "forms/MessageBox.h"
#include "shell/ErrorReport.h"
#include "shell/Globals.h"

#include <exception>

namespace {

const QString kModuleCode = QStringLiteral("gen_dbde");

// Writes each definition anew: the old one of that name is deleted (a missing
// one, 3265, is what a new database meets and counts nothing) and the
// statement created again. A failed step is reported with the query's name
// and the work goes on with the next step, so one bad definition does not
// keep the others out of the file. Nothing runs in a transaction: whatever
// was written stays written. Returns the number of failed steps.
int writeQueries(std::span<const bx::database::StoredQueryText> queries, const QString &message)
{
    QString context = QStringLiteral(" ");
    int failures = 0;
    auto fail = [&](const Pending_Error &pending) {
        Report_Error(0, message + context, bx::forms::MsgOk, kModuleCode, QString(), pending);
        ++failures;
    };

    if (!Main_Database) {
        fail(Pending_Error{bx::engine::err::ObjectClosed,
                           bx::engine::makeError(bx::engine::err::ObjectClosed).description});
        return failures;
    }

    for (const bx::database::StoredQueryText &query : queries) {
        const QString name = QString::fromUtf8(query.name);
        context = QStringLiteral("querydef ") + name;
        try {
            Main_Database->deleteQueryDef(name);
        } catch (const bx::DbException &e) {
            if (e.number() != bx::engine::err::ItemNotFound)
                fail(bx::pendingError(e));
        } catch (const std::exception &e) {
            fail(bx::pendingError(e));
        }
        try {
            Main_Database->createQueryDef(name, QString::fromUtf8(query.text));
        } catch (const bx::DbException &e) {
            fail(bx::pendingError(e));
        } catch (const std::exception &e) {
            fail(bx::pendingError(e));
        }
    }
    return failures;
}

qint16 asBoolean(bool value) { return value ? bx::kTrue16 : bx::kFalse16; }

} // namespace

qint16 DB_Create_Invoicing_Queries()
{
    const int failures = writeQueries(bx::database::invoicingQueries(),
                                      QStringLiteral("Error during Invoicing querydef creation "));
    return asBoolean(failures == 0);
}

qint16 DB_Create_Queries()
{
    int failures = 0;
    // One, however many of the invoicing queries failed: each was reported there.
    if (!DB_Create_Invoicing_Queries())
        ++failures;
    failures += writeQueries(bx::database::recordQueries(), QStringLiteral("Error during querydef creation "));
    return asBoolean(failures == 0);
}
