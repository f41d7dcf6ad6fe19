#include "core/tools/commands/selection_commands.h"

#include <new>

#include "core/foundation/core_allocator.h"
#include "core/foundation/memory.h"
#include "core/foundation/owned_handle.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"
#include "core/text/editor/text_editor.h"

namespace {

bool Selectable(const ObjectRecord* object) {
  return object->defined != 0 && object->hidden == kShown && ActiveRules->objectClass(object->objectClass).hasHighlight != 0;
}

}  // namespace

ResultCode SelectAllCommand(std::uint32_t category) {
  if (FrontSketch != nullptr && FrontSketch->editor != nullptr) {
    EditorSelectAll(FrontSketch->editor);
    return kResultSuccess;
  }
  if (CurrentSketch == nullptr) return kResultSuccess;
  const auto wanted = static_cast<std::int32_t>(category);
  for (ObjectRecord* object = CurrentSketch->firstObject; object != nullptr; object = object->next) {
    if (IsSelected(object) || !Selectable(object) || !CategoryIsA(object->category, wanted)) continue;
    if (wanted == kLineCategory && object->category == kAxisCategory) continue;
    SelectObject(object);
  }
  UpdateSketchViews(false);
  return kResultSuccess;
}

// Each selected object with a relative that can be selected gives way to its relatives. The
// objects are taken newest first, and the selection is changed as if each gave way in turn: an
// object deselected early can come back as the relative of a later one. The turns are played on
// visit stamps and the selection is then changed in one pass and one select a new object, so
// that the cost follows the selection and its relatives, not the selection times itself.
ResultCode SelectRelativesCommand(std::uint32_t children) {
  SketchRecord* const sketch = CurrentSketch;
  if (sketch == nullptr || sketch->selectionHead == nullptr) return kResultSuccess;
  std::uint32_t count = 0;
  for (ObjectRecord* object = sketch->selectionHead; object != nullptr; object = object->selectionLink) ++count;
  CoreBlock<ObjectRecord*> selected = AllocOwnedRecords<ObjectRecord*>(count, 0);
  if (!selected) return kResultOutOfMemory;
  // kept: selected before and still in its place; added: selected in a turn, newest last.
  const std::uint32_t kept = ++sketch->visitGeneration;
  const std::uint32_t dropped = ++sketch->visitGeneration;
  const std::uint32_t added = ++sketch->visitGeneration;
  std::uint32_t n = 0;
  for (ObjectRecord* object = sketch->selectionHead; object != nullptr; object = object->selectionLink) {
    object->visitStamp = kept;
    selected[n++] = object;
  }
  const auto chosen = [kept, added](const ObjectRecord* object) {
    return object->visitStamp == kept || object->visitStamp == added;
  };
  // The turns touch only visit stamps: without memory for the new relatives nothing has changed.
  CoreVector<ObjectRecord*> newlySelected;
  try {
    for (std::uint32_t i = 0; i < n; ++i) {
      ObjectRecord* object = selected[i];
      std::uint32_t length = 0;
      auto** relatives = reinterpret_cast<ObjectRecord**>(PointerListItems(children != 0 ? object->children : object->parents, &length));
      bool replaced = false;
      for (std::uint32_t j = 0; j < length; ++j) {
        ObjectRecord* relative = relatives[j];
        if (relative == nullptr || !Selectable(relative)) continue;
        if (!replaced && chosen(object)) object->visitStamp = dropped;
        replaced = true;
        if (!chosen(relative)) {
          relative->visitStamp = added;
          newlySelected.push_back(relative);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  // Out of the selection: the objects that gave way, and those that came back, which go to its
  // head again with the new ones.
  const std::uint32_t leaving = ++sketch->visitGeneration;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (selected[i]->visitStamp != kept) selected[i]->visitStamp = leaving;
  }
  DeselectStamped(leaving);
  for (ObjectRecord* object : newlySelected) (void)SelectObject(object);  // the layer is not needed
  UpdateSketchViews(false);
  return kResultSuccess;
}
