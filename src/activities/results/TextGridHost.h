#pragma once
#include "activities/results/TextGrid.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>
#include <vector>

class QMimeData;

namespace bx::forms {
class Screen;
}

// The text grid on a screen's own controls: the text-box arrays txg_hdr and
// txg_element and the scroll bars txg_VScroll and txg_HScroll. It passes the
// bars' changes to the grid, makes Enter in a cell box move on as Tab does,
// and hands a cell box's leaving (the program's lost focus) to the screen's
// handler, or straight to txg_element_change when the screen has none.
// With passClicksAndDrags() a click on a cell box toggles its highlight and a
// cell of a draggable column can be dragged onto another cell of its row.
class Txg_Screen_Host : public QObject, public Txg_Host
{
public:
    Txg_Screen_Host(bx::forms::Screen &screen, Grid_State &grid);
    ~Txg_Screen_Host() override;

    void onElementLeft(std::function<void(int element)> handler) { m_elementLeft = std::move(handler); }
    void passClicksAndDrags();

    int headerCount() const override { return int(m_headers.size()); }
    Txg_Box &header(int index) override { return *m_headers.at(index); }
    int elementCount() const override { return int(m_elements.size()); }
    Txg_Box &element(int index) override { return *m_elements.at(index); }
    Txg_Bar &vscroll() override { return *m_vscroll; }
    Txg_Bar &hscroll() override { return *m_hscroll; }
    void beginDrag(int element) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int elementOf(const QObject *widget) const;
    int draggedElement(const QMimeData *mime) const;   // the cell box a drag came from, -1 none

    bx::forms::Screen &m_screen;
    Grid_State &m_grid;
    std::vector<std::unique_ptr<Txg_Box>> m_headers;
    std::vector<std::unique_ptr<Txg_Box>> m_elements;
    std::unique_ptr<Txg_Bar> m_vscroll;
    std::unique_ptr<Txg_Bar> m_hscroll;
    std::function<void(int)> m_elementLeft;
    bool m_clicksAndDrags = false;
    QPoint m_pressedAt{-1, -1};
    int m_dragSource = -1;
};
