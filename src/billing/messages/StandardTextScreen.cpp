/*
 * Edits the school's standard texts, rates and discounts, held in the table Standard_Values,
 * through text boxes bound to one data control. The table kFields pairs each box with its column
 * and drives the binding, the lost focus handlers, the saving and the colours. Leaving a changed
 * box starts an edit and colours the box; from then on the data control's edit mode tells Update,
 * Cancel and Exit whether there is anything to save or drop. Changes the user makes are written by
 * cmd_Update_Click, once Validate_Data has accepted the numbers.
 */
#include "billing/messages/StandardTextScreen.h"

#include "billing/invoices/BillingScreens.h"
#include "engine/Options.h"
#include "engine/sql/Values.h"
#include "forms/Controls.h"
#include "forms/DataControl.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "forms/TabControl.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/ScreenLoaders.h"

#include <QCoreApplication>
#include <QLocale>
#include <optional>

using namespace bx::forms;
using namespace bx::billing;
using bx::showBox;

namespace {

constexpr qint32 kHelpContext = 1300;
// The two codes differ only in the case of one letter and both go to Report_Error. Setup_Controls,
// activate and cmd_Cancel_Click report under kModule; Check_LostFocus, cmd_Update_Click and
// mnu_Exit_Click use kEditModule.
const QString kModule = QStringLiteral("fstndrd");
const QString kEditModule = QStringLiteral("fStndrd");

constexpr ScreenSpec kScreen{.name = "frm_Standard_Text", .caption = "Report Text", .left = 600, .top = 600,
                             .width = 9600, .height = 7080, .controlBox = false, .minButton = false,
                             .maxButton = false};

// The position in this list is the tab's number, counted from 0, so "&Courses" is 0 and "Values"
// is 6. The .tab values in kControls and the tabs in kNumbers refer to these positions and must
// move along when the order changes.
constexpr const char *kTabs[] = {"&Courses", "&Exams", "&Shows", "&Outings", "Com&petitions", "Spa&re", "Values"};

// Controls inside SSTab1 are placed from its corner: txt_Discounts has left 2400 and SSTab1 stands
// at 120, so the box is 2520 from the screen's edge. On the last tab the eight description and
// value pairs share their names and differ by index, each 360 below the one before: the boxes
// start at top 780, so index 7 stands at 780 + 7 * 360 = 3300. Text boxes stop at 255 characters,
// except the three number boxes, which Validate_Data checks instead.
constexpr ControlSpec kControls[] = {
    {.kind = Kind::Label, .name = "lbl_School_Name", .caption = "School Name :", .left = 120, .top = 180,
     .width = 1800, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_School_Name", .left = 2040, .top = 120, .width = 4320, .height = 480,
     .tabIndex = 0, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar},
    {.kind = Kind::Label, .name = "lbl_Principle", .caption = "School Principle :", .left = 120, .top = 720,
     .width = 1800, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Principle", .left = 2040, .top = 660, .width = 4320, .height = 480,
     .tabIndex = 1, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar},
    {.kind = Kind::Label, .name = "lbl_Address", .caption = "School Address :", .left = 120, .top = 1260,
     .width = 1800, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Address", .left = 2040, .top = 1200, .width = 4320, .height = 480,
     .tabIndex = 2, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar},
    {.kind = Kind::Label, .name = "lbl_Phone", .caption = "School Phone :", .left = 120, .top = 1800,
     .width = 1800, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Phone", .left = 2040, .top = 1740, .width = 4320, .height = 480,
     .tabIndex = 3, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar},
    {.kind = Kind::Label, .name = "lbl_Cheque_Payments", .caption = "Cheques Payable to:", .left = 120,
     .top = 2340, .width = 1800, .height = 255, .alignment = AlignRight},
    {.kind = Kind::TextBox, .name = "txt_Cheque_Payments", .left = 2040, .top = 2280, .width = 4320, .height = 480,
     .tabIndex = 4, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar},
    {.kind = Kind::CommandButton, .name = "cmd_Update", .caption = "&Update", .left = 6720, .top = 120,
     .width = 1500, .height = 420, .tabIndex = 5},
    {.kind = Kind::CommandButton, .name = "cmd_Cancel", .caption = "Cancel (&Q)", .left = 6720, .top = 660,
     .width = 1500, .height = 420, .tabIndex = 6, .isCancel = true},
    {.kind = Kind::TabControl, .name = "SSTab1", .left = 120, .top = 2940, .width = 9240, .height = 3720,
     .tabIndex = 7, .tabs = kTabs},
    {.kind = Kind::Label, .name = "lbl_Course_Payment_Details", .caption = "Course Payment Details :", .left = 120,
     .top = 540, .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 0},
    {.kind = Kind::TextBox, .name = "txt_Course_Payment_Details", .left = 2400, .top = 480, .width = 6600,
     .height = 735, .container = "SSTab1", .tabIndex = 8, .maxLength = 255, .multiLine = true,
     .scrollBars = VerticalBar, .tab = 0},
    {.kind = Kind::Label, .name = "lbl_Discounts", .caption = "Discount Details :", .left = 120, .top = 1380,
     .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 0},
    {.kind = Kind::TextBox, .name = "txt_Discounts", .left = 2400, .top = 1320, .width = 6600, .height = 735,
     .container = "SSTab1", .tabIndex = 9, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar, .tab = 0},
    {.kind = Kind::Label, .name = "lbl_Notice_Period", .caption = "Notice Period :", .left = 120, .top = 2220,
     .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 0},
    {.kind = Kind::TextBox, .name = "txt_Notice_Period", .left = 2400, .top = 2160, .width = 6600, .height = 735,
     .container = "SSTab1", .tabIndex = 10, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar, .tab = 0},
    {.kind = Kind::Label, .name = "lbl_Deflt_Course_Hourly_Rate", .caption = "Default Course Hourly Rate",
     .left = 120, .top = 3060, .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight,
     .tab = 0},
    {.kind = Kind::TextBox, .name = "txt_Deflt_Course_Hourly_Rate", .left = 2400, .top = 3000, .width = 1800,
     .height = 315, .container = "SSTab1", .tabIndex = 11, .tab = 0},
    {.kind = Kind::Label, .name = "lbl_Exam_Payment", .caption = "Exam Payment Details :", .left = 120, .top = 540,
     .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 1},
    {.kind = Kind::TextBox, .name = "txt_Exam_Payment", .left = 2400, .top = 480, .width = 6600, .height = 735,
     .container = "SSTab1", .tabIndex = 12, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar, .tab = 1},
    {.kind = Kind::Label, .name = "lbl_Exam_Arrival", .caption = "Exam Arrival :", .left = 120, .top = 1380,
     .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 1},
    {.kind = Kind::TextBox, .name = "txt_Exam_Arrival", .left = 2400, .top = 1320, .width = 6600, .height = 735,
     .container = "SSTab1", .tabIndex = 13, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar, .tab = 1},
    {.kind = Kind::Label, .name = "lbl_Exam_Notices", .caption = "Exam Notices :", .left = 120, .top = 2220,
     .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 1},
    {.kind = Kind::TextBox, .name = "txt_Exam_Notices", .left = 2400, .top = 2160, .width = 6600, .height = 735,
     .container = "SSTab1", .tabIndex = 14, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar, .tab = 1},
    {.kind = Kind::Label, .name = "lbl_Deflt_Exam_Hourly_Rate", .caption = "Default Exam Rate", .left = 120,
     .top = 3060, .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 1},
    {.kind = Kind::TextBox, .name = "txt_Deflt_Exam_Hourly_Rate", .left = 2400, .top = 3000, .width = 1800,
     .height = 315, .container = "SSTab1", .tabIndex = 15, .tab = 1},
    {.kind = Kind::Label, .name = "lbl_Show_Payment_Details", .caption = "Payment Details :", .left = 120,
     .top = 540, .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 2},
    {.kind = Kind::TextBox, .name = "txt_Show_Payment_Details", .left = 2400, .top = 480, .width = 6600,
     .height = 735, .container = "SSTab1", .tabIndex = 16, .maxLength = 255, .multiLine = true,
     .scrollBars = VerticalBar, .tab = 2},
    {.kind = Kind::Label, .name = "lbl_Show_Arrival", .caption = "Arrival Details :", .left = 120, .top = 1380,
     .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 2},
    {.kind = Kind::TextBox, .name = "Txt_Show_Arrival", .left = 2400, .top = 1320, .width = 6600, .height = 735,
     .container = "SSTab1", .tabIndex = 17, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar, .tab = 2},
    {.kind = Kind::Label, .name = "lbl_Show_Notices", .caption = "Notices :", .left = 120, .top = 2220,
     .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 2},
    {.kind = Kind::TextBox, .name = "txt_Show_Notices", .left = 2400, .top = 2160, .width = 6600, .height = 735,
     .container = "SSTab1", .tabIndex = 18, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar, .tab = 2},
    {.kind = Kind::Label, .name = "lbl_Show_Cost_per_Pupil", .caption = "Cost per Pupil :", .left = 120,
     .top = 3060, .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 2},
    {.kind = Kind::TextBox, .name = "txt_Show_Cost_per_Pupil", .left = 2400, .top = 3000, .width = 1800,
     .height = 315, .container = "SSTab1", .tabIndex = 19, .tab = 2},
    {.kind = Kind::Label, .name = "lbl_Outing_Payment_Details", .caption = "Payment Details :", .left = 120,
     .top = 540, .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 3},
    {.kind = Kind::TextBox, .name = "txt_Outing_Payment_Details", .left = 2400, .top = 480, .width = 6600,
     .height = 735, .container = "SSTab1", .tabIndex = 20, .maxLength = 255, .multiLine = true,
     .scrollBars = VerticalBar, .tab = 3},
    {.kind = Kind::Label, .name = "lbl_Outing_Arrival", .caption = "Arrival :", .left = 120, .top = 1380,
     .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 3},
    {.kind = Kind::TextBox, .name = "txt_Outing_Arrival", .left = 2400, .top = 1320, .width = 6600, .height = 735,
     .container = "SSTab1", .tabIndex = 21, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar, .tab = 3},
    {.kind = Kind::Label, .name = "lbl_Outing_Notices", .caption = "Notices :", .left = 120, .top = 2220,
     .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 3},
    {.kind = Kind::TextBox, .name = "txt_Outing_Notices", .left = 2400, .top = 2160, .width = 6600, .height = 735,
     .container = "SSTab1", .tabIndex = 22, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar, .tab = 3},
    {.kind = Kind::Label, .name = "lbl_Comp_Payment_Details", .caption = "Payment Details :", .left = 120,
     .top = 540, .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 4},
    {.kind = Kind::TextBox, .name = "txt_Comp_Payment_Details", .left = 2400, .top = 480, .width = 6600,
     .height = 735, .container = "SSTab1", .tabIndex = 23, .maxLength = 255, .multiLine = true,
     .scrollBars = VerticalBar, .tab = 4},
    {.kind = Kind::Label, .name = "lbl_Comp_Arrival", .caption = "Arrival :", .left = 120, .top = 1380,
     .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 4},
    {.kind = Kind::TextBox, .name = "txt_Comp_Arrival", .left = 2400, .top = 1320, .width = 6600, .height = 735,
     .container = "SSTab1", .tabIndex = 24, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar, .tab = 4},
    {.kind = Kind::Label, .name = "lbl_Comp_Notices", .caption = "Notices :", .left = 120, .top = 2220,
     .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 4},
    {.kind = Kind::TextBox, .name = "txt_Comp_Notices", .left = 2400, .top = 2160, .width = 6600, .height = 735,
     .container = "SSTab1", .tabIndex = 25, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar, .tab = 4},
    {.kind = Kind::Label, .name = "lbl_Spare_Payment_Details", .caption = "Payment Details :", .left = 120,
     .top = 540, .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 5},
    {.kind = Kind::TextBox, .name = "txt_Spare_Payment_Details", .left = 2400, .top = 480, .width = 6600,
     .height = 735, .container = "SSTab1", .tabIndex = 26, .maxLength = 255, .multiLine = true,
     .scrollBars = VerticalBar, .tab = 5},
    {.kind = Kind::Label, .name = "lbl_Spare_Arrival", .caption = "Arrival :", .left = 120, .top = 1380,
     .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 5},
    {.kind = Kind::TextBox, .name = "txt_Spare_Arrival", .left = 2400, .top = 1320, .width = 6600, .height = 735,
     .container = "SSTab1", .tabIndex = 27, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar, .tab = 5},
    {.kind = Kind::Label, .name = "lbl_Spare_Notices", .caption = "Notices :", .left = 120, .top = 2220,
     .width = 2160, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 5},
    {.kind = Kind::TextBox, .name = "txt_Spare_Notices", .left = 2400, .top = 2160, .width = 6600, .height = 735,
     .container = "SSTab1", .tabIndex = 28, .maxLength = 255, .multiLine = true, .scrollBars = VerticalBar, .tab = 5},
    {.kind = Kind::Label, .name = "lbl_Values", .caption = "Values used in Personalised Report Formats.",
     .left = 120, .top = 450, .width = 6000, .height = 255, .container = "SSTab1", .bold = true, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_descr", .index = 0, .caption = "Description :", .left = 120,
     .top = 825, .width = 1200, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_descr", .index = 0, .left = 1440, .top = 780, .width = 4560,
     .height = 315, .container = "SSTab1", .tabIndex = 29, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_Value", .index = 0, .caption = "Value :", .left = 6120, .top = 825,
     .width = 840, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_Value", .index = 0, .left = 7080, .top = 780, .width = 1920,
     .height = 315, .container = "SSTab1", .tabIndex = 30, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_descr", .index = 1, .caption = "Description :", .left = 120,
     .top = 1185, .width = 1200, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_descr", .index = 1, .left = 1440, .top = 1140, .width = 4560,
     .height = 315, .container = "SSTab1", .tabIndex = 31, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_Value", .index = 1, .caption = "Value :", .left = 6120,
     .top = 1185, .width = 840, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_Value", .index = 1, .left = 7080, .top = 1140, .width = 1920,
     .height = 315, .container = "SSTab1", .tabIndex = 32, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_descr", .index = 2, .caption = "Description :", .left = 120,
     .top = 1545, .width = 1200, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_descr", .index = 2, .left = 1440, .top = 1500, .width = 4560,
     .height = 315, .container = "SSTab1", .tabIndex = 33, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_Value", .index = 2, .caption = "Value :", .left = 6120,
     .top = 1545, .width = 840, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_Value", .index = 2, .left = 7080, .top = 1500, .width = 1920,
     .height = 315, .container = "SSTab1", .tabIndex = 34, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_descr", .index = 3, .caption = "Description :", .left = 120,
     .top = 1905, .width = 1200, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_descr", .index = 3, .left = 1440, .top = 1860, .width = 4560,
     .height = 315, .container = "SSTab1", .tabIndex = 35, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_Value", .index = 3, .caption = "Value :", .left = 6120,
     .top = 1905, .width = 840, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_Value", .index = 3, .left = 7080, .top = 1860, .width = 1920,
     .height = 315, .container = "SSTab1", .tabIndex = 36, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_descr", .index = 4, .caption = "Description :", .left = 120,
     .top = 2265, .width = 1200, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_descr", .index = 4, .left = 1440, .top = 2220, .width = 4560,
     .height = 315, .container = "SSTab1", .tabIndex = 37, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_Value", .index = 4, .caption = "Value :", .left = 6120,
     .top = 2265, .width = 840, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_Value", .index = 4, .left = 7080, .top = 2220, .width = 1920,
     .height = 315, .container = "SSTab1", .tabIndex = 38, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_descr", .index = 5, .caption = "Description :", .left = 120,
     .top = 2625, .width = 1200, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_descr", .index = 5, .left = 1440, .top = 2580, .width = 4560,
     .height = 315, .container = "SSTab1", .tabIndex = 39, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_Value", .index = 5, .caption = "Value :", .left = 6120,
     .top = 2625, .width = 840, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_Value", .index = 5, .left = 7080, .top = 2580, .width = 1920,
     .height = 315, .container = "SSTab1", .tabIndex = 40, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_descr", .index = 6, .caption = "Description :", .left = 120,
     .top = 2985, .width = 1200, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_descr", .index = 6, .left = 1440, .top = 2940, .width = 4560,
     .height = 315, .container = "SSTab1", .tabIndex = 41, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_Value", .index = 6, .caption = "Value :", .left = 6120,
     .top = 2985, .width = 840, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_Value", .index = 6, .left = 7080, .top = 2940, .width = 1920,
     .height = 315, .container = "SSTab1", .tabIndex = 42, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_descr", .index = 7, .caption = "Description :", .left = 120,
     .top = 3345, .width = 1200, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_descr", .index = 7, .left = 1440, .top = 3300, .width = 4560,
     .height = 315, .container = "SSTab1", .tabIndex = 43, .maxLength = 255, .tab = 6},
    {.kind = Kind::Label, .name = "lbl_Discount_Value", .index = 7, .caption = "Value :", .left = 6120,
     .top = 3345, .width = 840, .height = 255, .container = "SSTab1", .alignment = AlignRight, .tab = 6},
    {.kind = Kind::TextBox, .name = "txt_Discount_Value", .index = 7, .left = 7080, .top = 3300, .width = 1920,
     .height = 315, .container = "SSTab1", .tabIndex = 44, .maxLength = 255, .tab = 6},
};

constexpr MenuSpec kMenus[] = {
    {.name = "mnu_Exit", .caption = "E&xit"},
    {.name = "mnu_Help", .caption = "&Help"},
};

// Every field and its column, in the table's order.
struct Field
{
    // The name must match the one in kControls to the letter, "Txt_Show_Arrival" with its capital
    // included.
    const char *box;
    // The index within boxes of the same name, or -1 for a box that stands alone.
    int index;
    // The discount columns count from 1 while the boxes count from 0, so index 0 belongs to
    // Discount_1 and index 7 to Discount_8. The column with the txt_ prefix takes the description,
    // the one without it the value.
    const char *column;
};
// A box missing here would still appear on the screen, but it would not be bound, coloured or
// saved, so a new box needs an entry in both tables. Column names cannot be derived from box
// names: txt_Exam_Payment goes to Exam_Payment_Details and txt_Comp_Arrival to
// Competition_Arrival.
constexpr Field kFields[] = {
    {"txt_School_Name", -1, "School_Name"},
    {"txt_Principle", -1, "School_Principle"},
    {"txt_Address", -1, "School_Address"},
    {"txt_Phone", -1, "School_Telephone"},
    {"txt_Cheque_Payments", -1, "Cheque_Payments"},
    {"txt_Course_Payment_Details", -1, "Course_Payment_Details"},
    {"txt_Discounts", -1, "Discounts"},
    {"txt_Notice_Period", -1, "Notice_Period"},
    {"txt_Deflt_Course_Hourly_Rate", -1, "Deflt_Course_Hourly_Rate"},
    {"txt_Exam_Payment", -1, "Exam_Payment_Details"},
    {"txt_Exam_Arrival", -1, "Exam_Arrival"},
    {"txt_Exam_Notices", -1, "Exam_Notices"},
    {"txt_Deflt_Exam_Hourly_Rate", -1, "Deflt_Exam_Hourly_Rate"},
    {"txt_Show_Payment_Details", -1, "Show_Payment_Details"},
    {"Txt_Show_Arrival", -1, "Show_Arrival"},
    {"txt_Show_Notices", -1, "Show_Notices"},
    {"txt_Show_Cost_per_Pupil", -1, "Show_Cost_per_Pupil"},
    {"txt_Outing_Payment_Details", -1, "Outing_Payment_Details"},
    {"txt_Outing_Arrival", -1, "Outing_Arrival"},
    {"txt_Outing_Notices", -1, "Outing_Notices"},
    {"txt_Comp_Payment_Details", -1, "Competition_Payment_Details"},
    {"txt_Comp_Arrival", -1, "Competition_Arrival"},
    {"txt_Comp_Notices", -1, "Competition_Notices"},
    {"txt_Spare_Payment_Details", -1, "Spare_Payment_Details"},
    {"txt_Spare_Arrival", -1, "Spare_Arrival"},
    {"txt_Spare_Notices", -1, "Spare_Notices"},
    {"txt_Discount_descr", 0, "txt_Discount_1"},
    {"txt_Discount_Value", 0, "Discount_1"},
    {"txt_Discount_descr", 1, "txt_Discount_2"},
    {"txt_Discount_Value", 1, "Discount_2"},
    {"txt_Discount_descr", 2, "txt_Discount_3"},
    {"txt_Discount_Value", 2, "Discount_3"},
    {"txt_Discount_descr", 3, "txt_Discount_4"},
    {"txt_Discount_Value", 3, "Discount_4"},
    {"txt_Discount_descr", 4, "txt_Discount_5"},
    {"txt_Discount_Value", 4, "Discount_5"},
    {"txt_Discount_descr", 5, "txt_Discount_6"},
    {"txt_Discount_Value", 5, "Discount_6"},
    {"txt_Discount_descr", 6, "txt_Discount_7"},
    {"txt_Discount_Value", 6, "Discount_7"},
    {"txt_Discount_descr", 7, "txt_Discount_8"},
    {"txt_Discount_Value", 7, "Discount_8"},
};

// The three numbers, in the order they are checked, with the tab each stands on.
struct NumberField
{
    const char *box;
    // Lets Validate_Data bring the box into view when its number is refused.
    int tab;
    const char *message;
};
// The first wrong number ends the check, so this order decides which message appears. With both
// rates wrong, the exam rate is named first, although its tab comes after the one for courses.
constexpr NumberField kNumbers[] = {
    {"txt_Deflt_Exam_Hourly_Rate", 1, "The rate must be a decimal number"},
    {"txt_Deflt_Course_Hourly_Rate", 0, "The rate must be a decimal number"},
    {"txt_Show_Cost_per_Pupil", 2, "The cost must be a decimal number"},
};

// Picks the boxes whose key presses go through Glob_Enter_To_Tab. The number boxes are taken from
// kNumbers, so a number added there is covered here as well. "txt_Discount_Value" stands for all
// eight value boxes, since they share that name.
bool movesOnWithEnter(const QString &box)
{
    for (const NumberField &number : kNumbers) {
        if (box == QLatin1String(number.box))
            return true;
    }
    return box == QLatin1String("txt_Discounts") || box == QLatin1String("txt_Discount_Value");
}

// A number the rates and costs can hold (numeric text within the currency
// range), as the engine reads numbers: a number typed in the user's own
// notation ("12,5") is given back in the engine's ("12.5"); nullopt for none.
std::optional<QString> decimalNumber(const QString &text)
{
    // Only the copy used for reading is trimmed. Text that already fits the engine's notation is
    // given back as typed, with any blanks around it.
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The engine's notation is tried first, so it wins wherever a text fits both. "1.500" is taken
    // as 1.5, even for a user whose locale would read it as 1500.
    const double engineValue = QLocale::c().toDouble(trimmed, &ok);
    // A number that can be read here but lies outside the currency range is refused at once; the
    // user's notation is not tried for it.
    if (ok)
        return bx::Currency::fromDoubleChecked(engineValue) ? std::optional(text) : std::nullopt;
    // Reached by texts such as "12,5", which the C locale does not accept as a number but a locale
    // with a decimal comma reads as 12.5.
    const double value = QLocale().toDouble(trimmed, &ok);
    if (!ok || !bx::Currency::fromDoubleChecked(value))
        return std::nullopt;
    // QString::number writes a decimal point whatever the user's locale. The 'g' format with 15
    // digits adds no trailing zeros, so 12.5 becomes "12.5".
    return QString::number(value, 'g', 15);
}

} // namespace

