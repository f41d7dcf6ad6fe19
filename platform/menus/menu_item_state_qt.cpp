/*
 * Carries the state of a binding to the QAction that shows it. An update not meant for the text
 * palette goes to SetMenuItemFromBinding, which resolves the menu handle, finds the item by id,
 * expands its text by text kind, then sets the text, check mark and enabled state. The arc
 * interior kind also hangs a popup on the item; Menus() keeps that popup and remembers the item
 * and binding that carry it. Texts are worked on as code page 1252 bytes in 256-byte buffers and
 * become a QString last.
 */
#include <QAction>
#include <QMenu>
#include <cstring>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/object_record.h"
#include "core/services/menus.h"
#include "core/strings/indexed_strings.h"
#include "core/text/descriptions/text_templates.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/selection_summary.h"
#include "core/tools/undo/undo_command.h"
#include "platform/menus/menu_manager_state.h"
#include "platform/winapi/qt_text.h"

namespace {

constexpr std::int32_t kMenuTextGroup = 1;
constexpr std::int32_t kTextSize = 256;
constexpr std::uint32_t kOwnerTextSubmenu = 2;

// Text kinds of an item.
enum TextKind : int {
  kPlain = 0,
  kSelectionCategory = 1,
  kSelectionCategoryChecked = 2,
  kSelectionCategoryOther = 3,
  kUndoRedo = 4,
  kSelectionAndParents = 5,
  kPointAndOthers = 6,
  kCountedCategory = 7,
  kChecked = 8,
  kMixedCheck = 9,
  kTextStyleItem = 10,
  kArcInterior = 11,
};
constexpr std::int32_t kCountedCategoryBase = 44;
constexpr std::int32_t kArcSectorText = 181;
constexpr std::int32_t kArcSegmentText = 183;

ObjectTemplateArgument Category(std::int32_t category, bool plural) {
  return ObjectTemplateArgument{kArgumentCategory, category, plural ? 1 : 0};
}

// The selected objects, oldest first.
std::vector<ObjectRecord*> SelectedObjects() {
  std::vector<ObjectRecord*> objects;
  std::uint32_t count = 0;
  PointerList list{};
  // An empty selection and a failed listing both answer an empty vector, so callers must test
  // before they use front().
  if (SelectionCount() == 0 || !SelectionToPointerList(&count, &list, 0)) return objects;
  for (std::uint32_t i = 0; i < count; ++i) objects.push_back(static_cast<ObjectRecord*>(PointerListAt(list, i)));
  PointerListFree(&list);
  return objects;
}

// Kinds 5 and 6 name two things: 5 what is selected and what the first selected object was built
// from, 6 the point picked last and whatever else is picked.
void ExpandSelectionPair(int kind, char* text) {
  const std::vector<ObjectRecord*> selected = SelectedObjects();
  // Both arguments start as a single plain object, so the template has something to name even when
  // nothing is selected.
  ObjectTemplateArgument arguments[2] = {Category(kObjectCategory, false), Category(kObjectCategory, false)};
  if (kind == kSelectionAndParents) {
    int category = kObjectCategory;
    int count = 0;
    GetSelectionSummary(&category, &count);
    arguments[0] = Category(category, count > 1);
    if (!selected.empty()) {
      std::int32_t parents = kNoCategory;
      std::uint32_t parentCount = 0;
      PointerListCount(selected.front()->parents, &parentCount);
      for (std::uint32_t i = 0; i < parentCount; ++i) {
        const ObjectRecord* parent = ObjectParent(selected.front(), i);
        // kNoCategory means no parent seen yet: the first parent gives its own category, each
        // later one widens it to what they share. Two parents give their common category in the
        // plural.
        parents = parents == kNoCategory ? parent->category : CommonCategory(parents, parent->category);
      }
      arguments[1] = Category(parents == kNoCategory ? kObjectCategory : parents, parentCount > 1);
    }
  } else {
    const ObjectRecord* point = nullptr;
    for (const ObjectRecord* object : selected) {
      // The loop runs on past a match, so of two selected points the later one is kept and the
      // earlier one counts among the others.
      if (CommonCategory(object->category, kPointCategory) == kPointCategory) point = object;
    }
    std::int32_t others = kNoCategory;
    int otherCount = 0;
    for (const ObjectRecord* object : selected) {
      if (object == point) continue;
      others = others == kNoCategory ? object->category : CommonCategory(others, object->category);
      ++otherCount;
    }
    arguments[0] = Category(point != nullptr ? std::int32_t{point->category} : std::int32_t{kPointCategory}, false);
    arguments[1] = Category(others == kNoCategory ? kObjectCategory : others, otherCount > 1);
  }
  ExpandMenuTemplate(text, arguments, 2);
}

// Rewrites the text in place. Kinds without a case here, such as kChecked or kArcInterior, keep
// the text as it was read.
void ExpandText(int kind, std::int32_t row, char* text) {
  int category = kObjectCategory;
  int count = 0;
  switch (kind) {
    case kSelectionCategory:
    case kSelectionCategoryChecked:
    case kSelectionCategoryOther: {
      GetSelectionSummary(&category, &count);
      const ObjectTemplateArgument argument = Category(category, count > 1);
      ExpandMenuTemplate(text, &argument, 1);
      break;
    }
    case kUndoRedo:
      UndoMenuItemText(text, row == kUndoRow ? kUndoCommandRow : 0);
      break;
    case kSelectionAndParents:
    case kPointAndOthers:
      ExpandSelectionPair(kind, text);
      break;
    case kCountedCategory: {
      GetSelectionSummary(&category, &count);
      // The count picks the category itself instead of a plural: a count of 3 gives category 44 +
      // 3 = 47.
      const ObjectTemplateArgument argument = Category(kCountedCategoryBase + count, false);
      ExpandMenuTemplate(text, &argument, 1);
      break;
    }
    default:
      break;
  }
}

// The popup is made once, but its texts are read again at each call because they depend on the
// selection and the binding. The plural text sits right after the singular: sector is 181 for one
// object, 182 for several.
QMenu* ArcInteriorPopup(bool plural) {
  MenuManagerState& state = Menus();
  if (state.arcPopup == nullptr) {
    // It has no parent widget, so StopMenuManager deletes it.
    state.arcPopup = new QMenu();
    state.arcPopup->addAction(NewMenuItem(state.arcPopup, kIdArcSector, QString()));
    state.arcPopup->addAction(NewMenuItem(state.arcPopup, kIdArcSegment, QString()));
  }
  const QList<QAction*> items = state.arcPopup->actions();
  char text[kTextSize];
  GetIndexedString256(kMenuTextGroup, kArcSectorText + (plural ? 1 : 0), text);
  std::string sector = text;
  // Only the sector entry shows the command key, that of the binding the popup stands in for, so
  // arcBinding has to be set before this call.
  if (state.arcBinding >= 0) AppendCommandKeyText(kCoreMenuIdFirst + state.arcBinding, &sector);
  items[0]->setText(winapi::QStringFromCp1252(sector.data(), static_cast<qsizetype>(sector.size())));
  GetIndexedString256(kMenuTextGroup, kArcSegmentText + (plural ? 1 : 0), text);
  items[1]->setText(winapi::QStringFromCp1252(text, static_cast<qsizetype>(std::strlen(text))));
  for (QAction* item : items) item->setEnabled(true);
  return state.arcPopup;
}

}  // namespace

