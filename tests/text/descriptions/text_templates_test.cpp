#include "core/text/descriptions/text_templates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// Expansions by code character; the field index is appended as a digit when it is not 0.
struct Expansions {
  std::map<char, std::string> texts;
  std::string Of(char code, std::int32_t field) const {
    auto found = texts.find(code);
    std::string text = found != texts.end() ? found->second : "";
    if (field != 0) text += static_cast<char>('0' + field);
    return text;
  }
};

std::int32_t Expand(char code, std::int32_t field, void* context, std::int32_t count, char* output) {
  const std::string text = static_cast<Expansions*>(context)->Of(code, field);
  if (output == nullptr) return static_cast<std::int32_t>(text.size());
  std::memcpy(output, text.data(), static_cast<std::size_t>(count));
  return count;
}

std::string Caret(const char* text, std::int32_t cutMode, std::int32_t size, Expansions& expansions) {
  char buffer[128];
  std::memset(buffer, '#', sizeof buffer);
  const std::int32_t written =
      ExpandCaretTemplate(text, static_cast<std::int32_t>(std::strlen(text)), cutMode, size, buffer, Expand, &expansions);
  EXPECT_LE(written, size);
  EXPECT_EQ(buffer[size], '#') << "wrote past the size";
  return std::string(buffer, static_cast<std::size_t>(written));
}

TEST(ExpandCaretTemplate, FillsPlaceholdersAndFieldsAndMeasures) {
  Expansions expansions{{{'A', "segment AB"}, {'B', "C"}}};
  EXPECT_EQ(Caret("Measure ^A and ^B.", 0, 100, expansions), "Measure segment AB and C.");
  EXPECT_EQ(Caret("^A|c!", 0, 100, expansions), "segment AB2!");  // "|c" asks for field 2
  EXPECT_EQ(Caret("^A|", 0, 100, expansions), "segment AB|");     // a separator with nothing after it
  EXPECT_EQ(Caret("^Z: none", 0, 100, expansions), ": none");
  EXPECT_EQ(Caret("50^", 0, 100, expansions), "50^");              // a caret at the end is text
  const char* text = "Measure ^A and ^B.";
  EXPECT_EQ(ExpandCaretTemplate(text, static_cast<std::int32_t>(std::strlen(text)), 0, 0, nullptr, Expand, &expansions), 25);
  // The length given is honoured: nothing after it is read.
  char buffer[32];
  EXPECT_EQ(ExpandCaretTemplate("^A^B", 1, 0, 32, buffer, Expand, &expansions), 1);
  EXPECT_EQ(buffer[0], '^');
}

TEST(ExpandCaretTemplate, TooLongExpansionsAreReplacedOrCut) {
  Expansions expansions{{{'A', "a rather long expansion"}}};
  // Cut mode 0: the expansion gives way to the ellipsis and the rest of the template stays.
  EXPECT_EQ(Caret("Move ^A now", 0, 16, expansions), "Move ... now");
  // Cut mode 1 shortens the expansion and finishes it with an ellipsis.
  EXPECT_EQ(Caret("Move ^A now", 1, 16, expansions), "Move a rather...");
  // A literal run that does not fit is cut too.
  EXPECT_EQ(Caret("A very long literal text", 0, 10, expansions), "A very ...");
  // Cut mode 0 keeps room for the text after the placeholder.
  Expansions fitting{{{'A', "1234"}}};
  EXPECT_EQ(Caret("^A tail", 0, 9, fitting), "1234 tail");
  EXPECT_EQ(Caret("^A tail", 0, 8, fitting), "... tail");
  EXPECT_EQ(Caret("^A tail", 0, 2, fitting), " t");  // no room for the ellipsis
}

const char* Label(ObjectRecord* object, std::int32_t, std::int32_t* length) {
  const char* text = reinterpret_cast<const char*>(object);
  *length = static_cast<std::int32_t>(std::strlen(text));
  return text;
}
void CategoryName(std::int32_t category, std::int32_t form, std::int32_t field, char* buffer, std::int32_t size) {
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s%d.%d", form == 1 ? "Categories" : "Category", category, field);
}
std::int32_t CategoryAndLabel(ObjectRecord* object, std::int32_t field, std::int32_t, char* buffer, std::int32_t size,
                              bool) {
  return std::snprintf(buffer, static_cast<std::size_t>(size), "Kind%d %s", field, reinterpret_cast<const char*>(object)) + 1;
}

TEST(ExpandObjectTemplate, TypedArgumentsByLetter) {
  const ObjectTemplateTexts texts = {CategoryName, CategoryAndLabel, Label};
  const ObjectTemplateTexts* saved = SetObjectTemplateTexts(&texts);
  static const char kLabel[] = "AB";
  static const char kPlain[] = "plain";
  const ObjectTemplateArgument arguments[] = {
      {kArgumentText, reinterpret_cast<std::intptr_t>(kPlain), 0},
      {kArgumentString, 14, 27},  // "Pi"
      {kArgumentCategory, 12, 1},
      {kArgumentCategoryLabel, reinterpret_cast<std::intptr_t>(kLabel), 4},
      {kArgumentLabel, reinterpret_cast<std::intptr_t>(kLabel), 4},
      {9, 0, 0},  // an unknown type gives no text
  };
  struct ObjectCase {
    const char* text;
    std::int32_t size;
    const char* expanded;
    std::int32_t result;
  };
  const ObjectCase cases[] = {
      {"[^A] [^B] [^C] [^D] [^E] [^F]", 256, "[plain] [Pi] [Categories12.0] [Kind0 AB] [AB] []", 2},
      {"^C|b and ^D|c", 256, "Categories12.1 and Kind2 AB", 1},
      {"Hide ^E", 256, "Hide AB", 1},
      {"Hide ^A!", 9, "Hide !", 2},         // "plain" and "!" would not fit in 8 bytes of room
      {"Hide ^A!", 13, "Hide plain!", 2},
      {"^G and ^Z", 256, " and ", 1},       // letters beyond the arguments expand to nothing
      {"^a and ^", 256, " and ", 1},
      {"a long literal text", 8, "a long ", 8},
  };
  for (const ObjectCase& c : cases) {
    SCOPED_TRACE(c.text);
    char output[300];
    std::memset(output, '#', sizeof output);
    EXPECT_EQ(ExpandObjectTemplate(c.text, output, arguments, 6, c.size), c.result);
    EXPECT_STREQ(output, c.expanded);
    EXPECT_EQ(output[c.size], '#');
  }
  SetObjectTemplateTexts(saved);
}

TEST(ExpandObjectTemplate, WithoutLabelTextsObjectsExpandToNothing) {
  static const char kLabel[] = "AB";
  const ObjectTemplateArgument arguments[] = {{kArgumentLabel, reinterpret_cast<std::intptr_t>(kLabel), 4}};
  // Another test of the same run may have left the program's texts installed.
  const ObjectTemplateTexts* saved = SetObjectTemplateTexts(nullptr);
  char output[64];
  ExpandObjectTemplate("Show ^A", output, arguments, 1, sizeof output);
  EXPECT_STREQ(output, "Show ");
  SetObjectTemplateTexts(saved);
}

}  // namespace
