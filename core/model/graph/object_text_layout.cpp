/*
 * Lays out an object's text again by using its class's text kind as an index into a table of
 * layout routines. The redraw area is chosen from the same kind, so the area marked is the one the
 * chosen routine works on.
 */
#include "core/model/graph/object_text_layout.h"

#include <iterator>

#include "core/model/graph/label_placement.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/button_face.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/object_record.h"

namespace {

using TextLayoutRoutine = void (*)(ObjectRecord* object);

void LayoutButtonFaceOnScreen(ObjectRecord* button) { LayoutButtonFace(button, nullptr); }

// Tables measure their cells in the text layer, which installs the routine.
void LayoutTableCells(ObjectRecord* table) {
  if (TextMarkup().layoutTable != nullptr) TextMarkup().layoutTable(table);
}

// TextLayoutTable, one row per text kind below kTextKindNone.
constexpr TextLayoutRoutine kTextLayouts[] = {
    /* 0 */ MeasureLabel,              // label
    /* 1 */ LayoutTextObject,          // caption
    /* 2 */ LayoutValueTextBox,        // measurement or calculation
    /* 3 */ LayoutButtonFaceOnScreen,  // button face
    /* 4 */ LayoutTableCells,          // table
};

void InvalidateText(const ObjectRecord* object, std::int32_t textKind) {
  if (textKind == kTextKindLabel) {
    InvalidateLabel(object);
  } else {
    InvalidateObject(object);
  }
}

}  // namespace

void RelayoutObjectText(ObjectRecord* object, bool redraw) {
  if (!IsObjectClass(object->objectClass)) return;
  const std::int32_t textKind = ObjectClassTable[object->objectClass].textKind;
  // Kinds outside 0 to 4 have no row, so they leave here before the lookup and nothing is
  // invalidated.
  if (textKind < 0 || textKind >= static_cast<std::int32_t>(std::size(kTextLayouts))) return;
  // The old area must be marked while it is still stored: once the layout has run, a text that
  // shrank would leave its former edge on screen.
  if (redraw) InvalidateText(object, textKind);
  if (kTextLayouts[textKind] != nullptr) kTextLayouts[textKind](object);
  if (redraw) InvalidateText(object, textKind);
}
