#include "shell/startup/OtherScreens.h"

#include "activities/terms/TermDates.h"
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
        {QStringLiteral("frm_Register"), nullptr},
        {QStringLiteral("frm_Dates"), load<frm_Dates>},
        {QStringLiteral("frm_Exam"), nullptr},
        {QStringLiteral("frm_ExamRegister"), nullptr},
        {QStringLiteral("frm_ExamTimes"), nullptr},
        // Invoicing, receipts and reports
        {QStringLiteral("frm_Standard_Text"), nullptr},
        {QStringLiteral("frm_Report_Params"), nullptr},
        {QStringLiteral("frm_Reports"), nullptr},
        {QStringLiteral("frm_Receipts"), nullptr},
        {QStringLiteral("frm_Invoices"), nullptr},
        {QStringLiteral("frm_Auto_Invoice"), nullptr},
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

QStringList screenNames()
{
    QStringList names = programLoaders().keys();
    names.sort();
    return names;
}

void setScreenLoader(const QString &name, ScreenLoader loader)
{
    if (loader)
        standIns().insert(name, std::move(loader));
    else
        standIns().remove(name);
}

} // namespace bx::startup
