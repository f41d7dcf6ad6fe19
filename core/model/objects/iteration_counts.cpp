#include "core/model/objects/iteration_counts.h"

#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"

namespace {

IterationCountsReader Reader = nullptr;

}  // namespace

IterationCountsReader SetIterationCountsReader(IterationCountsReader reader) {
  const IterationCountsReader previous = Reader;
  Reader = reader;
  return previous;
}

bool GetIterationCounts(const ObjectRecord* rule, IterationCounts* counts) {
  if (rule == nullptr || rule->objectClass != kIterationRuleClass || Reader == nullptr) return false;
  return Reader(rule, counts);
}
