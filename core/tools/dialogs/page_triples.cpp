/*
 * Carries a page record through its life: it is allocated, filled from the triple's constant
 * record or routine, loaded through the page's exchange, and at the end stored or released and
 * then freed. The fill comes before the load, so an exchange finds kinds, flags and limits in
 * place when it sets the values.
 */
#include "core/tools/dialogs/page_triples.h"

#include <cstring>

#include "core/foundation/memory.h"

namespace {

void FillRecord(const DialogPageTriple& page, DialogValue* values) {
  // The constant record wins when a triple has both; with neither, the values stay as they are.
  if (page.pageTemplate != nullptr) {
    std::memcpy(values, page.pageTemplate, sizeof(DialogValue) * static_cast<std::size_t>(page.valueCount));
  } else if (page.fill != nullptr) {
    page.fill(values);
  }
}

}  // namespace

void FillPageValues(DialogValue* values, const PageValueRow* rows, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    values[i] = DialogValue{};
    values[i].kind = rows[i].kind;
    values[i].flags = rows[i].flags;
    values[i].limit = rows[i].limit;
    values[i].minimum = rows[i].minimum;
  }
}

DialogValue* BuildPageRecord(const DialogPageTriple& page, void* target) {
  auto* values = AllocCoreRecords<DialogValue>(static_cast<std::size_t>(page.valueCount), 0);
  if (values == nullptr) return nullptr;
  FillRecord(page, values);
  page.exchange(kPageLoad, target, values);
  return values;
}

void ReloadPageRecord(const DialogPageTriple& page, void* target, DialogValue* values) {
  // Release must come before the fill, which overwrites the pointers to what the last load took.
  page.exchange(kPageRelease, target, values);
  FillRecord(page, values);
  page.exchange(kPageLoad, target, values);
}

void EndPageRecord(const DialogPageTriple& page, void* target, DialogValue** values, PageOperation operation) {
  if (*values == nullptr) return;
  page.exchange(operation, target, *values);
  FreeCoreMemory(*values);
  *values = nullptr;
}

void ClosePageRecord(const DialogPageTriple& page, void* target, DialogValue* values, bool store) {
  if (values == nullptr) return;
  if (store) page.exchange(kPageStore, target, values);
  EndPageRecord(page, target, &values, kPageRelease);
}
