#include "core/model/sketch/label_record.h"

#include "core/foundation/memory.h"

void ClearLabelRecord(LabelRecord* label) {
  if (label->length != 0) FreeCoreMemory(label->text.heapText);
  label->text.heapText = nullptr;
  for (char& byte : label->text.inlineText) byte = 0;
  label->length = 0;
  label->subscriptStart = 0;
  label->shown = 0;
}

const char* LabelText(const LabelRecord* label) {
  return label->length != 0 ? label->text.heapText : label->text.inlineText;
}
