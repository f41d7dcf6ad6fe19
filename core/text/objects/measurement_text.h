// The displayed text of measurements: a markup tree of a name, " = ", the value and its unit,
// built as the template "<H<%N><%1xC>>" reads (made directly, its codes expanded here; caption
// templates expand the same codes through ExpandMeasurementReference), and refreshed in place
// after every recompute by writing the number into its text run. The text layer's table of
// text-object routines hands the refresh to the measurements of the model layer.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct MarkupExpandContext;
struct MarkupNode;
struct ObjectRecord;

// After a recompute: the displayed text of a measurement, calculation or parameter that is shown
// or referenced, or a function's text.
void RefreshMeasurementText(ObjectRecord* measurement);
// Asks for the number run, the one node that a refresh of the shown value mostly reads.
void PrefetchMeasurementText(const ObjectRecord* measurement);
// A function's text (its name, variable and formula), built once until its cache is dropped.
void UpdateFunctionMarkup(ObjectRecord* function);

// Rebuilds the markup when it is missing or its units changed, then writes the value.
void UpdateMeasurementText(ObjectRecord* measurement);
// False (the old markup kept) when the template cannot be expanded.
bool BuildMeasurementMarkup(ObjectRecord* measurement);
[[nodiscard]] ResultCode ExpandMeasurementReference(MarkupNode** node, const char* code, std::int32_t length,
                                                    MarkupNode* parent, MarkupExpandContext* context);
// The measurement's name ("<%N>" by its caption mode) appended to parent, leaving the recorded
// name node alone; null when it cannot be built.
MarkupNode* BuildValueNameMarkup(ObjectRecord* measurement, MarkupNode* parent);
// What names the measurement inside other texts: its label as a run in caption mode 1, else its
// name. Null when it cannot be built.
MarkupNode* MeasurementLabelMarkup(ObjectRecord* measurement, MarkupNode* parent);
// The measurement's caption template expanded on its own (nothing recorded in the object): a
// new tree, or null when it cannot be built.
MarkupNode* MeasurementTemplateNameMarkup(ObjectRecord* measurement);
// A measurement or calculation shows its label as its name (caption mode 3).
void ShowValueWithLabel(ObjectRecord* value);
// Mode 2 takes the custom caption over; in the other modes it is freed.
void SetValueCaptionMode(ObjectRecord* measurement, std::int32_t mode, MarkupNode* customCaption);
