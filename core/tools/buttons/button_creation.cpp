/*
 * Words, configures and builds action buttons. CreateActionButton takes its settings from
 * NewButtonAttributes, hands them to ConstructObject, and then gives an animate button with
 * targets a typed label naming what it animates. Other buttons rely on ButtonDefaultLabel, which
 * picks a string template by action and fills it from the targets, the linked page or the address.
 * InstallButtonDefaultLabels connects that function to the label machinery through one static
 * source table.
 */
#include "core/tools/buttons/button_creation.h"

#include <cstdio>
#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"
#include "core/strings/indexed_strings.h"
#include "core/text/descriptions/text_templates.h"
#include "core/tools/buttons/button_actions.h"

namespace {

// String group holding the label templates. The item numbers below are positions in it, so they
// have to change together with the string table.
constexpr std::int32_t kButtonLabelGroup = 18;
// Items of the label group.
constexpr std::int32_t kLabelHide = 0;
constexpr std::int32_t kLabelShow = 1;
constexpr std::int32_t kLabelAnimate = 2;
constexpr std::int32_t kLabelAnimateTargets = 3;
constexpr std::int32_t kLabelMove = 4;
constexpr std::int32_t kLabelMoveBetween = 5;
constexpr std::int32_t kLabelScroll = 6;
constexpr std::int32_t kLabelLink = 7;
constexpr std::int32_t kLabelLinkToPage = 8;
constexpr std::int32_t kLabelAddress = 9;
constexpr std::int32_t kLabelPresent = 10;
constexpr std::int32_t kLabelPresentOne = 11;
constexpr std::int32_t kLabelSequence = 12;

constexpr std::int32_t kLevelDefault = 6;
// Also returned for a move with two targets, whichever of its two wordings is used.
constexpr std::int32_t kLevelOneTarget = 4;
constexpr std::int32_t kLevelCategoryOnly = 2;  // a target labelled at this level or lower shows its category
constexpr std::uint16_t kPresentPause = 600;

// Loads the template into a local buffer and expands it into the caller's, limited by size. The
// result is 0 in every case, so callers supply the label level themselves.
std::int32_t Expand(std::int32_t item, const ObjectTemplateArgument* arguments, std::int32_t count, char* buffer,
                    std::int32_t size) {
  char text[256];
  GetIndexedString256(kButtonLabelGroup, item, text);
  ExpandObjectTemplate(text, buffer, arguments, count, size);
  return 0;
}

// Folds the targets' categories pairwise from the left; for three targets this is
// CommonCategory(CommonCategory(a, b), c). Without targets the answer is 0.
std::int32_t TargetsCommonCategory(const ObjectRecord* button) {
  std::int32_t category = 0;
  for (std::uint32_t i = 0; i < PointerListLength(button->parents); ++i) {
    const std::int32_t own = ObjectParent(button, i)->category;
    // The first target seeds the fold. Combining it with the initial 0 would bring in a category
    // that no target has.
    category = i == 0 ? own : CommonCategory(category, own);
  }
  return category;
}

// Hide, Show and Move name their targets.
std::int32_t TargetsLabel(ObjectRecord* button, std::int32_t item, char* buffer, std::int32_t size) {
  const std::uint32_t count = PointerListLength(button->parents);
  // An empty string is still written, because ButtonLabelSource measures the buffer with strlen
  // afterwards.
  if (count == 0) {
    if (size > 0) buffer[0] = 0;
    return kLevelDefault;
  }
  ObjectRecord* first = ObjectParent(button, 0);
  // Two targets of a move are an object and its destination, so they are not worded as a plural.
  // Both are named only if both labels are above level 2: levels 4 and 3 give the "between"
  // wording, while 4 and 2 give just the category of the first. Two pairs, being four targets, go
  // on to the plural below.
  if (item == kLabelMove && count == 2) {
    ObjectRecord* second = ObjectParent(button, 1);
    if (ObjectLabel(first)->level > kLevelCategoryOnly && ObjectLabel(second)->level > kLevelCategoryOnly) {
      const ObjectTemplateArgument both[2] = {{kArgumentLabel, reinterpret_cast<std::intptr_t>(first), 0},
                                              {kArgumentLabel, reinterpret_cast<std::intptr_t>(second), 0}};
      Expand(kLabelMoveBetween, both, 2, buffer, size);
    } else {
      const ObjectTemplateArgument name{kArgumentCategory, first->category, 0};
      Expand(kLabelMove, &name, 1, buffer, size);
    }
    return kLevelOneTarget;
  }
  if (count > 1) {
    // The trailing 1 asks for the plural form of the category; the singular arguments in this
    // function pass 0.
    const ObjectTemplateArgument plural{kArgumentCategory, TargetsCommonCategory(button), 1};
    Expand(item, &plural, 1, buffer, size);
    return kLevelDefault;
  }
  // A single target at level 2 or lower is named by category alone, one at level 3 or higher by
  // category and label. The second form passes the object itself as the argument value, the first
  // a category number.
  const ObjectTemplateArgument one =
      ObjectLabel(first)->level <= kLevelCategoryOnly
          ? ObjectTemplateArgument{kArgumentCategory, first->category, 0}
          : ObjectTemplateArgument{kArgumentCategoryLabel, reinterpret_cast<std::intptr_t>(first), 0};
  Expand(item, &one, 1, buffer, size);
  return kLevelOneTarget;
}

// Falls back to the plain link wording when there is no current document, when the page id is no
// longer found in it, or when the page has no name.
std::int32_t PageLinkLabel(const ActionButtonData* data, char* buffer, std::int32_t size) {
  std::int32_t index = -1;
  SketchRecord* page = CurrentDocument != nullptr ? FindDocumentPageById(CurrentDocument, data->linkPage, &index) : nullptr;
  if (page == nullptr || page->name == nullptr || page->name[0] == 0) return Expand(kLabelLink, nullptr, 0, buffer, size);
  const ObjectTemplateArgument name{kArgumentText, reinterpret_cast<std::intptr_t>(page->name), 0};
  return Expand(kLabelLinkToPage, &name, 1, buffer, size);
}

}  // namespace

