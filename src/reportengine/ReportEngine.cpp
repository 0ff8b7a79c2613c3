#include "reportengine/ReportEngine.h"
#include "reportengine/PreviewWindow.h"

#include <QPrinter>

namespace bx::report {

QPrinter &sharedPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

ReportEngine::ReportEngine(QObject *parent) : QObject(parent) {}

ReportEngine::~ReportEngine() = default;

QString ReportEngine::dataFiles(int index) const { return index == 0 ? m_dataFile : QString(); }

void ReportEngine::setDataFiles(int index, const QString &path)
{
    if (index == 0)
        m_dataFile = path;
}

QString ReportEngine::formulas(int index) const { return index == 0 ? m_formula : QString(); }

void ReportEngine::setFormulas(int index, const QString &assignment)
{
    if (index == 0)
        m_formula = assignment;
}

PreviewWindow *ReportEngine::previewWindow() const { return m_preview.data(); }

int ReportEngine::printReport()
{
    m_lastErrorNumber = error::None;
    m_lastErrorString.clear();
    run();
    return m_lastErrorNumber;
}

void ReportEngine::run()
{
    if (m_reportFileName.trimmed().isEmpty()) {
        m_lastErrorNumber = error::NoTemplate;
        m_lastErrorString = QStringLiteral("No report template was given");
    }
}

} // namespace bx::report
