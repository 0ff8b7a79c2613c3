/*
 * Prints the invoice template to the preview window, saves each page and then the window itself as
 * PNG files in the screens folder. The assertions stop the test when printing fails, because the
 * loop and the grab need an open window.
 */
#include "reportengine/EngineTestSupport.h"
#include "reportengine/PreviewWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

using namespace bx::report;

namespace bx::test {
namespace {

class SamplePages : public ReportTest
{
};

// The sample invoice template, each page as a PNG and the preview window,
// for a person to look at.
TEST_F(SamplePages, TheSampleInvoicesAsPngPages)
{
    toFile(fixturePath("reportengine/invoice.rpt"), Csv);
    engine.setDestination(ToWindow);
    engine.setWindowTitle("Bursalix Report Screen");
    engine.setWindowWidth(700);
    engine.setWindowHeight(500);
    ASSERT_EQ(engine.printReport(), 0) << engine.lastErrorString().toStdString();
    PreviewWindow *window = engine.previewWindow();
    ASSERT_NE(window, nullptr);
    QDir().mkpath(screensDir());
    for (int page = 0; page < window->pageCount(); ++page) {
        const QImage image = renderPage(window->document(), page, 100);
        // A4 is 8.27 by 11.69 inches, so 100 dots per inch give 827 by 1169 pixels.
        EXPECT_EQ(image.size(), QSize(827, 1169)) << "A4 at 100 dpi";
        EXPECT_TRUE(image.save(QStringLiteral("%1/report-invoice-page-%2.png").arg(screensDir()).arg(page + 1)));
    }
    window->setZoom(0.75);
    window->showPage(1);
    // Lets pending layout and paint events run before the grab.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(screensDir() + "/report-preview.png"));
    window->close();
}

} // namespace
} // namespace bx::test
