#pragma once
#include "reportengine/Document.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;

namespace bx::report {

// The engine's own preview window: the pages of one run (never read
// again), with page navigation, zoom and printing on the shared printer.
class PreviewWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewWindow(std::shared_ptr<const Document> document, QWidget *parent = nullptr);

    int pageCount() const { return int(m_document->pages.size()); }
    int currentPage() const { return m_page; }      // from 1
    void showPage(int page);                        // kept within 1..pageCount()
    double zoom() const { return m_zoom; }           // 1.0: the paper's size on screen
    void setZoom(double zoom);
    const Document &document() const { return *m_document; }

    // Prints on the shared printer after its print dialog; true when printed.
    bool print();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render();

    std::shared_ptr<const Document> m_document;
    int m_page = 1;
    double m_zoom = 1.0;
    QPushButton *m_first, *m_previous, *m_next, *m_last, *m_print;
    QLabel *m_pageText;
    QComboBox *m_zoomBox;
    QScrollArea *m_scroll;
    QLabel *m_pageImage;
};

} // namespace bx::report
