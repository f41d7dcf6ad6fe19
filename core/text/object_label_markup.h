// Object labels as markup for the texts that name objects: the label under the mark of its kind
// (a bar over a segment, arrows over lines and rays, an arc over an arc, a circle or triangle sign
// before it), labels joined from the parents' labels, the category name in front when asked, and
// lists of labels ("A, B and C"). Label templates are MarkupText whose "<%...>" codes this file
// expands.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct MarkupExpandContext;
struct MarkupNode;
struct ObjectRecord;

inline constexpr std::int32_t kLabelTemplateCount = 26;
extern const char* const LabelTemplateTable[kLabelTemplateCount];

// Name fields of ObjectLabelMarkup: the label alone; the category name unless the mark shows the
// kind; 1 and above that name field always.
inline constexpr std::int32_t kLabelAlone = -1;
inline constexpr std::int32_t kNameUnlessMarked = 0;

// The object's label as markup, appended to parent as its last child when one is given; null when
// memory is short.
MarkupNode* ObjectLabelMarkup(ObjectRecord* object, MarkupNode* parent, std::int32_t nameField, bool nested);
// The reference codes of label templates: digits (the object, its parents), L and digits (with a
// name), "R" and MarkupText, "@1" (the parents as a list). 3 for any other code.
ResultCode ExpandLabelReference(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                MarkupExpandContext* context);

// A list item: the markup of item i of the object's list, or null when memory is short.
using LabelListItem = MarkupNode* (*)(std::int32_t index, ObjectRecord* object);
// A horizontal sequence of count items separated by ", " (and " and " before the last with
// useAnd); from the maximum on, ", ..." ends the list. Null when memory is short.
MarkupNode* LabelListMarkup(std::int32_t count, std::int32_t maximum, bool useAnd, LabelListItem item,
                            ObjectRecord* object);
