#pragma once
#include "forms/Controls.h"

#include <vector>

class QTabBar;

namespace bx::forms {

// A tab control: a row of tabs (ControlSpec::tabs, "&" marking each access
// key) over a panel. A control stands on a tab when its table names the tab
// control as its container and gives the tab (ControlSpec::tab); its place is
// relative to the tab control's top left corner, as it was designed. Only the
// controls of the tab in front are shown; the others keep their state (and
// their bindings) while they are hidden. The back colour paints the panel.
class TabControl : public Control
{
public:
    TabControl(Screen &screen, const ControlSpec &spec, QWidget *parent);

    int count() const;
    QString tabCaption(int tab) const;
    void setTabCaption(int tab, const QString &caption);
    // The tab in front, from 0; setting it brings that tab forward.
    int tab() const;
    void setTab(int tab);

    QTabBar *tabBar() const { return m_bar; }
    // The widget on which the controls of a tab stand.
    QWidget *page(int tab) const;

protected:
    void applyColours() override;

private:
    friend class Screen;
    QWidget *containerFor(const ControlSpec &child) const;
    void showFront();

    QTabBar *m_bar;
    std::vector<QWidget *> m_pages;
};

} // namespace bx::forms
