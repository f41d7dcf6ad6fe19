// Test fixture: a document page with the calculation class and the text layer's value texts
// installed (as start-up installs them)
// and the program's own construction tables, for building real parameters and calculations. The
// program's default preferences hold while it lives (100 pixels an inch).
//
//   CalculationSketch sketch;
//   ObjectRecord* a = sketch.Parameter(3);                                   // a scalar parameter
//   ObjectRecord* c = sketch.Calculation({0x6000, 0x1002, 2}, {a});           // a * 2
//   sketch.Recompute(a);                                                      // a and its dependents
//   EXPECT_EQ(sketch.Value(c), 6);
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/expr/expression_tokens.h"
#include "core/model/sketch/preferences.h"

struct DocumentRecord;
struct ObjectRecord;
struct SketchRecord;

struct CalculationSettings;
struct TextObjectMarkupHooks;

// Settings of a new calculation (or function) on the given tokens; the caller owns the tokens
// (tokens null when memory ran out).
CalculationSettings CalculationSettingsOf(const std::vector<ExpressionToken>& tokens,
                                          ExpressionForm form = kFormCalculation);

// The calculation class and the text layer's value texts installed for its lifetime, as
// start-up installs them (both restored afterwards).
class InstalledCalculationClass {
 public:
  InstalledCalculationClass();
  ~InstalledCalculationClass();
  InstalledCalculationClass(const InstalledCalculationClass&) = delete;
  InstalledCalculationClass& operator=(const InstalledCalculationClass&) = delete;

 private:
  const TextObjectMarkupHooks* savedTextLayer_ = nullptr;
};

class CalculationSketch {
 public:
  CalculationSketch();
  ~CalculationSketch();
  CalculationSketch(const CalculationSketch&) = delete;
  CalculationSketch& operator=(const CalculationSketch&) = delete;

  // A free parameter of the category (62 scalar, 63 distance, 64 angle), computed.
  ObjectRecord* Parameter(double value, std::int32_t category = 62);
  // A calculation (or function of the form) whose parent tokens index parents, computed; null
  // when it cannot be built.
  ObjectRecord* Calculation(const std::vector<ExpressionToken>& tokens, std::initializer_list<ObjectRecord*> parents,
                            ExpressionForm form = kFormCalculation);
  // Updates the object and all of its dependents.
  void Recompute(ObjectRecord* object);
  static double Value(const ObjectRecord* object);
  static bool Defined(const ObjectRecord* object);
  SketchRecord* sketch() const { return sketch_; }

 private:
  ApplicationPreferences savedPreferences_;
  InstalledCalculationClass installed_;
  DocumentRecord* document_ = nullptr;
  SketchRecord* sketch_ = nullptr;
};
