// The construction-table entries of merged texts (a text built from other objects' texts, and a
// text merged to a point) and what the text-object class asks of them. Their live references
// are kept by the styled-text layer above the model, which installs the routines at start-up;
// until then the slots do nothing and a merged text keeps no references.
#pragma once

#include <cstdint>

struct ObjectRecord;

struct MergedTextRoutines {
  void (*updateMerged)(ObjectRecord* object, ObjectRecord** parents);
  void (*updateMergedToPoint)(ObjectRecord* object, ObjectRecord** parents);
  // Entries of the live reference table the text's markup asks for.
  std::int32_t (*countReferences)(ObjectRecord* object);
  // Fills the table from the markup and drops every cached text.
  void (*collectReferences)(ObjectRecord* object);
};

// Installs the routines (null: none); returns the previous ones.
const MergedTextRoutines* SetMergedTextRoutines(const MergedTextRoutines* routines);

bool IsMergedTextConstruction(std::int32_t constructionIndex);

// The update slots of the two constructions.
void UpdateMergedTextObject(ObjectRecord* object, ObjectRecord** parents);
void UpdateTextMergedToPointObject(ObjectRecord* object, ObjectRecord** parents);
std::int32_t CountMergedTextReferences(ObjectRecord* object);
// False when nothing is installed (the caller then clears the slots itself).
bool CollectMergedTextReferences(ObjectRecord* object);
