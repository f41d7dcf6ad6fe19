/*
 * Writes numbers into markup, each kept as a group of nodes in a slot list: the run with the
 * digits, the exponent choice and the exponent run. A number starts as a bare run; WriteNumberForm
 * adds the exponent part through NumberMarkupAddExponent the first time a form needs it, and later
 * writes only switch the choice. The parser fills the exponent slots through
 * NumberMarkupPartCallback. The slots only point into the tree, so they must be cleared when their
 * nodes go.
 */
#include "core/text/objects/number_markup.h"

#include <cstring>

#include "core/model/sketch/current_sketch.h"
#include "core/text/markup/choice.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/descriptions/number_form.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/text_run.h"

namespace {

// The exponent form: a choice of (a superscript of "·10" raised by the exponent run) and the
// infinity sign, initially showing the second. "P" names the choice, "E" the exponent run.
constexpr char kNumberExponentTemplate[] = "<%'P<?2<+<H<!d7><T2x10>><%6xE<T0x>>><!A5>>'>";

// The parse context of the exponent template: which number's slots the parts go into.
struct NumberPartsContext {
  MarkupExpandContext context;  // first, so that the parser's pointer is this record's
  PointerList slots;
  std::int32_t slotIndex;
};

MarkupNode* Slot(PointerList slots, std::int32_t slotIndex, std::int32_t offset) {
  return static_cast<MarkupNode*>(PointerListAt(slots, static_cast<std::uint32_t>(slotIndex + offset)));
}

void SetSlot(PointerList slots, std::int32_t slotIndex, std::int32_t offset, MarkupNode* node) {
  PointerListData(slots)[slotIndex + offset] = node;
}

// The whole group must fit, not just its first slot, because Slot and SetSlot add offsets to the
// index.
bool HasSlots(PointerList slots, std::int32_t slotIndex) {
  return slotIndex >= 0 && static_cast<std::uint32_t>(slotIndex + kNumberSlotCount) <= PointerListLength(slots);
}

// Writes the number; false when its exponent choice was needed and could not be made.
bool WriteNumber(PointerList slots, std::int32_t slotIndex, double value, std::int32_t precision,
                 std::int32_t signMode) {
  NumberForm form;
  ComputeNumberForm(value, precision, signMode, &form);
  return WriteNumberForm(slots, slotIndex, form);
}

}  // namespace

// Missing slots or a missing run count as nothing to write and answer true. False means that the
// exponent part could not be made or a run did not take its string. A form with mantissa "6.02",
// exponent "23" and kTimesTenToThe puts "6.02" in the number run and "23" in the exponent run.
bool WriteNumberForm(PointerList slots, std::int32_t slotIndex, const NumberForm& form) {
  if (!HasSlots(slots, slotIndex)) return true;
  MarkupNode* run = Slot(slots, slotIndex, kNumberRunSlot);
  if (run == nullptr) return true;
  MarkupNode* choice = Slot(slots, slotIndex, kNumberChoiceSlot);
  if (form.needsExponentChoice && choice == nullptr) {
    if (!NumberMarkupAddExponent(slots, slotIndex)) return false;
    choice = Slot(slots, slotIndex, kNumberChoiceSlot);
  }
  if (choice != nullptr) MarkupSetAlignmentOrChoice(choice, form.alternative);
  bool written = TextRunSetString(run, form.mantissa) != 0;
  if (form.alternative == kTimesTenToThe) {
    // The call stands before "&& written", so the exponent is set even when the mantissa failed.
    written = TextRunSetString(Slot(slots, slotIndex, kNumberExponentSlot), form.exponent) != 0 && written;
  }
  if (form.needsExponentChoice) ChoiceTouchAlternative(choice, kTimesTenToThe);
  return written;
}

// Fills only the run slot. The other slots of the group must already be null, or WriteNumberForm
// would take an old choice for this number's own.
bool NumberMarkupNewText(PointerList slots, std::int32_t slotIndex, MarkupNode* parent, MarkupNode** node) {
  if (!HasSlots(slots, slotIndex)) return false;
  MarkupNode* run = NewTextRun("", 0, parent);
  if (run == nullptr) return false;
  SetSlot(slots, slotIndex, kNumberRunSlot, run);
  if (node != nullptr) *node = run;
  return true;
}

