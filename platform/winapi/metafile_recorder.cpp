// The recorder of a metafile DC. Drawing code sets pens, modes and clips on the DC as on any
// other; only when it draws does the recorder compare the DC's state with what the metafile
// already holds and write the records that bring the two together, then the drawing record.
// Objects live in a small table of slots, reused by content; the first clip opens a saved
// state, and every later change of clip goes back to it and opens it again, which also returns
// the objects, modes and mapping that were in force then.
#include <algorithm>
#include <array>
#include <climits>
#include <new>
#include <optional>
#include <vector>

#include "platform/winapi/font_faces_qt.h"
#include "platform/winapi/metafile_recorder.h"
#include "platform/winapi/raster_operations.h"
#include "platform/winapi/text_out.h"

namespace winapi {

namespace gdi_internal {

// Turns the drawing calls of a metafile DC into sink records, writing a state record only where
// the metafile's state differs from the DC's. The Record functions run inside Guarded; those that
// draw first call Sync, which settles mapping, then clip, then modes, then pen, brush and font,
// and afterwards hand the sink one drawing record with its bounds in device units.
// MetafileRecorder keeps what has been written in emitted_, the copy that goes with the open
// SaveDc in saved_, and the object table in slots_. These must change in step with the records, or
// a later comparison skips a record that playback needs. The equality here decides whether an
// object already in a slot can serve again.
bool operator==(const MetafileObject& a, const MetafileObject& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case MetafileObject::Kind::kPen: return a.style == b.style && a.width == b.width && a.color == b.color;
    case MetafileObject::Kind::kBrush:
      // The sizes count as well as the pixels: a 2 by 8 and a 4 by 4 pattern can hold the same 16
      // values and still paint differently.
      return a.style == b.style && a.color == b.color && a.hatch == b.hatch && a.patternWidth == b.patternWidth &&
             a.patternHeight == b.patternHeight && a.pattern == b.pattern;
    case MetafileObject::Kind::kFont: {
      // Fields are compared one by one, and the face name only up to its terminator, so leftover
      // characters behind a short name do not make two equal fonts differ.
      const LOGFONT& f = a.font;
      const LOGFONT& g = b.font;
      return f.lfHeight == g.lfHeight && f.lfWidth == g.lfWidth && f.lfEscapement == g.lfEscapement &&
             f.lfOrientation == g.lfOrientation && f.lfWeight == g.lfWeight && f.lfItalic == g.lfItalic &&
             f.lfUnderline == g.lfUnderline && f.lfStrikeOut == g.lfStrikeOut && f.lfCharSet == g.lfCharSet &&
             f.lfOutPrecision == g.lfOutPrecision && f.lfClipPrecision == g.lfClipPrecision &&
             f.lfQuality == g.lfQuality && f.lfPitchAndFamily == g.lfPitchAndFamily &&
             strncmp(f.lfFaceName, g.lfFaceName, LF_FACESIZE) == 0;
    }
  }
  return false;
}

namespace {

// Pens, brushes and fonts share these slots. At most six can be pinned, three in the current state
// and three in the saved one, so Create can find one to free when all 16 are full. A smaller table
// must stay above six.
constexpr int kSlotCount = 16;
constexpr int kKindCount = 3;
constexpr int kModeCount = 6;

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The device box of logical points, edges inclusive, grown by a margin on every side.
RECT DeviceBounds(const DcState& state, const POINT* points, int count, int margin) {
  // The seeds are reversed so that the first point replaces all four edges.
  RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int i = 0; i < count; ++i) {
    const POINT p = ToDevice(state, points[i]);
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  // No points give an inverted box, the form for empty when edges are inclusive. The seeds must
  // not reach grow, which would pass them on as huge coordinates.
  if (count == 0) return RECT{0, 0, -1, -1};
  // The sum is taken in 64 bits and clamped, so a point near the ends of the int range does not
  // wrap round. With a margin of 2, device points (10, 20) and (4, 30) give left 2, top 18, right
  // 12, bottom 32.
  const auto grow = [margin](std::int32_t v, int sign) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{v} + sign * margin, INT_MIN, INT_MAX));
  };
  return RECT{grow(box.left, -1), grow(box.top, -1), grow(box.right, 1), grow(box.bottom, 1)};
}

