/*
 * Words the Undo and Redo menu items from the head record of the current sketch's undo or redo
 * list, whose name, alternate flag and variant become the three arguments expanded into the
 * caller's template.
 */
#include "core/tools/undo/undo_command.h"

#include <cstring>

#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/descriptions/text_templates.h"

namespace {

constexpr std::int32_t kUndoNameGroup = 8;
constexpr std::int32_t kHiddenSuffixItem = 0;

}  // namespace

bool UndoMenuItemText(char* text, std::int32_t command) {
  if (CurrentSketch == nullptr) return false;
  // Every command other than kUndoCommandRow reads the redo list.
  const UndoRecord* record = command == kUndoCommandRow ? CurrentSketch->undoHead : CurrentSketch->redoHead;
  if (record == nullptr) return false;
  const std::uint16_t id = UndoRecordNameId(record);
  const std::int16_t variant = UndoRecordVariant(record);
  const char* name = UndoRecordNameText(record);
  ObjectTemplateArgument arguments[3] = {};
  if (name != nullptr) {
    arguments[0] = {kArgumentText, reinterpret_cast<std::intptr_t>(name), 0};
  } else {
    // The flag bit is masked off so that both forms find the same name.
    arguments[0] = {kArgumentString, kUndoNameGroup, id & ~kUndoNameAlternate};
  }
  if ((id & kUndoNameAlternate) != 0) {
    arguments[1] = {kArgumentString, kUndoNameGroup, kHiddenSuffixItem};
  } else {
    arguments[1] = {kArgumentText, reinterpret_cast<std::intptr_t>(""), 0};
  }
  if (variant >= 0) {
    // The variant packs category and number: 5 gives category 3 (5 / 2 + 1) and remainder 1.
    arguments[2] = {kArgumentCategory, variant / 2 + 1, variant % 2};
  } else {
    arguments[2] = {kArgumentText, reinterpret_cast<std::intptr_t>(""), 0};
  }
  // Expanded apart, since text is still being read as the template.
  char expansion[kUndoMenuTextSize];
  ExpandObjectTemplate(text, expansion, arguments, 3, kUndoMenuTextSize);
  std::memcpy(text, expansion, std::strlen(expansion) + 1);
  return true;
}