ButtonAttributes NewButtonAttributes(std::int32_t action, PointerList targets, DocumentRecord* document,
                                     SketchRecord* page) {
  // Starts from all zeros, so an action without a case below, such as animate or scroll, keeps
  // zero parameters.
  ButtonAttributes attributes{};
  attributes.action = action;
  ShortPoint face{0, 0};
  PlaceNewCaption(&face, kActionButtonClass);
  attributes.faceLeft = face.h;
  attributes.faceTop = face.v;
  switch (action) {
    case kButtonHide:
    case kButtonShow:
      attributes.parameter = kHideShowSelect | kHideShowFlash | kHideShowToggle;
      break;
    case kButtonMove:
      attributes.parameter = 1;
      break;
    case kButtonPresent: {
      // Only the last target decides. If it is a button linking to a page, the presentation
      // becomes a sequence without a pause; otherwise it keeps the default mode and gets the
      // pause. With no targets last is null, so IsActionButton has to accept null.
      const std::uint32_t count = PointerListLength(targets);
      const auto* last = count > 0 ? static_cast<const ObjectRecord*>(PointerListAt(targets, count - 1)) : nullptr;
      if (IsActionButton(last) && ButtonData(last)->action == kButtonLinkToPage) {
        attributes.parameter = kPresentSequence;
        attributes.secondParameter = 0;
      } else {
        attributes.secondParameter = kPresentPause;
      }
      break;
    }
    case kButtonLinkToPage: {
      const std::uint32_t pages = document != nullptr ? DocumentPageCount(document) : 0;
      // A null document counts as zero pages and takes this branch too. The action itself is
      // changed here, so callers must read it from the result and not from what they passed in.
      if (pages < 2) {
        attributes.action = kButtonLinkToAddress;
        break;
      }
      // Picks the first page that is not the button's own: on page 0 the link goes to page 1, on
      // any other page to page 0. Index 1 exists because fewer than two pages were handled above.
      SketchRecord* first = DocumentPages(document)[0];
      attributes.linkPage = (first != page ? first : DocumentPages(document)[1])->pageId;
      break;
    }
    default:
      break;
  }
  return attributes;
}