// Two opposite corners are enough, because DeviceBounds sorts them even when the mapping flips an
// axis. Right and bottom count as inside, so callers with an exclusive rectangle subtract 1 first.
RECT RectBounds(const DcState& state, const RECT& r, int margin) {
  const POINT corners[] = {{r.left, r.top}, {r.right, r.bottom}};
  return DeviceBounds(state, corners, 2, margin);
}

}  // namespace

class MetafileRecorder {
 public:
  MetafileRecorder(std::unique_ptr<MetafileSink> sink, std::string fileName)
      : sink_(std::move(sink)), fileName_(std::move(fileName)) {}

  MetafileSink& Sink() { return *sink_; }
  const std::string& FileName() const { return fileName_; }

  // Brings the metafile's state to the DC's: mapping, clip, modes, pen and brush, and the font
  // for text.
  void Sync(DcObject& dc, bool withFont) {
    // The mapping goes first because the clip is written in logical units. The clip goes before
    // modes and objects because changing it may roll emitted_ back to the saved state, and the
    // steps below then write again whatever that undid.
    SyncMapping(dc.state.mapping);
    SyncClip(dc.state);
    // The order must match the values of MetafileMode, since the loop casts the index to it.
    const std::uint32_t modes[kModeCount] = {static_cast<std::uint32_t>(dc.state.mapping.mode),
                                             static_cast<std::uint32_t>(dc.state.rop2),
                                             static_cast<std::uint32_t>(dc.state.backgroundMode),
                                             static_cast<std::uint32_t>(dc.state.polyFillMode),
                                             dc.state.backgroundColor,
                                             dc.state.textColor};
    // Index 0, the mapping mode, is left to SyncMapping, which must also forget the extents when
    // it changes. An entry not yet set compares unequal to any value, so the first Sync writes
    // every mode.
    for (int i = 1; i < kModeCount; ++i) {
      if (emitted_.modes[i] == modes[i]) continue;
      sink_->SetMode(static_cast<MetafileMode>(i), modes[i]);
      emitted_.modes[i] = modes[i];
    }
    Select(PenOf(dc));
    Select(BrushOf(dc));
    if (withFont) Select(FontOf(dc));
  }

  // Moves the metafile's current position to the point unless it is there.
  void MoveTo(POINT to) {
    if (emitted_.position && emitted_.position->x == to.x && emitted_.position->y == to.y) return;
    sink_->MoveTo(to);
    emitted_.position = to;
  }
  // Notes a position that a drawing record has itself moved to, without writing anything. Two
  // joined lines, (0, 0) to (10, 0) and on to (10, 5), therefore need one move record and two line
  // records.
  void Moved(POINT to) { emitted_.position = to; }

  int PenMargin(const DcObject& dc) const {
    // Half the device width plus one covers the part of the stroke outside the outline and the
    // rounding: a width of 5 gives 5 / 2 + 1 = 3. Width 0 counts as 1, and a missing pen gives a
    // margin of 1.
    const PenObject* pen = Pens().Find(dc.state.pen);
    return pen != nullptr ? WidthToDevice(dc.state, std::max(1, pen->width)) / 2 + 1 : 1;
  }

  MetafileByteVector Finish() { return sink_->Finish(slotsUsed_); }

  // Memory ran out for a record: the metafile is incomplete, and nothing more is recorded.
  bool OutOfMemory() const { return outOfMemory_; }
  void MarkOutOfMemory() { outOfMemory_ = true; }

 private:
  // What the metafile holds, as far as the records written so far set it; empty: not yet set.
  struct Emitted {
    std::optional<int> mapMode;
    std::optional<POINT> windowOrigin, viewportOrigin;
    std::optional<SIZE> windowExtent, viewportExtent;
    // Entry 0 stays empty, as the mapping mode is kept in mapMode.
    std::array<std::optional<std::uint32_t>, kModeCount> modes;
    // Slot numbers by object kind, with -1 while nothing of that kind has been selected.
    std::array<int, kKindCount> selected{-1, -1, -1};
    std::optional<POINT> position;
  };