// The text is both template and result, so the expansion goes to a second buffer first and is
// copied back with its end mark.
void ExpandMenuTemplate(char* text, const ObjectTemplateArgument* arguments, std::int32_t count) {
  char expanded[kTextSize];
  ExpandObjectTemplate(text, expanded, arguments, count, kTextSize);
  std::memcpy(text, expanded, std::strlen(expanded) + 1);
}

// Switching off acts only when this item carries the popup; a call for another item changes
// nothing. The popup is detached, not deleted, and serves the next item.
void SetArcInteriorPopup(std::int32_t binding, QAction* item, bool on) {
  MenuManagerState& state = Menus();
  if (!on) {
    if (state.arcItem == item && item != nullptr) item->setMenu(nullptr);
    if (state.arcItem == item) {
      state.arcItem = nullptr;
      state.arcBinding = -1;
    }
    return;
  }
  // The binding is stored first because ArcInteriorPopup reads it for the key text.
  state.arcBinding = binding;
  state.arcItem = item;
  int category = kObjectCategory;
  int count = 0;
  GetSelectionSummary(&category, &count);
  item->setMenu(ArcInteriorPopup(count > 1));
}

std::int32_t ArcInteriorBinding() { return Menus().arcBinding; }

void SetMenuItemFromBinding(const MenuItemUpdate& update) {
  const std::int32_t binding = update.binding;
  const int textKind = update.variant;
  // The handle is an address that may outlive its menu, so it is looked up rather than cast back;
  // a menu that is gone ends the update here.
  QWidget* menu = KnownMenu(update.menu);
  if (menu == nullptr) return;
  QAction* item = nullptr;
  if (update.owner == kOwnerTextSubmenu) {
    // The Text submenu's entry is reached through the kept popup, since it is never given a core
    // id to search for.
    item = Menus().textPopup != nullptr ? Menus().textPopup->menuAction() : nullptr;
  } else {
    item = FindMenuItem(menu, kCoreMenuIdFirst + binding);
  }
  if (item == nullptr) return;
  if (update.owner != kOwnerTextSubmenu) {
    if (textKind == kArcInterior) {
      SetArcInteriorPopup(binding, item, true);
    } else if (update.previousVariant == kArcInterior) {
      // Without its popup the item runs its own command again when chosen.
      SetArcInteriorPopup(binding, item, false);
    }
    if (update.textChanged) {
      char text[kTextSize];
      GetIndexedString256(kMenuTextGroup, update.text, text);
      ExpandText(textKind, update.row, text);
      std::string shown = text;
      // An empty text leaves the item with what it showed before.
      if (!shown.empty()) {
        // An arc interior item gets no key text of its own, as the popup's sector entry shows it.
        if (textKind != kArcInterior) AppendCommandKeyText(kCoreMenuIdFirst + binding, &shown);
        item->setText(winapi::QStringFromCp1252(shown.data(), static_cast<qsizetype>(shown.size())));
      }
    }
    // A mixed check (kMixedCheck) is shown without a check mark.
    const bool checked = textKind == kSelectionCategoryChecked || textKind == kChecked;
    item->setCheckable(checked);
    item->setChecked(checked);
  }
  // For the Text submenu this is the one thing an update changes.
  item->setEnabled(update.enable != 0);
}

void UpdateMenuItemState(const MenuItemUpdate& update) {
  // The text palette follows its binding itself; only menu items are shown here.
  constexpr std::uint32_t kOwnerTextPalette = 1;
  if (update.owner == kOwnerTextPalette) return;
  SetMenuItemFromBinding(update);
}
