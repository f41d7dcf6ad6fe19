/*
 * Copies three counts out of an iteration rule's class data, testing the object's class first
 * because the record layout holds for that class alone.
 */
#include "core/model/objects/iteration_counts.h"

#include "core/model/objects/iterations.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"

bool GetIterationCounts(const ObjectRecord* rule, IterationCounts* counts) {
  if (rule == nullptr || rule->objectClass != kIterationRuleClass) return false;
  const IterationRecord* record = ObjectClassData<IterationRecord>(rule);
  *counts = IterationCounts{record->preImageCount, record->mapCount, record->depth};
  return true;
}
