/*
 * Fills the table that lets screens be opened by name, so that callers such as the main menu need
 * no header of the screens they open. Start_Up runs it before anything else, since a missing
 * database can call for frm_DBChange long before the main menu exists. Registering builds no
 * screen; it only stores a function that fetches one. The main menu, the splash screen and the
 * file chooser are not listed, as they are reached by class through Screens::get.
 */
#include "shell/startup/OtherScreens.h"

#include "activities/registers/ExamRegisterScreen.h"
#include "activities/registers/ExamScreen.h"
#include "activities/registers/RegisterScreen.h"
#include "activities/results/ExamTimes.h"
#include "activities/terms/TermDates.h"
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
#include "shell/ScreenLoaders.h"
#include "shell/screens/About.h"
#include "shell/screens/ChangeDefaults.h"
#include "shell/screens/LogViewer.h"

namespace bx::startup {

namespace {

// Each instance has the same signature whatever T is, so all of them fit one table. The conversion
// to Screen * needs the complete class, hence the header of each screen above. The pointer refers
// to an object held by Screens; callers must not delete it.
template <class T>
bx::forms::Screen *load()
{
    return &bx::forms::Screens::get<T>();
}

} // namespace

// A screen that is not written yet has no loader: when it is, register
// load<its class> here (and link its library into bx_startup).
void registerProgramScreens()
{
    using bx::screens::registerScreen;
    // Application shell
    registerScreen(QStringLiteral("frm_auditlog"), load<frm_auditlog>);
    registerScreen(QStringLiteral("frm_About"), load<frm_About>);
    registerScreen(QStringLiteral("frm_Change_Defaults"), load<frm_Change_Defaults>);
    // Database
    registerScreen(QStringLiteral("frm_DBChange"), load<frm_DBChange>);
    // The main menu looks up option buttons in this screen by name, such as opt_backup, so those
    // names matter as much as the registered one.
    registerScreen(QStringLiteral("frm_DBControl"), load<frm_DBControl>);
    registerScreen(QStringLiteral("frm_db_stats"), load<frm_db_stats>);
    // Pupils, families, teachers and courses
    registerScreen(QStringLiteral("frm_Pupil"), load<frm_Pupil>);
    registerScreen(QStringLiteral("frm_Family"), load<frm_Family>);
    registerScreen(QStringLiteral("frm_Pupil_Import"), load<frm_Pupil_Import>);
    registerScreen(QStringLiteral("frm_Teachers"), load<frm_Teachers>);
    registerScreen(QStringLiteral("frm_Courses"), load<frm_Courses>);
    // Terms, registers and activities
    registerScreen(QStringLiteral("frm_Register"), load<frm_Register>);
    registerScreen(QStringLiteral("frm_Dates"), load<frm_Dates>);
    registerScreen(QStringLiteral("frm_Exam"), load<frm_Exam>);
    registerScreen(QStringLiteral("frm_ExamRegister"), load<frm_ExamRegister>);
    registerScreen(QStringLiteral("frm_ExamTimes"), load<frm_ExamTimes>);
    // Invoicing, receipts and reports
    registerScreen(QStringLiteral("frm_Standard_Text"), load<frm_Standard_Text>);
    // The main menu ticks chk_calling_screen_home on this screen before showing it.
    registerScreen(QStringLiteral("frm_Report_Params"), load<frm_Report_Params>);
    registerScreen(QStringLiteral("frm_Reports"), load<frm_Reports>);
    registerScreen(QStringLiteral("frm_Receipts"), load<frm_Receipts>);
    registerScreen(QStringLiteral("frm_Invoices"), load<frm_Invoices>);
    registerScreen(QStringLiteral("frm_Auto_Invoice"), load<frm_Auto_Invoice>);
}

} // namespace bx::startup
