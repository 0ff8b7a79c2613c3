/*
 * Resets the shared selection and collects the ids of changed pupils without repeats. Collecting
 * works only while Store_Changed_Pupils is -1, and Glob_Reset_Selection switches it off, so the
 * flag has to be set after a reset.
 */
#include "shell/Selection.h"

#include "shell/ErrorReport.h"
#include "shell/Globals.h"

namespace {

// The list's bounds are 16-bit numbers: its upper bound cannot pass this.
constexpr int kMaxUpperBound = 32767;

} // namespace

void Glob_Reset_Selection()
{
    Selection_Criteria.Sel_Terms.reset();
    Selection_Criteria.Sel_Courses.reset();
    Selection_Criteria.Sel_Activities.reset();
    Selection_Criteria.Sel_Pupils.reset();
    Selection_Criteria.Sel_Activity_Dates.reset();
    Selection_Criteria.Sel_Family_id = -1;
    Selection_Criteria.Sel_Invoice_id = -1;
    Glob_Clear_Changed_Pupils();
    Run_Flags.Store_Changed_Pupils = bx::kFalse16;
    Selection_Criteria.Current_Screen = nullptr;
}

void Glob_Clear_Changed_Pupils()
{
    Changed_Pupils.reset();
}

void Glob_Add_Changed_Pupil(qint32 pupilId)
{
    if (Run_Flags.Store_Changed_Pupils != bx::kTrue16)
        return;
    if (Changed_Pupils.contains(pupilId))      // the spare slot included
        return;
    // append raises the upper bound by one, so a list of 32767 slots, holding 32766 ids and the
    // spare, takes no more.
    if (Changed_Pupils.upperBound() >= kMaxUpperBound) {
        Report_Error(0, QStringLiteral("Unexpected error "), 64, QStringLiteral("globals"),
                     QStringLiteral("Glob_Add_Changed_Pupil"), Pending_Error{6, QStringLiteral("Overflow")});
        return;
    }
    Changed_Pupils.append(pupilId);
}
