// Build-time tool: writes the custom tool documents shipped in the program's "Tool Folder". Each
// tool is made as a person makes one: its figure is constructed on a page of its own, its givens are
// selected first (in the order the tool asks for them), then the objects it is to show, and
// Create New Tool makes a tool of the document from what is selected. The documents are written by
// the program's own writer, so that this version always reads them.
//
//   tool_folder_maker FOLDER        writes FOLDER/Triangle Centers.fgt and the others
#include <QApplication>
#include <QByteArray>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/files/document_file.h"
#include "core/files/preferences_file.h"
#include "core/foundation/pointer_list.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/startup/core_startup.h"
#include "core/tools/custom_tools/custom_tool_commands.h"
#include "platform/services/platform_start.h"
#include "platform/strings_fonts_colours/qt_font_table.h"

namespace {

// The name Create New Tool gives the tool being made.
const char* gToolName = "";

bool NameTheTool(char* name, std::int32_t size) {
  std::snprintf(name, static_cast<std::size_t>(size), "%s", gToolName);
  return true;
}

struct Failure {
  std::string what;
};

ObjectRecord* Checked(ObjectRecord* object, const char* what) {
  if (object == nullptr) throw Failure{std::string("cannot construct ") + what};
  return object;
}

ObjectRecord* Point(double h, double v) {
  ObjectRecord* point =
      Checked(ConstructObject(IndependentObjectConstruction, nullptr, 0, 0, CreationOptions{}).object, "a point");
  SetPointPosition(point, RealPoint{h, v}, 1, nullptr);
  UpdateObject(point, nullptr, true);
  return point;
}

ObjectRecord* Make(std::int32_t construction, std::initializer_list<ObjectRecord*> parents) {
  PointerList list = 0;
  for (ObjectRecord* parent : parents) {
    if (!PointerListAppend(&list, parent)) throw Failure{"out of memory"};
  }
  const CreatedObject created = ConstructObject(construction, nullptr, list, 0, CreationOptions{});
  Checked(created.object, "an object");
  if (created.status == kCreatedNew) UpdateObject(created.object, nullptr, true);
  return created.object;
}

// A new page of the document, named, made current and front as the page a person works on.
void NewPage(DocumentRecord* document, const char* name) {
  SketchRecord* page = nullptr;
  if (DocumentCreateEntry(document, &page, kEntryPages, nullptr) != kResultSuccess) throw Failure{"no new page"};
  SetCurrentSketch(page, nullptr);
  MakeCurrentSketchFront();
  if (SetSketchName(page, name) != kResultSuccess) throw Failure{"the page cannot be named"};
}

// Selects the givens, then the results, and runs Create New Tool on the selection.
void CreateTool(const char* name, std::initializer_list<ObjectRecord*> givens, std::initializer_list<ObjectRecord*> results) {
  DeselectAll();
  for (ObjectRecord* object : givens) (void)SelectObject(object);
  for (ObjectRecord* object : results) (void)SelectObject(object);
  gToolName = name;
  if (!NewToolFromSelection()) throw Failure{std::string("the tool ") + name + " was not made"};
  DeselectAll();
}

// Centroid, circumcenter, incenter and orthocenter of a triangle, each from its three vertices.
void TriangleCenters(DocumentRecord* document) {
  struct Triangle {
    ObjectRecord *a, *b, *c, *ab, *bc, *ca;
  };
  const auto triangle = [] {
    Triangle t{Point(120, 300), Point(420, 320), Point(250, 90), nullptr, nullptr, nullptr};
    t.ab = Make(SegmentThroughTwoPointsConstruction, {t.a, t.b});
    t.bc = Make(SegmentThroughTwoPointsConstruction, {t.b, t.c});
    t.ca = Make(SegmentThroughTwoPointsConstruction, {t.c, t.a});
    return t;
  };

  NewPage(document, "Centroid");
  Triangle t = triangle();
  ObjectRecord* fromA = Make(SegmentThroughTwoPointsConstruction, {t.a, Make(MidpointConstruction, {t.bc})});
  ObjectRecord* fromB = Make(SegmentThroughTwoPointsConstruction, {t.b, Make(MidpointConstruction, {t.ca})});
  ObjectRecord* fromC = Make(SegmentThroughTwoPointsConstruction, {t.c, Make(MidpointConstruction, {t.ab})});
  CreateTool("Centroid", {t.a, t.b, t.c}, {fromA, fromB, fromC, Make(StraightIntersectionConstruction, {fromA, fromB})});

  NewPage(document, "Circumcenter");
  t = triangle();
  ObjectRecord* acrossAB = Make(PerpendicularLineConstruction, {Make(MidpointConstruction, {t.ab}), t.ab});
  ObjectRecord* acrossBC = Make(PerpendicularLineConstruction, {Make(MidpointConstruction, {t.bc}), t.bc});
  ObjectRecord* circumcenter = Make(StraightIntersectionConstruction, {acrossAB, acrossBC});
  CreateTool("Circumcenter", {t.a, t.b, t.c},
             {circumcenter, Make(CircleByCentreAndPointConstruction, {circumcenter, t.a})});

  NewPage(document, "Incenter");
  t = triangle();
  ObjectRecord* atA = Make(AngleBisectorConstruction, {t.b, t.a, t.c});
  ObjectRecord* atB = Make(AngleBisectorConstruction, {t.a, t.b, t.c});
  ObjectRecord* incenter = Make(StraightIntersectionConstruction, {atA, atB});
  ObjectRecord* foot = Make(StraightIntersectionConstruction, {Make(PerpendicularLineConstruction, {incenter, t.ab}), t.ab});
  CreateTool("Incenter", {t.a, t.b, t.c}, {incenter, Make(CircleByCentreAndPointConstruction, {incenter, foot})});

  NewPage(document, "Orthocenter");
  t = triangle();
  ObjectRecord* altitudeA = Make(PerpendicularLineConstruction, {t.a, t.bc});
  ObjectRecord* altitudeB = Make(PerpendicularLineConstruction, {t.b, t.ca});
  CreateTool("Orthocenter", {t.a, t.b, t.c}, {Make(StraightIntersectionConstruction, {altitudeA, altitudeB})});
}

// An equilateral triangle and a square standing on a segment, each from the segment's two ends.
void OnASegment(DocumentRecord* document) {
  NewPage(document, "Equilateral Triangle");
  ObjectRecord* a = Point(150, 300);
  ObjectRecord* b = Point(350, 300);
  ObjectRecord* aroundA = Make(CircleByCentreAndPointConstruction, {a, b});
  ObjectRecord* aroundB = Make(CircleByCentreAndPointConstruction, {b, a});
  ObjectRecord* apex = Make(CircleCircleIntersectionFirstConstruction, {aroundA, aroundB});
  CreateTool("Equilateral Triangle", {a, b},
             {Make(SegmentThroughTwoPointsConstruction, {a, b}), Make(SegmentThroughTwoPointsConstruction, {b, apex}),
              Make(SegmentThroughTwoPointsConstruction, {apex, a}), apex, Make(PolygonInteriorConstruction, {a, b, apex})});

  NewPage(document, "Square");
  a = Point(150, 300);
  b = Point(350, 300);
  ObjectRecord* side = Make(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* d = Make(StraightCircleIntersectionFirstConstruction,
                         {Make(PerpendicularLineConstruction, {a, side}), Make(CircleByCentreAndPointConstruction, {a, b})});
  ObjectRecord* c = Make(StraightCircleIntersectionFirstConstruction,
                         {Make(PerpendicularLineConstruction, {b, side}), Make(CircleByCentreAndPointConstruction, {b, a})});
  CreateTool("Square", {a, b},
             {side, Make(SegmentThroughTwoPointsConstruction, {b, c}), Make(SegmentThroughTwoPointsConstruction, {c, d}),
              Make(SegmentThroughTwoPointsConstruction, {d, a}), c, d, Make(PolygonInteriorConstruction, {a, b, c, d})});
}

// A regular hexagon from its centre and one vertex, with compass steps only: each next vertex is
// where the circle about the last vertex through the centre meets the circumscribed circle.
void RegularPolygons(DocumentRecord* document) {
  NewPage(document, "Regular Hexagon");
  ObjectRecord* centre = Point(260, 220);
  ObjectRecord* first = Point(380, 220);
  ObjectRecord* around = Make(CircleByCentreAndPointConstruction, {centre, first});
  std::vector<ObjectRecord*> vertices{first};
  for (int i = 1; i < 6; ++i) {
    ObjectRecord* step = Make(CircleByCentreAndPointConstruction, {vertices.back(), centre});
    vertices.push_back(Make(CircleCircleIntersectionFirstConstruction, {around, step}));
  }
  std::vector<ObjectRecord*> sides;
  for (int i = 0; i < 6; ++i) sides.push_back(Make(SegmentThroughTwoPointsConstruction, {vertices[i], vertices[(i + 1) % 6]}));
  ObjectRecord* interior = Make(PolygonInteriorConstruction, {vertices[0], vertices[1], vertices[2], vertices[3],
                                                              vertices[4], vertices[5]});
  CreateTool("Regular Hexagon", {centre, first},
             {sides[0], sides[1], sides[2], sides[3], sides[4], sides[5], vertices[1], vertices[2], vertices[3],
              vertices[4], vertices[5], interior});
}

// The two tangents from a point outside a circle: the circle's centre, a point on it and the
// outside point are given; the tangents touch the circle where the circle on the segment from
// the centre to the outside point, as its diameter, meets it.
void Tangents(DocumentRecord* document) {
  NewPage(document, "Tangents from a Point");
  ObjectRecord* centre = Point(200, 220);
  ObjectRecord* onCircle = Point(280, 220);
  ObjectRecord* outside = Point(420, 160);
  ObjectRecord* circle = Make(CircleByCentreAndPointConstruction, {centre, onCircle});
  ObjectRecord* middle = Make(MidpointConstruction, {Make(SegmentThroughTwoPointsConstruction, {centre, outside})});
  ObjectRecord* onDiameter = Make(CircleByCentreAndPointConstruction, {middle, outside});
  ObjectRecord* first = Make(CircleCircleIntersectionFirstConstruction, {circle, onDiameter});
  ObjectRecord* second = Make(CircleCircleIntersectionSecondConstruction, {circle, onDiameter});
  CreateTool("Tangents from a Point", {centre, onCircle, outside},
             {circle, first, second, Make(LineThroughTwoPointsConstruction, {outside, first}),
              Make(LineThroughTwoPointsConstruction, {outside, second})});
}

void WriteToolDocument(const std::string& folder, const char* name, void (*build)(DocumentRecord*)) {
  DocumentRecord* document = nullptr;
  if (NewDocumentRecord(&document, nullptr) != kResultSuccess) throw Failure{"no new document"};
  document->settings.windowWidth = 640;
  document->settings.windowHeight = 480;
  try {
    build(document);
  } catch (...) {
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document);
    throw;
  }
  const std::string path = folder + "/" + name + ".fgt";
  const ResultCode saved = SaveDocumentFile(path.c_str(), document, false);
  SetCurrentSketch(nullptr, nullptr);
  FreeDocumentRecord(document);
  if (saved != kResultSuccess) throw Failure{path + " cannot be written (code " + std::to_string(saved) + ")"};
}

}  // namespace

// The font configuration library keeps a few blocks of its own until the process ends; they are
// not this program's leaks (a build with the leak checker runs it too).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tool_folder_maker FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  // No screen, and the person's preferences stay untouched: the tools get the default ones.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  SetPreferencesFilePath((folder + "/.no-preferences/Preferences.dat").c_str());
  if (!BuildFontTable() || !CoreStartup() || !StartPlatformLayer()) {
    std::fprintf(stderr, "tool_folder_maker: the core did not start\n");
    return 1;
  }
  SetNewToolNameAsker(NameTheTool);
  try {
    WriteToolDocument(folder, "Triangle Centers", TriangleCenters);
    WriteToolDocument(folder, "Polygons on a Segment", OnASegment);
    WriteToolDocument(folder, "Regular Polygons", RegularPolygons);
    WriteToolDocument(folder, "Tangents", Tangents);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "tool_folder_maker: %s\n", failure.what.c_str());
    return 1;
  }
  StopPlatformLayer();
  CoreShutdown();
  return 0;
}
