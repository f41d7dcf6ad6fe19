#include "core/tools/constructions/clipboard_commands.h"

#include <span>
#include <vector>

#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/front_sketch_scope.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/alerts.h"
#include "core/services/construction_clipboard.h"
#include "core/services/picture_clipboard.h"
#include "core/services/views.h"
#include "core/text/editor/text_editor.h"
#include "core/text/objects/captions.h"
#include "core/text/objects/table_text.h"
#include "core/tools/constructions/clipboard_formats.h"
#include "core/tools/constructions/construction_copy.h"
#include "core/tools/constructions/construction_paste.h"
#include "core/tools/interaction/delete_selection.h"
#include "core/tools/pictures/picture_paste.h"

namespace {

bool OfferEditorText(const ExtractedText& text) {
  const ClipboardOffer offer{nullptr,     0,
                             nullptr,     0,
                             text.plain,  static_cast<std::uint32_t>(text.plainLength > 0 ? text.plainLength : 0),
                             text.markup, static_cast<std::uint32_t>(text.markupLength > 0 ? text.markupLength : 0),
                             nullptr,     nullptr};
  return (text.plain != nullptr || text.markup != nullptr) && CopyToClipboard(offer);
}

// A cut removes the selected text only once the clipboard holds it.
int CopyEditorText(TextEditorRecord* editor, bool cut) {
  ExtractedText text{};
  bool offered = false;
  const auto take = [&offered](const ExtractedText& extracted) { return offered = OfferEditorText(extracted); };
  if (cut) {
    EditorCutSelection(editor, &text, take);
  } else {
    EditorCopySelection(editor, &text);
    offered = take(text);
  }
  FreeCoreMemory(text.plain);
  FreeCoreMemory(text.markup);
  return offered ? 1 : 0;
}

// A cut takes the dependents of the selection along, selecting them first; a cut that fails
// gives the selection back as it was.
void Reselect(std::span<ObjectRecord* const> selection) {
  DeselectAll();
  for (ObjectRecord* object : selection) {
    if (IsInSketch(object)) (void)SelectObject(object);  // the count is not needed
  }
}

int CopyOrCut(bool cut) {
  if (FrontSketch == nullptr) return 0;
  FrontSketchScope scope;
  SketchRecord* sketch = CurrentSketch;
  if (sketch->editor != nullptr) return CopyEditorText(sketch->editor, cut);
  if (sketch->selectionHead == nullptr) return 0;
  const ShortRect pictureArea = SelectionPictureArea(sketch, true);
  const bool withPicture = !ShortRectIsEmpty(&pictureArea);
  // A single picture travels as its own image, without a construction.
  ObjectRecord* picture =
      sketch->selectionHead->selectionLink == nullptr && sketch->selectionHead->objectClass == kPictureClass
          ? sketch->selectionHead
          : nullptr;
  SelectionList selection;
  if (cut && !SelectionOldestFirst(sketch, &selection)) {
    (void)AlertByCode(kResultOutOfMemory, false);  // the alert has one button; its answer says nothing
    return 0;
  }
  CopiedConstruction copy;
  if (picture == nullptr) {
    const ResultCode result = CopySelectionConstruction(cut, &copy);
    if (result != kResultSuccess) {
      if (cut) Reselect(selection);
      (void)AlertByCode(result, false);  // the alert has one button; its answer says nothing
      return 0;
    }
  }
  bool offered = false;
  if (copy.bytes != nullptr || picture != nullptr || withPicture) {
    std::uint8_t header[kConstructionHeaderLength];
    PutConstructionHeader(copy.extent, header);
    // A table copied by itself also goes as text that a spreadsheet can take.
    std::uint32_t textLength = 0;
    ObjectRecord* only = sketch->selectionHead->selectionLink == nullptr ? sketch->selectionHead : nullptr;
    char* text = only != nullptr && only->objectClass == kTableClass ? TableToText(only, &textLength) : nullptr;
    const ClipboardOffer offer{copy.bytes != nullptr ? header : nullptr,
                               copy.bytes != nullptr ? kConstructionHeaderLength : 0,
                               copy.bytes,
                               copy.size,
                               text,
                               textLength,
                               nullptr,
                               0,
                               withPicture ? &pictureArea : nullptr,
                               picture};
    offered = CopyToClipboard(offer);
    FreeCoreMemory(text);
  }
  FreeCopiedConstruction(&copy);
  // A cut whose objects did not reach the clipboard deletes nothing: they would be lost.
  if (cut && !offered) Reselect(selection);
  if (!cut || !offered) return offered ? 1 : 0;
  const ResultCode deleted = DeleteSelection();
  if (deleted != kResultSuccess) {
    Reselect(selection);
    (void)AlertByCode(deleted, false);  // one button, nothing to read back
  }
  return deleted == kResultSuccess ? 1 : 0;
}

int PasteEditorText(TextEditorRecord* editor) {
  std::uint32_t length = 0;
  ResultCode failure = kResultSuccess;
  char* text = ClipboardText(true, &length, &failure);
  const bool isMarkup = text != nullptr;
  if (text == nullptr && failure == kResultSuccess) text = ClipboardText(false, &length, &failure);
  if (text == nullptr) {
    // Text there but no memory to take it is told; no text at all is only a beep.
    if (failure != kResultSuccess) {
      (void)AlertByCode(failure, false);  // one button, nothing to read back
    } else {
      SystemBeep();
    }
    return 0;
  }
  EditorPaste(editor, text, static_cast<std::int32_t>(length), isMarkup);
  FreeCoreMemory(text);
  return 1;
}

int PasteClipboardConstruction() {
  std::uint8_t header[kConstructionHeaderLength] = {};
  std::uint32_t length = 0;
  ResultCode failure = kResultSuccess;
  std::uint8_t* script = PasteScriptFromClipboard(&length, header, kConstructionHeaderLength, &failure);
  if (script == nullptr) {
    // Without memory for it the paste is refused aloud; a script that is not ours is only a beep.
    if (failure != kResultSuccess) {
      (void)AlertByCode(failure, false);  // one button, nothing to read back
    } else {
      SystemBeep();
    }
    return 0;
  }
  // The script is the one copy of the clipboard's bytes: the paste reads it and frees it.
  const ResultCode result = PasteConstruction(script, length, GetConstructionHeader(header));
  if (result != kResultSuccess) {
    (void)AlertByCode(result, false);  // one button, nothing to read back
    return 0;
  }
  return 1;
}

// Plain text from another program becomes a new caption where new captions go, open for editing
// as a typed one would be.
int PasteTextAsCaption(SketchRecord* sketch) {
  std::uint32_t length = 0;
  ResultCode failure = kResultSuccess;
  char* text = ClipboardText(false, &length, &failure);
  if (text == nullptr) {
    if (failure != kResultSuccess) (void)AlertByCode(failure, false);  // one button, nothing to read back
    return 0;
  }
  ShortPoint corner{};
  PlaceNewCaption(&corner, kTextObjectClass);
  const ResultCode opened = BeginNewCaption(corner.h, corner.v, 0, 0);
  const bool pasted = opened == kResultSuccess && sketch->editor != nullptr;
  if (pasted) EditorPaste(sketch->editor, text, static_cast<std::int32_t>(length), false);
  FreeCoreMemory(text);
  if (opened != kResultSuccess) (void)AlertByCode(opened, false);  // one button, nothing to read back
  return pasted ? 1 : 0;
}

}  // namespace

