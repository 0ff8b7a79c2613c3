/*
 * Joins the text grid to real widgets. Thin adapters present the text boxes and scroll bars
 * through the grid's interfaces, and the host collects them, turns their events into txg_ calls
 * and carries out drags. The constructor wires bar changes, key presses and lost focus; clicks and
 * drags reach the grid only once passClicksAndDrags has put the event filter on the cell boxes.
 * The handlers share one borrowed Grid_State, so it must outlive the host. A drag starts in the
 * filter with txg_start_drag and comes back to the same filter as enter, move, leave and drop
 * events.
 */
#include "activities/results/TextGridHost.h"

#include "forms/Controls.h"
#include "forms/Screen.h"
#include "shell/ScreenHelpers.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>

using namespace bx::forms;

namespace {

const QString kHeaders = QStringLiteral("txg_hdr");
const QString kElements = QStringLiteral("txg_element");
// What a dragged cell box carries: which grid it belongs to and its index.
const QString kDragFormat = QStringLiteral("application/x-bursalix-grid-cell");

// Keeps a reference and owns nothing, so the text box must outlive its wrapper.
class BoxOnTextBox : public Txg_Box
{
public:
    explicit BoxOnTextBox(TextBox &box) : m_box(box) {}
    QString text() const override { return m_box.text(); }
    void setText(const QString &text) override { m_box.setText(text); }
    quint32 backColour() const override { return m_box.backColour(); }
    void setBackColour(quint32 colour) override { m_box.setBackColour(colour); }
    void setLocked(bool locked) override { m_box.setLocked(locked); }
    void setEnabled(bool enabled) override { m_box.setEnabled(enabled); }
    void setTabStop(bool tabStop) override { m_box.setTabStop(tabStop); }
    void setVisible(bool visible) override { m_box.setVisible(visible); }
    int left() const override { return m_box.left(); }
    int top() const override { return m_box.top(); }
    int width() const override { return m_box.width(); }
    int height() const override { return m_box.height(); }
    void move(int left, int top, int width, int height) override { m_box.move(left, top, width, height); }

private:
    TextBox &m_box;
};

// A setter can raise the bar's change event before it returns. Through the handlers set in the
// host's constructor, such a call can re-enter txg_vscroll_change or txg_hscroll_change.
class BarOnScrollBar : public Txg_Bar
{
public:
    explicit BarOnScrollBar(ScrollBar &bar) : m_bar(bar) {}
    int min() const override { return m_bar.min(); }
    int max() const override { return m_bar.max(); }
    int value() const override { return m_bar.value(); }
    void setMin(int value) override { m_bar.setMin(value); }
    void setMax(int value) override { m_bar.setMax(value); }
    void setValue(int value) override { m_bar.setValue(value); }
    void setSmallChange(int value) override { m_bar.setSmallChange(value); }
    void setLargeChange(int value) override { m_bar.setLargeChange(value); }
    void setVisible(bool visible) override { m_bar.setVisible(visible); }
    int width() const override { return m_bar.width(); }
    void move(int left, int top, int width, int height) override { m_bar.move(left, top, width, height); }

private:
    ScrollBar &m_bar;
};

// A box's position in the result is its index in the grid, while elementOf answers with the
// control's own index, so the array's order and its indexes must agree. The cast is unchecked:
// name must be an array of text boxes.
std::vector<std::unique_ptr<Txg_Box>> boxesOf(Screen &screen, const QString &name)
{
    std::vector<std::unique_ptr<Txg_Box>> boxes;
    for (Control *control : screen.controlArray(name))
        boxes.push_back(std::make_unique<BoxOnTextBox>(*static_cast<TextBox *>(control)));
    return boxes;
}

} // namespace

// The controls are wrapped once, here, so the screen must already hold both box arrays and both
// bars. The handlers capture this, so the host must live as long as the screen can raise these
// events.
Txg_Screen_Host::Txg_Screen_Host(Screen &screen, Grid_State &grid)
    : m_screen(screen), m_grid(grid), m_headers(boxesOf(screen, kHeaders)), m_elements(boxesOf(screen, kElements)),
      m_vscroll(std::make_unique<BarOnScrollBar>(*screen.scrollBar(QStringLiteral("txg_VScroll")))),
      m_hscroll(std::make_unique<BarOnScrollBar>(*screen.scrollBar(QStringLiteral("txg_HScroll"))))
{
    screen.onChange(QStringLiteral("txg_VScroll"), [this] { txg_vscroll_change(*this, m_grid); });
    screen.onChange(QStringLiteral("txg_HScroll"), [this] { txg_hscroll_change(*this, m_grid); });
    screen.onKeyPress(kElements, [](int &key) { Glob_Enter_To_Tab(key); });
    // m_elementLeft is tested at each event, so a handler given after construction still takes
    // over.
    screen.onLostFocus(kElements, [this](int element) {
        if (m_elementLeft) {
            m_elementLeft(element);
        } else {
            // The callee takes the text by reference and may change it; the local copy is dropped
            // afterwards.
            QString oldText = this->element(element).text();
            txg_element_change(*this, m_grid, element, oldText);
        }
    });
}

