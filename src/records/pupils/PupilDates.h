#pragma once
#include <QDate>
#include <QString>
#include <optional>

namespace bx::records {

// A date typed into the pupil screen, read strictly: the form the screen
// shows ("05 Mar 2010", English month names, any letter case), the locale's
// short date with a four-digit year ("05/03/2010" in a day-first locale), or
// "2010-03-05". Day and month are never swapped to make a date valid, and a
// two-digit year is no date. Blanks around the text are ignored. Nullopt
// when the text is no date.
std::optional<QDate> pupilDate(const QString &text);

// The date as the screen shows it: "05 Mar 2010".
QString pupilDateText(const QDate &date);

} // namespace bx::records