// Creates the data control and hooks up the handlers. Binding the boxes and opening the table wait
// for load(), which calls Setup_Controls().
frm_Standard_Text::frm_Standard_Text()
    : Screen(kScreen, kControls, kMenus), m_data(std::make_unique<DataControl>(QStringLiteral("Data1")))
{
    for (const Field &field : kFields) {
        // The name is turned into a QString once, and the handler below keeps its own copy of it.
        const QString box = QString::fromLatin1(field.box);
        // The index passed to the handler picks the right box among those that share a name, such
        // as the eight discount descriptions.
        onLostFocus(box, [this, box](int index) { Check_LostFocus(*textBox(box, index)); });
        if (movesOnWithEnter(box))
            onKeyPress(box, [](int, int &key) { Glob_Enter_To_Tab(key); });
    }
    onClick("cmd_Update", [this] { cmd_Update_Click(); });
    onClick("cmd_Cancel", [this] { cmd_Cancel_Click(); });
    onClick("mnu_Exit", [this] { mnu_Exit_Click(); });
    onClick("mnu_Help", [this] { Show_Help(*this, 1, kHelpContext); });
    // The row is written only by "&Update".
    QObject::connect(m_data.get(), &DataControl::validate, this, [](DataAction, bool &save) { save = false; });
}

