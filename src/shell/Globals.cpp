/*
 * Defines the run-wide records that the subsystems share, with their start values, and two small
 * helpers for message boxes and trimming.
 */
#include "shell/Globals.h"

#include "forms/MessageBox.h"

namespace bx {

int showBox(const QString &text, int style)
{
    Msg_Reply = qint16(bx::forms::messageBox(text, style, App_Title));
    return Msg_Reply;
}

QString trimBlanks(const QString &text)
{
    // The two indexes close in from both ends; a text of blanks only makes them meet, so the
    // result is empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace bx

Default_Values_Record Default_Values;
Run_Flags_Record Run_Flags;
QString App_Title;
quint32 Form_Back_Colour = 0;
QString Log_File_Path;
qint16 Msg_Reply = 0;
Selection_Criteria_Record Selection_Criteria;
bx::SlotList<qint32> Changed_Pupils;
File_Request_Record File_Request;
bx::engine::Workspace *Main_Workspace = nullptr;
std::shared_ptr<bx::engine::Database> Main_Database;
QString Database_Path;
