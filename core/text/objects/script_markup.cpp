/*
 * Builds markup trees from short templates through a callback that the markup parser calls for the
 * codes it meets. ExpandScriptTemplate sets up a context with the object, the step number and one
 * prepared subtree; the callback answers a handful of codes itself and passes the rest on to the
 * label expander. Some codes parse a further template under the same context, so templates nest.
 * The prepared subtree is the shared state: BoldName fills it, "$" moves it into the tree, and
 * what nobody took is freed afterwards.
 */
#include "core/text/objects/script_markup.h"

#include <cstdio>
#include <cstring>

#include "core/foundation/memory.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/strings/indexed_strings.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_text.h"
#include "core/text/descriptions/number_text.h"
#include "core/text/descriptions/object_descriptions.h"
#include "core/text/objects/object_label_markup.h"
#include "core/text/markup/text_run.h"

namespace {

constexpr std::int32_t kStepGroup = 13;
constexpr std::int32_t kLetItem = 106;
constexpr std::int32_t kHiddenItem = 112;
constexpr std::int32_t kBoldNameItem = 127;
constexpr std::int32_t kQuotedNameItem = 128;
constexpr std::int32_t kCalculatorGroup = 14;
constexpr std::int32_t kFunctionDefinitionItem = 55;
constexpr std::int32_t kEscapeLimit = 1023;
constexpr std::int32_t kOtherValuePrecision = 2;  // the sketch's default precision of plain values
constexpr char kObjectItself[] = "<%0>";

// The label must stay the first member, with its base first inside it: the parser hands the
// callback a pointer to that base, which is cast back to this struct.
struct ScriptContext {
  LabelExpandContext label;   // the object, for the label codes
  ObjectRecord* described;    // the object, for the caret escapes
  std::int32_t step;
  MarkupNode* prepared;       // the subtree "$" takes, or null
};

[[nodiscard]] ResultCode StepDescriptionCallback(MarkupNode** node, const char* code, std::int32_t length,
                                                 MarkupNode* parent, MarkupExpandContext* context);

// Turns a failed allocation into a parse result, so callers can return a new node in one step.
[[nodiscard]] ResultCode Made(MarkupNode** node, MarkupNode* made) {
  *node = made;
  return made != nullptr ? kMarkupParseOk : kMarkupParseOutOfMemory;
}

// Parses a single element with the caller's context, so codes inside the text come back to the
// same callback.
[[nodiscard]] ResultCode ParseUnder(MarkupNode** node, const char* text, MarkupNode* parent,
                                    MarkupExpandContext* context) {
  MarkupParser parser{text, 0, context};
  return MarkupParseElement(node, &parser, parent);
}

[[nodiscard]] ResultCode ParseItemUnder(MarkupNode** node, std::int32_t item, MarkupNode* parent,
                                        MarkupExpandContext* context) {
  char text[256];
  GetIndexedString256(kStepGroup, item, text);
  return ParseUnder(node, text, parent, context);
}

std::int32_t EscapePrecision() {
  const SketchRecord* sketch = CurrentSketch;
  return sketch != nullptr ? sketch->preferences.precisions[kOtherValuePrecision] : 2;
}

// "&": the object's name (its label, or the MarkupText that follows) in bold, quoted when the
// label was typed for use in tools.
[[nodiscard]] ResultCode BoldName(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                  ScriptContext* script) {
  char text[256];
  if (length > 1) {
    // The length counts the "&" itself, so the text is one shorter. Longer text is cut to 255
    // characters to leave room for the terminator.
    const std::int32_t count = length - 1 < 255 ? length - 1 : 255;
    std::memcpy(text, code + 1, static_cast<std::size_t>(count));
    text[count] = '\0';
  } else {
    std::memcpy(text, kObjectItself, sizeof kObjectItself);
  }
  // A subtree nobody took since an earlier "&" would be lost when the pointer is reused.
  if (script->prepared != nullptr) MarkupNodeFree(script->prepared);
  script->prepared = nullptr;
  // On the early return below, whatever is left in prepared is freed by ExpandScriptTemplate.
  const ResultCode prepared = MarkupParse(&script->prepared, text, &script->label.base);
  if (prepared > kMarkupParseWarning) return prepared;
  const ObjectRecord* object = script->label.object;
  const bool quoted = ObjectLabel(object)->level > kLabelFromParents && ObjectLabel(object)->useInTools != 0;
  const ResultCode result = ParseItemUnder(node, quoted ? kQuotedNameItem : kBoldNameItem, parent, &script->label.base);
  // A template without "$" leaves the subtree here; after a "$" the pointer is null and nothing is
  // freed twice.
  if (script->prepared != nullptr) MarkupNodeFree(script->prepared);
  script->prepared = nullptr;
  return result;
}

[[nodiscard]] ResultCode Escape(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                ScriptContext* script) {
  if (length != 2 && length != 4) return kMarkupParseSyntaxError;
  // The four-character form picks a field by letter: with "," as separator, a code ending in ",b"
  // asks for field 1, while the two-character form asks for field 0.
  const std::int32_t field = length == 4 ? code[3] - 'a' : 0;
  if (length == 4 && code[2] != GetNumberTexts().fieldSeparator) return kMarkupParseSyntaxError;
  char* text = static_cast<char*>(AllocCoreMemory(kEscapeLimit + 1, 0));
  if (text == nullptr) return kMarkupParseOutOfMemory;
  const std::int32_t count =
      DescriptionEscapeValue(code[1], field, script->described, EscapePrecision(), kEscapeLimit, text);
  MarkupNode* run = NewTextRun(text, count, parent);
  FreeCoreMemory(text);
  return Made(node, run);
}

[[nodiscard]] ResultCode StepDescriptionCallback(MarkupNode** node, const char* code, std::int32_t length,
                                                 MarkupNode* parent, MarkupExpandContext* context) {
  auto* script = reinterpret_cast<ScriptContext*>(context);
  if (length <= 0) return ExpandLabelReference(node, code, length, parent, context);
  const ObjectRecord* object = script->label.object;
  switch (code[0]) {
    case '#': {
      if (length != 1) return kMarkupParseSyntaxError;
      // Step 0 means no numbering; an empty node stands in, because the parser still expects a
      // node for the code.
      if (script->step == 0) return Made(node, MarkupNodeNew(kMarkupEmpty, parent, 0));
      char number[32];
      const int count = std::snprintf(number, sizeof number, "%i. ", static_cast<int>(script->step));
      return Made(node, NewTextRun(number, count, parent));
    }
    case '$': {
      // A longer code that starts with "$" is no error, unlike "#" or "*": it goes to the label
      // expander.
      if (length != 1) break;
      MarkupNode* prepared = script->prepared;
      // Cleared before the subtree is attached, so that the tree alone owns it. A second "$" finds
      // null and yields an empty node.
      script->prepared = nullptr;
      if (prepared == nullptr) return Made(node, MarkupNodeNew(kMarkupEmpty, parent, 0));
      MarkupAppendChild(parent, prepared);
      *node = prepared;
      return kMarkupParseOk;
    }
    case '&':
      return BoldName(node, code, length, parent, script);
    case '*': {
      if (length != 1) return kMarkupParseSyntaxError;
      // A missing object counts as shown, so the hidden note is left out.
      if (object == nullptr || object->hidden == kShown) return Made(node, MarkupNodeNew(kMarkupEmpty, parent, 0));
      char text[256];
      const std::int32_t count = GetIndexedString256(kStepGroup, kHiddenItem, text);
      return Made(node, NewTextRun(text, count, parent));
    }
    case '=':
      if (length != 1) return kMarkupParseSyntaxError;
      return ParseItemUnder(node, kLetItem, parent, context);
    case '^':
      return Escape(node, code, length, parent, script);
    default:
      break;
  }
  return ExpandLabelReference(node, code, length, parent, context);
}

}  // namespace

