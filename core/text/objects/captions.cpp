/*
 * Makes new captions, installs edited text and lets the corner handle set a caption's wrap width,
 * keeping undo chunks for the last two. RecordCaptionTextUndo runs the same swap as the replay of
 * its chunk, so doing, undoing and redoing a text edit share one path. A width drag goes through
 * BeginCaptionResize, DragCaptionResize and EndCaptionResize in that order, tied together by the
 * single Resize state. Its undo step is recorded at the press, while the old corner and width are
 * still there to store.
 */
#include "core/text/objects/captions.h"

#include <algorithm>
#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/record_fields.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/text_drawing.h"
#include "core/services/views.h"
#include "core/text/objects/caption_editing.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/stack.h"

namespace {

// Space left between a new caption and the right edge of the visible area when its width has to be
// cut down.
constexpr std::int32_t kRightEdgeGap = 20;

// Chunk 15: the object, the tree not in the object, the width change.
constexpr std::size_t kCaptionTextChunkSize = 2 * sizeof(void*) + sizeof(std::int32_t);
// Chunk 20: the object, the bounds' left and top, the wrap width.
constexpr std::size_t kCaptionWidthChunkSize = sizeof(void*) + 2 * sizeof(std::int16_t) + sizeof(std::int32_t);


// A null caption means no resize is going on. The grip is what the pointer's distance from the
// left edge has beyond the wrap width at the press, so that the first drag does not make the width
// jump.
struct ResizeState {
  ObjectRecord* caption;
  std::int32_t grip;
};
ResizeState Resize{};
CORE_STATE(Resize);

// The wrap width a caption has, or the one its bounds show when it has none.
std::int32_t CurrentWrapWidth(ObjectRecord* object) {
  const std::int32_t width = MarkupWrapWidth(TextData(object)->markup, nullptr);
  if (width >= 1) return width;
  // The margin comes off both sides because the bounds include it and the wrap width does not:
  // bounds 200 wide with a margin of 4 give 192.
  return object->bounds.right - object->bounds.left - 2 * DisplayMetrics.captionMargins[0];
}

// Exchanges the chunk's tree with the object's and negates the stored width change, so running it
// twice restores the start. A change of 12 moves both sides right by 12 and leaves -12 in the
// chunk for the next run.
void SwapCaptionText(std::uint8_t* data) {
  auto* object = ReadField<ObjectRecord*>(data, 0);
  auto* tree = ReadField<MarkupNode*>(data, sizeof(void*));
  const auto change = ReadField<std::int32_t>(data, 2 * sizeof(void*));
  TextObjectPart* text = TextData(object);
  WriteField(data, sizeof(void*), text->markup);
  text->markup = tree;
  // Must come before the bounds move, while they still describe the area the caption is leaving.
  InvalidateObject(object);
  object->bounds.left = static_cast<std::int16_t>(object->bounds.left + change);
  object->bounds.right = static_cast<std::int16_t>(object->bounds.right + change);
  WriteField(data, 2 * sizeof(void*), -change);
  LayoutTextObject(object);
  RefreshObjectAndDependents(object);
}

[[nodiscard]] ResultCode ReplayCaptionText(bool, std::uint32_t length, std::uint8_t* data) {
  // A chunk too short for its three fields is left unread and still counts as success.
  if (length < kCaptionTextChunkSize) return kResultSuccess;
  SwapCaptionText(data);
  return kResultSuccess;
}

void FreeCaptionTextChunk(std::uint32_t length, std::uint8_t* data, bool) {
  if (length < kCaptionTextChunkSize) return;
  // The chunk owns whichever tree the object is not using: the old text after an edit, the edited
  // one after an undo. The displayed tree is therefore not touched here.
  MarkupNodeFree(ReadField<MarkupNode*>(data, sizeof(void*)));
  WriteField<MarkupNode*>(data, sizeof(void*), nullptr);
}

[[nodiscard]] ResultCode ReplayCaptionResize(bool, std::uint32_t length, std::uint8_t* data) {
  if (length < kCaptionWidthChunkSize) return kResultSuccess;
  auto* object = ReadField<ObjectRecord*>(data, 0);
  const auto left = ReadField<std::int16_t>(data, sizeof(void*));
  const auto top = ReadField<std::int16_t>(data, sizeof(void*) + 2);
  const auto width = ReadField<std::int32_t>(data, sizeof(void*) + 4);
  // The stored values were read above, and the current ones take their place before the object
  // changes. Writing them later would store the restored state and leave nothing to go back to.
  WriteField(data, sizeof(void*), object->bounds.left);
  WriteField(data, sizeof(void*) + 2, object->bounds.top);
  WriteField(data, sizeof(void*) + 4, CurrentWrapWidth(object));
  InvalidateObject(object);
  // The whole box moves by the corner's offset, keeping its size until the relayout below works
  // from the restored width.
  const std::int16_t dh = static_cast<std::int16_t>(left - object->bounds.left);
  const std::int16_t dv = static_cast<std::int16_t>(top - object->bounds.top);
  object->bounds.left = left;
  object->bounds.top = top;
  object->bounds.right = static_cast<std::int16_t>(object->bounds.right + dh);
  object->bounds.bottom = static_cast<std::int16_t>(object->bounds.bottom + dv);
  MarkupSetWrapWidth(&TextData(object)->markup, width, 1);
  RelayoutObjectText(object, true);
  return kResultSuccess;
}

}  // namespace