// Defaulted here, where DataControl is a complete type, because destroying m_data has to delete
// one.
frm_Standard_Text::~frm_Standard_Text() = default;

void frm_Standard_Text::load()
{
    // A local copy is handed over, so the shared Form_Back_Colour cannot be altered through the
    // argument.
    quint32 colour = Form_Back_Colour;
    Glob_Set_Back_Colour(*this, colour);
    // Places the screen over the main menu's top left corner and keeps its own size: with the menu
    // at (300, 450), the 9600 by 7080 screen moves from (600, 600) to (300, 450). When the menu is
    // not loaded, the position from kScreen stays.
    if (Screen *menu = bx::screens::loadedScreen(QStringLiteral("frm_Main_Menu"))) {
        QRect place = twipsGeometry();
        place.moveTopLeft(menu->twipsGeometry().topLeft());
        setTwipsGeometry(place);
    }
    tabControl("SSTab1")->setBackColour(Form_Back_Colour);
    // Comes last, so the table is opened once the screen has its colours and its place.
    Setup_Controls();
}

// Opens the table and ties every box of kFields to its column. A failure is reported and not
// passed on, so the screen still appears; activate() therefore asks whether the data control is
// open before it uses it.
void frm_Standard_Text::Setup_Controls()
{
    try {
        m_data->setDatabaseName(Database_Path);
        m_data->setRecordSource(QStringLiteral("Standard_Values"));
        // A dynaset and not a snapshot, because the row is edited and written back through this
        // control.
        m_data->setRecordsetType(bx::engine::RecordsetType::Dynaset);
        m_data->setOptions(bx::engine::option::SeeChanges | bx::engine::option::Consistent);
        // The boxes are bound before refresh(), so that they already belong to the data control
        // when it reads the row.
        for (const Field &field : kFields)
            m_data->bind(*textBox(QString::fromLatin1(field.box), field.index), QString::fromLatin1(field.column));
        m_data->refresh();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Setup_Controls"), pendingError(e));
    }
}

