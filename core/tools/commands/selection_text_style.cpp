#include "core/tools/commands/selection_text_style.h"

#include <cstring>

#include "core/model/documents/documents.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/graph/object_text_style.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_hooks.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/text_drawing.h"
#include "core/services/views.h"
#include "core/text/objects/caption_editing.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_positions.h"
#include "core/tools/commands/selection_summary.h"
#include "core/tools/commands/text_style_step.h"

namespace {

// Text kinds below this carry a style of their own (labels, texts, value boxes, button faces,
// tables).
constexpr std::int32_t kStyledTextKinds = 5;

std::int32_t TextKindOf(const ObjectRecord* object) {
  return IsObjectClass(object->objectClass) ? ObjectClassTable[object->objectClass].textKind : kTextKindNone;
}

bool CarriesTextStyle(ObjectRecord* object) {
  if (!IsObjectClass(object->objectClass)) return false;
  const LabelAllowedRoutine allowed = ObjectClassTable[object->objectClass].labelAllowed;
  if (allowed != nullptr && allowed(object) && IsLabelShown(object)) return true;
  return TextKindOf(object) < kStyledTextKinds;
}

bool HasOwnTextPart(std::int32_t kind) { return kind == kTextKindTextObject || kind == kTextKindValueBox; }

template <typename Visit>
void ForEachSelected(const SketchRecord* sketch, Visit visit) {
  for (ObjectRecord* each = sketch->selectionHead; each != nullptr && each != kNotLinked;
       each = each->selectionLink) {
    visit(each);
  }
}

// A caption's whole text takes the change, measured as the screen shows it.
void ApplyToWholeText(ObjectRecord* object, const TextStyle* change) {
  TextObjectPart* part = TextData(object);
  if (part->markup == nullptr) return;
  DrawingPort* port = AcquireScreenDC(CurrentSketch, nullptr);
  TextDrawContext context{port, part->style, 0, 0};
  if (part->markup->dirty != kMarkupClean) MarkupLayout(part->markup, &context);
  MarkupApplyStyleToRange(&part->markup, &context, 0, part->markup->metrics.positions, change);
  ReleaseScreenDC(CurrentSketch, port);
  if (TextMarkup().markDirty != nullptr) TextMarkup().markDirty(part->markup);
}

}  // namespace

void ApplyTextStyleChange(ObjectRecord* object, const TextStyle* change, std::int32_t sizeStep) {
  // A step over the selection gives each object its block before the change (text_style_step).
  TextStyleBlock* own = MutableObjectTextStyle(object);
  if (own == nullptr) return;
  InvalidateObject(object);
  TextStyle& style = own->style;
  TextStyleApply(&style, change);
  if (sizeStep != 0) style.fields[kStyleSize] = StepTextSize(style.fields[kStyleSize], sizeStep > 0);
  const std::int32_t kind = TextKindOf(object);
  if (HasOwnTextPart(kind) && HasTextPart(object)) {
    if (style.fields[kStyleRed] > 0) RgbTripletToColor(&style, &object->colour);
    SetTextObjectStyle(object, &style, own->fontSlot);
    if (kind == kTextKindTextObject) ApplyToWholeText(object, change);
  }
  RelayoutObjectText(object, false);
  if (kind == kTextKindLabel && LabelHooks.updateLabelPosition != nullptr && ObjectLabelShown(object) != 0) {
    LabelHooks.updateLabelPosition(object);
  }
  InvalidateObject(object);
}

