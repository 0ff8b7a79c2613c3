#pragma once
#include <QtGlobal>

// The shared selection (Selection_Criteria) and the changed-pupils list
// (Changed_Pupils), declared in shell/Globals.h.

// Empties the five selection lists and the changed-pupils list, clears the
// invoice and family hand-over and Current_Screen, and switches collecting off.
void Glob_Reset_Selection();

// Changed_Pupils := one spare slot.
void Glob_Clear_Changed_Pupils();

// Adds a pupil to Changed_Pupils while Store_Changed_Pupils is on; an id that
// is there already (or 0, the spare's value) is not added again.
void Glob_Add_Changed_Pupil(qint32 pupilId);
