/*
 * Turns a laid-out document into a data file or printed pages. Two views of the document feed
 * this: the record and table formats read its data lines, while paged text and printing read its
 * positioned page items. writeFile gets its bytes from fileContent, which picks a builder by file
 * type and joins the resulting lines. Printing takes two calls, setUpPrinter first and then
 * printDocument, because the paper must be set before painting starts. Failures leave as
 * ReportError.
 */
#include "reportengine/Outputs.h"
#include "reportengine/Formula.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ValueText.h"

#include <QHash>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <cmath>
#include <memory>

namespace bx::report {

namespace {

// Ties millimetres to text columns for both record lines and paged text, so changing it shifts the
// columns of both.
constexpr double kCharWidth = 2.5;   // mm a character in the text files

// Doubles inner quotes before wrapping: 5" pipe becomes "5"" pipe".
QString quotedText(const QString &text)
{
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

int columnOf(double mm) { return int(std::lround(mm / kCharWidth)); }

QString joined(const DataLine &line, QChar separator, bool raw)
{
    QStringList cells;
    for (const DataCell &cell : line)
        cells << (raw ? rawText(cell.value) : cell.shown);
    return cells.join(separator);
}

// Fixed-width record: each cell is cut or padded to its own width, so a field starts at the same
// column in records with the same cell widths. A 20 mm cell gets 8 characters; a 1 mm cell rounds
// to 0 and is raised to 1.
QString recordLine(const DataLine &line)
{
    QString out;
    for (const DataCell &cell : line) {
        const int width = std::max(1, columnOf(cell.width));
        const QString text = cell.shown.left(width);
        out += cell.align & Qt::AlignRight ? text.rightJustified(width) : text.leftJustified(width);
    }
    return out;
}

// Numbers go out raw and unquoted, other values as quoted display text. An invalid value leaves
// nothing between its commas, which keeps it distinct from an empty text, written as "".
QString csvLine(const DataLine &line)
{
    QStringList cells;
    for (const DataCell &cell : line)
        cells << (isNumeric(cell.value) ? rawText(cell.value) : !cell.value.isValid() ? QString() : quotedText(cell.shown));
    return cells.join(u',');
}

// The part of a text line that the page shows within its box.
QString shownPart(const PageItem &item, QHash<QString, std::shared_ptr<TextMeasure>> &measures)
{
    // Measures are kept per font key, so a font is set up once for the whole document. The
    // reference stays valid because nothing is inserted into the hash while it is in use.
    std::shared_ptr<TextMeasure> &measure = measures[item.font.key()];
    if (!measure)
        measure = std::make_shared<TextMeasure>(item.font);
    if (measure->width(item.text) <= item.rect.width() + 0.01)
        return item.text;
    // Binary search for the longest prefix that fits. With 8 characters of which 5 fit, the bounds
    // go 0-8, 4-8, 4-6, 5-6 and the result is 5. If not even one character fits, the result is
    // empty.
    int low = 0, high = int(item.text.size());   // low fits, high does not
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (measure->width(item.text.left(middle)) <= item.rect.width() + 0.01 ? low : high) = middle;
    }
    return item.text.left(low);
}

// The pages as text: each line of text on a page at its column, as much
// of it as its box shows, lines in the order they stand, a form feed
// between pages.
QStringList pageLines(const Document &document)
{
    QStringList out;
    QHash<QString, std::shared_ptr<TextMeasure>> measures;
    for (size_t p = 0; p < document.pages.size(); ++p) {
        // Items whose tops round to the same tenth share a text line: 12.31 and 12.34 mm both give
        // 123. The map's key order puts the lines top to bottom.
        QMap<long, QList<const PageItem *>> rows;   // by top, in tenths of a mm
        for (const PageItem &item : document.pages[p].items)
            if (item.kind == PageItem::Kind::Text && !item.text.isEmpty())
                rows[std::lround(item.rect.top() * 10)].append(&item);
        QStringList lines;
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            QList<const PageItem *> items = it.value();
            std::stable_sort(items.begin(), items.end(),
                             [](const PageItem *a, const PageItem *b) { return a->rect.left() < b->rect.left(); });
            QString line;
            for (const PageItem *item : items) {
                const QString text = shownPart(*item, measures);
                // Taking off the left margin makes text at the margin start in column 0.
                const QRectF rect = item->rect.translated(-document.leftMargin, 0);
                int column = columnOf(rect.left());
                // Right-aligned text is placed by its end: a right edge at 50 mm is column 20, so
                // 6 characters start at 14. The max keeps it from starting left of its box.
                if (item->align & Qt::AlignRight)
                    column = std::max(column, columnOf(rect.right()) - int(text.size()));
                else if (item->align & Qt::AlignHCenter)
                    column = std::max(column, columnOf(rect.center().x()) - int(text.size()) / 2);
                // Text that would touch or overlap what is already on the line moves right,
                // leaving one blank between them.
                if (!line.isEmpty() && column <= line.size())
                    column = int(line.size()) + 1;
                line = line.leftJustified(column) + text;
            }
            lines << line;
        }
        // The form feed joins the page's first line instead of taking a line of its own. A page
        // without text still gets a line for it, so page breaks stay countable.
        if (p > 0)
            lines.isEmpty() ? lines.append(QStringLiteral("\f")) : void(lines.first().prepend(u'\f'));
        out += lines;
    }
    return out;
}

QStringList difLines(const Document &document)
{
    // The header needs the widest line's cell count before any data is written.
    size_t vectors = 0;
    for (const DataLine &line : document.lines)
        vectors = std::max(vectors, line.size());
    QStringList out{QStringLiteral("TABLE"), QStringLiteral("0,1"), quotedText(document.title),
                    QStringLiteral("VECTORS"), QStringLiteral("0,%1").arg(vectors), QStringLiteral("\"\""),
                    QStringLiteral("TUPLES"), QStringLiteral("0,%1").arg(document.lines.size()), QStringLiteral("\"\""),
                    QStringLiteral("DATA"), QStringLiteral("0,0"), QStringLiteral("\"\"")};
    for (const DataLine &line : document.lines) {
        // Each record opens with a BOT pair, and each cell is also two lines: 0,12 then V for the
        // number 12, or 1,0 then the quoted text.
        out << QStringLiteral("-1,0") << QStringLiteral("BOT");
        for (const DataCell &cell : line) {
            if (isNumeric(cell.value))
                out << QStringLiteral("0,") + rawText(cell.value) << QStringLiteral("V");
            else
                out << QStringLiteral("1,0") << quotedText(cell.shown);
        }
    }
    out << QStringLiteral("-1,0") << QStringLiteral("EOD");
    return out;
}

} // namespace