void ApplyTextStyleToSelection(const TextStyle* change, std::int32_t sizeStep, bool objectsOnly) {
  if (CurrentSketch == nullptr) return;
  std::int16_t commonSize = 0;
  bool mixedSizes = false;
  ForEachSelected(CurrentSketch, [&](ObjectRecord* object) {
    if (!CarriesTextStyle(object)) return;
    ApplyTextStyleChange(object, change, sizeStep);
    if (objectsOnly) return;
    const std::int32_t kind = TextKindOf(object);
    if (kind < kStyledTextKinds) {
      TextStyle& defaults = Preferences.defaultTextStyles[kind];
      TextStyleMerge(&defaults, change, &defaults);
    }
    if (sizeStep == 0) return;
    const std::int16_t size = ObjectTextStyle(object)->style.fields[kStyleSize];
    if (commonSize == 0) {
      commonSize = size;
    } else if (size != commonSize) {
      mixedSizes = true;
    }
  });
  if (!objectsOnly && sizeStep != 0 && commonSize != 0 && !mixedSizes) {
    ForEachSelected(CurrentSketch, [&](ObjectRecord* object) {
      const std::int32_t kind = TextKindOf(object);
      if (CarriesTextStyle(object) && kind < kStyledTextKinds) {
        Preferences.defaultTextStyles[kind].fields[kStyleSize] = commonSize;
      }
    });
  }
  InvalidateSelectionSummary();
  MarkCommandGroupDirty(kGroupTextStyle);
}

namespace {

constexpr int kStyleColourFields[3] = {kStyleRed, kStyleGreen, kStyleBlue};

// The object's colour, and the colour of its style; a caption's text and a value box carry it in
// their own part too.
void GiveObjectColour(ObjectRecord* object, PackedColor colour) {
  InvalidateObject(object);
  object->colour = colour;
  if (HasOwnTextPart(TextKindOf(object))) {
    TextStyle change{};
    TextStyleInit(&change, 0);
    ColorToRgbTriplet(colour, &change);
    // A class with a text part of its own has its block from its creation.
    TextStyleBlock* own = MutableObjectTextStyle(object);
    if (own == nullptr) return;
    for (const int field : kStyleColourFields) own->style.fields[field] = change.fields[field];
    if (change.fields[kStyleRed] > 0) ApplyTextStyleChange(object, &change, 0);
  }
  InvalidateObject(object);
}

// The selected objects take the colour as one undoable step; short of memory the change is made
// without one.
void ChangeSelectionColour(PackedColor colour) {
  if (CurrentSketch->selectionHead == nullptr) return;
  const auto give = [&] { ForEachSelected(CurrentSketch, [&](ObjectRecord* object) { GiveObjectColour(object, colour); }); };
  const UndoNameSpec name{kUndoNameChange, kUndoVariantNone, false, nullptr};
  if (RecordSelectionStyleStep(name, give) != kResultSuccess) give();
}

}  // namespace

void SetSelectionColor(PackedColor colour, bool remember) {
  if (CurrentSketch == nullptr) return;
  ChangeSelectionColour(colour);
  if (remember) {
    ForEachSelected(CurrentSketch, [&](ObjectRecord* object) {
      if (!IsObjectClass(object->objectClass)) return;
      const std::int32_t group = ObjectClassTable[object->objectClass].colourGroup;
      if (group >= 0 && group < kColourGroupCount) CurrentSketch->preferences.colours[group] = colour;
    });
  }
  MarkSketchDocumentModified(CurrentSketch);
  InvalidateSelectionSummary();
  MarkCommandGroupDirty(kGroupSelection);
  UpdateSketchViews(false);
}

// The style commands show the front sketch's selection, whichever sketch is current, and count
// the labels' styles as well as the texts'.
bool GetSelectionTextStyle(TextStyle* style) {
  const SketchRecord* sketch = FrontSketch;
  if (sketch == nullptr) return false;
  bool found = false;
  ForEachSelected(sketch, [&](ObjectRecord* object) {
    if (!CarriesTextStyle(object)) return;
    TextStyleIntersect(style, &ObjectTextStyle(object)->style, !found);
    found = true;
  });
  return found;
}

namespace {
constexpr SelectionTextStyleRoutines kSelectionStyles{
    GetSelectionTextStyle,
    ApplyTextStyleToSelection,
    SetSelectionColor,
};
}  // namespace

void InstallSelectionTextStyles() {
  SetSelectionTextStyleRoutines(&kSelectionStyles);
  // Style and colour changes of the selection are steps of the text style chunk.
  RegisterTextStyleUndo();
}
