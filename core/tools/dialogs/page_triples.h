// The pages of the core's property sheets: each page kind has a number of typed values, a
// constant template its record starts from, and an exchange that loads the values from what the
// page describes, stores them back (as often as the sheet applies) and releases what the load
// took.
#pragma once

#include <cstdint>

#include "core/model/sketch/dialog_value.h"

enum PageOperation : std::int32_t {
  kPageLoad = 0,
  kPageStore = 1,
  kPageRelease = 2,
};

// subject: what the page describes (an object for the Properties sheet).
using PageExchange = void (*)(PageOperation operation, void* subject, DialogValue* page);

struct DialogPageTriple {
  std::int32_t controlCount;
  PageExchange exchange;
  const DialogValue* pageTemplate;  // controlCount rows
};

// A new record filled from the template and loaded from the subject; null when memory is short.
DialogValue* NewPageRecord(const DialogPageTriple& triple, void* subject);
// Stores the page into the subject when asked, releases it and frees the record; null does nothing.
void ClosePageRecord(const DialogPageTriple& triple, void* subject, DialogValue* page, bool store);
