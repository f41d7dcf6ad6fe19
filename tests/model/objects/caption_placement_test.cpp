// Placement of new value texts, captions and buttons: every position the indexed search gives,
// with and without a placement scope, equals what a walk of the whole object list at every step
// gives, over windows filled several times, hidden obstacles, objects of the other placement row
// and obstacles that leave, arrive out of order or move while a scope is open.
#include "core/model/objects/caption_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/page_test.h"
#include "tests/support/seeded_random.h"

namespace {

// The search as one walk of the object list per step, newest object first: the oracle.
std::int16_t Short(std::int32_t value) {
  return static_cast<std::int16_t>(value < -32768 ? -32768 : (value > 32767 ? 32767 : value));
}

std::int32_t RowOf(std::int32_t objectClass) { return ObjectClassTable[objectClass].captionRow; }

bool Overlap(const ShortRect& a, const ShortRect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool ReferenceFreeSpot(ShortPoint* position, std::int32_t rowIndex, const ShortRect& window) {
  const CaptionPlacementRow& row = CaptionPlacementRows[rowIndex];
  const std::int32_t columnStep = (window.right - window.left) / 5;
  for (int step = 0; step < 100000; ++step) {
    const ShortRect box{position->h, position->v, Short(position->h + row.width), Short(position->v + row.height)};
    if (box.bottom > window.bottom) {
      const std::int32_t h = position->h + columnStep;
      if (columnStep <= 0 || h >= window.right) return false;
      *position = ShortPoint{Short(h), Short(window.top + row.startV)};
      continue;
    }
    const ObjectRecord* obstacle = nullptr;
    for (const ObjectRecord* object = CurrentSketch->lastObject; object != nullptr; object = object->previous) {
      if (object->hidden == kShown && RowOf(object->objectClass) != kNeverPlaced && Overlap(object->bounds, box)) {
        obstacle = object;
        break;
      }
    }
    if (obstacle == nullptr) return true;
    *position = ShortPoint{std::max(obstacle->bounds.left, position->h), Short(obstacle->bounds.bottom + row.gap)};
  }
  return false;
}

ShortPoint ReferencePlace(std::int32_t objectClass) {
  const std::int32_t rowIndex = RowOf(objectClass) == kNeverPlaced ? 0 : RowOf(objectClass);
  const CaptionPlacementRow& row = CaptionPlacementRows[rowIndex];
  const ShortRect window = CurrentSketch->windowRect;
  ShortPoint position{};
  for (const ObjectRecord* object = CurrentSketch->lastObject; object != nullptr; object = object->previous) {
    if (object->hidden != kShown || RowOf(object->objectClass) != rowIndex || !Overlap(object->bounds, window))
      continue;
    position = ShortPoint{object->bounds.left, Short(object->bounds.bottom + row.gap)};
    if (ReferenceFreeSpot(&position, rowIndex, window)) return position;
    break;
  }
  const ShortPoint start{Short(window.left + row.startH), Short(window.top + row.startV)};
  position = start;
  if (!ReferenceFreeSpot(&position, rowIndex, window)) position = start;
  return position;
}

class CaptionPlacement : public PageTest {
 protected:
  // An object of the class with the bounds, appended to the list and given its bounds after, as
  // a new object is laid out after it joins the list.
  ObjectRecord* Add(std::int32_t objectClass, ShortRect bounds, std::int32_t hidden = kShown) {
    ObjectTemplate objectTemplate{};
    objectTemplate.hidden = hidden;
    ObjectRecord* object = AllocObjectRecord(objectClass, &objectTemplate);
    EXPECT_NE(object, nullptr);
    InsertObjectInSketch(object, kInsertAtEnd);
    object->bounds = bounds;
    return object;
  }
  // Places an object of the class, checks the place against the oracle's, and adds the object
  // there, its size the row's box grown by up to spread pixels either way.
  ShortPoint PlaceAndAdd(std::int32_t objectClass, std::int32_t spread, SeededRandom* random) {
    const ShortPoint expected = ReferencePlace(objectClass);
    ShortPoint placed{-1, -1};
    PlaceNewCaption(&placed, objectClass);
    EXPECT_EQ(placed, expected);
    const CaptionPlacementRow& row = CaptionPlacementRows[RowOf(objectClass)];
    const auto grow = [&] {
      return spread == 0 ? 0 : static_cast<std::int32_t>(random->Next(2 * spread + 1)) - spread;
    };
    const std::int32_t width = std::max<std::int32_t>(1, row.width + grow());
    const std::int32_t height = std::max<std::int32_t>(1, row.height + grow());
    placements.push_back(
        Add(objectClass, ShortRect{placed.h, placed.v, Short(placed.h + width), Short(placed.v + height)}));
    return placed;
  }

  std::vector<ObjectRecord*> placements;
};

struct PlacementCase {
  const char* name;
  ShortRect window;
  int placements;
  int buttonEvery;      // every so many placements is a button's (the other row); 0: none
  int scattered;        // shown obstacles of both rows anywhere in and about the window, before
  int hidden;           // hidden value texts and buttons among them
  int points;           // objects that are never obstacles
  int hideEvery;        // every so many placements an earlier obstacle is hidden; 0: never
  std::int32_t spread;  // laid-out sizes differ from the box by up to this
  std::uint32_t seed;
  bool fillsWindow;  // some placements fall back to the start, the window being full
};

const PlacementCase kPlacementCases[] = {
    {"several windows full of value texts", {0, 0, 500, 200}, 400, 0, 0, 0, 0, 0, 0, 1, true},
    {"an offset window, sizes that differ", {37, 90, 690, 371}, 500, 0, 0, 0, 5, 0, 12, 2, true},
    {"buttons among the value texts", {0, 0, 640, 300}, 500, 3, 0, 0, 0, 0, 4, 3, true},
    {"scattered and hidden obstacles", {20, 10, 820, 610}, 900, 0, 300, 200, 50, 0, 6, 4, true},
    {"obstacles hidden as it goes", {0, 0, 600, 250}, 400, 5, 40, 20, 0, 7, 3, 5, true},
    {"a narrow window with no second column", {0, 0, 4, 400}, 60, 0, 0, 0, 0, 0, 0, 6, true},
    {"objects far larger than a cell", {0, 0, 700, 500}, 300, 4, 60, 10, 0, 0, 200, 7, true},
    {"a small window piled with texts of many sizes", {0, 0, 230, 70}, 1500, 7, 0, 0, 0, 0, 30, 9, true},
    {"a window wider than the cells allow", {-3000, -2000, 20000, 1200}, 700, 6, 500, 50, 0, 0, 40, 8, false},
};

class PlacementTable : public CaptionPlacement,
                       public ::testing::WithParamInterface<std::tuple<PlacementCase, bool>> {};

TEST_P(PlacementTable, EveryPlaceIsTheOneAWalkOfTheListAtEveryStepGives) {
  const auto& [c, scoped] = GetParam();
  sketch->windowRect = c.window;
  SeededRandom random(c.seed);
  const std::int32_t width = c.window.right - c.window.left;
  const std::int32_t height = c.window.bottom - c.window.top;
  const auto anywhere = [&](std::int32_t w, std::int32_t h) {
    const std::int32_t left =
        c.window.left - 100 + static_cast<std::int32_t>(random.Next(static_cast<std::uint32_t>(width + 200)));
    const std::int32_t top =
        c.window.top - 100 + static_cast<std::int32_t>(random.Next(static_cast<std::uint32_t>(height + 200)));
    return ShortRect{Short(left), Short(top), Short(left + w), Short(top + h)};
  };
  const std::int32_t classes[] = {kTextObjectClass, kMeasurementClass, kTableClass, kActionButtonClass, kPictureClass};
  std::vector<ObjectRecord*> obstacles;
  for (int i = 0; i < c.scattered + c.hidden + c.points; ++i) {
    const std::int32_t size = 10 + static_cast<std::int32_t>(random.Next(static_cast<std::uint32_t>(60 + c.spread)));
    const ShortRect bounds = anywhere(size, size / 2 + 5);
    if (i < c.scattered) {
      obstacles.push_back(Add(classes[random.Next(5)], bounds));
    } else if (i < c.scattered + c.hidden) {
      Add(random.Next(2) == 0 ? kMeasurementClass : kActionButtonClass, bounds, kHiddenByUser);
    } else {
      Add(kPointClass, bounds);
    }
  }
  const auto run = [&] {
    int fallbacks = 0;
    for (int i = 0; i < c.placements; ++i) {
      const std::int32_t objectClass =
          c.buttonEvery != 0 && i % c.buttonEvery == 0 ? kActionButtonClass : kMeasurementClass;
      const CaptionPlacementRow& row = CaptionPlacementRows[RowOf(objectClass)];
      const ShortPoint placed = PlaceAndAdd(objectClass, c.spread, &random);
      if (placed == (ShortPoint{Short(c.window.left + row.startH), Short(c.window.top + row.startV)})) ++fallbacks;
      if (c.hideEvery != 0 && i % c.hideEvery == c.hideEvery - 1) {
        SetObjectHidden(placements[random.Next(static_cast<std::uint32_t>(placements.size()))], kHiddenByUser);
      }
      if (::testing::Test::HasFailure()) return;  // the first wrong place is the one to read
    }
    EXPECT_EQ(fallbacks > 1, c.fillsWindow) << fallbacks << " placements at the start";
  };
  if (scoped) {
    const CaptionPlacementScope scope;
    run();
  } else {
    run();
  }
  // Several columns were used.
  std::vector<std::int16_t> columns;
  for (const ObjectRecord* object : placements) {
    if (std::find(columns.begin(), columns.end(), object->bounds.left) == columns.end())
      columns.push_back(object->bounds.left);
  }
  EXPECT_GE(columns.size(), c.window.right - c.window.left > 100 ? 3u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacementTable,
                         ::testing::Combine(::testing::ValuesIn(kPlacementCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<PlacementTable::ParamType>& info) {
                           std::string name = std::get<0>(info.param).name;
                           for (char& each : name) {
                             if (!std::isalnum(static_cast<unsigned char>(each))) each = '_';
                           }
                           return name + (std::get<1>(info.param) ? "_scoped" : "_alone");
                         });

// What changes the obstacles while a scope is open, between one placement and the next.
struct Change {
  const char* name;
  void (*apply)(std::vector<ObjectRecord*>& placed, ObjectRecord* spare);
};

const Change kChanges[] = {
    {"an obstacle removed",
     [](std::vector<ObjectRecord*>& placed, ObjectRecord*) {
       ObjectRecord* gone = placed[3];
       placed.erase(placed.begin() + 3);
       DeleteSketchObject(gone, true, true);
     }},
    {"an obstacle hidden",
     [](std::vector<ObjectRecord*>& placed, ObjectRecord*) { SetObjectHidden(placed[2], kHiddenByUser); }},
    {"a hidden obstacle shown again",
     [](std::vector<ObjectRecord*>&, ObjectRecord* spare) { SetObjectHidden(spare, kShown); }},
    {"an obstacle inserted before the end",
     [](std::vector<ObjectRecord*>& placed, ObjectRecord*) {
       ObjectTemplate objectTemplate{};
       ObjectRecord* early = AllocObjectRecord(kPictureClass, &objectTemplate);
       InsertObjectInSketch(early, placed[0]);
       early->bounds = ShortRect{60, 5, 200, 60};
     }},
    {"an obstacle moved and updated",
     [](std::vector<ObjectRecord*>& placed, ObjectRecord*) {
       placed[1]->bounds = ShortRect{40, 100, 110, 130};
       UpdateObject(placed[1], nullptr, true);
     }},
};

class PlacementChanges : public CaptionPlacement, public ::testing::WithParamInterface<Change> {};

TEST_P(PlacementChanges, AScopeSeesAChangeMadeBetweenTwoPlacements) {
  // Room for 30: the window fills, and the places of the ones changed come round again.
  sketch->windowRect = ShortRect{0, 0, 400, 100};
  SeededRandom random(11);
  // A hidden picture over the top of the first column, to be shown again.
  ObjectRecord* spare = Add(kPictureClass, ShortRect{0, 0, 300, 40}, kHiddenByUser);
  const CaptionPlacementScope scope;
  for (int i = 0; i < 12; ++i) PlaceAndAdd(kMeasurementClass, 0, &random);
  GetParam().apply(placements, spare);
  for (int i = 0; i < 30; ++i) PlaceAndAdd(i % 4 == 0 ? kActionButtonClass : kMeasurementClass, 2, &random);
}

INSTANTIATE_TEST_SUITE_P(Changes, PlacementChanges, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) {
                           std::string name = info.param.name;
                           for (char& each : name) {
                             if (!std::isalnum(static_cast<unsigned char>(each))) each = '_';
                           }
                           return name;
                         });

// A scope kept open across sketches places in each by its own objects.
TEST_F(CaptionPlacement, AScopeFollowsTheCurrentSketchAndItsWindow) {
  sketch->windowRect = ShortRect{0, 0, 400, 160};
  SketchRecord* second = nullptr;
  ASSERT_EQ(DocumentCreateEntry(document, &second, kEntryPages, nullptr), kResultSuccess);
  second->windowRect = ShortRect{0, 0, 400, 160};
  SeededRandom random(5);
  const CaptionPlacementScope scope;
  for (int i = 0; i < 5; ++i) PlaceAndAdd(kMeasurementClass, 0, &random);
  SetCurrentSketch(second, nullptr);
  EXPECT_EQ(PlaceAndAdd(kMeasurementClass, 0, &random), (ShortPoint{10, 5}));
  SetCurrentSketch(sketch, nullptr);
  sketch->windowRect = ShortRect{0, 0, 300, 100};
  for (int i = 0; i < 20; ++i) PlaceAndAdd(kMeasurementClass, 0, &random);
}

// Memory refused to the index at any of its requests, with or without a scope: the place is the
// same, and the placements after it, with memory back, are as before.
TEST_F(CaptionPlacement, AnIndexThatCannotBeMadePlacesByTheWalkInstead) {
  sketch->windowRect = ShortRect{0, 0, 300, 100};
  SeededRandom random(13);
  for (int i = 0; i < 20; ++i) PlaceAndAdd(kMeasurementClass, 6, &random);
  for (const bool scoped : {false, true}) {
    for (int request = 1; request <= 12; ++request) {
      std::optional<CaptionPlacementScope> scope;
      if (scoped) scope.emplace();  // the failing placement makes the kept index
      const ShortPoint expected = ReferencePlace(kMeasurementClass);
      ShortPoint placed{-1, -1};
      {
        FailingAllocator failing;
        failing.FailOnlyRequest(request);
        PlaceNewCaption(&placed, kMeasurementClass);
      }
      EXPECT_EQ(placed, expected) << request << (scoped ? " scoped" : "");
      placements.push_back(Add(kMeasurementClass, ShortRect{placed.h, placed.v, Short(placed.h + 60), Short(placed.v + 15)}));
      PlaceAndAdd(kMeasurementClass, 6, &random);
    }
  }
}

// Without a window a new object goes to the row's start, and the index is never made.
TEST_F(CaptionPlacement, WithoutAWindowEveryObjectGoesToItsRowsStart) {
  sketch->windowRect = ShortRect{0, 0, 0, 0};
  const CaptionPlacementScope scope;
  for (const std::int32_t objectClass : {kMeasurementClass, kActionButtonClass, kPointClass}) {
    ShortPoint placed{-1, -1};
    PlaceNewCaption(&placed, objectClass);
    const CaptionPlacementRow& row = CaptionPlacementRows[RowOf(objectClass) == kNeverPlaced ? 0 : RowOf(objectClass)];
    EXPECT_EQ(placed, (ShortPoint{Short(row.startH), Short(row.startV)}));
  }
}

}  // namespace