// Shows the first tab on each activation and makes sure there is a row to edit.
void frm_Standard_Text::activate()
{
    try {
        tabControl("SSTab1")->setTab(0);
        // An empty table gets its row here, so the user normally edits an existing row and does
        // not start a new one. The test for isOpen() comes first, since asking a control that
        // failed to open whether it is empty has no meaning.
        if (m_data->isOpen() && m_data->isEmpty()) {
            m_data->addNew();
            // The same id that cmd_Update_Click writes, so the row keeps id 1 whichever way it
            // came about.
            m_data->setValue(QStringLiteral("stndrd_id"), 1);
            m_data->update();
            // Reads the table again, so the new row becomes the one behind the boxes, and then
            // puts its values into them.
            m_data->refresh();
            m_data->updateControls();
        }
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("Form_Activate"), pendingError(e));
    }
}

// Turns typing into an edit when the user leaves a box. Without it the data control would stay in
// EditNone, and cmd_Update_Click, cmd_Cancel_Click and mnu_Exit_Click would all act as if nothing
// had been typed.
void frm_Standard_Text::Check_LostFocus(TextBox &field)
{
    try {
        // Asked before the switch, because starting an edit or a new row below may change what the
        // data control says about the box.
        const bool changed = m_data->dataChanged(field);
        switch (m_data->editMode()) {
        case bx::engine::EditNone:
            // Merely passing through a box must not start an edit, or leaving the screen would ask
            // about changes that were never made.
            if (!changed)
                return;
            // Without a row there is nothing to edit, so a new one is started. The typed text is
            // kept aside and put back, because starting a row can replace what the bound boxes
            // show.
            if (m_data->isEmpty()) {
                const QString typed = field.text();
                m_data->addNew();
                field.setText(typed);
            } else {
                m_data->edit();
            }
            // Reached only for a changed box, whether a row was added or edited.
            field.setBackColour(kLightBlue);
            return;
        // The edit is already under way, so only the colour is left to do, and an unchanged box
        // keeps the one it has.
        case bx::engine::EditInProgress:
            if (changed)
                field.setBackColour(kLightBlue);
            return;
        // Any other mode, such as a new row being added: the box is coloured when it is left,
        // whether or not its text changed.
        default:
            field.setBackColour(kLightBlue);
            return;
        }
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kEditModule, QStringLiteral("Check_LostFocus"), pendingError(e));
    }
}

