#include "tests/support/platform/drawn_sketch.h"

#include <tuple>

#include "core/foundation/pointer_list.h"
#include "core/model/documents/documents.h"
#include "core/model/drawing/drawing_passes.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/render/draw_routines.h"
#include "tests/support/test_constructions.h"

DrawnSketch::DrawnSketch(int width, int height) : canvas(width, height) {
  InitDisplayMetrics();
  std::tie(document, sketch) = NewDocumentWithPage();
  sketch->preferences.colours[kBackgroundColourGroup] = kSketchBackground;
  sketch->preferences.colours[kSelectionColourGroup] = kSketchSelection;
  sketch->visibleArea = ShortRect{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
  port.targetDc = canvas.dc;
  port.lineClip = RECT{0, 0, width, height};
  port.contrastColor = 0x000000;
  port.toolTargetColor = kSketchToolTarget;
  port.fillRop2 = R2_MASKPEN;
  InstallRendererRoutines();
}

DrawnSketch::~DrawnSketch() {
  InstallClassDrawRoutines(nullptr);
  SetCurrentSketch(nullptr, nullptr);
  FreeDocumentRecord(document);
}

ObjectRecord* DrawnSketch::Free(double h, double v) {
  ObjectTemplate point{};
  point.objectClass = kPointClass;
  point.category = kPointCategory;
  point.style = 1;
  point.colour = 0xFF0000;  // blue
  ObjectRecord* object = ConstructObjectFromTemplate(&point, nullptr, 0, 0, nullptr, false).object;
  if (object == nullptr) return nullptr;
  SetPointPosition(object, RealPoint{h, v}, 1, nullptr);
  UpdateObject(object, nullptr, true);
  return object;
}

ObjectRecord* DrawnSketch::Make(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                                void* attributes) {
  PointerList list = 0;
  for (ObjectRecord* parent : parents) PointerListAppend(&list, parent);
  const CreatedObject made = ConstructObject(construction, attributes, list, 0, {.insert = true});
  if (made.object != nullptr && made.status == kCreatedNew) UpdateObject(made.object, nullptr, true);
  return made.object;
}

void DrawnSketch::MovePoint(ObjectRecord* point, double h, double v) {
  SetPointPosition(point, RealPoint{h, v}, 1, nullptr);
  ObjectRecord* chain = point;
  point->chainLink = nullptr;
  CollectDescendants(&chain, true);
  UpdateAndRedrawEach(chain, true, nullptr);
}

void DrawnSketch::Select(ObjectRecord* object) { SelectObject(object); }

void DrawnSketch::Draw(ObjectRecord* object) {
  if (const DrawRoutine draw = ActiveRules->objectClass(object->objectClass).draw) draw(&port, object);
}

void DrawnSketch::Highlight(ObjectRecord* object) {
  if (const DrawRoutine highlight = ActiveRules->objectClass(object->objectClass).highlight) highlight(&port, object);
}

void DrawnSketch::DrawArea(const ShortRect& area) { DrawSketchArea(&port, &area); }
