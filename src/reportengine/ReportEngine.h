#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QPrinter;

namespace bx::report {

struct Document;
class PreviewWindow;

// The numbers PrintReport() returns and LastErrorNumber() keeps. 0 is
// success; every failure has one number and a text naming its cause.
namespace error {
inline constexpr int None = 0;
inline constexpr int NoTemplate = 20501;        // ReportFileName is blank
inline constexpr int TemplateNotFound = 20502;  // the template file cannot be opened (the file is named)
inline constexpr int TemplateNotXml = 20503;    // the file is not well-formed XML (line and column)
inline constexpr int TemplateInvalid = 20504;   // an element or attribute the format does not allow, a bad
                                                // value, a list not in <data>, a formula that refers to
                                                // itself (line and column)
inline constexpr int NoDatabase = 20505;        // DataFiles(0) is blank or cannot be opened (the file is named)
inline constexpr int DataSourceFailed = 20506;  // a table, stored query or SELECT of the template failed
                                                // (the source and the database engine's text)
inline constexpr int FormulaSyntax = 20507;     // a formula does not parse (which formula, its text, the position)
inline constexpr int UnknownField = 20508;      // a formula names a field the template's data does not expose
inline constexpr int FormulaEvaluation = 20509; // a formula failed on a record (type mismatch, division by zero)
inline constexpr int UnknownFormula = 20510;    // Formulas(0) is not "Name= text" or names no formula of the template
inline constexpr int BadDestination = 20511;    // Destination is not 0, 1 or 2
inline constexpr int BadFileType = 20512;       // PrintFileType is not 0, 1, 2, 3, 4 or 6
inline constexpr int NoFileName = 20513;        // a file output without PrintFileName
inline constexpr int FileWriteFailed = 20514;   // the output file cannot be written or renamed into place
inline constexpr int NoPrinter = 20515;         // printing with no printer (and no print-to-file chosen)
inline constexpr int PrintFailed = 20516;       // the printer (or PDF file) could not be started
inline constexpr int BadCopies = 20517;         // CopiesToPrinter below 1
inline constexpr int Unexpected = 20599;        // anything else (its text says what)
} // namespace error

// Destinations.
inline constexpr int ToWindow = 0;   // the engine's preview window
inline constexpr int ToPrinter = 1;  // the shared printer
inline constexpr int ToFile = 2;     // a file of PrintFileType

// Output file types (PrintFileType).
inline constexpr int RecordFormat = 0;      // fixed-width detail lines, values as shown
inline constexpr int TabSeparated = 1;      // detail lines, raw values, tab between
inline constexpr int TextPages = 2;         // the laid-out pages as plain text
inline constexpr int Dif = 3;               // Data Interchange Format
inline constexpr int Csv = 4;               // comma separated, strings quoted, quotes doubled
inline constexpr int TabSeparatedText = 6;  // detail lines, values as shown, tab between

// The one printer of the program, shared by the reports screen's "Options"
// dialog (which sets it up) and the engine (which prints on it). Choosing
// "Print to file" in the print dialog makes the engine write a PDF there.
QPrinter &sharedPrinter();

// The report engine: a template (an XML ".rpt" file, see TemplateFormat.md)
// run over the school file. Setting a property checks nothing and never
// fails; PrintReport() checks everything, reads all its data read-only at
// its start, and then shows, prints or writes the report.
class ReportEngine : public QObject
{
    Q_OBJECT
public:
    explicit ReportEngine(QObject *parent = nullptr);
    ~ReportEngine() override;

    QString reportFileName() const { return m_reportFileName; }
    void setReportFileName(const QString &path) { m_reportFileName = path; }
    // Index 0: the database file the template reads (the open school file).
    QString dataFiles(int index) const;
    void setDataFiles(int index, const QString &path);
    // Held verbatim and read back unchanged.
    QString selectionFormula() const { return m_selectionFormula; }
    void setSelectionFormula(const QString &formula) { m_selectionFormula = formula; }
    QString groupSelectionFormula() const { return m_groupSelectionFormula; }
    void setGroupSelectionFormula(const QString &formula) { m_groupSelectionFormula = formula; }
    // Index 0: "Name= text" overrides the template's formula Name with the
    // expression text; empty overrides nothing.
    QString formulas(int index) const;
    void setFormulas(int index, const QString &assignment);

    int destination() const { return m_destination; }
    void setDestination(int destination) { m_destination = destination; }
    int printFileType() const { return m_printFileType; }
    void setPrintFileType(int type) { m_printFileType = type; }
    QString printFileName() const { return m_printFileName; }
    void setPrintFileName(const QString &path) { m_printFileName = path; }
    int copiesToPrinter() const { return m_copiesToPrinter; }
    void setCopiesToPrinter(int copies) { m_copiesToPrinter = copies; }

    // The preview window: title, placement in pixels, its title-bar buttons
    // and its border style (0 none, 1 fixed, 2 sizable, 3 fixed dialog).
    QString windowTitle() const { return m_windowTitle; }
    void setWindowTitle(const QString &title) { m_windowTitle = title; }
    int windowLeft() const { return m_windowLeft; }
    void setWindowLeft(int pixels) { m_windowLeft = pixels; }
    int windowTop() const { return m_windowTop; }
    void setWindowTop(int pixels) { m_windowTop = pixels; }
    int windowWidth() const { return m_windowWidth; }
    void setWindowWidth(int pixels) { m_windowWidth = pixels; }
    int windowHeight() const { return m_windowHeight; }
    void setWindowHeight(int pixels) { m_windowHeight = pixels; }
    bool windowControlBox() const { return m_windowControlBox; }
    void setWindowControlBox(bool on) { m_windowControlBox = on; }
    bool windowMaxButton() const { return m_windowMaxButton; }
    void setWindowMaxButton(bool on) { m_windowMaxButton = on; }
    bool windowMinButton() const { return m_windowMinButton; }
    void setWindowMinButton(bool on) { m_windowMinButton = on; }
    int windowBorderStyle() const { return m_windowBorderStyle; }
    void setWindowBorderStyle(int style) { m_windowBorderStyle = style; }

    // Runs the report: 0, or one of the numbers above with LastErrorNumber()
    // and LastErrorString() set. Both are reset at its start. Never throws.
    // Checks first what needs no reading (template name, destination, file
    // type and name, copies and printer, database name), then reads the
    // template and all its data, lays the report out and only then shows,
    // prints or writes it: a failure before that leaves nothing half-done.
    int printReport();
    int lastErrorNumber() const { return m_lastErrorNumber; }
    QString lastErrorString() const { return m_lastErrorString; }

    // The preview window of the last run to the window (null once closed).
    PreviewWindow *previewWindow() const;

private:
    void run();
    void showPreview(const std::shared_ptr<const Document> &document);
    void print(const Document &document);

    QString m_reportFileName;
    QString m_dataFile;
    QString m_selectionFormula;
    QString m_groupSelectionFormula;
    QString m_formula;
    int m_destination = ToWindow;
    int m_printFileType = RecordFormat;
    QString m_printFileName;
    int m_copiesToPrinter = 1;
    QString m_windowTitle;
    int m_windowLeft = 10, m_windowTop = 10, m_windowWidth = 600, m_windowHeight = 400;
    bool m_windowControlBox = true, m_windowMaxButton = true, m_windowMinButton = true;
    int m_windowBorderStyle = 2;
    int m_lastErrorNumber = error::None;
    QString m_lastErrorString;
    QPointer<PreviewWindow> m_preview;
};

} // namespace bx::report