// Checks the boxes of kNumbers and brings their text into the engine's notation. It stops at the
// first box that is refused; boxes checked before it may already have been rewritten, which does
// no harm as their values stay the same.
void frm_Standard_Text::Validate_Data(bool &ok)
{
    // Stays false on the early return and when something throws; it becomes true only after the
    // last number has passed.
    ok = false;
    for (const NumberField &number : kNumbers) {
        TextBox &box = *textBox(QString::fromLatin1(number.box));
        // An empty box, or one holding only blanks, counts as zero and is not refused, so the user
        // may leave a rate out.
        if (box.text().trimmed().isEmpty())
            box.setText(QStringLiteral("0"));
        const std::optional<QString> checked = decimalNumber(box.text());
        if (!checked) {
            box.setFocus();
            // The box may lie on a tab that is not showing. Its tab is brought forward before the
            // message, so the user can see which number is meant.
            tabControl("SSTab1")->setTab(number.tab);
            showBox(QString::fromLatin1(number.message), MsgOk);
            return;
        }
        // The text is replaced only when the notation differs: "12,5" becomes "12.5", while "12.5"
        // is left untouched.
        if (*checked != box.text())
            box.setText(*checked);
    }
    ok = true;
}

// Sets all boxes to white, coloured or not, so nothing has to remember which ones were changed. It
// is called after an update and after a cancel.
void frm_Standard_Text::Clear_highlights()
{
    for (const Field &field : kFields)
        textBox(QString::fromLatin1(field.box), field.index)->setBackColour(kWhite);
}

