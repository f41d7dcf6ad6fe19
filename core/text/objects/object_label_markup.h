// Object labels as markup for the texts that name objects: the label under the mark of its kind
// (a bar over a segment, arrows over lines and rays, an arc over an arc, a circle or triangle sign
// before it), labels joined from the parents' labels, a plot's equation, the category name in
// front when asked, and lists of labels ("A, B and C"). Label templates are MarkupText whose
// "<%...>" codes this file expands; the expanders of measurement, script and marked-object texts
// hand the codes they do not know to ExpandLabelReference.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/text/markup/markup_text.h"

struct MarkupNode;
struct ObjectRecord;

// The context of label expansions: the object whose label or template is expanded. Every
// expander that passes codes on to ExpandLabelReference begins its context with this record.
struct LabelExpandContext {
  MarkupExpandContext base;
  ObjectRecord* object;
};

// How deep the text being built sits inside other labels: 0 at top level. Deeper texts are set
// more compactly (fractions only at 0, parentheses as text from 1, everything in line from 3).
extern std::int32_t LabelNestingDepth;

// Raises the nesting depth for the life of the guard, by one or (onlyWhenNested) only when the
// depth is already at least 1.
class LabelNestingGuard {
 public:
  explicit LabelNestingGuard(bool onlyWhenNested = false)
      : raised_(!onlyWhenNested || LabelNestingDepth >= 1) {
    if (raised_) ++LabelNestingDepth;
  }
  ~LabelNestingGuard() {
    if (raised_) --LabelNestingDepth;
  }
  LabelNestingGuard(const LabelNestingGuard&) = delete;
  LabelNestingGuard& operator=(const LabelNestingGuard&) = delete;

 private:
  bool raised_;
};

inline constexpr std::int32_t kLabelTemplateCount = 26;
extern const char* const LabelTemplateTable[kLabelTemplateCount];
// The rows of LabelTemplateTable that write a function form's domain and range variables, for
// forms 0-3: x and y, y and x, theta and r, r and theta.
inline constexpr std::int32_t VariableTemplateIndex[4][2] = {{13, 14}, {14, 13}, {15, 16}, {16, 15}};

// Name fields of ObjectLabelMarkup: the label alone; the category name unless the mark shows the
// kind; 1 and above that name field always.
inline constexpr std::int32_t kLabelAlone = -1;
inline constexpr std::int32_t kNameUnlessMarked = 0;

// The object's label as markup, appended to parent as its last child when one is given; null when
// memory is short.
MarkupNode* ObjectLabelMarkup(ObjectRecord* object, MarkupNode* parent, std::int32_t nameField, bool nested);
// The reference codes of label templates: digits (the object, its parents), L and digits (with a
// name), "R" and MarkupText, "@1" to "@5" (lists of parents and pairs), "TA" (a fixed angle), X
// and Y (axis labels), d and r (a function's variables), "+" (a formula). 3 for any other code.
[[nodiscard]] ResultCode ExpandLabelReference(MarkupNode** node, const char* code, std::int32_t length,
                                              MarkupNode* parent, MarkupExpandContext* context);

// A list item: the markup of item i of the object's list (data: what the caller passed on), or
// null when memory is short.
using LabelListItem = MarkupNode* (*)(std::int32_t index, ObjectRecord* object, const void* data);
// A horizontal sequence of count items separated by ", " (and " and " before the last with
// useAnd); from the maximum on, ", ..." ends the list. Null when memory is short.
MarkupNode* LabelListMarkup(std::int32_t count, std::int32_t maximum, bool useAnd, LabelListItem item,
                            ObjectRecord* object, const void* data = nullptr);

// A label template of the table (or any label MarkupText) parsed for the object; null on a parse
// result above 1.
MarkupNode* ParseLabelTemplate(const char* text, ObjectRecord* object);
