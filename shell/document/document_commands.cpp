/*
 * Applies a text size, font or colour, or an arc interior, picked from a menu. The style calls are
 * given no sketch, so each text command first makes the document's sketch current, then applies
 * its change and ends in Restyled, which updates the views with the front sketch as the current
 * one.
 */
#include "shell/document/document_commands.h"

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

void Restyled() {
  CurrentSketchScope front(FrontSketch);
  UpdateSketchViews(true);
}

}  // namespace

bool CanStyleText(CScribbleDoc* document) {
  CurrentSketchScope scope(document->GetSketch());
  TextStyle current{};
  return CurrentTextStyle(&current);
}

void StepTextSize(CScribbleDoc* document, std::int32_t step) {
  FlushCommandStates();
  CurrentSketchScope scope(document->GetSketch());
  TextStyle current{};
  // With no text to style the command ends here, without a beep or a redraw.
  if (!CurrentTextStyle(&current)) return;
  TextStyle change{};
  TextStyleInit(&change, 0);
  // The size travels as the step beside an initialised style; ApplyFontItem does the reverse,
  // filling the font field and passing step 0.
  if (ApplyTextStyleAsStep(&change, step, GetMenuShiftVariant()) != kResultSuccess) SystemBeep();
  Restyled();
}

void ApplyFontItem(CScribbleDoc* document, int index) {
  CurrentSketchScope scope(document->GetSketch());
  TextStyle change{};
  TextStyleInit(&change, 0);
  change.fields[kStyleFont] = FontNumberOfItem(kIdFirstFontItem + index);
  if (ApplyTextStyleAsStep(&change, 0, GetMenuShiftVariant()) != kResultSuccess) SystemBeep();
  Restyled();
}

void ApplyColourSwatch(CScribbleDoc* document, int index) {
  CurrentSketchScope scope(document->GetSketch());
  // The index is used as it comes, so the caller must keep it within the palette.
  ApplyTextColor(ActiveMenuColors()[index], GetMenuShiftVariant());
  Restyled();
}

void RunArcInteriorItem(bool segments) {
  const std::int32_t binding = ArcInteriorBinding();
  // A negative binding leaves the arc interior choice as it was.
  if (binding < 0) return;
  SetArcInteriorSegments(segments);
  DispatchCoreMenuCommand(binding);
}