// A given width is only raised to the minimum; 0 asks for a third of the visible area, cut to fit.
// With an area from 0 to 900, h = 100 gives 300, h = 700 gives 900 - 700 - 20 = 180, and h = 890
// gives -10, raised to 20.
std::int32_t NewCaptionWidth(std::int32_t h, std::int32_t wrapWidth, const ShortRect* visible) {
  std::int32_t width = wrapWidth;
  if (width == 0) {
    width = (visible->right - visible->left) / 3;
    if (width >= visible->right - h - kRightEdgeGap || h + width > visible->right) {
      width = visible->right - h - kRightEdgeGap;
    }
  }
  return std::max(width, kNarrowestNewCaption);
}

[[nodiscard]] ResultCode BeginNewCaption(std::int32_t h, std::int32_t v, std::int32_t wrapWidth, std::int32_t minimumHeight) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return kResultOutOfMemory;
  TextObjectSettings settings{};
  InitTextObjectSettings(&settings, &Preferences.defaultTextStyles[kTextKindTextObject], h, v);
  // A null markup is the sign that the empty text could not be made.
  if (settings.markup == nullptr) return kResultOutOfMemory;
  ObjectTemplate captionTemplate{};
  captionTemplate.constructionIndex = IndependentObjectConstruction;
  captionTemplate.objectClass = kTextObjectClass;
  captionTemplate.style = 1;
  captionTemplate.category = kCaptionCategory;
  const CreatedObject made = ConstructObjectFromTemplate(&captionTemplate, &settings, 0, 0, nullptr, false);
  if (made.object == nullptr) return kResultOutOfMemory;
  ObjectRecord* caption = made.object;
  caption->defined = 1;
  // The width below is measured against visibleArea, so it has to be brought up to date first.
  RefreshVisibleSketchArea(sketch);
  const std::int32_t width = NewCaptionWidth(h, wrapWidth, &sketch->visibleArea);
  MarkupSetWrapWidth(&TextData(caption)->markup, width, 1);
  return BeginCaptionEdit(caption, true, minimumHeight);
}

[[nodiscard]] ResultCode RecordCaptionTextUndo(ObjectRecord* object, MarkupNode* tree, std::int32_t widthChange) {
  const UndoNameSpec name{kUndoNameEditCaption, kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 1, kCaptionTextChunkSize, &cursor);
  if (record == nullptr) {
    // The caller has given the tree up, so it is freed here when no chunk can take it.
    MarkupNodeFree(tree);
    return kResultOutOfMemory;
  }
  std::uint8_t* data = PutUndoChunkHeader(cursor, kUndoCaptionText, kCaptionTextChunkSize);
  WriteField(data, 0, object);
  WriteField(data, sizeof(void*), tree);
  WriteField(data, 2 * sizeof(void*), widthChange);
  // The chunk was filled with the new tree; the swap installs that and leaves the old one behind,
  // so the committed record already holds what undo needs.
  SwapCaptionText(data);
  CommitUndoRecord(record);
  return kResultSuccess;
}

void RefreshObjectAndDependents(ObjectRecord* object) {
  ObjectRecord* chain = object;
  // A link left from an earlier chain would draw unrelated objects into this refresh.
  object->chainLink = nullptr;
  CollectDescendants(&chain, true);
  UpdateAndRedrawEach(chain, true, nullptr);
}

