/*
 * Builds the equation of a function plot piece by piece in the caller's buffer: the left side, the
 * function's label and the variable in parentheses. The pieces share one running length through
 * Append, which cuts what does not fit, so a short buffer holds a terminated beginning of the
 * text. Axis labels serve for rectangular forms on a coordinate system without an evaluation
 * override; other plots use the form's own names.
 */
#include "core/expr/plot_equation.h"

#include "core/expr/expression_tokens.h"
#include "core/expr/formula_text.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/curves.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_record.h"
#include "core/strings/indexed_strings.h"

namespace {

constexpr std::int32_t kCalculatorGroup = 14;
constexpr std::int32_t kLeftSideNames = 42;  // + form: "y", "x", "r", "theta"

// Appends at most what fits (size bytes with the NUL) and keeps the text terminated.
void Append(char* buffer, std::int32_t size, std::int32_t* length, const char* text, std::int32_t count) {
  // One byte is held back for the NUL. With a size of 4, y=f(x) is cut to y=f and later pieces add
  // nothing.
  for (std::int32_t i = 0; i < count && *length < size - 1; ++i) buffer[(*length)++] = text[i];
  buffer[*length] = '\0';
}

void AppendLabel(char* buffer, std::int32_t size, std::int32_t* length, ObjectRecord* object) {
  std::int32_t count = 0;
  const char* label = GetLabelText(object, kLabelFromParents, &count);
  Append(buffer, size, length, label, count);
}

// An axis's label, or the form's own name for that side when the axis is missing.
void AppendAxisOrName(char* buffer, std::int32_t size, std::int32_t* length, ObjectRecord* axis,
                      std::int32_t nameItem) {
  if (axis != nullptr) {
    AppendLabel(buffer, size, length, axis);
    return;
  }
  char name[256];
  const std::int32_t count = GetIndexedString256(kCalculatorGroup, nameItem, name);
  Append(buffer, size, length, name, count);
}

}  // namespace

// The answer leaves out the NUL. A plot whose form is not a function's gives 0 and an empty text,
// as the buffer is terminated first.
std::int32_t FormatPlotEquation(char* buffer, std::int32_t size, ObjectRecord* plot) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  std::int32_t length = 0;
  const std::int32_t form = ObjectClassData<CurveRecord>(plot)->domain.form;
  if (!IsFunctionForm(form)) return 0;
  // Parent 0 of a plot is its function and parent 1 its coordinate system; parents 0 and 1 of the
  // system are the x and y axes.
  ObjectRecord* function = ObjectParent(plot, 0);
  ObjectRecord* system = ObjectParent(plot, 1);
  const bool rectangular = form == kFormYOfX || form == kFormXOfY;
  const bool onAxes = rectangular && system != nullptr && system->evaluationOverride == kNoEvaluationOverride;
  char name[256];
  if (onAxes) {
    ObjectRecord* xAxis = ObjectParent(system, 0);
    ObjectRecord* yAxis = ObjectParent(system, 1);
    AppendAxisOrName(buffer, size, &length, form == kFormYOfX ? yAxis : xAxis, kLeftSideNames + form);
  } else {
    // The last argument fills name and gives its length; both happen before Append runs, so the
    // pointer passed beside it already leads to the finished text.
    Append(buffer, size, &length, name, GetIndexedString256(kCalculatorGroup, kLeftSideNames + form, name));
  }
  Append(buffer, size, &length, "=", 1);
  // Without a function the label is left out and the text reads like y=(x).
  if (function != nullptr) AppendLabel(buffer, size, &length, function);
  Append(buffer, size, &length, "(", 1);
  if (onAxes) {
    ObjectRecord* xAxis = ObjectParent(system, 0);
    ObjectRecord* yAxis = ObjectParent(system, 1);
    // The variable is the other axis; its fallback name is the left side of the other form.
    AppendAxisOrName(buffer, size, &length, form == kFormYOfX ? xAxis : yAxis, kLeftSideNames + (1 - form));
  } else {
    Append(buffer, size, &length, name, InfixTokenText(kTokenVariable, form, name, sizeof name, false));
  }
  Append(buffer, size, &length, ")", 1);
  return length;
}
