/*
 * Stands in for a screen so that the text grid can be tested without any widgets. FakeGridHost
 * owns the boxes and the two bars and hands them to the grid through the Txg_Host interface; the
 * grid writes texts, colours and positions into them, and a test reads these back from the public
 * fields. A bar whose value changes calls its handler at once, which leads straight back into the
 * grid's scroll functions, so a scroll is finished when setValue() returns.
 */
#pragma once
// A host of plain records for the text grid: boxes that remember what the
// grid set, and bars that raise their change at once, as the toolkit's do.
#include "activities/results/TextGrid.h"

#include <functional>
#include <memory>
#include <vector>

namespace resultstest {

struct FakeBox : Txg_Box
{
    QString boxText;
    // The fields are public because the interface offers only setters for some of them, such as
    // locked and tabStop.
    quint32 colour = 0;
    bool locked = false;
    bool enabled = true;
    bool tabStop = true;
    bool shown = true;
    int l = 0, t = 0, w = 0, h = 0;

    QString text() const override { return boxText; }
    void setText(const QString &text) override { boxText = text; }
    quint32 backColour() const override { return colour; }
    void setBackColour(quint32 c) override { colour = c; }
    void setLocked(bool v) override { locked = v; }
    void setEnabled(bool v) override { enabled = v; }
    void setTabStop(bool v) override { tabStop = v; }
    void setVisible(bool v) override { shown = v; }
    int left() const override { return l; }
    int top() const override { return t; }
    int width() const override { return w; }
    int height() const override { return h; }
    void move(int left, int top, int width, int height) override { l = left, t = top, w = width, h = height; }
};

struct FakeBar : Txg_Bar
{
    int lo = 0, hi = 32767, v = 0, small = 1, large = 1;
    bool shown = true;
    int l = 0, t = 0, w = 255, h = 0;
    std::function<void()> changed;   // the change event

    int min() const override { return lo; }
    int max() const override { return hi; }
    int value() const override { return v; }
    // Moves the other end along when the range would turn inside out: a minimum of 5 with a
    // maximum of 3 makes both 5. std::clamp needs lo to be no greater than hi.
    void setMin(int value) override { lo = value, hi = std::max(hi, lo), clamp(); }
    void setMax(int value) override { hi = value, lo = std::min(lo, hi), clamp(); }
    // The new value is limited to the range first, and the handler runs only if the result differs
    // from before. A handler that sets the same value again therefore does not call itself
    // endlessly.
    void setValue(int value) override
    {
        const int before = v;
        v = std::clamp(value, lo, hi);
        if (v != before && changed)
            changed();
    }
    void setSmallChange(int value) override { small = value; }
    void setLargeChange(int value) override { large = value; }
    void setVisible(bool visible) override { shown = visible; }
    int width() const override { return w; }
    void move(int left, int top, int width, int height) override { l = left, t = top, w = width, h = height; }
    // The user moves the thumb.
    void moveTo(int value) { setValue(value); }

private:
    // Goes through setValue(), so a narrower range can raise the change event too: with v at 10,
    // setMax(4) moves it to 4 and calls the handler.
    void clamp() { setValue(v); }
};

// A screen's grid controls: header boxes in one row, cell boxes, both bars
// wired to the grid as a screen wires them.
class FakeGridHost : public Txg_Host
{
public:
    // The bars' handlers keep a reference to the grid and a pointer to this host, so the grid must
    // outlive the host and the host must stay where it was built.
    FakeGridHost(Grid_State &grid, int headers, int elements, int headerWidth = 600)
    {
        for (int j = 0; j < headers; ++j) {
            auto box = std::make_unique<FakeBox>();
            // With the default width the headers start at 108, 756 and 1404, leaving a gap of 48
            // between them.
            box->move(108 + j * (headerWidth + 48), 600, headerWidth, 300);
            m_headers.push_back(std::move(box));
        }
        // Cell boxes start with no position or size; placing them is left to the grid.
        for (int i = 0; i < elements; ++i)
            m_elements.push_back(std::make_unique<FakeBox>());
        vbar.changed = [this, &grid] { txg_vscroll_change(*this, grid); };
        hbar.changed = [this, &grid] { txg_hscroll_change(*this, grid); };
    }

    int headerCount() const override { return int(m_headers.size()); }
    // at() throws for an index out of range, so a wrong index from the grid shows up as a failed
    // test.
    FakeBox &header(int index) override { return *m_headers.at(index); }
    int elementCount() const override { return int(m_elements.size()); }
    FakeBox &element(int index) override { return *m_elements.at(index); }
    Txg_Bar &vscroll() override { return vbar; }
    Txg_Bar &hscroll() override { return hbar; }
    // No drag takes place; the element's index is only noted for the test to check.
    void beginDrag(int element) override { dragsBegun.push_back(element); }

    FakeBar vbar;
    FakeBar hbar;
    std::vector<int> dragsBegun;

private:
    std::vector<std::unique_ptr<FakeBox>> m_headers;
    std::vector<std::unique_ptr<FakeBox>> m_elements;
};

} // namespace resultstest
