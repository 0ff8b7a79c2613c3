#include "shell/startup/OtherScreens.h"

#include "activities/registers/ExamRegisterScreen.h"
#include "activities/registers/ExamScreen.h"
#include "activities/registers/RegisterScreen.h"
#include "activities/results/ExamTimes.h"
#include "activities/terms/TermDates.h"
#include "billing/invoices/FamilyNavigator.h"
#include "billing/invoices/InvoicesScreen.h"
#include "billing/invoicing/AutoInvoice.h"
#include "billing/invoicing/ReportParams.h"
#include "billing/messages/StandardTextScreen.h"
#include "billing/receipts/ReceiptsScreen.h"
#include "billing/reports/screen/ReportsScreen.h"
#include "database/screens/DBChange.h"
#include "database/screens/DBControl.h"
#include "database/screens/DbStats.h"
#include "forms/Screens.h"
#include "records/CourseScreen.h"
#include "records/FamilyScreen.h"
#include "records/TeacherScreen.h"
#include "records/import/PupilImport.h"
#include "records/pupils/PupilScreen.h"
#include "shell/screens/About.h"
#include "shell/screens/ChangeDefaults.h"
#include "shell/screens/LogViewer.h"

#include <QHash>

namespace bx::startup {

namespace {

template <class T>
bx::forms::Screen *load()
{
    return &bx::forms::Screens::get<T>();
}

// The invoices screen hands over to the receipts screen, which is built on it
// and so cannot be named by it: it is told here how to load it.
bx::forms::Screen *loadInvoices()
{
    bx::billing::setHandOverLoader(QStringLiteral("frm_Receipts"), load<frm_Receipts>);
    return load<frm_Invoices>();
}

// The reports screen opens the selection screen through these same loaders.
bx::forms::Screen *loadReports()
{
    frm_Reports::setScreenLoader(loadScreen);
    return load<frm_Reports>();
}

// Every screen that start-up and the main menu open. A screen that is not
// written yet has no loader: when it is, put load<its class> in its place
// (and link its library into bx_startup).
const QHash<QString, ScreenLoader> &programLoaders()
{
    static const QHash<QString, ScreenLoader> loaders{
        // Application shell
        {QStringLiteral("frm_auditlog"), load<frm_auditlog>},
        {QStringLiteral("frm_About"), load<frm_About>},
        {QStringLiteral("frm_Change_Defaults"), load<frm_Change_Defaults>},
        // Database
        {QStringLiteral("frm_DBChange"), load<frm_DBChange>},
        {QStringLiteral("frm_DBControl"), load<frm_DBControl>},
        {QStringLiteral("frm_db_stats"), load<frm_db_stats>},
        // Pupils, families, teachers and courses
        {QStringLiteral("frm_Pupil"), load<frm_Pupil>},
        {QStringLiteral("frm_Family"), load<frm_Family>},
        {QStringLiteral("frm_Pupil_Import"), load<frm_Pupil_Import>},
        {QStringLiteral("frm_Teachers"), load<frm_Teachers>},
        {QStringLiteral("frm_Courses"), load<frm_Courses>},
        // Terms, registers and activities
        {QStringLiteral("frm_Register"), load<frm_Register>},
        {QStringLiteral("frm_Dates"), load<frm_Dates>},
        {QStringLiteral("frm_Exam"), load<frm_Exam>},
        {QStringLiteral("frm_ExamRegister"), load<frm_ExamRegister>},
        {QStringLiteral("frm_ExamTimes"), load<frm_ExamTimes>},
        // Invoicing, receipts and reports
        {QStringLiteral("frm_Standard_Text"), load<frm_Standard_Text>},
        {QStringLiteral("frm_Report_Params"), load<frm_Report_Params>},
        {QStringLiteral("frm_Reports"), loadReports},
        {QStringLiteral("frm_Receipts"), load<frm_Receipts>},
        {QStringLiteral("frm_Invoices"), loadInvoices},
        {QStringLiteral("frm_Auto_Invoice"), load<frm_Auto_Invoice>},
    };
    return loaders;
}

QHash<QString, ScreenLoader> &standIns()
{
    static QHash<QString, ScreenLoader> loaders;
    return loaders;
}

} // namespace

bx::forms::Screen *loadScreen(const QString &name)
{
    Q_ASSERT_X(programLoaders().contains(name), "loadScreen", qPrintable(name));
    const ScreenLoader loader = standIns().contains(name) ? standIns().value(name) : programLoaders().value(name);
    return loader ? loader() : nullptr;
}

void setScreenLoader(const QString &name, ScreenLoader loader)
{
    if (loader)
        standIns().insert(name, std::move(loader));
    else
        standIns().remove(name);
}

} // namespace bx::startup
