#pragma once
#include "shell/ErrorReport.h"
#include "shell/Globals.h"
#include "shell/ScreenHelpers.h"
#include "shell/ScreenLoaders.h"

#include "engine/sql/Values.h"

#include <QString>
#include <QtGlobal>
#include <exception>
#include <optional>

namespace bx::forms {
class ComboBox;
class Control;
class Screen;
class TextBox;
}

// What the record screens (families, teachers, courses, pupils) share besides
// their data controls: the light-blue marking of pending values, their boxes
// titled App_Title, the question of "E&xit", the screens they hide and show,
// and the texts that every one of them uses.
namespace bx::records {

using bx::pendingError;   // the error in flight, as Report_Error takes it

// A value changed but not stored yet is shown on light blue (palette-relative
// RGB(192,192,255)); a stored or cancelled one on white.
inline constexpr quint32 kPendingColour = 0x02FFC0C0;
inline constexpr quint32 kStoredColour = 0x00FFFFFF;
void markPending(bx::forms::Control &field);
void clearMark(bx::forms::Control &field);
bool isMarkedPending(const bx::forms::Control &field);

using bx::kCrLf;

// The texts of the record-screen pattern.
namespace text {
inline constexpr const char *kUnexpected = "Unexpected error ";
inline constexpr const char *kUnexpectedClosing = "Unexpected error";
inline constexpr const char *kOutstandingCannotMove = "There are changes outstanding - cannot move";
inline constexpr const char *kNoRecords = "There are no records";
inline constexpr const char *kNoMoreRecords = "There are no more records";
inline constexpr const char *kAlreadyInProgress = "There are changes already in progress";
inline constexpr const char *kInProgressCannotDelete = "There are changes in progress - cannot delete";
inline constexpr const char *kNoRecordToEdit = "There is no record to edit. ";
inline constexpr const char *kPressAddNew = "press Add New";
inline constexpr const char *kNoChangesToUpdate = "No changes to update";
inline constexpr const char *kNothingToCancel = "Nothing to cancel";
inline constexpr const char *kAdditionCancelled = "Addition cancelled";
inline constexpr const char *kChangeCancelled = "Change cancelled";
inline constexpr const char *kDeletionCancelled = "Deletion cancelled";
inline constexpr const char *kReallyDelete = "Do you really want to delete ";
inline constexpr const char *kAddedSuccessfully = " added successfully";
inline constexpr const char *kUpdatedSuccessfully = " updated successfully";
inline constexpr const char *kDeleted = " deleted";
} // namespace text

// A message box titled App_Title, its answer left in Msg_Reply (the shell's).
using bx::showBox;

// The question of "E&xit" with a pending record ("You have made changes that
// have not been stored ..."); true on Yes.
bool askSaveChanges();

// Before a button's action: the button has the focus (a click from the
// keyboard leaves it in the box being edited) and the leaving of the box it
// came from has run, however fast the click.
void takeFocus(bx::forms::Screen &screen, const QString &button);

// The record screens hide and show their openers by name, since the screens
// that open them sit above them (the shell's screen registry).
using bx::screens::hideScreen;
using bx::screens::loadedScreen;
using bx::screens::showScreen;

// The program's numeric test on typed text and the number it reads (the shell's).
using bx::isNumericText;
using bx::typedNumber;
// A typed number as a currency amount, or nothing when it is none or out of range.
std::optional<bx::Currency> typedCurrency(const QString &text);
// A typed number as a 16-bit whole number (a half rounded to the even one), or nothing.
std::optional<qint16> typedWhole16(const QString &text);

// Refills a teacher box: a blank entry (no teacher, item data 0), then every
// teacher with a teaching name, in teaching-name order. Throws the engine's
// error; the screen reports it as its own.
void fillTeacherBox(bx::forms::ComboBox &teachers);
// Chooses in a teacher box the teacher whose id the hidden box holds; no
// entry when that box is blank or holds no number, or the box lacks the teacher.
void chooseTeacher(bx::forms::ComboBox &teachers, const bx::forms::TextBox &teacherId);

// The number that a hidden box of a list's choice carries, or nothing when it is blank or no number.
std::optional<qint32> hiddenNumber(const bx::forms::TextBox &box);

} // namespace bx::records
