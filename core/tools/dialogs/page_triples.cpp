#include "core/tools/dialogs/page_triples.h"

#include <cstring>

#include "core/foundation/memory.h"

DialogValue* NewPageRecord(const DialogPageTriple& triple, void* subject) {
  const std::size_t bytes = sizeof(DialogValue) * static_cast<std::size_t>(triple.controlCount);
  auto* page = static_cast<DialogValue*>(AllocCoreMemory(bytes, 0));
  if (page == nullptr) return nullptr;
  std::memcpy(page, triple.pageTemplate, bytes);
  triple.exchange(kPageLoad, subject, page);
  return page;
}

void ClosePageRecord(const DialogPageTriple& triple, void* subject, DialogValue* page, bool store) {
  if (page == nullptr) return;
  if (store) triple.exchange(kPageStore, subject, page);
  triple.exchange(kPageRelease, subject, page);
  FreeCoreMemory(page);
}
