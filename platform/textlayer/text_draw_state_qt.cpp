/*
 * Tracks the font, pen and text colour selected on a TextTarget through nested levels. A push
 * saves the target's state and a pop restores it, while the one stack in gState records the fonts
 * and pens selected in between, so that a pop can delete the pens and forget the fonts. The select
 * calls keep the current object when it already fits. gState serves all targets, so pushes and
 * pops must pair up on the same target, innermost first.
 */
#include <cstring>

#include "core/foundation/paged_array.h"
#include "core/text/script_level_font_size.h"
#include "platform/strings_fonts_colours/colours.h"
#include "platform/textlayer/text_layer.h"
#include "platform/textlayer/text_layer_state_qt.h"

namespace {

enum class ObjectKind : std::int32_t { kFont = 1, kPen = 2 };

// One object of the stack, alive until its level is popped. Fonts belong to the face cache and
// are only forgotten; pens belong to the stack.
struct StackEntry {
  const void* object;
  std::int32_t level;
  ObjectKind kind;
  TextStyle style;  // of a font: the fields it was made from
};

struct DrawState {
  PagedArray* stack = nullptr;
  std::int32_t count = 0;  // entries in use
  std::int32_t level = 0;
  TextTarget* stackTarget = nullptr;
  const FontFace* cachedFont = nullptr;
  TextStyle cachedStyle{};
  const TextPen* cachedPen = nullptr;
  TextTarget* cachedPenTarget = nullptr;
  const TextPen* rememberedPen = nullptr;  // at the outermost BeginTextDrawing
};

DrawState gState;

StackEntry* EntryAt(std::int32_t index) { return static_cast<StackEntry*>(PagedArrayAt(gState.stack, index)); }

bool EnsureStack() {
  if (gState.stack == nullptr) gState.stack = NewPagedArray(sizeof(StackEntry), 32, 32, 0);
  return gState.stack != nullptr;
}

// Appends an object at the current level; false (the object unrecorded) without memory.
bool AppendObject(const void* object, ObjectKind kind, const TextStyle* style) {
  if (!EnsureStack()) return false;
  // The index is one past the last entry in use; count rises only once the entry is written, so a
  // failure leaves the stack as it was.
  StackEntry* entry = EntryAt(gState.count);
  if (entry == nullptr) return false;
  *entry = StackEntry{object, gState.level, kind, style != nullptr ? *style : TextStyle{}};
  ++gState.count;
  return true;
}

void DeleteEntry(const StackEntry& entry) {
  if (entry.kind == ObjectKind::kPen) {
    // The cache is cleared along with the pen, because SelectSolidPen reads the cached pen's
    // colour and width and would otherwise read freed memory.
    if (entry.object == gState.cachedPen) {
      gState.cachedPen = nullptr;
      gState.cachedPenTarget = nullptr;
    }
    delete static_cast<const TextPen*>(entry.object);
  } else if (entry.object == gState.cachedFont) {
    gState.cachedFont = nullptr;
  }
}

// Font-defining fields: everything but the colour.
bool SameFontFields(const TextStyle* a, const TextStyle* b) {
  for (int field = kStyleFont; field <= kStyleWidth; ++field) {
    if (a->fields[field] != b->fields[field]) return false;
  }
  return a->fields[kStyleScriptLevel] == b->fields[kStyleScriptLevel];
}

void PushDrawState(TextTarget* target) {
  if (target == nullptr || !EnsureStack()) return;
  SaveTargetState(target);
  if (gState.level == 0) {
    gState.count = 0;
    // The target's own font is recorded while level is still 0, so a pop, which removes entries of
    // its own level and above, never takes it.
    AppendObject(target->state.font, ObjectKind::kFont, nullptr);
    gState.cachedFont = nullptr;
    gState.stackTarget = target;
  }
  ++gState.level;
}

void PopDrawState(TextTarget* target) {
  if (target == nullptr || gState.level == 0) return;
  // The state goes back first, so that the target no longer points at a pen the loop below
  // deletes.
  RestoreTargetState(target);
  // Levels never fall from the bottom of the stack to its top, so a scan from the top finds them
  // all: with levels 0, 1, 1, 2, popping level 2 keeps 3 entries.
  std::int32_t keep = gState.count;
  while (keep > 0 && EntryAt(keep - 1)->level >= gState.level) --keep;
  bool fontDeleted = false;
  for (std::int32_t i = gState.count - 1; i >= keep; --i) {
    const StackEntry entry = *EntryAt(i);
    // Noted before DeleteEntry, which clears cachedFont on a match.
    if (entry.kind == ObjectKind::kFont && entry.object == gState.cachedFont) fontDeleted = true;
    DeleteEntry(entry);
  }
  gState.count = keep;
  if (fontDeleted) {
    // The newest font still on the stack is the one selected again; it becomes the cached one.
    for (std::int32_t i = keep - 1; i > 0; --i) {
      // Entry 0 is passed over because it was recorded without its style; if no other font is
      // left, cachedFont stays null and the next SelectTextStyle looks its face up.
      const StackEntry* entry = EntryAt(i);
      if (entry->kind == ObjectKind::kFont) {
        gState.cachedFont = static_cast<const FontFace*>(entry->object);
        gState.cachedStyle = entry->style;
        break;
      }
    }
  }
  --gState.level;
  if (gState.level == 0) {
    gState.count = 0;
    gState.cachedFont = nullptr;
    PagedArrayTruncate(gState.stack, -1);
  }
}

const TextStyle& PlainDefaultStyle() {
  static const TextStyle style = [] {
    TextStyle plain;
    TextStyleInit(&plain, kStyleOff);
    plain.fields[kStyleFont] = 1;
    plain.fields[kStyleSize] = 12;
    plain.fields[kStyleScriptLevel] = 0;
    return plain;
  }();
  return style;
}

}  // namespace

