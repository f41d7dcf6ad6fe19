/*
 * Builds real parameters, calculations and functions on a fresh document page. Token lists become
 * settings, settings and parents become an object through ConstructObject, and UpdateObject then
 * computes its value. The fixture replaces the global Preferences and the installed text hooks and
 * puts both back at the end.
 */
#include "tests/support/calculation_sketch.h"

#include "core/expr/calculation_objects.h"
#include "core/expr/parameters.h"
#include "core/foundation/memory.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/display_metrics.h"
#include "core/text/objects/text_object_markup.h"
#include <tuple>

#include "tests/support/test_constructions.h"

CalculationSettings CalculationSettingsOf(const std::vector<ExpressionToken>& tokens, ExpressionForm form) {
  CalculationSettings settings{};
  if (!InitCalculationDefinition(&settings, form)) return settings;
  // The definition comes with tokens of its own, which are released before the pointer is
  // replaced.
  FreeCoreMemory(settings.tokens);
  settings.tokenCount = static_cast<std::int32_t>(tokens.size());
  // The extra zeroed record means that even an empty token list gets an allocation, so null tokens
  // can stand for failure.
  settings.tokens = AllocCoreRecords<ExpressionToken>(tokens.size() + 1, kMemoryZeroFill);
  if (settings.tokens == nullptr) return settings;
  for (std::size_t i = 0; i < tokens.size(); ++i) settings.tokens[i] = tokens[i];
  return settings;
}

InstalledCalculationClass::InstalledCalculationClass() {
  InstallCalculationClass();
  // Taking the hooks out returns the earlier ones. This must come before the install, or the new
  // hooks would be saved as the old.
  savedTextLayer_ = SetTextObjectMarkupHooks(nullptr);
  InstallTextObjectMarkup();
}

InstalledCalculationClass::~InstalledCalculationClass() {
  UninstallCalculationClass();
  SetTextObjectMarkupHooks(savedTextLayer_);
}

// Preferences is copied before the body overwrites it. The calculation class, also a member, is
// installed by then too, so it is ready before the page is made.
CalculationSketch::CalculationSketch() : savedPreferences_(Preferences) {
  SetDefaultPreferences(&Preferences, 1);
  InitDisplayMetrics();
  std::tie(document_, sketch_) = NewDocumentWithPage();
}

CalculationSketch::~CalculationSketch() {
  // The current sketch is cleared first so that it does not point into the freed document. The
  // calculation class is uninstalled only after this body, when the members are destroyed.
  SetCurrentSketch(nullptr, nullptr);
  FreeDocumentRecord(document_);
  Preferences = savedPreferences_;
}

ObjectRecord* CalculationSketch::Parameter(double value, std::int32_t category) {
  ObjectRecord* parameter = CreateParameter(0, category, value);
  if (parameter != nullptr) UpdateObject(parameter, nullptr, true);
  return parameter;
}

ObjectRecord* CalculationSketch::Calculation(const std::vector<ExpressionToken>& tokens,
                                             std::initializer_list<ObjectRecord*> parents, ExpressionForm form) {
  CalculationSettings settings = CalculationSettingsOf(tokens, form);
  if (settings.tokens == nullptr) return nullptr;
  PointerList list = 0;
  // Keeps the order given, since parent tokens refer to parents by position.
  for (ObjectRecord* parent : parents) {
    if (!PointerListAppend(&list, parent)) {
      PointerListFree(&list);
      FreeCalculationSettings(&settings);
      return nullptr;
    }
  }
  const std::int32_t construction = form == kFormCalculation ? CalculationOfValuesConstruction : FunctionDefinitionConstruction;
  ObjectRecord* object = ConstructObject(construction, &settings, list, 0, CreationOptions{}).object;
  FreeCalculationSettings(&settings);
  if (object != nullptr) UpdateObject(object, nullptr, true);
  return object;
}

void CalculationSketch::Recompute(ObjectRecord* object) {
  // Drops any link left from an earlier chain, so that collecting starts from this object alone.
  object->chainLink = nullptr;
  ObjectRecord* chain = object;
  CollectDescendants(&chain, true);
  for (ObjectRecord* each = chain; each != nullptr; each = each->chainLink) UpdateObject(each, nullptr, true);
}

// The global accessor needs its qualifier because the member function Calculation hides it.
double CalculationSketch::Value(const ObjectRecord* object) { return ::Calculation(object)->measurement.value; }
bool CalculationSketch::Defined(const ObjectRecord* object) { return ::Calculation(object)->measurement.valueDefined != 0; }
