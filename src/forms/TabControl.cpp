/*
 * Builds a tab control from a Qt tab bar and one page widget per caption, all children of a
 * surface that paints the panel. The tab bar holds the current index, and the same index selects
 * the page in m_pages; a change of tab runs showFront, which shows that page and hides the rest.
 * containerFor turns a child's tab number into the page it is placed on.
 */
#include "forms/TabControl.h"

#include "forms/Screen.h"
#include "forms/Twips.h"

#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace bx::forms {

namespace {

// The tab control's surface: the panel under the tabs, in the back colour,
// with the tabs on top and one full-size page per tab between them.
class TabSurface : public QWidget
{
public:
    using QWidget::QWidget;
    // Both pointers must be set before the first resize or paint, since the handlers use them
    // unchecked. pages points at the owning control's own vector.
    QTabBar *bar = nullptr;
    std::vector<QWidget *> *pages = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        bar->setGeometry(0, 0, width(), bar->sizeHint().height());
        // Pages also cover the strip behind the tabs, so child positions count from the control's
        // top left corner without an offset.
        for (QWidget *page : *pages)
            page->setGeometry(rect());
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int top = bar->sizeHint().height();
        // The panel overlaps the tab row by one pixel. With tabs 24 high in a control 200 high, it
        // starts at 23 and is 177 high, ending at the bottom edge.
        const QRect panel(0, top - 1, width(), height() - top + 1);
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        frame.rect = panel;
        frame.shape = QTabBar::RoundedNorth;
        frame.tabBarSize = bar->sizeHint();
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
        // The style lightens the panel; it is painted in the back colour itself.
        painter.fillRect(panel.adjusted(2, 2, -2, -2), palette().color(QPalette::Window));
    }
};

} // namespace

TabControl::TabControl(Screen &screen, const ControlSpec &spec, QWidget *parent)
    : Control(screen, spec, new TabSurface(parent))
{
    auto *surface = static_cast<TabSurface *>(m_widget);
    m_bar = new QTabBar(surface);
    m_bar->setObjectName(surface->objectName() + QLatin1String("_tabs"));
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    // Tab and page are added together, which keeps their indexes equal; the third caption gets the
    // page named with the suffix _page2.
    for (const char *caption : spec.tabs) {
        m_bar->addTab(QString::fromUtf8(caption));
        auto *page = new QWidget(surface);
        page->setObjectName(surface->objectName() + QLatin1String("_page") + QString::number(m_pages.size()));
        m_pages.push_back(page);
    }
    surface->bar = m_bar;
    surface->pages = &m_pages;
    m_bar->raise();   // above the pages, which cover the whole control
    m_widget->setFocusPolicy(Qt::NoFocus);
    // Connected after the tabs are added, so the signal from the first tab becoming current is not
    // seen; the direct call below sets the initial page.
    QObject::connect(m_bar, &QTabBar::currentChanged, m_bar, [this] { showFront(); });
    showFront();
}

int TabControl::count() const { return m_bar->count(); }
QString TabControl::tabCaption(int tab) const { return m_bar->tabText(tab); }
void TabControl::setTabCaption(int tab, const QString &caption) { m_bar->setTabText(tab, caption); }
int TabControl::tab() const { return m_bar->currentIndex(); }

void TabControl::setTab(int tab)
{
    // An index out of range leaves the front tab as it is.
    if (tab >= 0 && tab < count())
        m_bar->setCurrentIndex(tab);
}

QWidget *TabControl::page(int tab) const
{
    return tab >= 0 && tab < int(m_pages.size()) ? m_pages[size_t(tab)] : nullptr;
}

QWidget *TabControl::containerFor(const ControlSpec &child) const
{
    // A child with a tab number that has no page ends the program through qFatal.
    QWidget *on = page(child.tab);
    if (!on)
        qFatal("%s: %s stands on tab %d, which %s does not have", qPrintable(screen().objectName()), child.name,
               child.tab, qPrintable(name()));
    return on;
}

void TabControl::showFront()
{
    // Without tabs the current index is -1, which matches no page.
    for (size_t i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(int(i) == tab());
    m_bar->raise();
}

void TabControl::applyColours()
{
    QPalette p = m_widget->palette();
    p.setColor(QPalette::Window, toQColor(backColour()));
    p.setColor(QPalette::Button, toQColor(backColour()));
    // Set per colour group, so the disabled group keeps its own text colour.
    p.setColor(QPalette::Active, QPalette::WindowText, toQColor(foreColour()));
    p.setColor(QPalette::Inactive, QPalette::WindowText, toQColor(foreColour()));
    m_widget->setPalette(p);
    m_widget->update();
}

} // namespace bx::forms
