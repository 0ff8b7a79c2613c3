/*
 * Shows a laid-out document one page at a time as an image in a scroll area, with a row of
 * navigation, zoom and print controls above it. The page number and the zoom factor drive the
 * display: buttons, keys and callers go through showPage() or setZoom(), which bring the value
 * into range and then call render(). render() rebuilds the page text, the enabled buttons and the
 * image from that state. Printing takes the same document to the shared printer and does not use
 * the zoom.
 */
#include "reportengine/PreviewWindow.h"
#include "reportengine/Formula.h"
#include "reportengine/Outputs.h"
#include "reportengine/ReportEngine.h"

#include "forms/MessageBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace bx::report {

PreviewWindow::PreviewWindow(std::shared_ptr<const Document> document, QWidget *parent)
    : QWidget(parent, Qt::Window), m_document(std::move(document))
{
    // Closing the window deletes it, so it must be created with new, and a pointer kept elsewhere
    // has to notice the deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *bar = new QHBoxLayout;
    m_first = new QPushButton(QStringLiteral("|<"), this);
    m_previous = new QPushButton(QStringLiteral("<"), this);
    m_pageText = new QLabel(this);
    m_next = new QPushButton(QStringLiteral(">"), this);
    m_last = new QPushButton(QStringLiteral(">|"), this);
    m_zoomBox = new QComboBox(this);
    // Each entry carries its factor as a double, 75 becoming 0.75, because setZoom() looks the
    // entry up by that value. Index 2 below is 100%, which matches the initial m_zoom of 1.0.
    for (const int percent : {50, 75, 100, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    m_zoomBox->setCurrentIndex(2);
    m_print = new QPushButton(QStringLiteral("&Print..."), this);
    m_first->setToolTip(QStringLiteral("First page"));
    m_previous->setToolTip(QStringLiteral("Previous page"));
    m_next->setToolTip(QStringLiteral("Next page"));
    m_last->setToolTip(QStringLiteral("Last page"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_first, m_previous, m_pageText, m_next, m_last})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    bar->addWidget(m_zoomBox);
    bar->addWidget(m_print);

    m_pageImage = new QLabel;
    m_pageImage->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_pageImage);
    // The label fills the viewport when the page is smaller, so its centre alignment takes effect;
    // a larger page makes it scroll.
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    layout->setSizeConstraint(QLayout::SetNoConstraint);   // the engine's placement holds

    connect(m_first, &QPushButton::clicked, this, [this] { showPage(1); });
    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { showPage(pageCount()); });
    // activated fires on a user's choice and not on setCurrentIndex(), so setZoom() can move the
    // box without calling itself again.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) { setZoom(m_zoomBox->itemData(index).toDouble()); });
    connect(m_print, &QPushButton::clicked, this, [this] { print(); });
    render();
}

// Page Down and Page Up turn the pages; Ctrl+Home and Ctrl+End go to the first and last.
void PreviewWindow::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->key() == Qt::Key_PageDown)
        showPage(m_page + 1);
    else if (event->key() == Qt::Key_PageUp)
        showPage(m_page - 1);
    else if (control && event->key() == Qt::Key_Home)
        showPage(1);
    else if (control && event->key() == Qt::Key_End)
        showPage(pageCount());
    else
        QWidget::keyPressEvent(event);
}

void PreviewWindow::showPage(int page)
{
    // The inner max keeps the upper bound at 1 for an empty document, since std::clamp needs low
    // <= high. With 3 pages, 0 becomes 1 and 7 becomes 3, so callers may pass m_page - 1 or m_page
    // + 1 unchecked.
    m_page = std::clamp(page, 1, std::max(1, pageCount()));
    render();
}

void PreviewWindow::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    const int index = m_zoomBox->findData(m_zoom);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
    render();
}

void PreviewWindow::render()
{
    m_pageText->setText(QStringLiteral("Page %1 of %2").arg(m_page).arg(pageCount()));
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < pageCount());
    m_last->setEnabled(m_page < pageCount());
    // With no pages, m_page is still 1 and index 0 would not exist, so the image is cleared
    // instead.
    if (pageCount() == 0) {
        m_pageImage->clear();
        return;
    }
    // At 96 logical dpi and zoom 1.5 this is 144; on a screen with pixel ratio 2 the page is drawn
    // at 288 dpi. Marking the image with ratio 2 then shows it at the 144 dpi size, but sharp.
    const double dpi = logicalDpiX() * m_zoom;
    QImage image = renderPage(*m_document, m_page - 1, dpi * devicePixelRatioF());
    image.setDevicePixelRatio(devicePixelRatioF());
    m_pageImage->setPixmap(QPixmap::fromImage(image));
}

bool PreviewWindow::print()
{
    QPrinter &printer = sharedPrinter();
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // This runs from a button click, so a ReportError is shown here rather than thrown into Qt's
    // event loop.
    try {
        setUpPrinter(*m_document, printer);
        printDocument(*m_document, printer, printer.copyCount());
        return true;
    } catch (const ReportError &e) {
        bx::forms::messageBox(e.text, 48, windowTitle());   // OK with the warning icon
        return false;
    }
}

} // namespace bx::report
