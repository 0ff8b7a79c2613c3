#pragma once
#include "forms/ControlTables.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace bx::forms {
class ComboBox;
class DataControl;
class ListBox;
class Screen;
class TextBox;
}

namespace bx::billing {

// The family navigator of the invoices and the receipts screen: the hidden
// families data control with the family's bound boxes, the names box, the
// "&First", "&Next", "&Previous" and "&Last" buttons, the pupils box, the
// invoice list, the overall position and the hand-over between the two
// screens. Each screen owns one, made for its kind; the two behave alike
// except where the kind says otherwise. The controls are the screen's own,
// found by their names.
class FamilyNavigator : public QObject
{
public:
    enum class Kind { Invoices, Receipts };

    // What the navigator calls of the screen around it.
    struct Hooks
    {
        std::function<void()> clearScreen;
        // Receipts: true when a move must be refused because a receipt change is pending.
        std::function<bool()> changesInProgress;
        std::function<void()> showSelectedReceipt;
        // Receipts: before a hand-over, true when a receipt change was not yet
        // stored (the user has been asked to store it): the hand-over stops.
        std::function<bool()> keepForUnstoredChange;
    };

    FamilyNavigator(forms::Screen &screen, Kind kind, Hooks hooks);
    ~FamilyNavigator() override;

    void Setup_Controls();
    void Setup_Family_List();
    void Move_Selected_Family();
    void Get_Pupils();
    void Get_Invoices();
    void Calculate_Overall_Posn();

    // The receiving screen's activation after a hand-over (or from the main menu).
    void activateByHandOver();
    // Hands the family and the selected invoice over to the other screen.
    void handOver();
    // The close request: the families recordset is closed (a failure is logged only).
    void closeFamilies();

    // Invoices screen: set from load until the first activation by a hand-over;
    // while set, a change of family and a click in the invoice list do nothing.
    bool loading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }

    forms::DataControl &data() const { return *m_data; }
    // The current family's id as text, blank without a current family.
    QString familyIdText() const;

private:
    void move(int which);
    void namesClicked();
    void familyChanged();
    void repositioned();
    QString moduleCode() const;
    bool receipts() const { return m_kind == Kind::Receipts; }

    forms::Screen &m_screen;
    Kind m_kind;
    Hooks m_hooks;
    std::unique_ptr<forms::DataControl> m_data;
    forms::ComboBox &m_names;
    forms::ListBox &m_invoices;
    forms::TextBox &m_status;
    bool m_loading = false;
};

// The navigator's controls (the families' names box and buttons, the family's
// boxes, the pupils, the overall position, the status box and the hidden
// family id: tab order 0 to 4) followed by the screen's own.
std::vector<forms::ControlSpec> withNavigatorControls(std::span<const forms::ControlSpec> own);

} // namespace bx::billing
