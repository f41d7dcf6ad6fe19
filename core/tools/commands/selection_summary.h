// What the current selection holds, summed for the command states.
#pragma once

// The category common to the whole selection and the number of selected objects; false without
// a sketch.
bool GetSelectionSummary(int* category, int* count);
