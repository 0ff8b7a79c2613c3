#pragma once
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <vector>

class QImage;
class QPainter;

namespace bx::report {

// One thing drawn on a page; lengths in millimetres from the paper's corner.
struct PageItem
{
    enum class Kind { Text, Line, Box };
    Kind kind = Kind::Text;
    QRectF rect;          // text: one line; line: from topLeft to bottomRight
    QString text;
    QFont font;           // its point size is the printed size
    Qt::Alignment align = Qt::AlignLeft;
    QColor colour = Qt::black;
    QColor fill;          // boxes; invalid: none
    double penWidth = 0.2;
};

struct Page
{
    std::vector<PageItem> items;
};

// One value of a detail line of a data file.
struct DataCell
{
    QVariant value;       // raw
    QString shown;        // as formatted on the page
    double x = 0, width = 0;
    Qt::Alignment align = Qt::AlignLeft;
};
using DataLine = std::vector<DataCell>;

// A laid-out report: its pages and the detail lines of its data files.
struct Document
{
    QString title;
    QSizeF pageSize;      // mm, as printed (landscape already turned)
    bool landscape = false;
    QString paper;        // A4, A5 or Letter
    double leftMargin = 0;  // where the text files' first column is
    std::vector<Page> pages;
    std::vector<DataLine> lines;
};

// The paper of a template's page size (A4, A5 or Letter).
QPageSize paperOf(const QString &paper);

// Draws one page on a painter whose device has the given pixels per mm
// from the paper's corner at (0, 0).
void paintPage(QPainter &painter, const Page &page, double pixelsPerMm);

// One page as a white image at the given resolution (dots per inch).
QImage renderPage(const Document &document, int index, double dpi);

// The width and line height of texts of one font in mm, measured at one
// resolution for every device so that pages break the same on screen,
// paper and PDF.
class TextMeasure
{
public:
    explicit TextMeasure(const QFont &font);
    double width(const QString &text) const;
    double lineHeight() const { return m_lineHeight; }

private:
    QFontMetricsF m_metrics;
    double m_lineHeight;
};

} // namespace bx::report