QByteArray fileContent(const Document &document, int fileType)
{
    QStringList lines;
    switch (fileType) {
    case RecordFormat:
        for (const DataLine &line : document.lines)
            lines << recordLine(line);
        break;
    case TabSeparated:
        for (const DataLine &line : document.lines)
            lines << joined(line, u'\t', true);
        break;
    case TextPages:
        lines = pageLines(document);
        break;
    case Dif:
        lines = difLines(document);
        break;
    case Csv:
        for (const DataLine &line : document.lines)
            lines << csvLine(line);
        break;
    case TabSeparatedText:
        for (const DataLine &line : document.lines)
            lines << joined(line, u'\t', false);
        break;
    default:
        throw ReportError{error::BadFileType, QStringLiteral("The output file type %1 is not known").arg(fileType)};
    }
    QByteArray out;
    // The last line gets its CR LF too; a document without lines gives an empty file.
    for (const QString &line : lines)
        out += line.toUtf8() + "\r\n";
    return out;
}

void writeFile(const Document &document, int fileType, const QString &path)
{
    // Built before the file is opened, so an unknown type throws without touching the target.
    const QByteArray content = fileContent(document, fileType);
    QSaveFile file(path);
    // The order matters: commit runs only after a complete write. On any earlier failure QSaveFile
    // drops its temporary file and an existing target keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw ReportError{error::FileWriteFailed,
                          QStringLiteral("The report file %1 cannot be written: %2").arg(path, file.errorString())};
}

void setUpPrinter(const Document &document, QPrinter &printer)
{
    // Full page with zero margins puts the origin at the paper's corner, not at the printable
    // area's.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(paperOf(document.paper), document.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    if (!document.title.isEmpty())
        printer.setDocName(document.title);
}

void printDocument(const Document &document, QPrinter &printer, int copies)
{
    printer.setCopyCount(copies);
    // Without printer support the whole document is repeated, so 3 copies of 2 pages come out as
    // 1, 2, 1, 2, 1, 2.
    const int passes = printer.supportsMultipleCopies() ? 1 : copies;
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError{error::PrintFailed, QStringLiteral("The printer %1 could not be started")
                                                  .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                                                          : printer.outputFileName())};
    const double pixelsPerMm = printer.resolution() / 25.4;
    bool first = true;
    for (int pass = 0; pass < passes; ++pass) {
        for (const Page &page : document.pages) {
            // Starting a new page before all but the first, across passes too, avoids a blank page
            // at the end.
            if (!first)
                printer.newPage();
            first = false;
            paintPage(painter, page, pixelsPerMm);
        }
    }
    // Ended explicitly because the painter's destructor could not report a failure.
    if (!painter.end())
        throw ReportError{error::PrintFailed, QStringLiteral("Printing the report did not finish")};
}

} // namespace bx::report
