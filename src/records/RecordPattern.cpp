/*
 * Holds the small helpers that the record screens share: the pending colour, the question before
 * leaving, moving the focus to a pressed button, reading typed numbers, and filling and setting a
 * teacher box. The number readers answer unusable text with nothing instead of a substitute value,
 * so callers have to test the result.
 */
#include "records/RecordPattern.h"

#include "engine/sql/DbError.h"
#include "forms/Controls.h"
#include "forms/MessageBox.h"
#include "forms/Screens.h"
#include "shell/Globals.h"

#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>

namespace bx::records {

void markPending(bx::forms::Control &field) { field.setBackColour(kPendingColour); }
void clearMark(bx::forms::Control &field) { field.setBackColour(kStoredColour); }
// The colour itself holds the state, so setting a field's back colour elsewhere changes this
// answer.
bool isMarkedPending(const bx::forms::Control &field) { return field.backColour() == kPendingColour; }

bool askSaveChanges()
{
    return showBox(QStringLiteral("You have made changes that") + QStringLiteral(" have not been stored in the database.")
                       + kCrLf + QStringLiteral("Do you wish to save the changes?"),
                   bx::forms::MsgQuestionYesNo)
           == bx::forms::ReplyYes;
}

void takeFocus(bx::forms::Screen &screen, const QString &button)
{
    bx::forms::Control *pressed = screen.control(button);
    // A mouse click gave the button the focus on its press, and the field it
    // left has been handled (where its rule sent the focus back, it stays).
    if (pressed && !pressed->hasFocus() && !screen.clickedWithMouse(*pressed)) {
        pressed->setFocus();
        // Lets waiting events run, so that the rule of the box just left is done before the
        // button's action looks at the edit state.
        QCoreApplication::processEvents();
    }
}

std::optional<bx::Currency> typedCurrency(const QString &text)
{
    const std::optional<double> number = typedNumber(text);
    return number ? bx::Currency::fromDoubleChecked(*number) : std::nullopt;
}

std::optional<qint16> typedWhole16(const QString &text)
{
    const std::optional<double> number = typedNumber(text);
    if (!number)
        return std::nullopt;
    // By default nearbyint rounds a half to the even number: 2.5 gives 2 and 3.5 gives 4. The
    // range is tested after rounding, so 32767.4 fits, while 32767.5 becomes 32768 and does not.
    // The negated test also turns away NaN.
    const double rounded = std::nearbyint(*number);
    if (!(rounded >= -32768 && rounded <= 32767))
        return std::nullopt;
    return qint16(rounded);
}

void fillTeacherBox(bx::forms::ComboBox &teachers)
{
    teachers.clear();
    teachers.addItem(QString(), 0);   // no teacher
    const auto rows = Main_Database->openRecordset(QStringLiteral("SELECT Teacher_id, Teacher_NickName FROM Teachers ")
                                                       + QStringLiteral(" ORDER BY Teacher_NickName ;"),
                                                   bx::engine::RecordsetType::Snapshot, bx::engine::option::ForwardOnly);
    for (; !rows->eof(); rows->moveNext()) {
        const QString nickname = rows->value(QStringLiteral("Teacher_NickName")).toString();
        if (!nickname.isEmpty())
            teachers.addItem(nickname, rows->value(QStringLiteral("Teacher_id")).toLongLong());
    }
    rows->close();
}

void chooseTeacher(bx::forms::ComboBox &teachers, const bx::forms::TextBox &teacherId)
{
    const std::optional<qint32> id = hiddenNumber(teacherId);
    teachers.setListIndex(id ? Glob_Search_Combo(teachers, *id) : -1);
}

std::optional<qint32> hiddenNumber(const bx::forms::TextBox &box)
{
    bool isNumber = false;
    // toInt also fails beyond 32 bits, so such a number gives nothing and not a wrapped value.
    const qint32 number = bx::trimBlanks(box.text()).toInt(&isNumber);
    return isNumber ? std::optional<qint32>(number) : std::nullopt;
}

} // namespace bx::records
