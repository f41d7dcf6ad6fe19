/*
 * Joins a document page, the class draw routines and an in-memory canvas so tests can build
 * objects and look at their pixels. The constructor makes the page first, since colours and
 * visible area are written into its sketch, then aims the port at the canvas and installs the
 * renderers. Draw, Highlight and DrawArea pass on that one port, so they paint the same canvas.
 */
#include "tests/support/platform/drawn_sketch.h"

#include <tuple>

#include "core/model/documents/documents.h"
#include "core/model/drawing/drawing_passes.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/render/draw_routines.h"
#include "tests/support/program_constructions.h"
#include "tests/support/test_constructions.h"

DrawnSketch::DrawnSketch(int width, int height) : canvas(width, height) {
  InitDisplayMetrics();
  std::tie(document, sketch) = NewDocumentWithPage();
  sketch->preferences.colours[kBackgroundColourGroup] = kSketchBackground;
  sketch->preferences.colours[kSelectionColourGroup] = kSketchSelection;
  sketch->visibleArea = ShortRect{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
  port.targetDc = canvas.dc;
  port.lineClip = winapi::RECT{0, 0, width, height};
  port.contrastColor = 0x000000;
  port.toolTargetColor = kSketchToolTarget;
  // Combines fills with the pixels beneath by bitwise AND, so a fill over white keeps its own
  // colour.
  port.fillRop2 = winapi::R2_MASKPEN;
  InstallRendererRoutines();
}

DrawnSketch::~DrawnSketch() {
  InstallClassDrawRoutines(nullptr);
  // Cleared before the document is freed, so the current sketch is not left pointing into freed
  // memory.
  SetCurrentSketch(nullptr, nullptr);
  FreeDocumentRecord(document);
}

ObjectRecord* DrawnSketch::Free(double h, double v) {
  ObjectRecord* point = ProgramFreePoint(h, v);
  if (point != nullptr) point->colour = 0xFF0000;  // blue
  return point;
}

ObjectRecord* DrawnSketch::Make(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                                void* attributes) {
  return ProgramConstruct(construction, parents, 0, attributes);
}

void DrawnSketch::MovePoint(ObjectRecord* point, double h, double v) { DragPoint(point, h, v); }

void DrawnSketch::Select(ObjectRecord* object) { SelectObject(object); }

// Looks the routine up by the object's class in the active rules; a class with an empty slot draws
// nothing.
void DrawnSketch::Draw(ObjectRecord* object) {
  if (const DrawRoutine draw = ActiveRules->objectClass(object->objectClass).draw) draw(&port, object);
}

void DrawnSketch::Highlight(ObjectRecord* object) {
  if (const DrawRoutine highlight = ActiveRules->objectClass(object->objectClass).highlight) highlight(&port, object);
}

void DrawnSketch::DrawArea(const ShortRect& area) { DrawSketchArea(&port, &area); }