// Writes the row in a fixed order: check the numbers, mark the boxes, store their values in the
// row, write the row, then read it again. An exception at any step goes to the report and skips
// the rest.
void frm_Standard_Text::cmd_Update_Click()
{
    try {
        // Check_LostFocus starts the edit, so in EditNone there is no row open for writing and the
        // button does nothing.
        if (m_data->editMode() == bx::engine::EditNone)
            return;
        bool ok = false;
        Validate_Data(ok);
        // Validate_Data has already told the user why. The edit stays open, so the number can be
        // corrected and the button pressed again.
        if (!ok)
            return;
        // A row started by Check_LostFocus has no id yet, so it is set here; for an existing row
        // with id 1 it changes nothing.
        m_data->setValue(QStringLiteral("stndrd_id"), 1);
        // Marks every box as changed, not just those the user touched, so all columns are stored
        // together. This takes in numbers that Validate_Data has just rewritten, such as a blank
        // rate turned into "0".
        for (const Field &field : kFields)
            m_data->setDataChanged(*textBox(QString::fromLatin1(field.box), field.index), true);
        // Moves the texts of the boxes into the open row; update() then writes that row. The other
        // way round, the row would be written without them.
        m_data->storeBoundValues();
        m_data->update();
        // Comes after update(), so when writing fails the boxes keep their colour and still show
        // what is unsaved.
        Clear_highlights();
        // Reads the saved row back, so the boxes show what the table now holds and not just what
        // was typed.
        m_data->refresh();
        m_data->updateControls();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kEditModule, QStringLiteral("cmd_Update"), pendingError(e));
    }
}

