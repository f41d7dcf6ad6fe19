#include "core/tools/commands/selection_commands.h"

#include "core/foundation/memory.h"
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

ResultCode SelectRelativesCommand(std::uint32_t children) {
  if (CurrentSketch == nullptr || CurrentSketch->selectionHead == nullptr) return kResultSuccess;
  std::uint32_t count = 0;
  for (ObjectRecord* object = CurrentSketch->selectionHead; object != nullptr; object = object->selectionLink) ++count;
  auto** selected = AllocCoreRecords<ObjectRecord*>(count, 0);
  if (selected == nullptr) return kResultOutOfMemory;
  std::uint32_t n = 0;
  for (ObjectRecord* object = CurrentSketch->selectionHead; object != nullptr; object = object->selectionLink) {
    selected[n++] = object;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    ObjectRecord* object = selected[i];
    const PointerList list = children != 0 ? object->children : object->parents;
    const std::uint32_t length = PointerListLength(list);
    bool replaced = false;
    for (std::uint32_t j = 0; j < length; ++j) {
      auto* relative = static_cast<ObjectRecord*>(PointerListAt(list, j));
      if (relative == nullptr || !Selectable(relative)) continue;
      if (!replaced && IsSelected(object)) DeselectObject(object);
      replaced = true;
      if (!IsSelected(relative)) SelectObject(relative);
    }
  }
  FreeCoreMemory(selected);
  UpdateSketchViews(false);
  return kResultSuccess;
}