TextTarget* ContextTarget(const TextDrawContext* context) {
  return context != nullptr ? PortTextTarget(context->port) : nullptr;
}

// Falls back to the plain default style's face, so that text can be measured without a target or
// before a font is selected.
const FontFace* SelectedFace(const TextTarget* target) {
  if (target != nullptr && target->state.font != nullptr) return target->state.font;
  return StyleFace(&PlainDefaultStyle(), false);
}

QColor ToQColor(PackedColor color) {
  if (color == kNoColor) return Qt::black;
  // Red is the lowest byte: 0x102030 gives red 48, green 32 and blue 16.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

void SaveTargetState(TextTarget* target) { target->saved.push_back(target->state); }

void RestoreTargetState(TextTarget* target) {
  if (target->saved.empty()) return;
  target->state = target->saved.back();
  target->saved.pop_back();
}

PackedColor TextStyleColor(const TextStyle* style) {
  PackedColor color = kNoColor;
  RgbTripletToColor(style, &color);
  return color == kNoColor ? 0x000000 : color;
}

void TextContextPushState(TextDrawContext* context) { PushDrawState(ContextTarget(context)); }
void TextContextPopState(TextDrawContext* context) { PopDrawState(ContextTarget(context)); }

void BeginTextDrawing(TextDrawContext* context) {
  TextTarget* target = ContextTarget(context);
  if (target == nullptr) return;
  // Tested before the push raises the level. A nested call must not overwrite this with a pen of
  // the layer, which dies with its level.
  if (gState.level == 0) gState.rememberedPen = target->state.pen;
  PushDrawState(target);
}

void EndTextDrawing(TextDrawContext* context) {
  TextTarget* target = ContextTarget(context);
  if (target == nullptr) return;
  PopDrawState(target);
  // Every pen of the layer died with its level; the target gets back the pen it came with.
  if (gState.level == 0) target->state.pen = gState.rememberedPen;
}

void SelectTextStyle(TextDrawContext* context) {
  TextTarget* target = ContextTarget(context);
  if (target == nullptr) return;
  // Set before the early return below, since SameFontFields ignores colour.
  target->state.textColor = ToQColor(TextStyleColor(&context->style));
  // A pop or a change of target can leave another font selected, so the cached one counts only if
  // this target still has it.
  if (gState.count > 1 && gState.cachedFont != nullptr && target->state.font == gState.cachedFont &&
      SameFontFields(&context->style, &gState.cachedStyle)) {
    return;
  }
  const FontFace* face = StyleFace(&context->style, false);
  // A failure to record is ignored here, unlike for pens: the face belongs to the face cache, so
  // nothing is lost.
  AppendObject(face, ObjectKind::kFont, &context->style);
  target->state.font = face;
  gState.cachedFont = face;
  gState.cachedStyle = context->style;
}

// A new pen belongs to the stack until its level is popped. When a pop deletes the cached pen, the
// next call makes a new one, even for the same colour and width.
void SelectSolidPen(TextTarget* target, const QColor& color, std::int32_t width) {
  const TextPen* cached = gState.cachedPen;
  if (cached != nullptr && target->state.pen == cached && gState.cachedPenTarget == target && cached->color == color &&
      cached->width == width) {
    return;
  }
  auto* pen = new TextPen{color, width};
  if (!AppendObject(pen, ObjectKind::kPen, nullptr)) {
    delete pen;  // not recorded, so not selected: the previous pen stays
    return;
  }
  target->state.pen = pen;
  gState.cachedPen = pen;
  gState.cachedPenTarget = target;
}

QPen StrokePen(const TextTarget* target) {
  const TextPen* pen = target->state.pen;
  // One-pixel lines leave out their last pixel, which the next stroke from there draws; wider
  // ones end round.
  if (pen == nullptr) return QPen(Qt::black, 0, Qt::SolidLine, Qt::FlatCap);
  if (pen->width <= 1) return QPen(pen->color, 0, Qt::SolidLine, Qt::FlatCap);
  return QPen(pen->color, pen->width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void SelectTextStylePen(TextDrawContext* context, std::int32_t width, std::int32_t minimumWidth) {
  TextTarget* target = ContextTarget(context);
  if (target == nullptr) return;
  SelectSolidPen(target, ToQColor(TextStyleColor(&context->style)), width > minimumWidth ? width : minimumWidth);
}

void TextContextMoveTo(TextDrawContext* context, std::int32_t h, std::int32_t v) {
  TextTarget* target = ContextTarget(context);
  if (target != nullptr) target->position = QPoint(h, v);
}

void TextContextLineTo(TextDrawContext* context, std::int32_t h, std::int32_t v) {
  TextTarget* target = ContextTarget(context);
  if (target == nullptr) return;
  const QPoint to(h, v);
  if (target->painter != nullptr) {
    // Set for each stroke, because other drawing, such as DrawSymbolChar, leaves its own pen in
    // the painter.
    target->painter->setPen(StrokePen(target));
    target->painter->drawLine(target->position, to);
  }
  // The position moves even without a painter. It lies outside the saved state, so a pop does not
  // bring it back.
  target->position = to;
}

void GetTextAscentDescent(TextDrawContext* context, std::int32_t* ascent, std::int32_t* descent,
                          std::int32_t* internalLeading) {
  const FontFace* face = SelectedFace(ContextTarget(context));
  *ascent = face->ascent;
  *descent = face->descent;
  if (internalLeading != nullptr) *internalLeading = face->internalLeading;
}

std::int32_t GlyphLineWidth(TextDrawContext* context) {
  // Whole division: size 20 gives 2, while size 8 gives 0 and is raised to 1.
  const std::int32_t width = ScriptLevelFontSize(&context->style) / 9;
  return width < 1 ? 1 : width;
}

void ShutdownTextDrawingLayer() {
  // Entries go while the array still exists, as EntryAt reads from it; without a stack, count is 0
  // and the loop does not run.
  for (std::int32_t i = gState.count - 1; i >= 0; --i) DeleteEntry(*EntryAt(i));
  if (gState.stack != nullptr) FreePagedArray(gState.stack);
  if (gState.cachedPen != nullptr && gState.cachedPenTarget != nullptr &&
      gState.cachedPenTarget->state.pen == gState.cachedPen) {
    gState.cachedPenTarget->state.pen = nullptr;
  }
  gState = DrawState{};
  // The faces go last, once gState has dropped its pointer to one.
  FreeFontFaces();
}
