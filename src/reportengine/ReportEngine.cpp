/*
 * Runs a report from the properties set on the engine and sends the result to a preview window,
 * the shared printer or a file. printReport() is the outer shell that turns exceptions into an
 * error number and text; run() does the work in order: check the settings, read the template,
 * fetch the data, lay out the document, deliver it. Each stage hands a finished value to the next,
 * so the output code works from the document alone. The printer is one object for the whole
 * program, so changes to its settings outlast a run unless they are put back.
 */
#include "reportengine/ReportEngine.h"
#include "reportengine/Formula.h"
#include "reportengine/Layout.h"
#include "reportengine/Outputs.h"
#include "reportengine/PreviewWindow.h"
#include "reportengine/Template.h"

#include "engine/Database.h"
#include "engine/Workspace.h"
#include "engine/sql/Values.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <cstdio>

#include <QPrinter>

namespace bx::report {

QPrinter &sharedPrinter()
{
    // Built on the first call rather than at program start, because a QPrinter needs the
    // application object to exist. What a print dialog sets on it stays for later calls.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

ReportEngine::ReportEngine(QObject *parent) : QObject(parent) {}

ReportEngine::~ReportEngine() = default;

// Index 0 is the one slot there is; other indexes read as empty, and setting them does nothing.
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

// The QPointer turns null by itself when the window deletes itself on closing.
PreviewWindow *ReportEngine::previewWindow() const { return m_preview.data(); }

int ReportEngine::printReport()
{
    // Cleared first because a successful run touches neither field, and the return value is read
    // from the number.
    m_lastErrorNumber = error::None;
    m_lastErrorString.clear();
    try {
        run();
    } catch (const ReportError &e) {
        // The handlers go from particular to general. A type derived from std::exception must be
        // caught before it, or its own number and text would be lost.
        m_lastErrorNumber = e.number;
        m_lastErrorString = e.text;
    } catch (const DbException &e) {
        m_lastErrorNumber = error::Unexpected;
        m_lastErrorString = QStringLiteral("Database error %1: %2").arg(e.number()).arg(e.description());
    } catch (const std::exception &e) {
        m_lastErrorNumber = error::Unexpected;
        m_lastErrorString = QStringLiteral("Unexpected error: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        m_lastErrorNumber = error::Unexpected;
        m_lastErrorString = QStringLiteral("Unexpected error");
    }
    return m_lastErrorNumber;
}

namespace {

// Whether printing goes to a PDF file chosen in the print dialog.
bool printsToFile(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

// The school file's database: the open one when the program has it open,
// otherwise opened for this run and closed after it.
class OpenDatabase
{
public:
    explicit OpenDatabase(const QString &path)
    {
        engine::Workspace &workspace = engine::Workspace::defaultWorkspace();
        // A database that is already open is borrowed: m_ownOpen stays false and the destructor
        // leaves it open for the rest of the program.
        m_database = workspace.database(path);
        if (m_database && m_database->isOpen())
            return;
        // Tested before opening so that a missing file, or a path naming a folder, gets its own
        // message.
        if (!QFileInfo(path).isFile())
            throw ReportError{error::NoDatabase, QStringLiteral("The database %1 does not exist").arg(path)};
        try {
            m_database = workspace.openDatabase(path);
            // Set after openDatabase() has returned, so the destructor closes just what this
            // object opened.
            m_ownOpen = true;
        } catch (const DbException &e) {
            throw ReportError{error::NoDatabase,
                              QStringLiteral("The database %1 cannot be opened: %2").arg(path, e.description())};
        }
    }
    ~OpenDatabase()
    {
        if (m_ownOpen)
            m_database->close();
    }
    engine::Database &operator*() const { return *m_database; }

private:
    std::shared_ptr<engine::Database> m_database;
    bool m_ownOpen = false;
};

} // namespace

void ReportEngine::run()
{
    // Everything that needs no reading first.
    if (m_reportFileName.trimmed().isEmpty())
        throw ReportError{error::NoTemplate, QStringLiteral("No report template was given")};
    if (m_destination != ToWindow && m_destination != ToPrinter && m_destination != ToFile)
        throw ReportError{error::BadDestination, QStringLiteral("The destination %1 is not known").arg(m_destination)};
    if (m_destination == ToFile) {
        // The numbers have a gap: 0 to 4 and 6 are accepted, so a range test would let 5 through.
        static const QList<int> types{RecordFormat, TabSeparated, TextPages, Dif, Csv, TabSeparatedText};
        if (!types.contains(m_printFileType))
            throw ReportError{error::BadFileType,
                              QStringLiteral("The output file type %1 is not known").arg(m_printFileType)};
        if (m_printFileName.trimmed().isEmpty())
            throw ReportError{error::NoFileName, QStringLiteral("No output file name was given")};
    }
    if (m_destination == ToPrinter) {
        if (m_copiesToPrinter < 1)
            throw ReportError{error::BadCopies,
                              QStringLiteral("The number of copies %1 is not a positive number").arg(m_copiesToPrinter)};
        // Output to a PDF file needs no installed printer, so the printer list matters just for
        // real printing.
        if (!printsToFile(sharedPrinter()) && QPrinterInfo::availablePrinterNames().isEmpty())
            throw ReportError{error::NoPrinter, QStringLiteral("There is no printer to print the report on")};
    }
    if (m_dataFile.trimmed().isEmpty())
        throw ReportError{error::NoDatabase, QStringLiteral("No database file was given")};

    const Template report = readTemplate(m_reportFileName);
    // The time is taken once and travels with the settings, so the layout works from a single
    // moment for the whole run.
    RunSettings settings{m_selectionFormula, m_groupSelectionFormula, m_formula, bx::localNow()};
    // The lambda limits the database's life to the fetch: one opened for this run is closed before
    // layout starts. The returned data must therefore stand on its own.
    const ReportData data = [&] {
        const OpenDatabase database(m_dataFile);
        return fetchData(*database, report);
    }();
    // Shared and const because a preview window keeps the document after run() has returned.
    auto document = std::make_shared<const Document>(layoutReport(report, data, settings));

    // No default is needed, since other destinations were refused above.
    switch (m_destination) {
    case ToWindow:
        showPreview(document);
        break;
    case ToPrinter:
        print(*document);
        break;
    case ToFile:
        writeFile(*document, m_printFileType, m_printFileName);
        break;
    }
}

void ReportEngine::showPreview(const std::shared_ptr<const Document> &document)
{
    // The window has no parent and frees itself on closing. A later run creates another window and
    // leaves this one open; m_preview then follows the newer one.
    auto *window = new PreviewWindow(document);
    // CustomizeWindowHint switches off the default title-bar buttons, so the ones added below
    // appear as the properties ask. The flags are set before show(), because changing them hides a
    // visible window.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_windowBorderStyle == 0)
        flags = Qt::Window | Qt::FramelessWindowHint;
    if (m_windowControlBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_windowMaxButton)
        flags |= Qt::WindowMaximizeButtonHint;
    if (m_windowMinButton)
        flags |= Qt::WindowMinimizeButtonHint;
    window->setWindowFlags(flags);
    window->setWindowTitle(m_windowTitle.isEmpty() ? document->title : m_windowTitle);
    window->setGeometry(m_windowLeft, m_windowTop, m_windowWidth, m_windowHeight);
    if (m_windowBorderStyle == 1 || m_windowBorderStyle == 3)
        window->setFixedSize(m_windowWidth, m_windowHeight);
    window->show();
    m_preview = window;
}

void ReportEngine::print(const Document &document)
{
    QPrinter &printer = sharedPrinter();
    setUpPrinter(document, printer);
    if (!printsToFile(printer)) {
        printDocument(document, printer, m_copiesToPrinter);
        return;
    }
    // A PDF is written beside its place and renamed into it when complete.
    const QString target = printer.outputFileName();
    // The temporary file is in the target's own folder because a rename works reliably only within
    // one file system.
    QTemporaryFile temporary(QFileInfo(target).absolutePath() + QStringLiteral("/.report-XXXXXX.pdf"));
    if (!temporary.open())
        throw ReportError{error::FileWriteFailed,
                          QStringLiteral("The report file %1 cannot be written: %2").arg(target, temporary.errorString())};
    temporary.close();
    printer.setOutputFileName(temporary.fileName());
    // Puts the chosen name back however the function is left, by exception too. Otherwise the
    // shared printer would keep the temporary name as its target for the next run.
    struct Restore { QPrinter &p; QString name; ~Restore() { p.setOutputFileName(name); } } restore{printer, target};
    printDocument(document, printer, m_copiesToPrinter);
    // std::rename replaces an existing target on POSIX systems, where QFile::rename would refuse.
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        throw ReportError{error::FileWriteFailed, QStringLiteral("The report file %1 cannot be written").arg(target)};
    // Automatic removal stays on until the rename has worked, so a failed print or rename deletes
    // the partial file.
    temporary.setAutoRemove(false);
}

} // namespace bx::report
