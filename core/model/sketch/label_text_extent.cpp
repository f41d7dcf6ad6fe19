/*
 * Measures the ascent, descent and two run widths of an object's label text in the object's own
 * style, and reuses a recent answer while a LabelMeasureScope stands. MeasureLabelTextRuns first
 * looks through the kept extents; on a miss it acquires a port, measures, releases the port and
 * stores the result. Scopes and measuring share the static Kept, whose scope count decides whether
 * an extent may be looked up or stored.
 */
#include "core/model/sketch/label_text_extent.h"

#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/text_style.h"

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/services/text_drawing.h"

namespace {

// A label text measured inside a scope: where, in which style, and the bytes measured (texts
// longer than a short label are not kept).
constexpr std::int32_t kKeptTextBytes = 16;
constexpr std::int32_t kKeptExtents = 8;
struct KeptExtent {
  bool used;
  const DrawingPort* port;
  const SketchRecord* sketch;
  TextStyle style;
  std::int32_t prefix;
  std::int32_t count;
  // Not NUL-terminated: a text of 16 bytes fills it, so comparisons go by count.
  char text[kKeptTextBytes];
  LabelTextExtent extent;
};
struct KeptExtents {
  std::int32_t scopes;
  std::int32_t next;  // the entry the next extent takes, the oldest once all are used
  KeptExtent entries[kKeptExtents];
};
KeptExtents Kept{};
CORE_STATE(Kept);

// The counts are compared before the bytes, which keeps the last memcmp within the 16 bytes an
// entry holds.
bool Matches(const KeptExtent& kept, const DrawingPort* port, const SketchRecord* sketch, const TextStyle& style,
             const char* text, std::int32_t prefix, std::int32_t count) {
  return kept.used && kept.port == port && kept.sketch == sketch && kept.prefix == prefix && kept.count == count &&
         std::memcmp(&kept.style, &style, sizeof style) == 0 &&
         std::memcmp(kept.text, text, static_cast<std::size_t>(count)) == 0;
}

// The prefix must lie within count because only count bytes are kept: with count 5 and prefix 7,
// the prefix width would depend on two bytes that no comparison sees.
bool Keepable(const char* text, std::int32_t prefix, std::int32_t count) {
  return Kept.scopes > 0 && text != nullptr && count >= 0 && count <= kKeptTextBytes && prefix >= 0 &&
         prefix <= count;
}

}  // namespace

LabelMeasureScope::LabelMeasureScope() {
  // Only the outermost scope empties the entries, so a nested one still finds what was measured
  // before it.
  if (Kept.scopes++ == 0) {
    for (KeptExtent& kept : Kept.entries) kept.used = false;
    Kept.next = 0;
  }
}

LabelMeasureScope::~LabelMeasureScope() {
  if (--Kept.scopes == 0) {
    for (KeptExtent& kept : Kept.entries) kept.used = false;
  }
}

LabelTextExtent MeasureLabelTextRuns(ObjectRecord* object, DrawingPort* port, std::int32_t prefix, std::int32_t count) {
  const char* text = ObjectLabelText(object);
  SketchRecord* sketch = CurrentSketch;
  const TextStyle& style = ObjectTextStyle(object)->style;
  const bool keepable = Keepable(text, prefix, count);
  if (keepable) {
    for (const KeptExtent& kept : Kept.entries) {
      if (Matches(kept, port, sketch, style, text, prefix, count)) return kept.extent;
    }
  }
  DrawingPort* measuring = AcquireScreenDC(sketch, port);
  TextDrawContext context{measuring, ObjectTextStyle(object)->style, 0, 0};
  BeginTextDrawing(&context);
  SelectTextStyle(&context);
  LabelTextExtent extent{};
  std::int32_t leading = 0;
  GetTextAscentDescent(&context, &extent.ascent, &extent.descent, &leading);
  if (prefix > 0) MeasureTextRun(&context, text, prefix, &extent.prefixWidth);
  if (count > 0) MeasureTextRun(&context, text, count, &extent.width);
  EndTextDrawing(&context);
  ReleaseScreenDC(sketch, measuring);
  if (keepable) {
    KeptExtent& kept = Kept.entries[Kept.next];
    // The key holds the port the caller passed, not the acquired one, because the lookup runs
    // before any port is acquired.
    kept = KeptExtent{true, port, sketch, style, prefix, count, {}, extent};
    std::memcpy(kept.text, text, static_cast<std::size_t>(count));
    Kept.next = (Kept.next + 1) % kKeptExtents;
  }
  return extent;
}