MarkupNode* ExpandScriptTemplate(std::int32_t step, ObjectRecord* object, const char* markupTemplate) {
  ScriptContext context{{{StepDescriptionCallback, nullptr, 0}, object}, object, step, nullptr};
  // The depth is a global shared with other label expansions. It is put back right after the
  // parse, also when the parse failed, and a negative value comes back as 0.
  const std::int32_t depth = LabelNestingDepth;
  LabelNestingDepth = 1;
  MarkupNode* root = nullptr;
  const ResultCode result = MarkupParse(&root, markupTemplate, &context.label.base);
  LabelNestingDepth = depth > 0 ? depth : 0;
  if (context.prepared != nullptr) MarkupNodeFree(context.prepared);
  // A warning still yields a tree; results above it give null, which callers must expect.
  if (result > kMarkupParseWarning) return nullptr;
  return MarkupNormalize(root, nullptr);
}

// Both paths pass step 0, so a "#" in the template adds no number.
MarkupNode* DefinitionMarkup(ObjectRecord* object) {
  if (CategoryIsA(object->category, kMeasurementCategory)) return ExpandScriptTemplate(0, object, kObjectItself);
  char text[256];
  GetIndexedString256(kCalculatorGroup, kFunctionDefinitionItem, text);
  return ExpandScriptTemplate(0, object, text);
}

// The template depends on the object, the number on the step: at step 3 a "#" becomes "3. ".
MarkupNode* StepDescriptionMarkup(std::int32_t step, ObjectRecord* object) {
  char text[256];
  GetIndexedString256(kStepGroup, DescriptionTemplateIndex(object, true), text);
  return ExpandScriptTemplate(step, object, text);
}
