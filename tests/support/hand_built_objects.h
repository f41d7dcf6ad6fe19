// Test fixture: geometry objects built by hand in a pool of their own, with the screen display
// metrics, each with its update
// handler, recomputed in creation order the way the construction graph recomputes a sketch
// (an object whose parents are not all defined is undefined and its handler does not run).
//
//   HandBuiltObjects objects;
//   ObjectRecord* a = objects.FreePoint(0, 0);
//   ObjectRecord* s = objects.Make(2, 14, 2, {a, b}, StraightThroughTwoPoints);
//   objects.MovePoint(a, 5, 5);   // a and everything after it is recomputed
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "core/foundation/pointer_list.h"
#include "core/model/sketch/object_record.h"

using HandBuiltUpdate = void (*)(ObjectRecord* object, ObjectRecord** parents);
using HandBuiltInit = bool (*)(ObjectRecord* object, void* attributes);
using HandBuiltDestroy = void (*)(ObjectRecord* object);

class HandBuiltObjects {
 public:
  HandBuiltObjects();
  ~HandBuiltObjects();
  HandBuiltObjects(const HandBuiltObjects&) = delete;
  HandBuiltObjects& operator=(const HandBuiltObjects&) = delete;

  ObjectRecord* FreePoint(double h, double v);
  // An object of the class with its parents; dataWords 32-bit words of stored data (zeroed).
  // The class's init routine runs first (null when it fails, the object then freed); the object
  // is computed at once when it has a handler; destroy runs when the fixture ends.
  ObjectRecord* Make(std::int32_t objectClass, std::int32_t category, std::int32_t construction,
                     std::span<ObjectRecord* const> parents, HandBuiltUpdate update, std::uint32_t dataWords = 0,
                     HandBuiltInit init = nullptr, HandBuiltDestroy destroy = nullptr);
  ObjectRecord* Make(std::int32_t objectClass, std::int32_t category, std::int32_t construction,
                     std::initializer_list<ObjectRecord*> parents, HandBuiltUpdate update,
                     std::uint32_t dataWords = 0, HandBuiltInit init = nullptr, HandBuiltDestroy destroy = nullptr) {
    return Make(objectClass, category, construction, std::span<ObjectRecord* const>(parents.begin(), parents.size()),
                update, dataWords, init, destroy);
  }
  // A defined measurement holding the value, as a recomputed one would.
  ObjectRecord* MeasuredValue(double value);
  static void SetMeasuredValue(ObjectRecord* measurement, double value, bool defined = true);
  // The stored data of an object's data handle.
  void* Data(ObjectRecord* object);
  // Recomputes every object in creation order.
  void RecomputeAll();
  void MovePoint(ObjectRecord* point, double h, double v);

 private:
  struct Entry {
    ObjectRecord* object;
    HandBuiltUpdate update;
    HandBuiltDestroy destroy;
  };
  void Recompute(const Entry& entry);
  PointerListPool* pool_ = nullptr;
  PointerListPool* savedPool_ = nullptr;
  std::vector<Entry> objects_;
};