std::int32_t ButtonDefaultLabel(ObjectRecord* button, char* buffer, std::int32_t size) {
  const ActionButtonData* data = ButtonData(button);
  const std::uint32_t count = PointerListLength(button->parents);
  switch (data->action) {
    case kButtonHide:
      return TargetsLabel(button, kLabelHide, buffer, size);
    case kButtonShow:
      return TargetsLabel(button, kLabelShow, buffer, size);
    case kButtonMove:
      return TargetsLabel(button, kLabelMove, buffer, size);
    case kButtonAnimate:
      Expand(kLabelAnimate, nullptr, 0, buffer, size);
      return kLevelDefault;
    case kButtonScroll:
      Expand(kLabelScroll, nullptr, 0, buffer, size);
      return kLevelDefault;
    case kButtonLinkToPage:
      PageLinkLabel(data, buffer, size);
      return kLevelDefault;
    case kButtonLinkToAddress:
      if (data->linkAddress == nullptr || data->linkAddress[0] == 0) {
        Expand(kLabelLink, nullptr, 0, buffer, size);
      } else {
        const ObjectTemplateArgument address{kArgumentText, reinterpret_cast<std::intptr_t>(data->linkAddress), 0};
        Expand(kLabelAddress, &address, 1, buffer, size);
      }
      return kLevelDefault;
    case kButtonPresent: {
      // Sixteen bytes hold any 32-bit count, whose longest form is 11 characters plus the NUL. The
      // argument points into this local array, so it must be expanded before the case ends.
      char number[16];
      std::snprintf(number, sizeof number, "%i", static_cast<int>(count));
      const ObjectTemplateArgument counted{kArgumentText, reinterpret_cast<std::intptr_t>(number), 0};
      const bool sequence = (data->parameter & kPresentSequence) != 0;
      // The sequence flag is tested first, so a sequence with one target keeps the sequence
      // wording and does not use the single-target one.
      Expand(sequence ? kLabelSequence : count == 1 ? kLabelPresentOne : kLabelPresent, &counted, 1, buffer, size);
      return kLevelDefault;
    }
    default:
      if (size > 0) buffer[0] = 0;
      return kLevelDefault;
  }
}

namespace {

// Adapts ButtonDefaultLabel to the label machinery's callback: the level goes out through the
// pointer and the text length is returned. The size must be at least 1, or an empty label would
// leave strlen reading an unwritten buffer.
std::int32_t ButtonLabelSource(ObjectRecord* button, char* buffer, std::int32_t size, std::int32_t* level) {
  *level = ButtonDefaultLabel(button, buffer, size);
  return static_cast<std::int32_t>(std::strlen(buffer));
}

// Kept at file scope because its address is handed to SetLabelTextSources.
LabelTextSources WithButtonLabels{};
CORE_STATE(WithButtonLabels);

}  // namespace

void InstallButtonDefaultLabels(bool install) {
  // The installed table is copied before the button member is set; starting from an empty table
  // would drop the other label sources.
  WithButtonLabels = *InstalledLabelTextSources();
  WithButtonLabels.buttonDefaultLabel = install ? ButtonLabelSource : nullptr;
  SetLabelTextSources(&WithButtonLabels);
}

ObjectRecord* CreateActionButton(std::int32_t action, PointerList targets, PointerList data, bool record) {
  ButtonAttributes attributes = NewButtonAttributes(action, targets, CurrentDocument, CurrentSketch);
  CreationOptions options;
  options.record = record;
  options.allowReuse = false;
  const CreatedObject created = ConstructObject(ActionButtonConstruction, &attributes, targets, data, options);
  ObjectRecord* button = created.object;
  // The other kinds return here and use the automatic label, as does a failed construction with
  // its null.
  if (button == nullptr || ButtonData(button)->action != kButtonAnimate) return button;
  // An animate button is named after what it animates.
  const std::uint32_t count = PointerListLength(button->parents);
  if (count == 0) return button;
  char label[256];
  // One target gives the singular category; two or more give the plural of the category they
  // share.
  const ObjectTemplateArgument name{kArgumentCategory, TargetsCommonCategory(button), count > 1 ? 1 : 0};
  Expand(kLabelAnimateTargets, &name, 1, label, sizeof label);
  // Without memory for the name the button keeps its numbered label, and the person is told.
  AlertByCodeAtIdle(SetButtonLabel(button, label, kLabelTyped));
  return button;
}
