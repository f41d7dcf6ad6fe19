#include "core/text/objects/text_object_markup.h"

#include "core/foundation/memory.h"
#include "core/foundation/platform_text.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/services/text_drawing.h"
#include "core/text/markup/choice.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/stack.h"
#include "core/text/objects/measurement_record.h"
#include "core/text/objects/measurement_text.h"
#include "core/text/objects/table_object.h"
#include "core/text/markup/text_run.h"

namespace {

MarkupNode* NewEmptyText() { return MarkupNewEmptySequence(nullptr); }

std::int16_t SavedFont(std::int16_t font, const MarkupWriteOptions*) {
  const StoredFontMapping* mapping = ActiveStoredFontMapping();
  return mapping != nullptr ? static_cast<std::int16_t>(mapping->save(font)) : font;
}

std::int16_t LoadedFont(std::int16_t index, MarkupExpandContext*) {
  const StoredFontMapping* mapping = ActiveStoredFontMapping();
  return mapping != nullptr ? static_cast<std::int16_t>(mapping->load(index)) : index;
}

std::int32_t WriteText(const MarkupNode* root, char* buffer, bool plain) {
  const MarkupWriteOptions options{StoredTextFontWriter(), nullptr, plain ? kMarkupWritePlainText : std::uint16_t{0}};
  const std::int32_t length = MarkupSerialize(root, buffer, &options);
  if (length == kMarkupSerializeRefused) return -1;
  if (buffer != nullptr) buffer[length] = '\0';
  return length;
}

[[nodiscard]] ResultCode ReadText(MarkupNode** root, const char* text, std::int32_t length, bool plain) {
  *root = nullptr;
  if (plain) {
    *root = MarkupFromPlainText(text, length, true);
    return *root != nullptr ? kResultSuccess : kResultOutOfMemory;
  }
  MarkupExpandContext context{nullptr, StoredTextFontReader(), 0};
  const ResultCode parsed = MarkupParse(root, text, &context);
  if (parsed == kMarkupParseOutOfMemory) return kResultOutOfMemory;
  return parsed > kMarkupParseWarning ? kObjectsNotRecognised : kResultSuccess;
}

std::int32_t SerializeText(const MarkupNode* root, char* buffer, const MarkupWriteOptions* options) {
  const std::int32_t length = MarkupSerialize(root, buffer, options);
  return length == kMarkupSerializeRefused ? -1 : length;
}

void MeasureText(MarkupNode* root, const TextStyle* style, DrawingPort* port, std::int32_t* width,
                 std::int32_t* height) {
  DrawingPort* measuring = AcquireScreenDC(CurrentSketch, port);
  TextDrawContext context{measuring, *style, 0, 0};
  // A scaled drawing (a printed page, a picture) keeps the lines the screen broke: the wrap width
  // is in screen pixels, so text measured at another scale would break elsewhere, and a word
  // wider than the width would widen the caption for good.
  const bool scaled = ScaledDrawing.scaledDrawing != 0;
  const bool wrapping = scaled && SetMarkupWrapEnabled(false);
  if (root->dirty != kMarkupClean) MarkupLayout(root, &context);
  if (scaled) SetMarkupWrapEnabled(wrapping);
  if (measuring != port) ReleaseScreenDC(CurrentSketch, measuring);
  *width = root->metrics.width;
  *height = root->metrics.ascent + root->metrics.descent;
}

// The leftmost node of the tree: down through the first children of sequences.
MarkupNode* LeftmostNode(MarkupNode* root) {
  MarkupNode* node = root;
  while (node != nullptr && node->kind == kMarkupSequence) node = node->firstChild;
  return node;
}

MarkupNode* CopyShownTree(const MarkupNode* node, std::int32_t choices);

// The copy of one node as shown: a choice's is a copy of its selected alternative, or an empty
// element when it shows nothing (choices themselves cannot be copied).
MarkupNode* CopyShownNode(const MarkupNode* node, std::int32_t choices) {
  if (node->kind != kMarkupChoice) return MarkupCopyNode(node);
  const MarkupNode* shown = ChoiceSelected(node, nullptr);
  return shown != nullptr ? CopyShownTree(shown, choices + 1) : MarkupNodeNew(kMarkupEmpty, nullptr, 0);
}

// A copy of what the tree shows, walked by links; only the alternative a choice shows is copied,
// by a call one choice deeper, and choices nest no deeper than the depth limit.
MarkupNode* CopyShownTree(const MarkupNode* node, std::int32_t choices) {
  if (choices >= kMarkupMaxDepth) return nullptr;
  return MarkupCopyTreeWith(
      node, [](const MarkupNode* each, void* depth) { return CopyShownNode(each, *static_cast<std::int32_t*>(depth)); },
      [](const MarkupNode* each) { return each->kind != kMarkupChoice; }, &choices);
}

MarkupNode* CopyWithoutLeadingReference(MarkupNode* root) {
  MarkupNode* leading = LeftmostNode(root);
  // A text shown through an outer choice begins inside its shown alternative: the name is the
  // innermost choice on the leftmost path.
  for (std::int32_t depth = 0; leading != nullptr && leading->kind == kMarkupChoice && depth < kMarkupMaxDepth;
       ++depth) {
    MarkupNode* inner = LeftmostNode(ChoiceSelected(leading, nullptr));
    if (inner == nullptr || inner->kind != kMarkupChoice) break;
    leading = inner;
  }
  if (leading == nullptr || leading->kind != kMarkupChoice) return nullptr;
  ChoiceNode* choice = MarkupPrivate<ChoiceNode>(leading);
  const std::int32_t selected = choice->selected;
  choice->selected = 0;
  MarkupNode* copy = CopyShownTree(root, 0);
  choice->selected = selected;
  return copy;
}

bool TranslateRun(MarkupNode* run, std::int32_t from, std::int32_t to) {
  std::int32_t length = 0;
  const char* text = TextRunGetText(run, &length);
  if (text == nullptr || length == 0) return false;
  bool changed = false;
  const std::int32_t translated = TranslatePlatformText(nullptr, to, text, length, from, &changed);
  if (!changed) return false;
  auto* buffer = static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(translated) + 1, 0));
  if (buffer == nullptr) return false;
  TranslatePlatformText(buffer, to, text, length, from, nullptr);
  const bool stored = TextRunSetText(run, buffer, translated) != 0;
  FreeCoreMemory(buffer);
  return stored;
}

