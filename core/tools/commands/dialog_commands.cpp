#include "core/tools/commands/dialog_commands.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"
#include "core/foundation/text_style.h"
#include "core/model/documents/document_options.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/dialog_value.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/dialogs.h"
#include "core/text/objects/caption_editing.h"
#include "core/text/objects/marked_object_texts.h"
#include "core/text/objects/table_object.h"
#include "core/tools/buttons/button_creation.h"
#include "core/tools/commands/command_table.h"
#include "core/tools/commands/construct_commands.h"
#include "core/tools/dialogs/preferences_dialog.h"
#include "core/tools/dialogs/properties_dialog.h"
#include "core/tools/motion/animate_command.h"
#include "core/tools/commands/text_style_step.h"
#include "core/tools/commands/transform_dialog_driver.h"
#include "core/model/sketch/core_messages.h"

namespace {

constexpr std::uint32_t kPropertiesLabelPage = 1;
constexpr std::int32_t kLinkButton = 5;
constexpr int kReflect = 3;

template <typename Record>
bool Run(const DialogKind<Record>& kind, Record* record, std::int32_t helpTopic) {
  return RunDialogByKind(kind, record, nullptr, helpTopic, 0) == 1;
}

// The dialog of each transformation that has one, by its number.
constexpr const DialogKind<TransformDialogSettings>* kTransformDialogs[] = {&kTranslateDialog, &kRotateDialog,
                                                                            &kDilateDialog};

ObjectRecord* OnlySelected() {
  if (CurrentSketch == nullptr) return nullptr;
  ObjectRecord* newest = CurrentSketch->selectionHead;
  return newest != nullptr && newest->selectionLink == nullptr ? newest : nullptr;
}

}  // namespace

ResultCode TransformCommand(std::uint32_t type) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  if (type == kReflect) {
    // The menu shows no result, so the refusals are told here.
    const ResultCode result = ReflectSelection();
    if (result != kResultSuccess) (void)AlertByCode(result, false);  // a notice: only OK to press
    return result;
  }
  if (type >= std::size(kTransformDialogs)) return kResultSuccess;
  return RunTransformDialog(*kTransformDialogs[type], static_cast<std::int32_t>(type));
}

// A page of 0 opens the sheet where it was left last.
ResultCode PropertiesCommand(std::uint32_t page) {
  ObjectRecord* first = CurrentSketch != nullptr ? CurrentSketch->selectionHead : nullptr;
  while (first != nullptr && first->selectionLink != nullptr) first = first->selectionLink;
  if (first == nullptr) return kResultSuccess;
  const std::int32_t start = page != 0 ? static_cast<std::int32_t>(page) : LastPropertiesPage();
  (void)RunPropertiesDialog(first, start, nullptr);  // the sheet applies its own changes
  return kResultSuccess;
}

ResultCode PreferencesCommand(std::uint32_t advanced) {
  return RunPreferencesDialog(advanced != 0 ? kPreferencesAdvanced : kPreferencesNormal);
}

// The default text styles are the preferences' to keep; the dialog changes what is selected.
ResultCode TextStyleCommand(std::uint32_t) {
  TextStyle style{};
  if (!CurrentTextStyle(&style)) TextStyleInit(&style, 0);
  TextStyle edited = style;
  if (!Run(kTextStyleDialog, &edited, 0)) return kResultSuccess;
  if (TextStyleDiff(&edited, &style)) return kResultSuccess;
  const ResultCode applied = ApplyTextStyleAsStep(&edited, 0, false);
  MarkCommandGroupDirty(kGroupTextStyle);
  return applied;
}

ResultCode DocumentOptionsCommand(std::uint32_t) {
  if (FrontDocument == nullptr) return kResultSuccess;
  return RunDocumentOptions(FrontDocument, true) ? kResultSuccess : kResultOutOfMemory;
}