  void SyncMapping(const MappingState& m) {
    if (emitted_.mapMode != m.mode) {
      sink_->SetMode(MetafileMode::kMapMode, static_cast<std::uint32_t>(m.mode));
      emitted_.mapMode = m.mode;
      // A change of mode resets the extents of the player's DC.
      emitted_.windowExtent.reset();
      emitted_.viewportExtent.reset();
    }
    const auto samePoint = [](const std::optional<POINT>& a, POINT b) { return a && a->x == b.x && a->y == b.y; };
    const auto sameSize = [](const std::optional<SIZE>& a, SIZE b) { return a && a->cx == b.cx && a->cy == b.cy; };
    if (!samePoint(emitted_.windowOrigin, m.windowOrigin)) {
      sink_->SetWindowOrigin(m.windowOrigin);
      emitted_.windowOrigin = m.windowOrigin;
    }
    if (!samePoint(emitted_.viewportOrigin, m.viewportOrigin)) {
      sink_->SetViewportOrigin(m.viewportOrigin);
      emitted_.viewportOrigin = m.viewportOrigin;
    }
    // The other modes fix their own extents, so the DC's extents are not written for them. Going
    // from MM_ANISOTROPIC to MM_TEXT and back writes both extents again, even when they are
    // unchanged, because each change of mode cleared them.
    if (m.mode != MM_ISOTROPIC && m.mode != MM_ANISOTROPIC) return;
    // The window extent comes before the viewport extent because MM_ISOTROPIC adjusts the viewport
    // to the window extent in force when the viewport is set.
    if (!sameSize(emitted_.windowExtent, m.windowExtent)) {
      sink_->SetWindowExtent(m.windowExtent);
      emitted_.windowExtent = m.windowExtent;
    }
    if (!sameSize(emitted_.viewportExtent, m.viewportExtent)) {
      sink_->SetViewportExtent(m.viewportExtent);
      emitted_.viewportExtent = m.viewportExtent;
    }
  }

