// Reading the import file: its encodings and its fields.
#include "records/import/ImportFile.h"

#include <QFile>
#include <gtest/gtest.h>

using bx::records::decodeImportText;
using bx::records::ImportFileReader;

namespace {

// Every record of the text, each as its fields joined by "|"; an unfinished
// record ends the list as "unfinished:" and the fields read of it.
QStringList records(const QString &text)
{
    ImportFileReader reader(text);
    QStringList found;
    while (reader.hasData()) {
        QStringList fields;
        if (reader.readRecord(fields) == ImportFileReader::Read::Unfinished) {
            found << QStringLiteral("unfinished:") + fields.join(QLatin1Char('|'));
            break;
        }
        found << fields.join(QLatin1Char('|'));
    }
    return found;
}

TEST(ImportFileReader, ReadsFieldsByTheRules)
{
    struct Case { const char *name; QString text; QStringList expected; };
    const Case cases[] = {
        {"line ends CR LF, LF and CR", "a,b\r\nc,d\ne,f\rg,h", {"a|b", "c|d", "e|f", "g|h"}},
        {"blanks before a field and after an unquoted one go", "  a  , b\t,\tc ", {"a|b|c"}},
        {"empty fields", "a,,b,\r\n,", {"a||b|", "|"}},
        {"a quoted comma stays", "\"1, High St\",x", {"1, High St|x"}},
        {"a doubled quote is one quote", "\"Say \"\"hi\"\"\",\"\"\"\"", {"Say \"hi\"|\""}},
        {"text after the closing quote is skipped", "\"a\"junk,b", {"a|b"}},
        {"blanks inside quotes stay", "\"  a  \",b", {"  a  |b"}},
        {"a quote inside an unquoted field is a character", "O\"Neil,b", {"O\"Neil|b"}},
        {"a quoted line break stays in its field", "\"line 1\r\nline 2\",b\r\nc", {"line 1\r\nline 2|b", "c"}},
        {"wholly blank lines are passed over", "\r\n  \r\na\r\n\r\n\t\r\nb\r\n\r\n", {"a", "b"}},
        {"the file ends inside quotes", "a\r\nb,\"open,c", {"a", "unfinished:b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(records(c.text), c.expected) << c.name;
}

TEST(ImportFileReader, ALineIsOneRecordWhateverItsLength)
{
    EXPECT_EQ(records("a,b,c\r\nd\r\ne,f"), (QStringList{"a|b|c", "d", "e|f"}));
}

TEST(ImportFileText, IsUtf8WhenValidElseWindows1252)
{
    // UTF-8, with and without a byte-order mark.
    EXPECT_EQ(decodeImportText("Zo\xC3\xAB,M\xC3\xBCller"), QStringLiteral("Zoë,Müller"));
    EXPECT_EQ(decodeImportText("\xEF\xBB\xBFZo\xC3\xAB"), QStringLiteral("Zoë"));
    // Windows-1252: Latin-1 above 0x9F, its own characters in 0x80-0x9F.
    EXPECT_EQ(decodeImportText("Zo\xEB,M\xFCller"), QStringLiteral("Zoë,Müller"));
    EXPECT_EQ(decodeImportText("\x80\x8A\x8C\x93x\x94\x96\x97\x99\x9F"), QStringLiteral("€ŠŒ“x”–—™Ÿ"));
    // A byte that UTF-8 cannot end makes the whole file Windows-1252.
    EXPECT_EQ(decodeImportText("\xC3\xAB and \xE9"), QStringLiteral("Ã« and é"));
    // The bytes that Windows-1252 leaves undefined stay as they are numbered.
    EXPECT_EQ(decodeImportText("\x81\x8D\x8F\x90\x9D"), QStringLiteral("\u0081\u008D\u008F\u0090\u009D"));
}

TEST(ImportFileText, FixtureFilesInBothEncodingsReadAlike)
{
    const auto read = [](const char *name) {
        QFile file(QStringLiteral(BX_FIXTURES_DIR "/import/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return records(decodeImportText(file.readAll()));
    };
    const QStringList windows = read("cp1252.csv");
    ASSERT_EQ(windows.size(), 2);
    EXPECT_TRUE(windows.first().startsWith(QStringLiteral("Zoë|Müller|"))) << windows.first().toStdString();
    EXPECT_TRUE(windows.first().contains(QStringLiteral("Café – “Ballet”")));
    EXPECT_EQ(windows, read("utf8_bom.csv"));
}

} // namespace
