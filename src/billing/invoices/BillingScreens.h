#pragma once
#include "engine/Options.h"
#include "records/RecordPattern.h"
#include "shell/ErrorReport.h"
#include "shell/ScreenHelpers.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace bx::engine {
class QueryDef;
}
namespace bx::forms {
class Control;
class DataControl;
}

// What the invoice, receipt and report-message screens share besides the
// family navigator: their colours, their boxes and questions, their writing,
// rolling back and closing, dates and numbers as they are typed and shown.
namespace bx::billing {

using bx::pendingError;   // the error in flight, as Report_Error takes it

// Background colours that the screens compare to know a field's or a row's state.
inline constexpr quint32 kWhite = 0x00FFFFFF;       // nothing pending
inline constexpr quint32 kLightBlue = 0x02FFC0C0;   // a change not yet stored
inline constexpr quint32 kYellow = 0x0000FFFF;      // an automatic receipt
inline constexpr quint32 kPalePink = 0x02FFC0FF;    // money owed
inline constexpr quint32 kPaleYellow = 0x02C0FFFF;  // nothing owed
inline constexpr quint32 kPureRed = 0x000000FF;     // money owed, palette display
inline constexpr quint32 kPureGreen = 0x0000FF00;   // nothing owed, palette display

// The colour of an amount still owed (above 0) or not, on this display.
quint32 owingColour(bool owes);

// The line break of the boxes and the text of every unexpected failure (the record screens').
using bx::records::kCrLf;
using bx::records::text::kUnexpected;

// The options of every insert, update and delete of these screens (160).
inline constexpr int kActionOptions = engine::option::FailOnError | engine::option::Consistent;

// The question of leaving with a change not yet stored ("You have made
// changes that have not been stored ..."); true on Yes (the record screens').
using bx::records::askSaveChanges;

// Rolls back Main_Workspace's open transaction after a failure that is being
// reported; with none open, or when the roll-back fails too, nothing more is done.
void rollBackQuietly();

// A date as the billing screens show it: "dd mmm yyyy" (English month names,
// as the engine reads dates back).
QString dateText(const QDateTime &date);
// A typed date, or nullopt when the text is no date (a blank one included).
std::optional<QDateTime> parseDate(const QString &text);

// The program's numeric test on typed text (the shell's).
using bx::isNumericText;

// Closes a screen's data control as the screen is about to unload; a failure
// is written to the log only ("Form_QueryUnload err = ...") and closing goes on.
void closeOnUnload(bx::forms::DataControl &data, const QString &moduleCode);

// A stored query of the open database.
bx::engine::QueryDef mainQuery(const QString &name);

} // namespace bx::billing
