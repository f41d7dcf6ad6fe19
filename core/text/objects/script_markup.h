// The sentences of a construction script, one per step ("1. Let AB = Segment between A and B"),
// and the definitions of value objects, built from the step templates of the string tables. Their
// codes are those of label templates plus the step number, the object's name in bold, its hidden
// note and the caret escapes of descriptions.
#pragma once

#include <cstdint>

struct MarkupNode;
struct ObjectRecord;

// The template parsed for the object and step (0: none), one nesting level deep; null for any
// parse result from 2 up.
MarkupNode* ExpandScriptTemplate(std::int32_t step, ObjectRecord* object, const char* markupTemplate);
// The definition of a value object: a measurement's name, else "f(x) = " and its formula.
MarkupNode* DefinitionMarkup(ObjectRecord* object);
// The object's script sentence for the step.
MarkupNode* StepDescriptionMarkup(std::int32_t step, ObjectRecord* object);
