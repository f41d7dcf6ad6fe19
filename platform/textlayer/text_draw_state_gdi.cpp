#include <cstring>

#include "core/foundation/paged_array.h"
#include "core/text/markup/script_level_font_size.h"
#include "core/foundation/colours.h"
#include "platform/strings_fonts_colours/style_fonts.h"
#include "platform/textlayer/text_layer.h"
#include "platform/textlayer/text_layer_state.h"
#include "platform/winapi/font_faces_qt.h"
#include "platform/winapi/text_out.h"

namespace {

// One object of the stack, alive until its level is popped.
struct StackEntry {
  winapi::HGDIOBJ object;
  std::int32_t level;
  TextStyle style;  // of a font: the fields it was made from
};

constexpr std::int32_t kSpareFonts = 4;

struct SpareFont {
  winapi::HFONT font;
  winapi::LOGFONT logFont{};
};

// What a style level puts back: the font and text colour of the DC when it began, and the font
// cached then, with the stack's count (the objects made inside the level go with it).
struct StyleLevel {
  bool whole;  // the first level, or one on another DC: the DC is saved as by a push
  std::int32_t count;
  winapi::HFONT font;
  winapi::COLORREF color;
  winapi::HFONT cachedFont;
  TextStyle cachedStyle;
  winapi::LOGFONT cachedLogFont;
  bool cachedLogFontKnown;
};

// Style levels nest as deep as the texts measured in them; past this depth they are whole pushes.
constexpr std::int32_t kStyleLevels = 256;

struct DrawState {
  PagedArray* stack = nullptr;
  std::int32_t count = 0;  // entries in use
  std::int32_t level = 0;
  winapi::HDC stackDc;
  winapi::HFONT cachedFont;
  TextStyle cachedStyle{};
  winapi::LOGFONT cachedLogFont{};  // what cachedFont was made from, when cachedLogFontKnown
  bool cachedLogFontKnown = false;
  winapi::HPEN cachedPen;
  winapi::COLORREF cachedPenColor = 0;
  std::int32_t cachedPenWidth = 0;
  winapi::HDC cachedPenDc;
  winapi::HPEN rememberedPen;  // at the outermost BeginTextDrawing
  // The last fonts made, kept once their outermost level is popped (the DC has its own font
  // again), each with the LOGFONT it was made from: measuring one text after another (a point's
  // label, a length's value) asks for the same few fonts each time, and making a font costs more
  // than measuring a short text.
  SpareFont spares[kSpareFonts];
  std::int32_t nextSpare = 0;  // the slot that goes first when every slot holds a font
  StyleLevel styleLevels[kStyleLevels];
  std::int32_t styleDepth = 0;
  std::int32_t deepStyleLevels = 0;  // levels past kStyleLevels, each a whole push
};

DrawState gState;

StackEntry* EntryAt(std::int32_t index) { return static_cast<StackEntry*>(PagedArrayAt(gState.stack, index)); }

bool EnsureStack() {
  if (gState.stack == nullptr) gState.stack = NewPagedArray(sizeof(StackEntry), 32, 32, 0);
  return gState.stack != nullptr;
}

// Appends an object at the current level; false (the object unrecorded) without memory.
bool AppendObject(winapi::HGDIOBJ object, const TextStyle* style) {
  if (!EnsureStack()) return false;
  StackEntry* entry = EntryAt(gState.count);
  if (entry == nullptr) return false;
  *entry = StackEntry{object, gState.level, style != nullptr ? *style : TextStyle{}};
  ++gState.count;
  return true;
}

void DeleteEntry(const StackEntry& entry) {
  if (entry.object == winapi::HGDIOBJ(gState.cachedPen)) {
    gState.cachedPen = nullptr;
    gState.cachedPenDc = nullptr;
  }
  if (entry.object == winapi::HGDIOBJ(gState.cachedFont)) gState.cachedFont = nullptr;
  winapi::DeleteObject(entry.object);
}

// Font-defining fields: everything but the colour.
bool SameFontFields(const TextStyle* a, const TextStyle* b) {
  for (int field = kStyleFont; field <= kStyleWidth; ++field) {
    if (a->fields[field] != b->fields[field]) return false;
  }
  return a->fields[kStyleScriptLevel] == b->fields[kStyleScriptLevel];
}

// Keeps the font of the entry among the spares, in a free slot or in place of the one kept
// longest; false when the entry's font is not known to be the one its LOGFONT makes.
bool KeepAsSpare(const StackEntry& entry) {
  if (entry.object.kind != winapi::GdiObjectKind::kFont || !gState.cachedFont || !gState.cachedLogFontKnown) return false;
  SpareFont* slot = nullptr;
  for (SpareFont& spare : gState.spares) {
    if (!spare.font) {
      slot = &spare;
      break;
    }
  }
  if (slot == nullptr) {
    slot = &gState.spares[gState.nextSpare];
    gState.nextSpare = (gState.nextSpare + 1) % kSpareFonts;
    winapi::DeleteObject(slot->font);
  }
  *slot = SpareFont{gState.cachedFont, gState.cachedLogFont};
  gState.cachedFont = nullptr;
  return true;
}

// The font the LOGFONT makes: a spare made from the same one, else a new font.
winapi::HFONT FontOf(const winapi::LOGFONT& wanted) {
  for (SpareFont& spare : gState.spares) {
    if (spare.font && std::memcmp(&spare.logFont, &wanted, sizeof wanted) == 0) {
      const winapi::HFONT font = spare.font;
      spare.font = nullptr;
      return font;
    }
  }
  return winapi::CreateFontIndirect(&wanted);
}

void PushDrawState(winapi::HDC dc) {
  if (!dc || !EnsureStack()) return;
  winapi::SaveDC(dc);
  if (gState.level == 0) {
    // Objects made outside any level (a style selected before the first push) go now.
    for (std::int32_t i = gState.count - 1; i > 0; --i) DeleteEntry(*EntryAt(i));
    gState.count = 0;
    AppendObject(winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont), nullptr);
    gState.cachedFont = nullptr;
    gState.stackDc = dc;
  }
  ++gState.level;
}

