// Labelling many selected objects at once from one typed start (A, B, C or P1, P2, shown as an
// example while it is typed), and the short texts dialogs show to say what is marked for them.
#pragma once

#include <cstdint>

struct MarkupNode;
struct ObjectRecord;

// The record of the label sequence dialog. The core sets the state to 3; the callback sets it to 3
// (refresh the example, OK enabled) or 2 (blank text, OK disabled) when the text changes.
struct LabelSequenceRecord {
  std::int32_t state;
  char* text;                // 256 bytes
  std::uint16_t checkState;  // 2 when every selected label is shown, else 3
  std::int32_t showLabels;   // 1: show the labels
};

// What a dialog that asks for marked-object texts holds: its own object (the table of the Plot
// Table Data dialog), for the label sequence dialog the typed text, and for the table the two
// columns chosen (from 1).
struct MarkedTextRequest {
  ObjectRecord* object;
  const char* typedLabel;
  std::int32_t firstColumn = 0;
  std::int32_t secondColumn = 0;
};

// One of the ten texts dialogs ask for by number: 0 a table's two chosen columns, 1-7 what is
// marked for transformations, 8 a plot's domain, 9 the example of a typed label sequence. Null
// while the marks it names are not all set, and for numbers past 9.
MarkupNode* MarkedObjectMarkup(std::int32_t item, const MarkedTextRequest* request);
// The object in one mark slot, named; null unless its mark group is complete.
MarkupNode* MarkedRoleObjectMarkup(std::int32_t role);
// One of the dialog templates filled in with whatever up to three roles hold (-1: a role unused).
MarkupNode* MarkedRolesMarkup(std::int32_t item, std::int32_t role1, std::int32_t role2, std::int32_t role3);

// The Label command on the selection: asks for a first label and labels the selected objects in
// sequence, showing their labels when asked.
void RelabelSelectedObjects();
// Apply callback of the dialog: answers 1 when the typed text changed.
std::int32_t LabelSequenceDialogCallback(LabelSequenceRecord* dialog);