  void SyncClip(const DcState& state) {
    std::optional<RECT> wanted;
    if (state.hasClip) {
      // A clip that is not a plain rectangle is recorded as its bounding box.
      const RECT device = state.clipIsRect ? state.clipRect : state.clip.Bounds();
      const POINT a = ToLogical(state, POINT{device.left, device.top});
      const POINT b = ToLogical(state, POINT{device.right, device.bottom});
      // The corners are sorted because a flipped axis swaps them. The comparison below is in
      // logical units, so a change of mapping alone can reopen the clip: device 10 to 20 is
      // logical 10 to 20 with window origin 0, but 15 to 25 with origin 5.
      wanted = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    // Without a clip from the start nothing is saved at all.
    if (wanted.has_value() == clip_.has_value() && (!wanted || SameRect(*wanted, *clip_))) return;
    // Intersecting can only shrink a clip, so a different one has to start from the unclipped
    // state. Clip A, clip B, then no clip gives: save, intersect A; restore, save, intersect B;
    // restore, save.
    if (saved_) {
      sink_->RestoreDc();
      emitted_ = *saved_;
      // Restoring brought back the old mapping, while the new rectangle is expressed in the
      // current one. Without this step the clip would be placed by the wrong mapping.
      SyncMapping(state.mapping);
    }
    sink_->SaveDc();
    // The copy must be taken right at the save and before the clip, so that it equals what a later
    // restore returns. Pinned also reads it to protect the objects selected at that moment.
    saved_ = emitted_;
    if (wanted) sink_->IntersectClip(*wanted);
    clip_ = wanted;
  }

  // A missing pen is recorded as PS_NULL, and a null pen loses its width and colour, so null pens
  // that differ only there share a slot.
  static MetafileObject PenOf(const DcObject& dc) {
    MetafileObject object;
    object.kind = MetafileObject::Kind::kPen;
    object.style = PS_NULL;
    if (const PenObject* pen = Pens().Find(dc.state.pen)) {
      object.style = pen->style;
      object.width = pen->style == PS_NULL ? 0 : pen->width;
      object.color = pen->style == PS_NULL ? 0 : pen->color;
    }
    return object;
  }

  // Fields that the style does not use are set to 0, so brushes that paint alike compare equal. A
  // missing brush counts as BS_NULL.
  static MetafileObject BrushOf(const DcObject& dc) {
    MetafileObject object;
    object.kind = MetafileObject::Kind::kBrush;
    object.style = BS_NULL;
    const BrushObject* brush = Brushes().Find(dc.state.brush);
    if (brush == nullptr || brush->style == BS_NULL) return object;
    object.style = brush->style;
    object.color = brush->style == BS_PATTERN ? 0 : brush->color;
    object.hatch = brush->style == BS_HATCHED ? brush->hatch : 0;
    if (brush->style == BS_PATTERN) {
      object.patternWidth = brush->patternWidth;
      object.patternHeight = brush->patternHeight;
      object.pattern = brush->pattern;
      if (brush->monochromePattern) {
        // The DC's colours as they are now go into the pattern.
        const std::uint32_t ink = PixelFromColor(dc.state.textColor);
        const std::uint32_t paper = PixelFromColor(dc.state.backgroundColor);
        // Only the low 24 bits decide, so 0xFF000000 is black and becomes the text colour. As the
        // colours become part of the content, changing them on the DC makes the next Sync look
        // for, or create, another brush.
        for (std::uint32_t& p : object.pattern) p = (p & 0xFFFFFF) == 0 ? ink : paper;
      }
    }
    return object;
  }

  static MetafileObject FontOf(const DcObject& dc) {
    MetafileObject object;
    object.kind = MetafileObject::Kind::kFont;
    if (const FontObject* font = Fonts().Find(dc.state.font)) object.font = font->font;
    return object;
  }

  void Select(const MetafileObject& object) {
    const int kind = static_cast<int>(object.kind);
    const int current = emitted_.selected[static_cast<std::size_t>(kind)];
    // The slot's content is compared, not the DC's handle, so another handle with equal content
    // writes no record.
    if (current >= 0 && slots_[static_cast<std::size_t>(current)] == object) return;
    int slot = -1;
    for (int i = 0; i < kSlotCount && slot < 0; ++i) {
      if (slots_[static_cast<std::size_t>(i)] == object) slot = i;
    }
    if (slot < 0) slot = Create(object);
    sink_->SelectSlot(slot);
    emitted_.selected[static_cast<std::size_t>(kind)] = slot;
  }

  // True when the current or the saved state has the slot selected. The saved one matters because
  // a restore selects its objects again, and emitted_ then takes over those slot numbers, which
  // must still mean the same objects.
  bool Pinned(int slot) const {
    const auto in = [slot](const std::array<int, kKindCount>& selected) {
      return std::find(selected.begin(), selected.end(), slot) != selected.end();
    };
    return in(emitted_.selected) || (saved_ && in(saved_->selected));
  }

  // The lowest empty slot, or else the lowest one no state of the metafile has selected, which
  // is deleted first.
  int Create(const MetafileObject& object) {
    int slot = -1;
    // Playback puts a new object into the lowest free slot of its table, so this search has to
    // follow the same rule for the slot numbers to agree.
    for (int i = 0; i < kSlotCount && slot < 0; ++i) {
      if (!slots_[static_cast<std::size_t>(i)]) slot = i;
    }
    if (slot < 0) {
      for (int i = 0; i < kSlotCount && slot < 0; ++i) {
        if (!Pinned(i)) slot = i;
      }
      // The delete must come before the create, so that the freed slot is the only empty one when
      // playback places the new object.
      sink_->DeleteSlot(slot);
    }
    slots_[static_cast<std::size_t>(slot)] = object;
    // One more than the highest slot ever filled; Finish passes it to the sink.
    slotsUsed_ = std::max(slotsUsed_, slot + 1);
    sink_->CreateObject(slot, object);
    return slot;
  }

  std::unique_ptr<MetafileSink> sink_;
  std::string fileName_;
  std::array<std::optional<MetafileObject>, kSlotCount> slots_;
  int slotsUsed_ = 0;
  Emitted emitted_;
  std::optional<Emitted> saved_;
  // The clip now in the metafile, in logical units; empty when there is none, even if a state is
  // saved.
  std::optional<RECT> clip_;
  bool outOfMemory_ = false;
};

namespace {

// Runs a drawing call's recording; without memory for it the call fails, and the recorder is
// marked so that closing the DC tells it instead of handing on a metafile missing records.
template <typename Work>
BOOL Guarded(MetafileRecorder& recorder, Work&& work) {
  // An exception can strike between a record and the note of it, so after one the recorder's state
  // cannot be relied on and every later call is refused.
  if (recorder.OutOfMemory()) return FALSE;
  try {
    return work();
  } catch (const std::bad_alloc&) {
    recorder.MarkOutOfMemory();
    return FALSE;
  }
}

}  // namespace

MetafileRecorder* RecorderOf(const DcObject& dc) { return dc.recorder.get(); }

std::shared_ptr<MetafileRecorder> NewMetafileRecorder(std::unique_ptr<MetafileSink> sink, std::string fileName) {
  return std::make_shared<MetafileRecorder>(std::move(sink), std::move(fileName));
}

const std::string& RecorderFileName(const MetafileRecorder& recorder) { return recorder.FileName(); }

MetafileFailure FinishMetafileRecorder(MetafileRecorder& recorder, MetafileByteVector* bytes) {
  // Checked before finishing, so bytes stays untouched when an earlier record was lost.
  if (recorder.OutOfMemory()) return MetafileFailure::kOutOfMemory;
  try {
    *bytes = recorder.Finish();
  } catch (const std::bad_alloc&) {
    recorder.MarkOutOfMemory();
    return MetafileFailure::kOutOfMemory;
  }
  // An empty result from the sink is how it reports a picture the format cannot count.
  return bytes->empty() ? MetafileFailure::kTooLarge : MetafileFailure::kNone;
}

BOOL RecordPath(MetafileRecorder& recorder, DcObject& dc, const POINT* points, int count, bool closed) {
  return Guarded(recorder, [&]() -> BOOL {
    // Checked before Sync, so a refused call writes no state records either.
    if (points == nullptr || count < 2) return FALSE;
    recorder.Sync(dc, false);
    const RECT bounds = DeviceBounds(dc.state, points, count, recorder.PenMargin(dc));
    if (!closed) {
      recorder.Sink().Poly(false, points, count, bounds);
      return TRUE;
    }
    std::vector<POINT> ring(points, points + count);
    // A closed path goes out as an open line that returns to its start: A, B, C becomes A, B, C,
    // A. It is thus outlined without a fill, and the bounds need no change because the added point
    // is already in them.
    ring.push_back(points[0]);
    recorder.Sink().Poly(false, ring.data(), count + 1, bounds);
    return TRUE;
  });
}

BOOL RecordPolygon(MetafileRecorder& recorder, DcObject& dc, const POINT* points, int count) {
  return Guarded(recorder, [&]() -> BOOL {
    if (points == nullptr || count < 2) return FALSE;
    recorder.Sync(dc, false);
    // The points are passed without repeating the first; the true flag asks for a polygon, which
    // closes itself.
    recorder.Sink().Poly(true, points, count, DeviceBounds(dc.state, points, count, recorder.PenMargin(dc)));
    return TRUE;
  });
}

BOOL RecordLineTo(MetafileRecorder& recorder, DcObject& dc, POINT from, POINT to) {
  return Guarded(recorder, [&]() -> BOOL {
    recorder.Sync(dc, false);
    // This has to follow Sync, because a change of clip also restores the old current position and
    // may make a move necessary.
    recorder.MoveTo(from);
    const POINT ends[] = {from, to};
    recorder.Sink().LineTo(to, DeviceBounds(dc.state, ends, 2, recorder.PenMargin(dc)));
    recorder.Moved(to);
    return TRUE;
  });
}

BOOL RecordShape(MetafileRecorder& recorder, DcObject& dc, MetafileShape shape, const RECT& box, POINT start, POINT end) {
  return Guarded(recorder, [&]() -> BOOL {
    recorder.Sync(dc, false);
    // The bounds cover the whole box plus the pen margin; start and end do not narrow them.
    recorder.Sink().Shape(shape, box, start, end, RectBounds(dc.state, box, recorder.PenMargin(dc)));
    return TRUE;
  });
}

BOOL RecordTransfer(MetafileRecorder& recorder, DcObject& dc, const RECT& destination, HDC source, int xSource,
                    int ySource, int sourceWidth, int sourceHeight, DWORD rop) {
  return Guarded(recorder, [&]() -> BOOL {
    recorder.Sync(dc, false);
    // The destination's right and bottom are exclusive, so 0 to 10 covers pixels 0 to 9. No pen
    // takes part, hence the margin of 0.
    const RECT bounds = RectBounds(dc.state, RECT{destination.left, destination.top, destination.right - 1,
                                                  destination.bottom - 1}, 0);
    // Decided before the source is looked up, so an operation such as PATCOPY works with a null
    // source handle.
    if (!Rop3UsesSource(Rop3Index(rop))) {
      recorder.Sink().PatternBlit(destination, rop, bounds);
      return TRUE;
    }
    DcObject* from = DeviceContexts().Find(source);
    BitmapObject* bitmap = from != nullptr ? TargetBitmap(*from) : nullptr;
    if (bitmap == nullptr) return FALSE;
    // The source pixels in its device space, cut to its bitmap.
    const POINT a = ToDevice(from->state, POINT{xSource, ySource});
    // Both corners go through the source DC's own mapping, which may scale or flip, so the width
    // in pixels can differ from sourceWidth.
    const POINT b = ToDevice(from->state, POINT{xSource + sourceWidth, ySource + sourceHeight});
    const int left = std::clamp(std::min(a.x, b.x), 0, bitmap->width);
    const int top = std::clamp(std::min(a.y, b.y), 0, bitmap->height);
    const int right = std::clamp(std::max(a.x, b.x), 0, bitmap->width);
    const int bottom = std::clamp(std::max(a.y, b.y), 0, bitmap->height);
    // A source wholly outside its bitmap clamps to nothing: with a width of 100, 120 to 150
    // becomes 100 to 100. The call succeeds without a drawing record.
    if (right <= left || bottom <= top) return TRUE;
    const int width = right - left;
    const int height = bottom - top;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const std::uint32_t ink = PixelFromColor(dc.state.textColor);
    const std::uint32_t paper = PixelFromColor(dc.state.backgroundColor);
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* row = bitmap->Row(top + y) + left;
      // Rows are packed without padding, so row y starts at y * width.
      std::uint32_t* out = pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
      if (bitmap->bitsPerPixel == 1) {
        // A monochrome source takes the destination's colours: white its background, black its text.
        for (int x = 0; x < width; ++x) out[x] = (row[x] & 0xFFFFFF) != 0 ? paper : ink;
      } else {
        std::copy_n(row, width, out);
      }
    }
    recorder.Sink().StretchPixels(destination, width, height, pixels.data(), rop, bounds);
    return TRUE;
  });
}