ResultCode AddTableDataCommand(std::uint32_t) {
  ObjectRecord* table = OnlySelected();
  if (table == nullptr || table->objectClass != kTableClass) return kResultSuccess;
  const TableRecord* data = TableData(table);
  DialogValue values[kAddTableDataValues]{};
  values[kAddTableMode] = {kDialogRadioRun, kDialogValueEnabled | kDialogValueShown, {}, 1, 0};
  values[kAddTableMode].value.integer = 0;
  values[kAddTableCount] = {kDialogInteger, kDialogValueEnabled | kDialogValueShown, {}, kMostAutomaticEntries,
                            kFewestAutomaticEntries};
  values[kAddTableCount].value.integer = data->autoCount > 0 ? data->autoCount : kDefaultAutomaticEntries;
  values[kAddTableSeconds] = {kDialogReal, kDialogValueEnabled | kDialogValueShown, {}, 0, 0};
  values[kAddTableSeconds].value.real = data->autoInterval / 1000.0;
  if (!Run(kAddTableDataDialog, values, 44)) return kResultSuccess;
  if (values[kAddTableMode].value.integer == 0) {
    return AddTableEntry(table);  // a refusal is told by the menu
  }
  const auto count = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(values[kAddTableCount].value.integer, kFewestAutomaticEntries, kMostAutomaticEntries));
  // No wait at all is the shortest wait the table keeps; a huge one is the longest.
  const double milliseconds = std::trunc(values[kAddTableSeconds].value.real * 1000.0);
  const double kept = std::isfinite(milliseconds) ? std::clamp(milliseconds, 1.0, 2147483647.0) : 1.0;
  StartAutomaticTableEntries(table, count, static_cast<std::int32_t>(kept));
  return kResultSuccess;
}

ResultCode RemoveTableDataCommand(std::uint32_t) {
  ObjectRecord* table = OnlySelected();
  if (table == nullptr || table->objectClass != kTableClass) return kResultSuccess;
  std::int32_t choice = 0;
  if (!Run(kRemoveTableDataDialog, &choice, 44)) return kResultSuccess;
  do {
    if (!RemoveTableEntry(table)) break;
  } while (choice != 0 && TableHasRemovableEntry(table));
  return kResultSuccess;
}

ResultCode ActionButtonCommand(std::uint32_t type) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  const std::int32_t action =
      type == static_cast<std::uint32_t>(kLinkButtonRow) ? kLinkButton : static_cast<std::int32_t>(type);
  std::uint32_t count = 0;
  PointerList targets = 0;
  // An Animate button animates what animating the selection would move.
  CoreVector<AnimationTarget> animated;
  bool listed = true;
  if (action == kButtonAnimate) {
    listed = DefaultAnimationTargets(ChainSelection(), &animated);
    for (const AnimationTarget& target : animated) listed = listed && PointerListAppend(&targets, target.object);
  } else if (action != kLinkButton) {
    listed = SelectionToPointerList(&count, &targets, 0);
  }
  if (!listed) {
    PointerListFree(&targets);
    return kResultOutOfMemory;
  }
  // Animate, Move, Scroll, Link and Presentation buttons open their Properties at once: what
  // they act on is set up there. An Animate button gets its directions first.
  const bool setUp = action == kButtonAnimate || action == kButtonMove || action == kButtonScroll ||
                     action == kLinkButton || action == kButtonPresent;
  ObjectRecord* button = CreateActionButton(action, targets, 0, true);
  if (button == nullptr) return kResultOutOfMemory;
  for (std::uint32_t i = 0; i < animated.size(); ++i) {
    AnimationSettingsRecord* settings = AnimationSettingsOf(button, i);
    if (settings == nullptr || !animated[i].backAndForth) continue;
    settings->flags = (settings->flags & ~kAnimateDirectionMask) | (kAnimateBidirectional << kAnimateDirectionShift);
  }
  if (setUp) button = RunPropertiesForNewObject(button, ActionButtonPageIndex(button), true);
  if (button == nullptr) return kResultSuccess;  // cancelled: the button went again
  DeselectAll();
  (void)SelectObject(button);  // the new button's layer is not needed
  return kResultSuccess;
}

ResultCode LabelCommand(std::uint32_t) {
  if (CurrentSketch == nullptr || CurrentSketch->selectionHead == nullptr) return kResultSuccess;
  if (CurrentSketch->selectionHead->selectionLink != nullptr) {
    RelabelSelectedObjects();
  } else {
    // The sheet opens on the label page with the label shown, as a change of its own: Cancel
    // hides it again, and without memory for it the person is told and no sheet opens.
    (void)RunPropertiesDialog(CurrentSketch->selectionHead, kPropertiesLabelPage, nullptr, false, true);  // it keeps its changes
  }
  MarkCommandGroupDirty(kGroupSelection);
  MarkCommandGroupDirty(kGroupTextStyle);
  return kResultSuccess;
}
