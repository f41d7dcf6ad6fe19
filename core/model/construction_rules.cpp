/*
 * Keeps the rules in one shared pointer; the setter returns the rules it replaces so that a caller
 * can put them back.
 */
#include "core/model/construction_rules.h"

const ConstructionRules* ActiveRules = nullptr;

const ConstructionRules* SetConstructionRules(const ConstructionRules* rules) {
  const ConstructionRules* previous = ActiveRules;
  ActiveRules = rules;
  return previous;
}
