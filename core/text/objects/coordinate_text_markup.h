// The displayed text of coordinate and equation texts: a choice whose alternatives are the text
// forms of one kind of equation (a line's three forms, a circle's five), each parsed from its
// template with number fields for the values. A change of the measured object only writes the
// new numbers and selects the form that fits; the tree is built again only when it is missing or
// the angle unit of polar coordinates changed.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/model/objects/coordinate_texts.h"

struct MarkupExpandContext;
struct MarkupNode;
struct ObjectRecord;

// CoordinateTextForms, one row per CoordinateTextForm: the template (caption template group),
// each value's number mode and number field (0: the value is not shown), and the form's place
// among the alternatives of its choice (rows of rising alternatives form one choice).
struct CoordinateTextFormRow {
  std::uint16_t templateIndex;
  std::int32_t modes[4];
  std::int32_t alternative;
  std::uint8_t fields[4];
};
inline constexpr std::int32_t kCoordinateTextFormCount = 10;
extern const CoordinateTextFormRow CoordinateTextForms[kCoordinateTextFormCount];

// What one update builds from: the text, what it measures and in which system, and the values.
struct CoordinateTextRecord {
  ObjectRecord* text;
  ObjectRecord* measured;
  ObjectRecord* system;
  CoordinateTextValues values;
};

// The update handler of the texts: the values of the measured object, then the numbers written
// or the text built, and the text laid out again.
void UpdateCoordinateText(ObjectRecord* text, ObjectRecord** parents);
// False, the previous tree kept, when a node cannot be made or a template does not parse.
bool BuildCoordinateText(const CoordinateTextRecord* record);
void UpdateCoordinateNumbers(const CoordinateTextRecord* record);
// The template's tree, or null when it does not parse.
MarkupNode* ParseCoordinateTemplate(const CoordinateTextRecord* record, std::int32_t templateIndex);
// Escapes of the templates: "a" to "l" number fields, "A" the measured object's label, "X" and
// "Y" the labels of the system's axes, "U" the angle unit. 3 for any other code.
[[nodiscard]] ResultCode CoordinateTemplateEscape(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                    MarkupExpandContext* context);

void InstallCoordinateTexts();
