#pragma once
#include <QWidget>

namespace bx::report {

// The engine's own preview window: the pages of one run, with page
// navigation, zoom and printing.
class PreviewWindow : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

} // namespace bx::report
