/*
 * Writes report list files byte by byte into the scratch folder, reads them with Read_Report_List
 * and passes the result to Fill_Report_List. The tests then compare the titles and item data of
 * the list box, the stored entries, the message boxes and the log. They rely on two rules: a
 * record is fourteen values, and the built-in entry stays at index 0 whatever the file holds.
 */
#include "ReportsFixture.h"

#include "billing/reports/ReportList.h"
#include "billing/reports/ReportSelection.h"
#include "forms/Screen.h"

using namespace bx::forms;

namespace {

// One line of the list: its title and item data.
struct Line
{
    QString title;
    // Index of the entry in reportList, or -1 for a heading.
    qint64 data;
    bool operator==(const Line &) const = default;
};
// GoogleTest finds this overload by argument type, so a failed comparison shows titles and data
// instead of raw bytes.
void PrintTo(const Line &line, std::ostream *os) { *os << line.title.toStdString() << " [" << line.data << "]"; }

// Exists only to give Fill_Report_List a real list box, which needs a screen to live on.
class ListScreen : public Screen
{
public:
    ListScreen() : Screen(kScreen, kControls) {}
    static constexpr ScreenSpec kScreen{.name = "frm_List_Host", .width = 3000, .height = 3000};
    static constexpr ControlSpec kControls[] = {
        {.kind = Kind::ListBox, .name = "lst_Reports", .width = 2800, .height = 2800},
    };
};

class ReportListTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it resets Default_Values, which would wipe the list path set
        // below.
        ReportsTest::SetUp();
        Default_Values.Report_List_File = scratch.file("zrepfmt.lst");
    }

    // Takes raw bytes, so a test decides the encoding and the line ends itself.
    void writeList(const QByteArray &bytes) { bx::test::touch(Default_Values.Report_List_File, bytes); }

    // Reads the list file and fills a list box from it, as the reports screen loads.
    QList<Line> readAndFill()
    {
        // Tests call this several times and expect no entries of the previous file, so both
        // reading and filling have to start afresh.
        Read_Report_List(reportList);
        ListScreen &host = Screens::get<ListScreen>();
        Fill_Report_List(*host.listBox("lst_Reports"), reportList);
        QList<Line> lines;
        for (int i = 0; i < host.listBox("lst_Reports")->count(); ++i)
            lines << Line{host.listBox("lst_Reports")->list(i), host.listBox("lst_Reports")->itemData(i)};
        return lines;
    }

    QList<Report_List_Entry> reportList;
    // What the list shows when the file contributes nothing.
    const QList<Line> kBuiltInOnly{{"Choose myself", 0}};
};

TEST_F(ReportListTest, ReadsEveryFieldOfARecordWhateverLineEndsFallBetweenItsValues)
{
    // A line end closes a value just as a comma does. The record of terms.rpt therefore runs over
    // three lines: its group selection is the blank rest of the first, its codes are 11 and 1 from
    // the second and 1, 18, 6 and 2 from the third, and the kind 3 follows. Blank lines between
    // records count as nothing, and a first value starting with an apostrophe makes the whole
    // record a comment.
    writeList("*,Invoices,,,1,1,1,1,1,1,0,,,\r\n"
              "'A comment of fourteen values,,,,,,,,,,,,,\r\n"
              "terms.rpt , \"Term Invoices, by family\",{Families.Family_Name} <> \"\",  \r\n"
              "  11,1\r\n"
              "1,18,6,2,3,School,\"'Marrowfield'\", prep.sql  \n"
              "\n"
              "  \r\n"
              "class.rpt,Class Lists,,,1,3,1,1,1,1,1,,,\n"
              "   \r\n\n");
    // The comment takes no index, so Term Invoices is 2 although it is the third record after the
    // built-in entry. The heading does take index 1, but its item data is -1.
    EXPECT_EQ(readAndFill(), (QList<Line>{{"Choose myself", 0}, {"Invoices", -1}, {"Term Invoices, by family", 2},
                                         {"Class Lists", 3}}));
    EXPECT_EQ(driver.messages().boxes().size(), 0u);

    const Report_List_Entry &terms = reportList.at(2);
    EXPECT_EQ(terms.Rpt_File_Name, "terms.rpt");
    // Quotes count as delimiters only at the start of a value; these stand inside one and are
    // kept.
    EXPECT_EQ(terms.Rpt_Record_Selection, "{Families.Family_Name} <> \"\"");
    EXPECT_EQ(terms.Rpt_Group_Selection, "");
    EXPECT_EQ(terms.Rpt_Criteria, (std::array<quint8, 6>{11, 1, 1, 18, 6, 2}));
    EXPECT_EQ(terms.Rpt_Kind, 3);
    EXPECT_EQ(terms.Rpt_Formula_Name, "School");
    EXPECT_EQ(terms.Rpt_Formula_Value, "'Marrowfield'");
    EXPECT_EQ(terms.Rpt_Script_Name, "prep.sql");
    EXPECT_TRUE(reportList.at(1).isHeading());
    EXPECT_EQ(reportList.at(0).Rpt_Kind, 1);
}

TEST_F(ReportListTest, NoFileOrAnEmptyOneLeavesTheBuiltInEntryAlone)
{
    // Nothing has been written yet, so the first read meets a missing file and needs one scripted
    // answer.
    driver.messages().answer(ReplyOk);
    EXPECT_EQ(readAndFill(), kBuiltInOnly);
    ASSERT_EQ(driver.messages().texts(),
              QStringList{"Cannot open file " + Default_Values.Report_List_File + "\r\n53 : File not found"});
    EXPECT_EQ(driver.messages().boxes().at(0).style, MsgOk);

    writeList("");
    EXPECT_EQ(readAndFill(), kBuiltInOnly);
    writeList(" \r\n\r\n  ");
    EXPECT_EQ(readAndFill(), kBuiltInOnly);
    // Still the one box of the missing file: an empty or blank file is no error and is not
    // reported.
    EXPECT_EQ(driver.messages().boxes().size(), 1u);
}