void FormatNumberIntoMarkup(PointerList slots, std::int32_t slotIndex, double value, std::int32_t precision,
                            std::int32_t signMode) {
  WriteNumber(slots, slotIndex, value, precision, signMode);
}

void NumberMarkupSetText(PointerList slots, std::int32_t slotIndex, const char* text) {
  if (!HasSlots(slots, slotIndex)) return;
  MarkupNode* run = Slot(slots, slotIndex, kNumberRunSlot);
  if (run == nullptr) return;
  TextRunSetString(run, text);
  if (MarkupNode* choice = Slot(slots, slotIndex, kNumberChoiceSlot); choice != nullptr) {
    // Without this, the power of ten of an earlier number would still show behind the new text.
    MarkupSetAlignmentOrChoice(choice, kNoExponent);
  }
}

// Puts a sequence in the run's place, with the run as its first child and the parsed choice after
// it. On failure the tree is as before.
bool NumberMarkupAddExponent(PointerList slots, std::int32_t slotIndex) {
  if (!HasSlots(slots, slotIndex)) return false;
  MarkupNode* run = Slot(slots, slotIndex, kNumberRunSlot);
  if (run == nullptr) return false;
  MarkupNode* sequence = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (sequence == nullptr) return false;
  MarkupWrapNode(run, sequence);
  NumberPartsContext parts{{NumberMarkupPartCallback, nullptr, 0}, slots, slotIndex};
  MarkupNode* choice = nullptr;
  const ResultCode result = MarkupParse(&choice, kNumberExponentTemplate, &parts.context);
  if (result > kMarkupParseWarning || choice == nullptr) {
    // The callback may have filled these slots before the parse failed, and they must not keep
    // pointing at nodes that are not in the tree.
    SetSlot(slots, slotIndex, kNumberChoiceSlot, nullptr);
    SetSlot(slots, slotIndex, kNumberExponentSlot, nullptr);
    MarkupUnwrapNode(sequence);
    return false;
  }
  MarkupAppendChild(sequence, choice);
  return true;
}

// The first character tells the slot and the rest is the markup: "E<T0x>" has length 6, so 5
// characters are copied and the zero goes to index 5. The parser gets the same context, so the "E"
// part inside "P" comes back here and its slot is filled first.
[[nodiscard]] ResultCode NumberMarkupPartCallback(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                    MarkupExpandContext* context) {
  auto* parts = reinterpret_cast<NumberPartsContext*>(context);
  char text[sizeof kNumberExponentTemplate];
  if (length < 1 || length > static_cast<std::int32_t>(sizeof text)) return kMarkupParseSyntaxError;
  std::memcpy(text, code + 1, static_cast<std::size_t>(length - 1));
  text[length - 1] = '\0';
  MarkupParser parser{text, 0, context};
  const ResultCode result = MarkupParseElement(node, &parser, parent);
  if (result > kMarkupParseWarning) return result;
  SetSlot(parts->slots, parts->slotIndex, code[0] == 'P' ? kNumberChoiceSlot : kNumberExponentSlot, *node);
  return result;
}

MarkupNode* NumberMarkup(SketchRecord* sketch, double value, std::int32_t precision) {
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  MarkupNode* sequence = nullptr;
  PointerList slots = 0;
  if (PointerListNew(kNumberSlotCount, kNumberSlotCount, &slots)) {
    // WriteNumberForm takes a non-null choice slot as an existing choice, so the group has to
    // start out null.
    for (std::int32_t k = 0; k < kNumberSlotCount; ++k) SetSlot(slots, 0, k, nullptr);
    sequence = MarkupNodeNew(kMarkupSequence, nullptr, 0);
    if (sequence != nullptr &&
        (!NumberMarkupNewText(slots, 0, sequence, nullptr) || !WriteNumber(slots, 0, value, precision, kSignPlain))) {
      MarkupNodeFree(sequence);
      sequence = nullptr;
    }
    PointerListFree(&slots);
  }
  // The single way out, so the previous sketch becomes current again after a failure too.
  SetCurrentSketch(previous, nullptr);
  return sequence;
}