void PopDrawState(winapi::HDC dc) {
  if (!dc || gState.level == 0) return;
  winapi::RestoreDC(dc, -1);
  std::int32_t keep = gState.count;
  while (keep > 1 && EntryAt(keep - 1)->level >= gState.level) --keep;
  bool fontDeleted = false;
  for (std::int32_t i = gState.count - 1; i >= keep; --i) {
    const StackEntry entry = *EntryAt(i);
    if (entry.object == winapi::HGDIOBJ(gState.cachedFont)) {
      fontDeleted = true;
      if (gState.level == 1 && KeepAsSpare(entry)) continue;
    }
    DeleteEntry(entry);
  }
  gState.count = keep;
  if (fontDeleted) {
    // The newest font still on the stack is the one the DC has again; it becomes the cached one.
    for (std::int32_t i = keep - 1; i > 0; --i) {
      const StackEntry* entry = EntryAt(i);
      if (entry->object.kind == winapi::GdiObjectKind::kFont) {
        gState.cachedFont = entry->object.As<winapi::GdiObjectKind::kFont>();
        gState.cachedStyle = entry->style;
        gState.cachedLogFontKnown = false;
        break;
      }
    }
  }
  --gState.level;
  if (gState.level == 0) {
    gState.count = 0;
    gState.cachedFont = nullptr;
  }
}

// Inside a level on the same DC, measuring a part of a text changes only the font and the text
// colour, so these alone are put back, without saving and restoring the DC's whole state.
void PushStyleLevel(winapi::HDC dc) {
  if (!dc) return;
  if (gState.styleDepth >= kStyleLevels) {
    ++gState.deepStyleLevels;
    PushDrawState(dc);
    return;
  }
  StyleLevel& level = gState.styleLevels[gState.styleDepth++];
  level.font = winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont).As<winapi::GdiObjectKind::kFont>();
  // A DC without a font of its own is saved whole, so that it goes back to having none.
  level.whole = gState.level == 0 || !(gState.stackDc == dc) || !level.font;
  if (level.whole) {
    PushDrawState(dc);
    return;
  }
  level.count = gState.count;
  level.color = winapi::GetTextColor(dc);
  level.cachedFont = gState.cachedFont;
  level.cachedStyle = gState.cachedStyle;
  level.cachedLogFont = gState.cachedLogFont;
  level.cachedLogFontKnown = gState.cachedLogFontKnown;
}

void PopStyleLevel(winapi::HDC dc) {
  if (!dc) return;
  if (gState.deepStyleLevels > 0) {
    --gState.deepStyleLevels;
    PopDrawState(dc);
    return;
  }
  if (gState.styleDepth == 0) return;
  const StyleLevel& level = gState.styleLevels[--gState.styleDepth];
  if (level.whole) {
    PopDrawState(dc);
    return;
  }
  // The font of the start is selected again before the fonts made since are deleted.
  if (!(winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont) == winapi::HGDIOBJ(level.font))) {
    winapi::SelectObject(dc, level.font);
  }
  if (winapi::GetTextColor(dc) != level.color) winapi::SetTextColor(dc, level.color);
  for (std::int32_t i = gState.count - 1; i >= level.count; --i) DeleteEntry(*EntryAt(i));
  if (gState.count > level.count) gState.count = level.count;
  gState.cachedFont = level.cachedFont;
  gState.cachedStyle = level.cachedStyle;
  gState.cachedLogFont = level.cachedLogFont;
  gState.cachedLogFontKnown = level.cachedLogFontKnown;
}

}  // namespace

namespace {

TextColourFilter gColourFilter = nullptr;

}  // namespace

void SetTextColourFilter(TextColourFilter filter) { gColourFilter = filter; }

PackedColor TextStyleColor(const TextStyle* style) {
  PackedColor color = kNoColor;
  RgbTripletToColor(style, &color);
  if (color == kNoColor) color = 0x000000;
  if (gColourFilter != nullptr) gColourFilter(&color);
  return color;
}