// A failure drops the entries read before it; the counter counts records, comments included.
TEST_F(ReportListTest, AFailureWhileReadingLeavesTheBuiltInEntryAlone)
{
    const QString corrupted = "The file " + Default_Values.Report_List_File
                              + " is corrupted.\r\nPlease revert to a backup version or phone support"
                                "\r\n62 : Input past end of file";
    // The first file ends one value short, as its third record has thirteen. In the second the
    // open quote runs on to the end of the file. Both 300 as a kind and -1 as the fifth criterion
    // code overflow, while x is no number at all.
    const struct
    {
        QByteArray file;
        QString message;
    } cases[] = {
        {"a.rpt,A,,,0,0,0,0,0,0,0,,,\nb.rpt,B,,,0,0,0,0,0,0,0,,,\nc.rpt,C,,,0,0,0,0,0,0,0,,\n", corrupted},
        {"a.rpt,A,,,0,0,0,0,0,0,0,,,\nb.rpt,\"B,,,0,0,0,0,0,0,0,,,\n", corrupted},
        {"'note,,,,,,,,,,,,,\na.rpt,A,,,0,0,0,0,0,0,300,,,\n", "Invalid line in file on line 2\r\n6 : Overflow"},
        {"a.rpt,A,,,0,0,0,0,0,0,0,,,\nb.rpt,B,,,0,x,0,0,0,0,0,,,\n", "Invalid line in file on line 2\r\n13 : Type mismatch"},
        {"a.rpt,A,,,0,0,0,0,-1,0,0,,,\n", "Invalid line in file on line 1\r\n6 : Overflow"},
        // A comment with too few values swallows the next record's first ones.
        {"'note,,,\na.rpt,A,,,0,0,0,0,0,0,0,,,\n", "Invalid line in file on line 1\r\n13 : Type mismatch"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        writeList(c.file);
        driver.messages().answer(ReplyOk);
        EXPECT_EQ(readAndFill(), kBuiltInOnly);
        // Boxes add up over the loop, so the newest text belongs to this case. With no box at all
        // the index is -1 and value() returns an empty string, which fails the comparison without
        // a crash.
        EXPECT_EQ(driver.messages().texts().value(driver.messages().texts().size() - 1), c.message);
    }
    // The log also adds up over the cases: only one of them has a type mismatch in its second
    // record, and the first line comes from the first case.
    EXPECT_EQ(logLines().filter("freports   : 13 : Type mismatch : Invalid line in file on line 2 ").size(), 1);
    EXPECT_TRUE(logLines().value(0).startsWith("freports   : 62 : Input past end of file : The file "));
}

TEST_F(ReportListTest, ATitleKeepsItsCommasOnlyInQuotes)
{
    // Without quotes the title ends at its comma and the rest moves into the record selection. The
    // first record has one empty value fewer to make up for that, so both still count fourteen.
    writeList("a.rpt,Invoices, by family,,0,0,0,0,0,0,0,,,\n"
              "b.rpt,\"Invoices, by family\",,,0,0,0,0,0,0,0,,,\n");
    EXPECT_EQ(readAndFill(), (QList<Line>{{"Choose myself", 0}, {"Invoices", 1}, {"Invoices, by family", 2}}));
    EXPECT_EQ(reportList.at(1).Rpt_Record_Selection, "by family");
}

TEST_F(ReportListTest, ReadsUtf8ElseWindows1252)
{
    // The literal is split after the byte order mark because the hex escape would otherwise take
    // in the letter a that follows.
    writeList("\xEF\xBB\xBF" "a.rpt,Sch\xC3\xBCler Geb\xC3\xBChren,,,0,0,0,0,0,0,0,,,\n");
    EXPECT_EQ(readAndFill().value(1).title, QStringLiteral("Schüler Gebühren"));
    // A lone FC byte is not valid UTF-8, so the whole file is read as Windows-1252, where 80 is
    // the euro sign and 93 and 94 are the curly quotes.
    writeList("a.rpt,Sch\xFCler \x80 \x93quoted\x94,,,0,0,0,0,0,0,0,,,\n");
    EXPECT_EQ(readAndFill().value(1).title, QStringLiteral("Schüler € “quoted”"));
}

TEST_F(ReportListTest, CodesFrom32UpAreReadModulo32WithALogLine)
{
    writeList("a.rpt,Big Codes,,,43,1,1,1,1,1,0,,,\n");
    ASSERT_EQ(readAndFill().size(), 2);
    EXPECT_EQ(reportList.at(1).Rpt_Criteria[0], 43);   // stored as read
    // 43 - 32 = 11, so the use must be that of code 11: mandatory, on the invoice columns, in the
    // record formula.
    const bx::reports::Criterion_Use use = bx::reports::decodeCriterion(43);
    EXPECT_TRUE(use.invoice);
    EXPECT_FALSE(use.group);
    EXPECT_EQ(use.requirement, bx::reports::Requirement_Mandatory);
    EXPECT_EQ(logLines(), QStringList{"freports   : Criterion code 43 of the report Big Codes is read as 11 : "
                                      "Read_Report_List ."});
}

} // namespace
