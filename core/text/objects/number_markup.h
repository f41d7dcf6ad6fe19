// Numbers as markup, used by measurements, the equations of coordinate systems and the
// calculator: a text run for the mantissa and, created when a number first needs it, a choice
// that shows "times ten to the power" with the exponent's own run, or the infinity sign. Each
// number's nodes are named by three consecutive entries of a pointer list (its slots): the run,
// the choice and the exponent run; the nodes belong to the owner's tree.
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"

struct MarkupNode;
struct NumberForm;
struct MarkupExpandContext;
struct SketchRecord;

// Offsets of a number's entries from its slot index.
inline constexpr std::int32_t kNumberRunSlot = 0;
inline constexpr std::int32_t kNumberChoiceSlot = 1;
inline constexpr std::int32_t kNumberExponentSlot = 2;
inline constexpr std::int32_t kNumberSlotCount = 3;

// Creates an empty run appended to parent as the number's run (slot index); *node (optional) gets it.
bool NumberMarkupNewText(PointerList slots, std::int32_t slotIndex, MarkupNode* parent, MarkupNode** node);
// Writes value with the precision (-1 shortest, 0-9 decimals) and sign mode into the number's nodes.
void FormatNumberIntoMarkup(PointerList slots, std::int32_t slotIndex, double value, std::int32_t precision,
                            std::int32_t signMode);
// The same with the form already computed (ComputeNumberForm); false when memory was short for
// the exponent choice or a text (what could not be written keeps its old text).
bool WriteNumberForm(PointerList slots, std::int32_t slotIndex, const NumberForm& form);
// Puts plain text (such as "undefined") into the run and hides the exponent part.
void NumberMarkupSetText(PointerList slots, std::int32_t slotIndex, const char* text);
// Creates the exponent choice beside a number's run; false when memory is short.
bool NumberMarkupAddExponent(PointerList slots, std::int32_t slotIndex);
// The reference expander of the exponent template: "P..." is the choice, any other code the exponent run.
[[nodiscard]] ResultCode NumberMarkupPartCallback(MarkupNode** node, const char* code, std::int32_t length,
                                                  MarkupNode* parent, MarkupExpandContext* context);
// The number (sign mode 0) inside a fresh horizontal sequence from the sketch's pool; null
// when memory is short.
MarkupNode* NumberMarkup(SketchRecord* sketch, double value, std::int32_t precision);