// Translates the runs of the tree under root, walking by sibling and parent links; the
// alternatives of a choice are trees of their own, each translated by a call one choice deeper,
// and choices nest no deeper than the depth limit.
bool TranslateTree(MarkupNode* root, std::int32_t from, std::int32_t to, std::int32_t choices) {
  if (root == nullptr || choices >= kMarkupMaxDepth) return false;
  bool changed = false;
  for (MarkupNode* node = root; node != nullptr;) {
    if (node->kind == kMarkupRun) changed = TranslateRun(node, from, to) || changed;
    if (node->kind == kMarkupChoice) {
      for (std::int32_t i = 1; i <= ChoiceCount(node); ++i) {
        changed = TranslateTree(ChoiceAlternativeAt(node, i), from, to, choices + 1) || changed;
      }
    }
    if (node->firstChild != nullptr) {
      node = node->firstChild;
      continue;
    }
    while (node != root && node->next == nullptr) node = node->parent;
    node = node != root ? node->next : nullptr;
  }
  return changed;
}

// TextObjectMarkupHooks in its slot order.
const TextObjectMarkupHooks kTextLayer{
    NewEmptyText,         MarkupNodeFree,       WriteText,
    ReadText,             SerializeText,        MarkupMarkSubtreeDirty,
    MeasureText,          TranslateMarkupText,  CopyWithoutLeadingReference,
    RefreshMeasurementText, TransferMeasurementStream, RelayoutObjectText,
    UpdateObjectAndRedraw, RelayoutTable,         PrefetchMeasurementText,
};

}  // namespace

bool TranslateMarkupText(MarkupNode* root, std::int32_t fromPlatform, std::int32_t toPlatform) {
  if (root == nullptr || !HasPlatformTextTable(fromPlatform, toPlatform)) return false;
  return TranslateTree(root, fromPlatform, toPlatform, 0);
}

MarkupWriteFontCallback StoredTextFontWriter() { return ActiveStoredFontMapping() != nullptr ? SavedFont : nullptr; }

MarkupReadFontCallback StoredTextFontReader() { return ActiveStoredFontMapping() != nullptr ? LoadedFont : nullptr; }

void InstallTextObjectMarkup() { SetTextObjectMarkupHooks(&kTextLayer); }
