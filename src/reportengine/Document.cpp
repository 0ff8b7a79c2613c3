/*
 * Measures text for the layout and draws laid-out pages, with positions and sizes in millimetres
 * until the moment of drawing. TextMeasure converts font metrics from a fixed virtual device to
 * millimetres, while paintPage scales the items of a page to the pixels of the painter it is
 * given. renderPage prepares an image at the wanted resolution and lets paintPage fill it.
 */
#include "reportengine/Document.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace bx::report {

namespace {

constexpr int kMeasureDpi = 1200;

// Fonts measured at a fixed high resolution, independent of any screen.
const QPaintDevice &measuringDevice()
{
    // Built once and kept, as only its resolution matters: 1200 / 0.0254 rounds to 47244 dots per
    // metre.
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(kMeasureDpi / 0.0254 + 0.5));
        i.setDotsPerMeterY(int(kMeasureDpi / 0.0254 + 0.5));
        return i;
    }();
    return image;
}

constexpr double kMmPerPixel = 25.4 / kMeasureDpi;

} // namespace

// A name other than A5 or Letter, in exactly this spelling, gives A4.
QPageSize paperOf(const QString &paper)
{
    if (paper == u"A5")
        return QPageSize(QPageSize::A5);
    if (paper == u"Letter")
        return QPageSize(QPageSize::Letter);
    return QPageSize(QPageSize::A4);
}

TextMeasure::TextMeasure(const QFont &font)
    : m_metrics(font, &measuringDevice()), m_lineHeight(m_metrics.height() * kMmPerPixel)
{
}

double TextMeasure::width(const QString &text) const { return m_metrics.horizontalAdvance(text) * kMmPerPixel; }

void paintPage(QPainter &painter, const Page &page, double pixelsPerMm)
{
    auto px = [pixelsPerMm](const QRectF &r) {
        return QRectF(r.x() * pixelsPerMm, r.y() * pixelsPerMm, r.width() * pixelsPerMm, r.height() * pixelsPerMm);
    };
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text: {
            painter.setFont(item.font);
            painter.setPen(item.colour);
            painter.drawText(px(item.rect), int(item.align | Qt::AlignTop | Qt::TextSingleLine), item.text);
            break;
        }
        case PageItem::Kind::Line: {
            // At least one pixel wide, so thin lines stay visible: 0.2 mm at 96 dpi would be only
            // about 0.76 pixels.
            QPen pen(item.colour, std::max(item.penWidth * pixelsPerMm, 1.0));
            painter.setPen(pen);
            painter.drawLine(QPointF(item.rect.left(), item.rect.top()) * pixelsPerMm,
                             QPointF(item.rect.right(), item.rect.bottom()) * pixelsPerMm);
            break;
        }
        case PageItem::Kind::Box: {
            QPen pen(item.colour, std::max(item.penWidth * pixelsPerMm, 1.0));
            // A pen width of 0 means a box without an outline; Qt itself would draw a width of 0
            // as a one-pixel line.
            painter.setPen(item.penWidth > 0 ? pen : QPen(Qt::NoPen));
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(px(item.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        }
        }
    }
}

QImage renderPage(const Document &document, int index, double dpi)
{
    const double pixelsPerMm = dpi / 25.4;
    // Adding 0.5 rounds to the nearest pixel: 210 mm at 96 dpi is 793.7 and becomes 794.
    QImage image(QSize(int(document.pageSize.width() * pixelsPerMm + 0.5), int(document.pageSize.height() * pixelsPerMm + 0.5)),
                 QImage::Format_RGB32);
    // The image must carry the resolution, since fonts are sized in points and would otherwise not
    // fit the scaled positions.
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, document.pages.at(size_t(index)), pixelsPerMm);
    return image;
}

} // namespace bx::report
