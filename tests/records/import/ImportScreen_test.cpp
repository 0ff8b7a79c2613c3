// The import screen as it looks: after loading, and with the detail display.
#include "ImportFixture.h"

#include "shell/ScreenHelpers.h"

#include <QDir>

using namespace bx::forms;

namespace {

TEST_F(ImportTest, LooksAsDescribed)
{
    auto &screen = openImport();
    EXPECT_EQ(screen.windowTitle(), "Import Pupil Details");
    EXPECT_EQ(screen.backColour(), kFormBackColour);
    EXPECT_EQ(screen.frame("fra_Status")->caption(), "Status Message");
    EXPECT_EQ(screen.button("cmd_Select")->caption(), "Display &Files");
    EXPECT_EQ(screen.button("cmd_Add")->caption(), "&Add Pupils");
    EXPECT_EQ(screen.button("cmd_Cancel")->caption(), "&Cancel");
    EXPECT_TRUE(screen.textBox("txt_Status")->locked());
    EXPECT_EQ(screen.menu("mnu_Exit")->text(), "E&xit");
    EXPECT_EQ(screen.menu("mnu_view_log")->text(), "&View Log");
    EXPECT_EQ(screen.menu("mnu_Help")->text(), "&Help");
    // Loaded: only the four boxes of first name, family name and the two dates are shown.
    int shownBoxes = 0;
    for (Control *control : screen.controls()) {
        if (control->kind() == Kind::TextBox && control->name() != "txt_File_Name" && control->name() != "txt_Status")
            shownBoxes += control->visible() ? 1 : 0;
        if (control->kind() == Kind::Label && control->name() != "lbl_File_Name")
            EXPECT_FALSE(control->visible()) << control->name().toStdString();
    }
    EXPECT_EQ(shownBoxes, 4);
    driver.grab(screen, bx::test::screensDir());

    // The detail display, as the header question shows it, with the last record read.
    header.answer(ReplyYes);
    run(screen, fixture("header.csv"));
    screen.Show_Whole_Record();
    EXPECT_EQ(screen.textBox("txt_Address")->text(), "2 Low Road");
    EXPECT_TRUE(screen.label("lbl_Correspondence")->visible());
    const QString detail = QDir(bx::test::screensDir()).filePath("frm_Pupil_Import_Detail.png");
    QFile::remove(detail);
    EXPECT_TRUE(QFile::rename(driver.grab(screen, bx::test::screensDir() + "/detail"), detail));
}

} // namespace
