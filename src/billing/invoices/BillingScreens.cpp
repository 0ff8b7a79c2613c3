/*
 * Small helpers that the billing screens call while reading, showing, storing and closing. They
 * keep no state of their own: the database, the workspace and the palette flag are the shell's
 * globals. Dates go out through dateText and come back through parseDate, so a typed date ends up
 * in one form.
 */
#include "billing/invoices/BillingScreens.h"

#include "engine/Database.h"
#include "engine/QueryDef.h"
#include "engine/Workspace.h"
#include "engine/sql/DateText.h"
#include "forms/DataControl.h"
#include "forms/MessageBox.h"
#include "shell/Globals.h"

#include <QLocale>
#include <cmath>

namespace bx::billing {

quint32 owingColour(bool owes)
{
    if (Run_Flags.Palette_Display == bx::kTrue16)
        return owes ? kPureRed : kPureGreen;
    return owes ? kPalePink : kPaleYellow;
}

QString dateText(const QDateTime &date)
{
    return QLocale::c().toString(date.date(), QStringLiteral("dd MMM yyyy"));
}

std::optional<QDateTime> parseDate(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> serial = bx::sql::parseDateText(text);
    if (!serial)
        return std::nullopt;
    // The floor drops the time of day: serial 36526.75 becomes 36526, midnight of that day.
    const QDateTime date = fromSerialDate(std::floor(*serial));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void rollBackQuietly()
{
    // The caller still has an error to report, so a second exception is swallowed here rather than
    // replacing it.
    try {
        if (Main_Workspace->transactionLevel() > 0)
            Main_Workspace->rollbackTransaction();
    } catch (const std::exception &) {
        // a failed roll-back leaves nothing more to do
    }
}

void closeOnUnload(bx::forms::DataControl &data, const QString &moduleCode)
{
    try {
        data.close();
    } catch (const std::exception &e) {
        const Pending_Error pending = pendingError(e);
        Report_Error(200000, QStringLiteral("Unexpected error"), bx::forms::MsgInformation, moduleCode,
                     QStringLiteral("Form_QueryUnload err = ") + QString::number(pending.number) + QStringLiteral(" - ")
                         + pending.description);
    }
}

bx::engine::QueryDef mainQuery(const QString &name)
{
    return Main_Database->queryDef(name);
}

} // namespace bx::billing
