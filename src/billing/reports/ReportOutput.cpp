#include "billing/reports/ReportOutput.h"

#include "shell/FileNames.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"

#include <cmath>
#include <limits>

namespace bx::reports {

QString Fix_Output_Filename(const QString &typed, const QString &extension, const QString &reportDir)
{
    if (trimBlanks(typed).isEmpty())
        return typed;
    File_Name_Parts parts;
    Glob_Split_File_Name(typed, parts);
    const QString dot = trimBlanks(parts.Dot).isEmpty() ? QStringLiteral(".") : parts.Dot;
    QString folder;
    if (trimBlanks(typed).startsWith(u'/'))
        folder = parts.Drive + parts.Colon + parts.Dir + parts.Sep;
    else
        folder = reportDir.endsWith(u'/') ? reportDir : reportDir + u'/';
    return folder + parts.Name + dot + extension;
}

std::optional<int> copiesFromText(const QString &typed)
{
    // The box takes any number and rounds it, as the program's conversion does;
    // zero, negatives and numbers beyond the integer range are refused.
    const std::optional<double> number = typedNumber(typed);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    const double rounded = std::nearbyint(*number);
    if (rounded < 1 || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return int(rounded);
}

} // namespace bx::reports