ShortRect SelectionPictureArea(SketchRecord* sketch, bool withTraces) {
  constexpr std::int16_t kPictureMargin = 10;
  ShortRect area{};
  GetSelectionExtent(&area, true, true);
  if (ShortRectIsEmpty(&area)) return kEmptyShortRect;
  ShortRectInset(&area, -kPictureMargin, -kPictureMargin);
  if (!RefreshVisibleSketchArea(sketch) || !ShortRectIntersect(&sketch->visibleArea, &area)) return kEmptyShortRect;
  if (withTraces && !ShortRectIsEmpty(&sketch->traceArea)) ShortRectUnion(&sketch->traceArea, &area);
  return area;
}

void PutConstructionHeader(const ShortRect& extent, std::uint8_t header[kConstructionHeaderLength]) {
  PutLittleU16(header, static_cast<std::uint16_t>(extent.left));
  PutLittleU16(header + 2, static_cast<std::uint16_t>(extent.top));
  PutLittleU16(header + 4, static_cast<std::uint16_t>(extent.right));
  PutLittleU16(header + 6, static_cast<std::uint16_t>(extent.bottom));
}

ShortRect GetConstructionHeader(const std::uint8_t header[kConstructionHeaderLength]) {
  return ShortRect{static_cast<std::int16_t>(GetLittleU16(header)), static_cast<std::int16_t>(GetLittleU16(header + 2)),
                   static_cast<std::int16_t>(GetLittleU16(header + 4)),
                   static_cast<std::int16_t>(GetLittleU16(header + 6))};
}

ResultCode CutCommand(std::uint32_t) { return CopyOrCut(true); }
ResultCode CopyCommand(std::uint32_t) { return CopyOrCut(false); }

ResultCode PasteCommand(std::uint32_t) {
  if (FrontSketch == nullptr) return 0;
  FrontSketchScope scope;
  SketchRecord* sketch = CurrentSketch;
  if (sketch->editor != nullptr) return PasteEditorText(sketch->editor);
  if (ClipboardHasScript()) return PasteClipboardConstruction();
  // A picture that cannot be read was refused with its message: nothing else is pasted for it.
  if (ClipboardHasPicture()) return PastePicture() != nullptr ? 1 : 0;
  return PasteTextAsCaption(sketch);
}

ResultCode ClearCommand(std::uint32_t) {
  if (FrontSketch == nullptr) return 0;
  FrontSketchScope scope;
  SketchRecord* sketch = CurrentSketch;
  if (sketch->editor != nullptr) return EditorDeleteSelection(sketch->editor) ? 1 : 0;
  if (sketch->selectionHead == nullptr) return 0;
  const ResultCode deleted = DeleteSelection();
  if (deleted != kResultSuccess) (void)AlertByCode(deleted, false);  // one button, nothing to read back
  return deleted == kResultSuccess ? 1 : 0;
}

bool PasteTakesPicture() {
  const ClipboardFormatFlags& held = CachedClipboardFormats();
  return !held.construction && held.picture;
}

bool CanPaste() {
  if (FrontSketch == nullptr) return false;
  const ClipboardFormatFlags& held = CachedClipboardFormats();
  const bool text = held.plainText || held.markupText;
  return FrontSketch->editor != nullptr ? text : held.construction || held.picture || text;
}
