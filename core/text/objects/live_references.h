// Live references: choice nodes in a text's markup that stand for a text of one of the object's
// parents (a measurement's value, another caption, a point's label) and are rendered again when
// that parent changes. The node's value word names the parent n (1-based, low 16 bits) and its
// item m (high 16 bits); its one alternative is the rendered text. The text object keeps a
// table of its reference nodes, in tree order, with the change stamp each was rendered at.
#pragma once

#include <cstdint>

#include "core/foundation/text_style.h"
#include "core/text/markup/markup_node.h"

struct ObjectRecord;
struct TextProviderTable;

// One row of the table: four pointer slots of the object's reference list.
struct LiveReferenceEntry {
  ObjectRecord* source;
  std::int32_t item;
  MarkupNode* node;
  std::uint32_t stamp;
};
inline constexpr std::int32_t kLiveReferenceSlots = 4;

// The last parent a reference can name: its number takes the 16 bits of the stored value.
inline constexpr std::uint32_t kLastReferencedParent = 0xFFFF;

std::int32_t LiveReferenceValue(std::int32_t parent, std::int32_t item);

// What a class offers to texts that show parts of its objects: its own table, or for the
// classes that only offer their label, the providers of the label.
const TextProviderTable* ObjectTextProviders(const ObjectRecord* object);
MarkupNode* LabelItemMarkup(ObjectRecord* object, std::int32_t item, std::int32_t* dropFont, std::int32_t* oneLine,
                            std::int32_t* wrap, TextStyle* style, std::int32_t* fresh);

// A reference node to item m of parent n, or null when the source offers no texts or memory
// is short.
MarkupNode* NewLiveReferenceNode(const ObjectRecord* source, std::int32_t parent, std::int32_t item);

// Table slots (four per reference) the object's markup needs.
std::int32_t CountLiveReferences(ObjectRecord* object);
// Fills the table from the markup and drops every cached text.
void CollectLiveReferences(ObjectRecord* object);
std::int32_t LiveReferenceCount(const ObjectRecord* object);
LiveReferenceEntry LiveReferenceAt(const ObjectRecord* object, std::int32_t index);
// Renders the references without a cached text and, with check, those whose source changed
// since; a text that rendered anything is laid out again. False when a reference's text could not
// be made for want of memory (it shows nothing until a later refresh makes it).
bool RefreshLiveReferences(ObjectRecord* object, bool check);

// A copy written and read back: choices as their selected text, with oneLine on one line, with
// dropFont without the font and size of its style spans. Null when memory is short.
MarkupNode* CopyMarkupWithoutFontStyle(const MarkupNode* tree, bool dropFont, bool oneLine);

// The update handlers of the two merged-text constructions.
void UpdateMergedText(ObjectRecord* object);
void UpdateTextMergedToPoint(ObjectRecord* object, ObjectRecord** parents);

// Puts the merged-text routines into the model's slots.
void InstallLiveReferences();
