// The two expanders of "^A"-style placeholders in templates of plain text: prompts, descriptions,
// the names of undo steps and menu items. ExpandCaretTemplate gets each placeholder's text from a
// callback and keeps the result within a fixed buffer, ending cut text with an ellipsis.
// ExpandObjectTemplate takes typed arguments instead: texts, resource strings, category names and
// object labels.
#pragma once

#include <cstdint>

struct ObjectRecord;

// With count 0 and no output: the byte length of the placeholder's expansion. With an output:
// writes the first count bytes of it there.
using CaretCallback = std::int32_t (*)(char code, std::int32_t field, void* context, std::int32_t count,
                                       char* output);

// Cut modes.
inline constexpr std::int32_t kCutDropPlaceholder = 0;  // an expansion that leaves no room for the rest is replaced by the ellipsis
inline constexpr std::int32_t kCutExpansion = 1;        // an expansion that does not fit is cut

// Expands the template into buffer (at most size bytes, no NUL written) and answers the bytes
// written; with no buffer or a size of 0 it only measures and answers the full length.
std::int32_t ExpandCaretTemplate(const char* text, std::int32_t length, std::int32_t cutMode, std::int32_t size,
                                 char* buffer, CaretCallback callback, void* context);

// Argument types of ExpandObjectTemplate.
inline constexpr std::int32_t kArgumentText = 0;          // first: a NUL-terminated text
inline constexpr std::int32_t kArgumentOtherText = 1;     // the same
inline constexpr std::int32_t kArgumentString = 2;        // first: string group, second: index
inline constexpr std::int32_t kArgumentCategory = 3;      // first: category, second: 1 plural
inline constexpr std::int32_t kArgumentCategoryLabel = 4; // first: object, second: label level
inline constexpr std::int32_t kArgumentLabel = 5;         // first: object, second: label level

// One argument per placeholder letter, indexed by letter - 'A'. The first value holds a text or
// object pointer, a string group or a category.
struct ObjectTemplateArgument {
  std::int32_t type;
  std::intptr_t first;
  std::int32_t second;
};

// Expands "^A" ... placeholders with the arguments into output (outputSize bytes with the NUL).
// An expansion is left out when it and the rest of the template would not fit; letters beyond
// the arguments given expand to nothing. Answers the length of the text after the last
// placeholder plus one.
std::int32_t ExpandObjectTemplate(const char* text, char* output, const ObjectTemplateArgument* arguments,
                                  std::int32_t argumentCount, std::int32_t outputSize);

// The label and category texts that object arguments expand to, installed by the label machinery;
// until then they are empty.
struct ObjectTemplateTexts {
  // Field f of a category's name, form 0 singular and form 1 plural, NUL-terminated.
  void (*categoryNameField)(std::int32_t category, std::int32_t form, std::int32_t field, char* buffer,
                            std::int32_t size);
  // The category name field, a space and the label, cut to size with a NUL when terminating.
  std::int32_t (*categoryAndLabelText)(ObjectRecord* object, std::int32_t field, std::int32_t minimumLevel,
                                       char* buffer, std::int32_t size, bool terminate);
  // The label text, derived up to the minimum level first.
  const char* (*labelText)(ObjectRecord* object, std::int32_t minimumLevel, std::int32_t* length);
};
// Installs the texts (null restores the empty ones); returns the previous record.
const ObjectTemplateTexts* SetObjectTemplateTexts(const ObjectTemplateTexts* texts);