void RefreshChainAndDependents(ObjectRecord* chain) {
  // The flag below is true just when the chain is a single object, in line with the constant true
  // in RefreshObjectAndDependents.
  if (chain == nullptr) return;
  (void)CollectDescendants(&chain, chain->chainLink == nullptr);  // the count is not needed
  UpdateAndRedrawEach(chain, true, nullptr);
}

bool CaptionHasResizeHandle(const ObjectRecord* object) {
  // A tool's preview of a caption is not the user's to resize.
  return object != nullptr && object->objectClass == kTextObjectClass &&
         object->constructionIndex == IndependentObjectConstruction && object->selectable != 0 &&
         object->toolPreview == 0 && IsSelected(object);
}

// Tests a square in the bottom right corner, edges included: with right = 200 it spans h from 194
// to 200. Whether the caption has a handle at all is for CaptionHasResizeHandle to tell.
bool HitCaptionResizeHandle(const ObjectRecord* object, ShortPoint point) {
  const ShortRect& bounds = object->bounds;
  return point.h >= bounds.right - kCaptionHandleSize && point.h <= bounds.right &&
         point.v >= bounds.bottom - kCaptionHandleSize && point.v <= bounds.bottom;
}

[[nodiscard]] ResultCode BeginCaptionResize(ObjectRecord* object, ShortPoint point) {
  if (!HitCaptionResizeHandle(object, point) || TextData(object)->markup == nullptr) return kResultAbandoned;
  const std::int32_t width = CurrentWrapWidth(object);
  // The step is made first: without memory for it the caption keeps its width and no resize begins.
  const UndoNameSpec name{kUndoNameResizeCaption, kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 1, kCaptionWidthChunkSize, &cursor);
  if (record == nullptr) return kResultOutOfMemory;
  std::uint8_t* data = PutUndoChunkHeader(cursor, kUndoCaptionWidth, kCaptionWidthChunkSize);
  // A caption without a wrap width stores the one its bounds show, so undo gives it that width
  // explicitly.
  WriteField(data, 0, object);
  WriteField(data, sizeof(void*), object->bounds.left);
  WriteField(data, sizeof(void*) + 2, object->bounds.top);
  WriteField(data, sizeof(void*) + 4, width);
  CommitUndoRecord(record);
  // With left = 100, width = 200 and a press at 308 the grip is 8; a drag to 328 then gives a
  // width of 220.
  Resize = ResizeState{object, point.h - object->bounds.left - width};
  return kResultSuccess;
}

void DragCaptionResize(ShortPoint point) {
  ObjectRecord* caption = Resize.caption;
  // The caption can become undefined during the drag, and its layout is then left alone.
  if (caption == nullptr || caption->defined == 0) return;
  const std::int32_t width = std::max(kNarrowestCaption, point.h - caption->bounds.left - Resize.grip);
  if (width == MarkupWrapWidth(TextData(caption)->markup, nullptr)) return;
  MarkupSetWrapWidth(&TextData(caption)->markup, width, 1);
  RelayoutObjectText(caption, true);
}

void EndCaptionResize() {
  ObjectRecord* caption = Resize.caption;
  // Cleared before the early return, so the resize is over on each way out.
  Resize = ResizeState{};
  if (caption == nullptr || caption->defined == 0 || TextData(caption)->markup == nullptr) return;
  TextObjectPart* text = TextData(caption);
  TextDrawContext context{AcquireScreenDC(CurrentSketch, nullptr), text->style, 0, 0};
  MarkupLayout(text->markup, &context);
  // Fitting the width can shift the text sideways, so both sides of the bounds move by the answer.
  // Undo copes with this because the chunk holds the left edge from before the drag.
  const std::int32_t shift = MarkupFitWrapWidth(text->markup, &context);
  ReleaseScreenDC(CurrentSketch, context.port);
  InvalidateObject(caption);
  caption->bounds.left = static_cast<std::int16_t>(caption->bounds.left + shift);
  caption->bounds.right = static_cast<std::int16_t>(caption->bounds.right + shift);
  RelayoutObjectText(caption, true);
}

ObjectRecord* CaptionBeingResized() { return Resize.caption; }

void InstallCaptionUndo() {
  RegisterUndoChunkType(kUndoCaptionText, ReplayCaptionText, FreeCaptionTextChunk);
  // No free routine is needed: this chunk holds plain numbers and an object pointer it does not
  // own.
  RegisterUndoChunkType(kUndoCaptionWidth, ReplayCaptionResize, nullptr);
}
