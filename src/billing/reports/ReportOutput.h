#pragma once
#include <QString>
#include <optional>

// Where a report's output goes when it is written to a file.

namespace bx::reports {

// One output file type: its line in the list, the number the report engine
// knows it by, and the extension its files get.
struct Output_File_Type
{
    const char *caption;
    int printFileType;
    const char *extension;
};
inline constexpr Output_File_Type kOutputFileTypes[] = {
    {"Record Format", 0, "rec"},
    {"Tab separated", 1, "txt"},
    {"Text", 2, "txt"},
    {"Data Interface Format(DIF)", 3, "dif"},
    {"Comma separated(CSV)", 4, "csv"},
    {"Tab separated Text", 6, "txt"},
};

// The output file name as it must be used: the typed name with the output
// type's extension (a typed extension is replaced), in its typed folder when
// it is a full path, else in the report output folder. A blank name stays as
// it is.
QString Fix_Output_Filename(const QString &typed, const QString &extension, const QString &reportDir);

// The number of copies typed: a whole number above 0, else none.
std::optional<int> copiesFromText(const QString &typed);

} // namespace bx::reports
