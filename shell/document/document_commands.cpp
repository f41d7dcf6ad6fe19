#include "shell/document/document_commands.h"

#include <QAction>
#include <QMenu>

#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/services/alerts.h"
#include "core/services/views.h"
#include "core/text/objects/caption_editing.h"
#include "core/tools/commands/construction_recipes.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/commands/text_style_step.h"
#include "platform/menus/menu_manager.h"
#include "core/foundation/colours.h"
#include "platform/strings_fonts_colours/font_table.h"
#include "shell/document/scribble_doc.h"

namespace {

// Ids of the style commands.
constexpr int kIdPlain = 32881;
constexpr int kIdBold = 32882;
constexpr int kIdUnderline = 32883;
constexpr int kIdItalic = 32884;
constexpr int kIdFirstSize = 32886;
constexpr int kIdLastSize = 32891;
constexpr std::int16_t kSizes[] = {9, 10, 12, 14, 18, 24};
static_assert(std::size(kSizes) == kIdLastSize - kIdFirstSize + 1);

std::int16_t Toggled(std::int16_t value) { return value == kStyleOn ? kStyleOff : kStyleOn; }

// The change a style command makes to the current style, and its size step.
bool StyleChange(int id, const TextStyle& current, TextStyle* change, std::int32_t* step) {
  TextStyleInit(change, 0);
  *step = 0;
  switch (id) {
    case kIdPlain:
      change->fields[kStyleBold] = change->fields[kStyleItalic] = change->fields[kStyleUnderline] = kStyleOff;
      return true;
    case kIdBold:
      change->fields[kStyleBold] = Toggled(current.fields[kStyleBold]);
      return true;
    case kIdUnderline:
      change->fields[kStyleUnderline] = Toggled(current.fields[kStyleUnderline]);
      return true;
    case kIdItalic:
      change->fields[kStyleItalic] = Toggled(current.fields[kStyleItalic]);
      return true;
    case kIdLargerText:
      *step = 1;
      return true;
    case kIdSmallerText:
      *step = -1;
      return true;
    default:
      if (id >= kIdFirstSize && id <= kIdLastSize) {
        change->fields[kStyleSize] = kSizes[id - kIdFirstSize];
        return true;
      }
      return false;
  }
}

void ApplyStyleCommand(CScribbleDoc* document, int id) {
  FlushCommandStates();
  CurrentSketchScope scope(document->GetSketch());
  TextStyle current{};
  if (!CurrentTextStyle(&current)) return;
  TextStyle change{};
  std::int32_t step = 0;
  if (!StyleChange(id, current, &change, &step)) return;
  if (ApplyTextStyleAsStep(&change, step, GetMenuShiftVariant()) != kResultSuccess) SystemBeep();
  CurrentSketchScope front(FrontSketch);
  UpdateSketchViews(true);
}

void UpdateStyleCommand(CScribbleDoc* document, int id, CommandState* state) {
  CurrentSketchScope scope(document->GetSketch());
  TextStyle current{};
  state->enabled = CurrentTextStyle(&current);
  state->checked = false;
  if (!state->enabled) return;
  switch (id) {
    case kIdPlain:
      state->checked = current.fields[kStyleBold] == kStyleOff && current.fields[kStyleItalic] == kStyleOff &&
                       current.fields[kStyleUnderline] == kStyleOff;
      break;
    case kIdBold:
      state->checked = current.fields[kStyleBold] == kStyleOn;
      break;
    case kIdUnderline:
      state->checked = current.fields[kStyleUnderline] == kStyleOn;
      break;
    case kIdItalic:
      state->checked = current.fields[kStyleItalic] == kStyleOn;
      break;
    default:
      if (id >= kIdFirstSize && id <= kIdLastSize) state->checked = current.fields[kStyleSize] == kSizes[id - kIdFirstSize];
      break;
  }
}

void ApplyFont(CScribbleDoc* document, int id) {
  CurrentSketchScope scope(document->GetSketch());
  TextStyle change{};
  TextStyleInit(&change, 0);
  change.fields[kStyleFont] = FontNumberOfItem(id);
  if (ApplyTextStyleAsStep(&change, 0, GetMenuShiftVariant()) != kResultSuccess) SystemBeep();
  CurrentSketchScope front(FrontSketch);
  UpdateSketchViews(true);
}

void ApplySwatch(CScribbleDoc* document, int id) {
  CurrentSketchScope scope(document->GetSketch());
  ApplyTextColor(ActiveMenuColors()[id - kIdFirstColorSwatch], GetMenuShiftVariant());
  CurrentSketchScope front(FrontSketch);
  UpdateSketchViews(true);
}

// Arc Sector and Arc Segment choose the interior, then run the arc interior command their popup
// stands for.
void RunArcInteriorCommand(bool segments) {
  const std::int32_t binding = ArcInteriorBinding();
  if (binding < 0) return;
  SetArcInteriorSegments(segments);
  DispatchCoreMenuCommand(binding);
}

}  // namespace

void BindDocumentCommands(CScribbleDoc* document) {
  document->OnCommand(kIdArcSector, [] { RunArcInteriorCommand(false); });
  document->OnCommand(kIdArcSegment, [] { RunArcInteriorCommand(true); });
  for (int id : {kIdPlain, kIdBold, kIdUnderline, kIdItalic, kIdLargerText, kIdSmallerText}) {
    document->OnCommand(id, [document, id] { ApplyStyleCommand(document, id); },
                        [document, id](CommandState* state) { UpdateStyleCommand(document, id, state); });
  }
  for (int id = kIdFirstSize; id <= kIdLastSize; ++id) {
    document->OnCommand(id, [document, id] { ApplyStyleCommand(document, id); },
                        [document, id](CommandState* state) { UpdateStyleCommand(document, id, state); });
  }
  for (int id = kIdFirstFontItem; id <= kIdLastFontItem; ++id) {
    document->OnCommand(id, [document, id] { ApplyFont(document, id); });
  }
  for (int i = 0; i < kColorMenuColorCount; ++i) {
    const int id = kIdFirstColorSwatch + i;
    document->OnCommand(id, [document, id] { ApplySwatch(document, id); });
  }
}
