// Object labels: how an object gets its label (a numbered placeholder, a join of its parents'
// labels, a letter of its category's alphabet, or a typed text), raised on demand to the level a
// reader needs, stored in the object's label record, and followed by the labels built from it
// when it changes. Plot equations and button names come from the layers that know them, through
// sources installed at start-up.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"

struct ObjectRecord;
struct SketchRecord;

// Label texts are built in buffers of this size.
inline constexpr std::int32_t kLabelBuildSize = 256;

// Texts the label machinery takes from the layers above it; a source not installed gives none.
struct LabelTextSources {
  // The equation of a function plot ("y = f(x)"), into buffer; answers the length.
  std::int32_t (*plotEquation)(ObjectRecord* plot, char* buffer, std::int32_t size);
  // The label a button takes when nobody named it; *level gets the level it answers.
  std::int32_t (*buttonDefaultLabel)(ObjectRecord* button, char* buffer, std::int32_t size, std::int32_t* level);
};
void SetLabelTextSources(const LabelTextSources* sources);
// The sources installed now (never null; with none installed, every source is empty).
const LabelTextSources* InstalledLabelTextSources();

// Installs the label routines the object classes call (label_hooks.h).
void InstallObjectLabelHooks();

// The counter record an object's automatic labels come from: its class, except calculations
// (functions 11, parameters 0, other calculations 7).
std::int32_t LabelCategory(const ObjectRecord* object);
// Takes the sketch's next automatic label for the object's category when it is the text given,
// so that automatic labelling goes on after it; any other text leaves the counters as they were.
void TakeAutoLabelIfSame(SketchRecord* sketch, const ObjectRecord* object, const char* text);
// The parents that make up the object's label: *first and *last (last below first: none), and
// whether the label is composed of several; answers last.
std::int32_t LabelParentRange(const ObjectRecord* object, std::int32_t* first, std::int32_t* last, bool* composed);

// Raises the label toward the target level (a label never goes down). With ownAlphabet, an
// object that is not a transformation takes a letter of its alphabet (level 6) rather than a
// join of its parents. typed: the text of level 7.
[[nodiscard]] ResultCode DeriveLabel(ObjectRecord* object, std::int32_t target, const char* typed, bool refresh,
                                     bool ownAlphabet);
// Stores the text (unchanged texts do nothing); with refresh, the labels built from it follow.
[[nodiscard]] ResultCode StoreLabelText(ObjectRecord* object, const char* text, std::int32_t length, bool refresh);
// The same, with the label's level set with the text (100, nothing changed, when the label needs
// a block of its own and none can be made).
[[nodiscard]] ResultCode StoreLabelTextAtLevel(ObjectRecord* object, std::int32_t level, const char* text,
                                               std::int32_t length, bool refresh);
// The label of a new object: a numbered placeholder for classes that show texts, else none.
void InitObjectLabel(ObjectRecord* object, const char* typed);
// The label, derived up to the minimum level first; *length (optional) gets its length.
const char* GetLabelText(ObjectRecord* object, std::int32_t minimumLevel, std::int32_t* length);
// A typed label (level 7); on request, the previous box of a visible label is invalidated first.
[[nodiscard]] ResultCode SetLabelText(ObjectRecord* object, const char* text, bool invalidate);
// Field n of the object's category name, a space and its label, cut to size (less one and a NUL
// when terminating); answers the full length (plus one when terminating). No buffer: measures.
std::int32_t CategoryAndLabelText(ObjectRecord* object, std::int32_t field, std::int32_t minimumLevel, char* buffer,
                                  std::int32_t size, bool terminate);
// The category an object is named by.
std::int32_t EffectiveObjectCategory(const ObjectRecord* object);
// After a label changed: children that join it are labelled again, and the texts that show it
// (the object's own, its children's and, in turn, the texts showing those) are refreshed through
// their classes' text routines.
void RefreshDependentLabels(ObjectRecord* object);
// Frees the label of an object being deleted.
void ReleaseObjectLabel(ObjectRecord* object);

// Whether the label is drawn; a polygon of at most six vertices with a hidden label of level 2 or
// less counts as shown when its vertices show theirs.
bool IsLabelShown(const ObjectRecord* object);
// Shows or hides the label (a polygon of plain vertex labels passes the request to its vertices).
[[nodiscard]] ResultCode SetLabelShown(ObjectRecord* object, bool show, bool redraw);
// Shows the labels of the object's parents; a parent whose label is only joined from its own
// parents (a segment AB, a small polygon) passes the request on to them. A label that memory
// cannot show stays hidden, and the person is told when the program is next idle.
void ShowParentLabels(ObjectRecord* object);
// A new visible point shows its label when the sketch labels new points automatically; the point
// is kept either way, its label hidden (and the person told at idle time) without memory for it.
void AutoShowNewPointLabel(ObjectRecord* object);
// Whether the point lies in the shown label's box, edges included.
bool HitObjectLabel(ShortPoint point, const ObjectRecord* object);
// A shown label's box is added to the current sketch's update rectangle.
void InvalidateLabel(const ObjectRecord* object);