// Drops the open edit and takes the colours away. The screen stays open, and without an edit
// nothing happens.
void frm_Standard_Text::cmd_Cancel_Click()
{
    try {
        if (m_data->editMode() == bx::engine::EditNone)
            return;
        m_data->cancelUpdate();
        Clear_highlights();
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kModule, QStringLiteral("cmd_Cancel"), pendingError(e));
    }
}

// Leaves the screen, asking first when there are unsaved changes.
void frm_Standard_Text::mnu_Exit_Click()
{
    try {
        // Choosing a menu entry need not take the focus from the box being typed in. Moving the
        // focus to the button and letting the waiting events run gives Check_LostFocus its turn,
        // so the edit mode tested next includes the last box. Without these two lines its text
        // could be lost unasked.
        button("cmd_Update")->setFocus();
        QCoreApplication::processEvents();
        if (m_data->editMode() == bx::engine::EditNone) {
            Screens::unload(*this);
            return;
        }
        // After a yes the screen stays open, whether the row was written or a number was refused,
        // so the user sees the outcome and can choose Exit again. With the row written, that
        // second time finds EditNone and leaves without a question.
        if (askSaveChanges()) {
            cmd_Update_Click();
            return;
        }
        // The user declined to save, so the edit is dropped before unloading and no open row is
        // left for the closing in queryUnload.
        m_data->cancelUpdate();
        Screens::unload(*this);
    } catch (const std::exception &e) {
        Report_Error(0, kUnexpected, MsgInformation, kEditModule, QStringLiteral("mnu_Exit"), pendingError(e));
        // The screen is unloaded even after an error. It has no control box, so a failure here
        // would otherwise leave the user without this way out.
        Screens::unload(*this);
    }
}

// Leaves closing the data control to closeOnUnload. The cancel argument is not passed on, so
// unloading cannot be stopped from here; the question about unsaved changes belongs to
// mnu_Exit_Click.
void frm_Standard_Text::queryUnload(bool &, UnloadMode) { closeOnUnload(*m_data, QStringLiteral("fstndtxt")); }