BOOL RecordText(MetafileRecorder& recorder, HDC handle, DcObject& dc, int x, int y, const char* text, int count,
                const RECT* clip) {
  return Guarded(recorder, [&]() -> BOOL {
    if (count <= 0) return TRUE;
    std::vector<int> extents(static_cast<std::size_t>(count));
    SIZE size{};
    // The text is measured before Sync, so a failure leaves the metafile as it was. INT_MAX sets
    // no limit on the width, so every character gets an extent.
    if (!GetTextExtentExPoint(handle, text, count, INT_MAX, nullptr, extents.data(), &size)) return FALSE;
    std::vector<int> advances(extents.size());
    // The extents run from the start of the text, while the record wants each character's own
    // step: 7, 12, 20 becomes 7, 5, 8.
    for (std::size_t i = 0; i < extents.size(); ++i) advances[i] = extents[i] - (i > 0 ? extents[i - 1] : 0);
    recorder.Sync(dc, true);
    const FontObject* font = Fonts().Find(dc.state.font);
    const bool symbol = font != nullptr && font->font.lfCharSet == SYMBOL_CHARSET;
    // The far edges are added in 64 bits and capped, so text placed near the end of the range does
    // not wrap to a negative edge.
    RECT box{x, y, static_cast<int>(std::min<std::int64_t>(std::int64_t{x} + size.cx, INT_MAX)),
             static_cast<int>(std::min<std::int64_t>(std::int64_t{y} + size.cy, INT_MAX))};
    if (clip != nullptr) {
      box = RECT{std::max(box.left, clip->left), std::max(box.top, clip->top), std::min(box.right, clip->right),
                 std::min(box.bottom, clip->bottom)};
    }
    // The run only borrows the text, the advances and the clip; the advances are gone when this
    // call returns, so the sink must use them at once.
    const MetafileText run{POINT{x, y}, reinterpret_cast<const std::uint8_t*>(text), count, symbol, advances.data(), clip};
    // Text cut away entirely is still recorded, but with the empty inclusive box, so it adds
    // nothing to the picture's bounds.
    const bool shown = box.left < box.right && box.top < box.bottom;
    recorder.Sink().Text(run, shown ? RectBounds(dc.state, RECT{box.left, box.top, box.right - 1, box.bottom - 1}, 0)
                                    : RECT{0, 0, -1, -1});
    return TRUE;
  });
}

BOOL RecordComment(MetafileRecorder& recorder, DcObject&, const std::uint8_t* data, unsigned size) {
  return Guarded(recorder, [&]() -> BOOL {
    // A null pointer is accepted only with size 0. There is no Sync, because a comment draws
    // nothing and depends on no DC state.
    if (data == nullptr && size > 0) return FALSE;
    recorder.Sink().Comment(data, size);
    return TRUE;
  });
}

}  // namespace gdi_internal

}  // namespace winapi
