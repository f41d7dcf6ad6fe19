/*
 * Splits a label at its opening bracket into two text runs under one subscript node.
 */
#include "core/text/descriptions/label_markup.h"

#include "core/model/sketch/label_record.h"
#include "core/text/markup/text_run.h"

MarkupNode* LabelTextToMarkup(const char* text, std::int32_t length, const LabelRecord* label) {
  std::int16_t start = label != nullptr ? label->subscriptStart : -1;
  if (start < 0) FindLabelSubscript(&start, length, text);
  // For "A[1]", start 1 and length 4 give the base "A" and 4 - 1 - 2 = 1 subscript byte.
  if (start <= 0 || start >= length - 1) return NewTextRun(text, length, nullptr);
  OwnedMarkupTree subscript(MarkupNodeNew(kMarkupSubscript, nullptr, 0));
  if (!subscript) return nullptr;
  if (NewTextRun(text, start, subscript.get()) == nullptr ||
      NewTextRun(text + start + 1, length - start - 2, subscript.get()) == nullptr) {
    return nullptr;
  }
  return subscript.release();
}