Txg_Screen_Host::~Txg_Screen_Host() = default;

void Txg_Screen_Host::passClicksAndDrags()
{
    // The filter sits on the inner line edit because that widget receives the mouse and drag
    // events. Qt keeps one entry per filter object, so a second call does not deliver events
    // twice.
    m_clicksAndDrags = true;
    for (Control *control : m_screen.controlArray(kElements)) {
        QLineEdit *edit = static_cast<TextBox *>(control)->lineEdit();
        edit->setAcceptDrops(true);
        edit->installEventFilter(this);
    }
}

// The payload is the host's address and the box index, for example "4096:12". A different address
// means a drag from another grid, and data without our format does not split into two parts; both
// give -1.
int Txg_Screen_Host::draggedElement(const QMimeData *mime) const
{
    if (!mime)
        return -1;
    const QList<QByteArray> parts = mime->data(kDragFormat).split(':');
    if (parts.size() != 2 || parts[0] != QByteArray::number(quintptr(this)))
        return -1;
    bool ok = false;
    const int element = parts[1].toInt(&ok);
    return ok && element >= 0 && element < elementCount() ? element : -1;
}

int Txg_Screen_Host::elementOf(const QObject *widget) const
{
    const Control *control = Control::of(widget);
    if (!control || &control->screen() != &m_screen || control->name() != kElements)
        return -1;
    return control->index();
}

void Txg_Screen_Host::beginDrag(int element)
{
    // The drag takes ownership of the mime data and Qt disposes of the drag, so nothing is deleted
    // here.
    QWidget *source = m_screen.textBox(kElements, element)->lineEdit();
    auto *mime = new QMimeData;
    mime->setData(kDragFormat, QByteArray::number(quintptr(this)) + ':' + QByteArray::number(element));
    auto *drag = new QDrag(source);
    drag->setMimeData(mime);
    m_dragSource = element;
    // exec returns only when the drag has ended, so eventFilter handles the enter, leave and drop
    // events while this call is still running.
    drag->exec(Qt::MoveAction);
    m_dragSource = -1;
}

bool Txg_Screen_Host::eventFilter(QObject *watched, QEvent *event)
{
    const int element = elementOf(watched);
    if (!m_clicksAndDrags || element < 0)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            m_pressedAt = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The distance is across plus down: with a start distance of 10, a move of 6 across and 4
        // down begins a drag.
        if ((mouse->buttons() & Qt::LeftButton) && m_pressedAt != QPoint(-1, -1)
            && (mouse->position().toPoint() - m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the drag starts, so that the release ending it is not taken for a
            // click.
            m_pressedAt = QPoint(-1, -1);
            txg_start_drag(*this, m_grid, element);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // A click is a press and a release on the box, however close together they come.
        if (m_pressedAt != QPoint(-1, -1)) {
            m_pressedAt = QPoint(-1, -1);
            txg_element_click(*this, m_grid, element);
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Enter and move events both derive from QDropEvent, so one cast serves both.
        auto *drag = static_cast<QDropEvent *>(event);
        const int source = draggedElement(drag->mimeData());
        // A leave event carries no mime data, so the source is remembered here for it.
        if (event->type() == QEvent::DragEnter)
            m_dragSource = source;
        txg_drag_over(*this, m_grid, element, source,
                      event->type() == QEvent::DragEnter ? kTxgDragEnter : kTxgDragOver);
        // Accepted whatever the source, so that the drop arrives here; txg_drag_drop is then given
        // -1 for a foreign one.
        drag->setDropAction(Qt::MoveAction);
        drag->accept();
        return true;
    }
    case QEvent::DragLeave:
        txg_drag_over(*this, m_grid, element, m_dragSource, kTxgDragLeave);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        txg_drag_drop(*this, m_grid, element, draggedElement(drop->mimeData()));
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
