#pragma once
#include "forms/Screen.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTime>
#include <array>
#include <memory>

// The shared records and run-wide state of the program. Every subsystem reads
// them; who writes each one is said beside it.

namespace bx::engine {
class Workspace;
class Database;
}
namespace bx::forms {
class Screen;
}

namespace bx {

// The line break inside the program's message texts.
inline constexpr const char *kCrLf = "\r\n";

// The program's 16-bit truth values.
inline constexpr qint16 kTrue16 = -1;
inline constexpr qint16 kFalse16 = 0;

// The text with leading and trailing blanks (spaces) removed, as the program
// trims typed names and paths; other white space stays.
QString trimBlanks(const QString &text);

// A list as the program keeps its selections: slots numbered from 1, the last
// slot always a spare holding the empty value (0, or the zero date). The
// chosen values fill slots 1 to n and the spare is slot n + 1; a list of only
// the spare means nothing was chosen (no restriction). Readers walk the slots
// from lowerBound() to upperBound() and skip values that are not above the
// empty value, or take chosen().
template <class T>
class SlotList
{
public:
    SlotList() { reset(); }

    static T emptyValue();

    int lowerBound() const { return 1; }
    int upperBound() const { return int(m_slots.size()); }
    const T &operator[](int slot) const { return m_slots.at(slot - 1); }

    // Nothing chosen: only the spare slot.
    bool nothingChosen() const { return m_slots.size() == 1; }
    // The chosen values in slot order (those above the empty value).
    QList<T> chosen() const
    {
        QList<T> values;
        for (const T &value : m_slots) {
            if (value > emptyValue())
                values << value;
        }
        return values;
    }
    bool contains(const T &value) const { return m_slots.contains(value); }

    // Back to one spare slot.
    void reset() { m_slots = {emptyValue()}; }
    // Writes value into the spare slot and adds a new spare after it.
    void append(const T &value)
    {
        m_slots.last() = value;
        m_slots.append(emptyValue());
    }

private:
    QList<T> m_slots;
};

template <>
inline qint32 SlotList<qint32>::emptyValue() { return 0; }
template <>
inline QDateTime SlotList<QDateTime>::emptyValue() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC); }

} // namespace bx

// The settings record (read at start-up from the per-user settings store).
struct Default_Values_Record
{
    QString Default_Database;         // "$DF"
    QString Log_File;                 // "$LF"
    QString Report_Dir;               // "$GD"
    QString Report_Format_Dir;        // "$XD"
    QString Report_List_File;         // "$RL"
    QString Script_Dir;               // "$UD"
    QString Term_Invoice_Script;      // "$CT"
    QString Activity_Invoice_Script;  // "$CA"
    QString Course_Costs_Script;      // "$CC"
};
extern Default_Values_Record Default_Values;

// Process-wide 16-bit truth values (-1 true, 0 false).
struct Run_Flags_Record
{
    qint16 Quit_Requested = 0;        // start-up or a database step failed: the program must end
    qint16 Palette_Display = 0;       // the display is palette-based
    qint16 Store_Changed_Pupils = 0;  // Changed_Pupils is being collected
};
extern Run_Flags_Record Run_Flags;

// Title of every message box: title, a blank, major "." minor ("Bursalix 2.2").
// Empty until start-up builds it.
extern QString App_Title;

// Background colour of every screen, as a palette-relative colour value
// (&H02C0FFC0 once Glob_Set_Back_Colour has run).
extern quint32 Form_Back_Colour;

// Path of the log file; empty (or blanks) means no log.
extern QString Log_File_Path;

// Answer of the most recent message box: OK 1, Yes 6, No 7.
extern qint16 Msg_Reply;

namespace bx {
// A message box titled App_Title; its answer is left in Msg_Reply and returned.
int showBox(const QString &text, int style);
} // namespace bx

// The one current selection of the run and the invoice / money-received hand-over.
struct Selection_Criteria_Record
{
    bx::SlotList<qint32> Sel_Terms;
    bx::SlotList<qint32> Sel_Courses;
    bx::SlotList<qint32> Sel_Pupils;
    bx::SlotList<qint32> Sel_Activities;
    bx::SlotList<QDateTime> Sel_Activity_Dates;
    qint32 Sel_Invoice_id = -1;           // -1 none
    qint32 Sel_Family_id = -1;            // -1 none
    // The screen that opened the invoices or money-received screen; none once it is unloaded.
    QPointer<bx::forms::Screen> Current_Screen;
};
extern Selection_Criteria_Record Selection_Criteria;

// Pupils whose course or activity registration changed while Store_Changed_Pupils is on.
extern bx::SlotList<qint32> Changed_Pupils;

// One entry of the file chooser's "Files of Type :" list.
struct File_Filter
{
    QString Filter_Description;   // blank: left out of the list
    QString Filter_Pattern;
};

// The request to the file chooser and its answer. Nothing clears it between requests.
struct File_Request_Record
{
    QString Start_Path;
    qint16 Want_File = 0;
    qint16 Existing_Only = 0;
    qint16 New_Only = 0;
    qint16 Removable_Drives_Only = 0;
    qint16 Removable_Dirs_Only = 0;
    std::array<File_Filter, 4> Filters;
    QString Default_Ext;
    qint16 Cancelled = 0;
    QString Chosen_Drive;
    QString Chosen_Dir;
    QString Chosen_File;
    QString Chosen_Path;
};
extern File_Request_Record File_Request;

// A path cut into its seven parts; joined in this order they give the
// (trimmed) path back. On Linux Drive and Colon are always empty and the
// separator is "/".
struct File_Name_Parts
{
    QString Drive;
    QString Colon;
    QString Dir;
    QString Sep;
    QString Name;
    QString Dot;
    QString Ext;

    QString joined() const { return Drive + Colon + Dir + Sep + Name + Dot + Ext; }
};

// The database workspace and the open database of the run, set by the
// database services: Main_Workspace is the engine's default workspace once
// taken (null before), Main_Database the open file; Database_Path is the path
// as it was opened, empty when no database is open.
extern bx::engine::Workspace *Main_Workspace;
extern std::shared_ptr<bx::engine::Database> Main_Database;
extern QString Database_Path;
