// Creating and freeing sketches, their names, and the redraw of an object's area.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct SketchRecord;
struct DocumentRecord;
struct ObjectRecord;

// A new sketch with its own pool (0 words: the default size), or null when out of memory.
SketchRecord* CreateSketch(std::uint32_t poolWords, DocumentRecord* document);
// The next of the program-wide sketch stamps (serials and selection counters). The count is
// never reset: a stamp handed out once is never handed out again.
std::uint32_t NewSketchStamp();
void FreeSketch(SketchRecord* sketch);
// Told of every sketch about to be freed, so that a holder of it (the Script View) lets it go.
void SetSketchFreeingHook(void (*hook)(SketchRecord* sketch));
[[nodiscard]] ResultCode SetSketchName(SketchRecord* sketch, const char* name);
// Adds a defined, shown object's bounds and shown label to the current sketch's update rectangle.
void InvalidateObject(const ObjectRecord* object);
void InvalidateSketchRect(const struct ShortRect* rect);
// True when the sketch has changes its last save does not hold.
bool SketchHasUnsavedChanges(const SketchRecord* sketch);

// The label's box in sketch coordinates; false when the label is not shown or not measured.
bool GetLabelRect(const ObjectRecord* object, struct ShortRect* rect);
