// Object descriptions: the sentence that explains an object ("^A is the midpoint of ^B."), chosen
// by the object's construction among the caret templates in string group 11 and filled in with
// its label, its parents' labels, counts and category names, followed by a note saying why it
// does not exist when it is undefined.
#pragma once

#include <cstdint>

struct ObjectRecord;

inline constexpr std::int32_t kDescriptionGroup = 11;
inline constexpr std::int32_t kStepTemplateGroup = 13;
inline constexpr std::int32_t kExistenceNoteGroup = 12;

// The template of string group 11 (or, with forSteps, the step template of group 13) that
// describes the object.
std::int32_t DescriptionTemplateIndex(const ObjectRecord* object, bool forSteps);
// A new description (the caller frees it with FreeCoreMemory), or null when memory is short.
char* ObjectDescriptionText(ObjectRecord* object, std::int32_t precision);
// A new expansion of any caret template of a string group with the object's escapes.
char* DescriptionFromTemplate(ObjectRecord* object, std::int32_t precision, std::int32_t group, std::int32_t index);
// The expansion of one escape; with count 0 and no buffer it only measures.
std::int32_t DescriptionEscapeValue(char escape, std::int32_t field, ObjectRecord* object, std::int32_t precision,
                                    std::int32_t count, char* buffer);