void TextContextPushState(TextDrawContext* context) { PushDrawState(ContextDc(context)); }
void TextContextPopState(TextDrawContext* context) { PopDrawState(ContextDc(context)); }
void TextContextPushStyle(TextDrawContext* context) { PushStyleLevel(ContextDc(context)); }
void TextContextPopStyle(TextDrawContext* context) { PopStyleLevel(ContextDc(context)); }

void BeginTextDrawing(TextDrawContext* context) {
  const winapi::HDC dc = ContextDc(context);
  if (!dc) return;
  if (gState.level == 0)
    gState.rememberedPen = winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kPen).As<winapi::GdiObjectKind::kPen>();
  PushDrawState(dc);
}

void EndTextDrawing(TextDrawContext* context) {
  const winapi::HDC dc = ContextDc(context);
  if (!dc) return;
  PopDrawState(dc);
  if (gState.level == 0) {
    const winapi::HPEN current =
        winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kPen).As<winapi::GdiObjectKind::kPen>();
    if (!(current == gState.rememberedPen) && gState.rememberedPen) {
      winapi::SelectObject(dc, gState.rememberedPen);
      if (current == gState.cachedPen) {
        gState.cachedPen = nullptr;
        gState.cachedPenDc = nullptr;
      }
      winapi::DeleteObject(current);
    }
  }
}

void SelectTextStyle(TextDrawContext* context) {
  const winapi::HDC dc = ContextDc(context);
  if (!dc) return;
  winapi::SetTextColor(dc, ColorRefOf(TextStyleColor(&context->style)));
  if (gState.count > 1 && gState.cachedFont &&
      winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont) == winapi::HGDIOBJ(gState.cachedFont) &&
      SameFontFields(&context->style, &gState.cachedStyle)) {
    return;
  }
  winapi::LOGFONT logFont;
  StyleToLogFont(&context->style, &logFont);
  const winapi::HFONT font = FontOf(logFont);
  if (!font) return;  // the DC keeps its font
  if (!AppendObject(font, &context->style)) {
    winapi::DeleteObject(font);
    return;
  }
  winapi::SelectObject(dc, font);
  gState.cachedFont = font;
  gState.cachedStyle = context->style;
  gState.cachedLogFont = logFont;
  gState.cachedLogFontKnown = true;
}

winapi::HPEN SelectSolidPen(winapi::HDC dc, winapi::COLORREF color, std::int32_t width) {
  const winapi::HPEN current =
      winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kPen).As<winapi::GdiObjectKind::kPen>();
  if (gState.cachedPen && current == gState.cachedPen && gState.cachedPenDc == dc && gState.cachedPenColor == color &&
      gState.cachedPenWidth == width) {
    return current;
  }
  const winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, width, color);
  if (!pen) return current;
  if (!AppendObject(pen, nullptr)) {
    winapi::DeleteObject(pen);
    return current;
  }
  winapi::SelectObject(dc, pen);
  gState.cachedPen = pen;
  gState.cachedPenColor = color;
  gState.cachedPenWidth = width;
  gState.cachedPenDc = dc;
  return current;
}

void SelectTextStylePen(TextDrawContext* context, std::int32_t width, std::int32_t minimumWidth) {
  const winapi::HDC dc = ContextDc(context);
  if (!dc) return;
  SelectSolidPen(dc, ColorRefOf(TextStyleColor(&context->style)), width > minimumWidth ? width : minimumWidth);
}

void TextContextMoveTo(TextDrawContext* context, std::int32_t h, std::int32_t v) {
  const winapi::HDC dc = ContextDc(context);
  if (dc) winapi::MoveToEx(dc, h, v, nullptr);
}

void TextContextLineTo(TextDrawContext* context, std::int32_t h, std::int32_t v) {
  const winapi::HDC dc = ContextDc(context);
  if (dc) winapi::LineTo(dc, h, v);
}

void GetTextAscentDescent(TextDrawContext* context, std::int32_t* ascent, std::int32_t* descent,
                          std::int32_t* internalLeading) {
  winapi::TEXTMETRIC metrics{};
  const winapi::HDC dc = ContextDc(context);
  if (!dc || !winapi::GetTextMetrics(dc, &metrics)) {
    const winapi::FontFace* face = winapi::DefaultFace();
    metrics.tmAscent = face->ascent;
    metrics.tmDescent = face->descent;
    metrics.tmInternalLeading = face->internalLeading;
  }
  *ascent = metrics.tmAscent;
  *descent = metrics.tmDescent;
  if (internalLeading != nullptr) *internalLeading = metrics.tmInternalLeading;
}

std::int32_t GlyphLineWidth(TextDrawContext* context) {
  const std::int32_t width = ScriptLevelFontSize(&context->style) / 9;
  return width < 1 ? 1 : width;
}

void ShutdownTextDrawingLayer() {
  if (gState.stack != nullptr) {
    for (std::int32_t i = gState.count - 1; i > 0; --i) DeleteEntry(*EntryAt(i));
    FreePagedArray(gState.stack);
  }
  for (const SpareFont& spare : gState.spares) {
    if (spare.font) winapi::DeleteObject(spare.font);
  }
  gState = DrawState{};
  winapi::FreeFontFaces();
}
