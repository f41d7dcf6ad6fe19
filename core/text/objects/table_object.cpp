/*
 * Keeps a table's grid of markup cells in step with the objects it shows, and its size in step
 * with the cells. Row 0 and column 0 hold widths and heights instead of content; SetTableCell
 * swaps a cell's markup and adjusts them, and FitTableBounds sums them into the table's box. An
 * update fills missing headings, then refreshes the last row or adds one. Adding a row runs an
 * update in turn, so code that must not set off further automatic entries holds autoCount at zero
 * meanwhile. InstallTableClass hooks the slot functions in.
 */
#include "core/text/objects/table_object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/label_translation.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/alerts.h"
#include "core/services/deadlines.h"
#include "core/strings/indexed_strings.h"
#include "core/services/text_drawing.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/descriptions/number_text.h"
#include "core/text/objects/live_references.h"
#include "core/text/objects/object_label_markup.h"
#include "core/text/objects/text_object_markup.h"
#include "core/text/markup/text_run.h"

namespace {

constexpr std::int32_t kMiscellaneousGroup = 3;
constexpr std::int32_t kLevelHeadingItem = 21;  // "n"
constexpr std::int32_t kEllipsisItem = 29;      // "..."
constexpr std::int32_t kValueTableRoom = 10;    // rows a new value table has room for
constexpr std::int32_t kRowGrowth = 10;
constexpr std::int32_t kFirstEntryRow = 2;
constexpr std::int32_t kTableLabelLevel = 4;
constexpr std::int32_t kDefaultAutoInterval = 1000;
constexpr std::int32_t kTableCommandGroup = 1;
constexpr std::int32_t kFarthest = 30000;

// Cells lie row by row: row 2, column 1 of a table with 4 columns is index 9. Nothing is checked
// here, so callers test TableUsable or the indices first, and the reference must not be kept
// across a resize.
TableCell& Cell(TableRecord* data, std::int32_t row, std::int32_t column) {
  return data->cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(data->columns) +
                     static_cast<std::size_t>(column)];
}

// A measuring context on the sketch's port, for the length of one refit.
class CellMeasure {
 public:
  explicit CellMeasure(ObjectRecord* table)
      : sketch_(CurrentSketch), port_(AcquireScreenDC(sketch_, nullptr)), context_{port_, ObjectTextStyle(table)->style, 0, 0} {
    BeginTextDrawing(&context_);
  }
  // Undoes the constructor in reverse: drawing ends before its port is released. The sketch was
  // remembered so that the port goes back to the one it came from, even if CurrentSketch has
  // changed.
  ~CellMeasure() {
    EndTextDrawing(&context_);
    ReleaseScreenDC(sketch_, port_);
  }
  // A copy would release the same port a second time.
  CellMeasure(const CellMeasure&) = delete;
  CellMeasure& operator=(const CellMeasure&) = delete;

  // Adds the margins of both sides to the markup's size: a margin of 4 and a width of 30 give 38.
  // An empty cell measures as its margins alone.
  void Size(MarkupNode* markup, std::int32_t* width, std::int32_t* height) {
    *width = 2 * DisplayMetrics.cellMargins[0];
    *height = 2 * DisplayMetrics.cellMargins[1];
    if (markup == nullptr) return;
    // Layout works on a copy, so changes it makes to the context do not carry over to the next
    // cell.
    TextDrawContext context = context_;
    MarkupLayout(markup, &context);
    *width += markup->metrics.width;
    *height += markup->metrics.ascent + markup->metrics.descent;
  }

 private:
  // The order of these members matters: port_ is acquired with sketch_, and context_ is built from
  // port_.
  SketchRecord* sketch_;
  DrawingPort* port_;
  TextDrawContext context_;
};

// The result goes into column 0, which is why the loop starts at column 1. A row of empty cells
// keeps the height of its margins.
void FitRow(TableRecord* data, std::int32_t row, CellMeasure& measure) {
  std::int32_t tallest = 0;
  for (std::int32_t c = 1; c < data->columns; ++c) {
    std::int32_t w = 0;
    std::int32_t h = 0;
    measure.Size(Cell(data, row, c).markup, &w, &h);
    if (h > tallest) tallest = h;
  }
  Cell(data, row, 0).measure = tallest;
}

// The counterpart for widths: the result goes into row 0 and the heading row counts as content.
void FitColumn(TableRecord* data, std::int32_t column, CellMeasure& measure) {
  std::int32_t widest = 0;
  for (std::int32_t r = 1; r < data->rows; ++r) {
    std::int32_t w = 0;
    std::int32_t h = 0;
    measure.Size(Cell(data, r, column).markup, &w, &h);
    if (w > widest) widest = w;
  }
  Cell(data, 0, column).measure = widest;
}

// What the callers of Cell rely on: the array exists and the rows in use lie within the allocated
// room.
bool TableUsable(const TableRecord* data) {
  return data->cells != nullptr && data->columns > 0 && data->rows > 0 && data->rows <= data->rowsAllocated;
}

MarkupNode* IndexedTextMarkup(std::int32_t item) {
  char text[256];
  const std::int32_t length = GetIndexedString(kMiscellaneousGroup, item, text, static_cast<std::int32_t>(sizeof text));
  return MarkupFromPlainText(text, length, false);
}

MarkupNode* PlainMarkup(const char* text) {
  return MarkupFromPlainText(text, static_cast<std::int32_t>(std::strlen(text)), false);
}

// Expects columns from 1 up; column 0 would wrap around in the unsigned parent index. Parent 0 of
// an iteration table is its rule, so the level column takes that place.
ObjectRecord* ColumnObject(ObjectRecord* table, std::int32_t column) {
  // Value tables: column c shows parent c - 1; iteration tables: column 1 the level, c ≥ 2 parent c - 1.
  if (IsIterationTable(table) && column < 2) return nullptr;
  return ObjectParent(table, static_cast<std::uint32_t>(column - 1));
}

// In an iteration table a label subscripted 0 or 1 (x0, x1) names the level: xn, xn+1.
void SubscriptByLevel(MarkupNode* heading) {
  MarkupNode* subscript = heading;
  // A sequence with a single child is looked through, so a label wrapped that way is still
  // recognised.
  if (subscript->kind == kMarkupSequence && subscript->firstChild != nullptr && subscript->firstChild->next == nullptr) {
    subscript = subscript->firstChild;
  }
  if (subscript->kind != kMarkupSubscript || subscript->firstChild == nullptr) return;
  MarkupNode* script = subscript->firstChild->next;
  if (script == nullptr || script->kind != kMarkupRun) return;
  const MarkupWriteOptions plain{nullptr, nullptr, kMarkupWritePlainText};
  char text[4];
  // The first call only counts the characters. Anything but a length of one is left alone, which
  // also keeps the small buffer large enough.
  if (MarkupSerialize(script, nullptr, &plain) != 1) return;
  MarkupSerialize(script, text, &plain);
  if (text[0] != '0' && text[0] != '1') return;
  char level[256];
  // The limit is three short of the buffer so that "+1" can still be appended.
  std::int32_t length = GetIndexedString(kMiscellaneousGroup, kLevelHeadingItem, level, static_cast<std::int32_t>(sizeof level) - 3);
  if (text[0] == '1') {
    level[length++] = '+';
    level[length++] = '1';
  }
  MarkupNode* replacement = NewTextRun(level, length, nullptr);
  if (replacement == nullptr) return;
  // The new node takes its place before the old one is freed, so the tree never points at freed
  // memory. If no node could be made, the heading keeps its digit.
  MarkupReplaceChild(subscript, script, replacement);
  MarkupNodeFree(script);
}

}  // namespace

// Adds up the stored measures without measuring cells, so they must be current. With a gap of 2
// and columns of 30 and 40, the width is 6 + 32 + 42 = 80. An unusable table shrinks to three gaps
// each way.
void FitTableBounds(ObjectRecord* table) {
  TableRecord* data = TableData(table);
  const std::int32_t g = DisplayMetrics.tableGap;
  std::int64_t width = 3 * g;
  std::int64_t height = 3 * g;
  if (TableUsable(data)) {
    for (std::int32_t c = 1; c < data->columns; ++c) width += Cell(data, 0, c).measure + g;
    for (std::int32_t r = 1; r < data->rows; ++r) height += Cell(data, r, 0).measure + g;
  }
  // The sums are 64 bits wide, and both they and the far edges are capped, because the bounds hold
  // 16-bit values.
  data->width = static_cast<std::int32_t>(width < kFarthest ? width : kFarthest);
  data->height = static_cast<std::int32_t>(height < kFarthest ? height : kFarthest);
  const std::int32_t right = table->bounds.left + data->width;
  const std::int32_t bottom = table->bounds.top + data->height;
  table->bounds.right = static_cast<std::int16_t>(right < kFarthest ? right : kFarthest);
  table->bounds.bottom = static_cast<std::int16_t>(bottom < kFarthest ? bottom : kFarthest);
}

// The full and costly path: marks the markup of the whole grid for a new layout, then measures all
// rows and columns. Needed when the style, the metrics or cell texts changed behind SetTableCell's
// back.
void RelayoutTable(ObjectRecord* table) {
  TableRecord* data = TableData(table);
  if (TableUsable(data)) {
    for (std::int32_t r = 0; r < data->rows; ++r) {
      for (std::int32_t c = 0; c < data->columns; ++c) {
        if (Cell(data, r, c).markup != nullptr) MarkupMarkSubtreeDirty(Cell(data, r, c).markup);
      }
    }
    CellMeasure measure(table);
    for (std::int32_t r = 1; r < data->rows; ++r) FitRow(data, r, measure);
    for (std::int32_t c = 1; c < data->columns; ++c) FitColumn(data, c, measure);
  }
  FitTableBounds(table);
}

// Takes over the markup, also when it refuses the cell, so the caller must not free it. Null
// empties the cell. The answer says whether a stored measure changed; the bounds are left to the
// caller, who can set several cells and fit once.
bool SetTableCell(ObjectRecord* table, std::int32_t row, std::int32_t column, MarkupNode* markup) {
  TableRecord* data = TableData(table);
  TableCell* cell = TableCellAt(table, row, column);
  if (cell == nullptr || row < 1 || column < 1) {
    if (markup != nullptr) MarkupNodeFree(markup);
    return false;
  }
  CellMeasure measure(table);
  std::int32_t oldCellWidth = 0;
  std::int32_t oldCellHeight = 0;
  // The old size has to be taken before the old markup is freed, since it decides below whether a
  // column must be measured again.
  measure.Size(cell->markup, &oldCellWidth, &oldCellHeight);
  if (cell->markup != nullptr) MarkupNodeFree(cell->markup);
  cell->markup = markup;
  std::int32_t newCellWidth = 0;
  std::int32_t newCellHeight = 0;
  measure.Size(markup, &newCellWidth, &newCellHeight);
  // References into the grid, so the final comparison also sees what FitColumn and FitRow write.
  // In a column of width 50, a cell going from 30 to 20 costs nothing, one going from 50 to 20
  // measures the whole column, and one going to 60 sets 60 directly.
  std::int32_t& width = Cell(data, 0, column).measure;
  std::int32_t& height = Cell(data, row, 0).measure;
  const std::int32_t oldWidth = width;
  const std::int32_t oldHeight = height;
  // Only a cell that decides its column's width or its row's height (before or after) makes
  // them change: a wider cell widens the column at once, and the whole column is measured again
  // only when the cell that was the widest became narrower. Filling a row thus costs its cells,
  // not the whole table.
  if (newCellWidth >= width) {
    width = newCellWidth;
  } else if (oldCellWidth >= width) {
    FitColumn(data, column, measure);
  }
  if (newCellHeight >= height) {
    height = newCellHeight;
  } else if (oldCellHeight >= height) {
    FitRow(data, row, measure);
  }
  return width != oldWidth || height != oldHeight;
}

bool IsValueTextObject(const ObjectRecord* object) {
  if (object == nullptr) return false;
  const bool valueKind = CategoryIsA(object->category, kMeasurementCategory) ||
                         CategoryIsA(object->category, kAnalyticMeasureCategory) ||
                         CategoryIsA(object->category, kMergedTextCategory);
  return valueKind && ObjectTextProviders(object) != nullptr;
}

// Null for an object without a current value, which SetTableCell turns into an empty cell.
// Otherwise the tree belongs to the caller.
MarkupNode* ValueCellMarkup(ObjectRecord* object) {
  if (object == nullptr || object->defined == 0) return nullptr;
  const TextProviderTable* providers = ObjectTextProviders(object);
  if (providers == nullptr || providers->itemMarkup == nullptr) return nullptr;
  // The value item as the object offers it to other texts: a measurement's number and unit, a
  // coordinate pair or equation without its name, a merged text's whole text. Whether to wrap it
  // in the object's style or keep it on one line is ignored: cells use the table's own style.
  std::int32_t dropFont = 0;
  std::int32_t oneLine = 0;
  std::int32_t wrap = 0;
  std::int32_t fresh = 0;
  TextStyle style{};
  MarkupNode* tree = providers->itemMarkup(object, 0, &dropFont, &oneLine, &wrap, &style, &fresh);
  // The table frees the markup of its cells, so a tree that is not fresh must be copied; otherwise
  // the provider's own tree would go with the cell.
  if (tree == nullptr || fresh != 0) return tree;
  return CopyMarkupWithoutFontStyle(tree, dropFont != 0, false);
}

MarkupNode* TableColumnHeading(ObjectRecord* table, std::int32_t column) {
  if (IsIterationTable(table) && column == 1) return IndexedTextMarkup(kLevelHeadingItem);
  ObjectRecord* object = ColumnObject(table, column);
  if (object == nullptr) return nullptr;
  // A merged text with exactly one measured parent is headed by that parent's label; with none or
  // several it keeps its own.
  if (object->constructionIndex == MergedTextConstruction) {
    ObjectRecord* only = nullptr;
    std::uint32_t found = 0;
    for (std::uint32_t i = 0; i < PointerListLength(object->parents); ++i) {
      ObjectRecord* parent = ObjectParent(object, i);
      if (CategoryIsA(parent->category, kMeasurementCategory) || CategoryIsA(parent->category, kAnalyticMeasureCategory)) {
        only = parent;
        ++found;
      }
    }
    if (found == 1) object = only;
  }
  // This also applies to a parent picked just above: a merged text around one such measure ends up
  // headed by the label of that measure's first parent.
  if (CategoryIsA(object->category, kAnalyticMeasureCategory) && !CategoryIsA(object->category, kFunctionCategory) &&
      ObjectParent(object, 0) != nullptr) {
    object = ObjectParent(object, 0);
  }
  MarkupNode* heading = ObjectLabelMarkup(object, nullptr, kLabelAlone, false);
  if (heading != nullptr && IsIterationTable(table)) SubscriptByLevel(heading);
  return heading;
}

// Touches empty headings only, so existing ones survive. A heading that cannot be made stays empty
// and is tried again at the next update. The answer tells the caller to lay the table out.
bool FillTableHeadings(ObjectRecord* table) {
  TableRecord* data = TableData(table);
  if (!TableUsable(data) || data->rows < 2) return false;
  bool filled = false;
  for (std::int32_t c = 1; c < data->columns; ++c) {
    if (Cell(data, 1, c).markup != nullptr) continue;
    MarkupNode* heading = TableColumnHeading(table, c);
    if (heading == nullptr) continue;
    SetTableCell(table, 1, c, heading);
    filled = true;
  }
  return filled;
}

namespace {

bool AutomaticEntryDue(const TableRecord* data) { return data->autoCount > 0 && DeadlinePassed(data->autoDeadline); }

// Keeps the last row's cells in step with the column objects; an entry that is due is added
// instead as soon as some value changed. Answers whether the layout changed, and sets *add.
bool RefreshLastRow(ObjectRecord* table, bool due, bool* add) {
  // Relies on the heading cells' measure field, which holds no size in row 1 but the change stamp
  // of the value last written in that column.
  TableRecord* data = TableData(table);
  bool changed = false;
  const std::int32_t last = data->rows - 1;
  for (std::int32_t c = 1; c < data->columns; ++c) {
    ObjectRecord* object = ColumnObject(table, c);
    if (object == nullptr) continue;
    TableCell& heading = Cell(data, 1, c);
    // A stored stamp of 7 against an object's 8 means the value changed. An empty cell counts as
    // stale too, which is how a newly added row gets filled.
    const bool stale = static_cast<std::uint32_t>(heading.measure) != object->changeStamp ||
                       Cell(data, last, c).markup == nullptr;
    if (!stale) continue;
    // Leaves before the stale cell is touched, so the last row keeps its old values as a finished
    // entry and the current ones go into the new row.
    if (due) {
      *add = true;
      return changed;
    }
    heading.measure = static_cast<std::int32_t>(object->changeStamp);
    changed = SetTableCell(table, last, c, ValueCellMarkup(object)) || changed;
  }
  return changed;
}

// One more row in use, the room growing when needed; the table is unchanged when memory runs out
// (kResultOutOfMemory) or a value table already holds as many rows as it can save (kTableFull).
[[nodiscard]] ResultCode GrowTableRows(ObjectRecord* table) {
  // A row within the room needs no clearing: RemoveLastTableRow leaves the cells it gives up
  // empty.
  TableRecord* data = TableData(table);
  if (table->constructionIndex == ValueTableConstruction && data->rows >= kMostValueTableRows) return kTableFull;
  if (data->rows < data->rowsAllocated) {
    ++data->rows;
    return kResultSuccess;
  }
  // The room grows by half the rows in use, at least kRowGrowth, so that a long automatically
  // filled table copies its cells a logarithmic number of times, not once every few rows.
  const std::int32_t growth = std::max(kRowGrowth, data->rows / 2);
  // Tested before the addition, which could overflow. A full table of 12 rows grows by 10, one of
  // 40 rows by 20.
  if (data->rowsAllocated > 0x7FFFFFFF - growth) return kResultOutOfMemory;
  std::int32_t room = data->rowsAllocated + growth;
  // The cap still leaves at least one more row, since a table already at the limit was refused
  // above.
  if (table->constructionIndex == ValueTableConstruction) room = std::min(room, kMostValueTableRows);
  if (!ResizeTableCells(table, room, data->columns)) return kResultOutOfMemory;
  ++data->rows;
  return kResultSuccess;
}

// The new last row is empty, so an update with tracking forced on fills it with the current values.
void FillNewLastRow(ObjectRecord* table) {
  TableRecord* data = TableData(table);
  // The caller's tracking choice is set aside for the length of the update and restored, so adding
  // a row does not switch tracking on.
  const std::uint32_t tracking = data->tracksLastRow;
  data->tracksLastRow = 1;
  UpdateObjectAndRedraw(table);
  data->tracksLastRow = tracking;
}

// Automatic entries that could not be added: the entries still to come are given up, and the
// person is told why once, when the program is next idle (not in the middle of the recompute of
// a drag or an animation's tick, which add them).
void GiveUpAutomaticEntries(TableRecord* data, ResultCode why) {
  data->autoCount = 0;
  AlertByCodeAtIdle(why);
}

// The central update of a value table. It may call itself once through AddTableRow; by then the
// table has at least three rows and no automatic entry is due, so the inner run just fills the new
// row.
void UpdateValueTableSlot(ObjectRecord* table, ObjectRecord**) {
  TableRecord* data = TableData(table);
  const bool due = AutomaticEntryDue(data);
  table->defined = 1;
  if (!TableUsable(data)) return;
  // Nobody sees or uses the table, so the work is saved, unless automatic entries must still be
  // recorded.
  if (IsHiddenUnreferenced(table) && data->autoCount == 0) return;
  bool changed = FillTableHeadings(table);
  // With fewer than three rows there is no entry yet, and the first one is added without waiting
  // for a deadline.
  bool add = data->rows < 3;
  if (!add && (data->tracksLastRow != 0 || due)) changed = RefreshLastRow(table, due, &add) || changed;
  if (add) {
    const std::int32_t remaining = data->autoCount;
    // Zero keeps the nested update from finding an entry due and adding yet another row.
    data->autoCount = 0;
    const ResultCode added = AddTableRow(table);
    // A row added here uses up one of the automatic entries, even if it was added because the
    // table had none. With 5 to come, 4 are left.
    data->autoCount = remaining > 0 ? remaining - 1 : remaining;
    // An entry refused, or a table that has just become full, takes none of the automatic ones
    // still to come: they are given up, and told once.
    if (added != kResultSuccess && remaining > 0) {
      GiveUpAutomaticEntries(data, added);
    } else if (data->autoCount > 0 && table->constructionIndex == ValueTableConstruction &&
               data->rows >= kMostValueTableRows) {
      GiveUpAutomaticEntries(data, kTableFull);
    }
    // The interval counts from the moment the entry was taken, so a late entry does not bring the
    // next one sooner.
    if (data->autoCount > 0) DeadlineStart(&data->autoDeadline, static_cast<std::uint32_t>(data->autoInterval));
    // After a success the nested update has already laid the table out; after a refusal it is done
    // here.
    changed = changed || added != kResultSuccess;
  }
  if (changed) {
    RelayoutTable(table);
  } else {
    FitTableBounds(table);
  }
}

void UpdateIterationTableSlot(ObjectRecord* table, ObjectRecord**) {
  TableRecord* data = TableData(table);
  // Without a row below the headings there is nothing to show, so the table becomes undefined. Its
  // entries are not filled here but by SetIterationRowSlot.
  if (!TableUsable(data) || data->rows <= 2) {
    table->defined = 0;
    return;
  }
  table->defined = 1;
  if (FillTableHeadings(table)) {
    RelayoutTable(table);
  } else {
    FitTableBounds(table);
  }
}

// Writes the current values of the column objects into the row of one image: image 0 goes to row
// 2. It must be called while the objects hold the values of that image.
void SetIterationRowSlot(ObjectRecord* table, std::int32_t imageIndex, std::int32_t level) {
  TableRecord* data = TableData(table);
  if (!TableUsable(data) || data->rowsAllocated < 3 || imageIndex < 0) return;
  std::int32_t row = imageIndex + kFirstEntryRow;
  bool changed = false;
  // A full iteration table keeps its last two rows for "..." and the last image.
  if (row >= data->rowsAllocated && data->rowsAllocated == kMostIterationTableRows) {
    const std::int32_t ellipsisRow = kMostIterationTableRows - 2;
    // True for exactly one image, the first that no longer fits, so the dots are written once.
    // They replace the image that stood in the last but one row.
    if (row == data->rowsAllocated) {
      for (std::int32_t c = 1; c < data->columns; ++c) {
        changed = SetTableCell(table, ellipsisRow, c, IndexedTextMarkup(kEllipsisItem)) || changed;
      }
    }
    // Images between the first that does not fit and the last are dropped; just the last,
    // recognised by iterationRows, goes on to the bottom row.
    if (imageIndex + 1 != data->iterationRows) {
      if (changed) {
        InvalidateObject(table);
        FitTableBounds(table);
      }
      return;
    }
    row = kMostIterationTableRows - 1;
  }
  // Also catches images beyond the room of a table smaller than the limit.
  if (row >= data->rows) return;
  char levelText[16];
  std::snprintf(levelText, sizeof levelText, "%i", level);
  changed = SetTableCell(table, row, 1, PlainMarkup(levelText)) || changed;
  for (std::int32_t c = 2; c < data->columns; ++c) {
    changed = SetTableCell(table, row, c, ValueCellMarkup(ColumnObject(table, c))) || changed;
  }
  // Invalidated twice when the size changes: first with the old bounds, then with the new ones, so
  // that a shrinking table leaves no remains on screen.
  InvalidateObject(table);
  if (changed) {
    FitTableBounds(table);
    InvalidateObject(table);
  }
}

// Builds the record in one of three ways: an iteration table sized by its rule, a value table
// taking over stored cells, or a new, empty value table. False means the cells of a value table
// could not be allocated.
bool InitTableSlot(ObjectRecord* table, TableSettings* settings) {
  TableRecord* data = TableData(table);
  std::memset(data, 0, sizeof *data);
  // The extra column is column 0 with the row heights. The count fits both kinds, because the
  // level column of an iteration table stands in for the rule.
  const auto columns = static_cast<std::int32_t>(PointerListLength(table->parents)) + 1;
  ShortPoint position{0, 0};
  const std::int32_t mode = CurrentSketch != nullptr ? CurrentSketch->creationMode : 0;
  if (IsIterationTable(table)) {
    // A stored iteration table keeps its place; its rule fills its rows again.
    if (settings != nullptr) {
      position = ShortPoint{settings->left, settings->top};
      data->tracksLastRow = settings->tracksLastRow != 0 ? 1 : 0;
      InitTable(nullptr, settings);
    }
    if (settings == nullptr || mode == 5) PlaceNewCaption(&position, kTableClass);
    const ObjectRecord* rule = ObjectParent(table, 0);
    const std::uint32_t images = rule != nullptr && rule->objectClass == kIterationRuleClass
                                     ? IterationData(rule)->imageCount
                                     : 0;
    // Five images give 8 rows. The sum is 64 bits wide so that a huge count reaches the cap
    // instead of wrapping.
    const std::int64_t wanted = std::int64_t{images} + 3;
    const std::int32_t rows = wanted < kMostIterationTableRows ? static_cast<std::int32_t>(wanted) : kMostIterationTableRows;
    // A failed allocation is no error here: rows stays 0, the table is not usable, and its update
    // marks it undefined.
    if (ResizeTableCells(table, rows, columns)) data->rows = rows;
    data->columns = columns;
  } else if (settings != nullptr) {
    data->rows = settings->rows;
    data->rowsAllocated = settings->rows;
    data->columns = settings->columns;
    data->cells = settings->cells;
    // The cells now belong to the table; clearing the pointer keeps the owner of the settings from
    // freeing them too.
    settings->cells = nullptr;
    // Every table has its heading row: a stored one without it is grown to two rows. A stored
    // table with other columns than its parents keeps the cells that fit them.
    if (data->cells == nullptr) data->rowsAllocated = 0;
    if (data->rows < 2 || data->cells == nullptr || data->columns != columns) {
      const std::int32_t rows = data->rows < 2 ? 2 : data->rows;
      if (!ResizeTableCells(table, rows, columns)) return false;
      data->rows = rows;
    }
    // In these modes the stored headings are thrown away, and the next update makes new ones from
    // the table's present parents.
    if (data->rows > 1 && (mode == 5 || mode == 6)) {
      for (std::int32_t c = 1; c < columns; ++c) {
        if (Cell(data, 1, c).markup != nullptr) MarkupNodeFree(Cell(data, 1, c).markup);
        Cell(data, 1, c) = TableCell{nullptr, 0};
      }
    }
    position = ShortPoint{settings->left, settings->top};
    if (mode == 5) PlaceNewCaption(&position, kTableClass);
    data->tracksLastRow = settings->tracksLastRow != 0 ? 1 : 0;
  } else {
    if (!ResizeTableCells(table, kValueTableRoom, columns)) return false;
    // Just widths and headings; the first update sees fewer than three rows and adds the first
    // entry.
    data->rows = 2;
    PlaceNewCaption(&position, kTableClass);
    data->tracksLastRow = 1;
  }
  data->autoCount = 0;
  data->autoInterval = kDefaultAutoInterval;
  data->iterationRows = 0;
  // A table has its block from its creation.
  if (LabelRecord* own = MutableObjectLabel(table)) own->level = kTableLabelLevel;
  // An empty box at the position: FitTableBounds derives right and bottom from left and top, so
  // these must be set first.
  table->bounds = ShortRect{position.h, position.v, position.h, position.v};
  FitTableBounds(table);
  return true;
}

void TextRefreshSlot(ObjectRecord* table) { RelayoutTable(table); }

// Draws at another scale by moving the table's real bounds for a moment, laying it out, drawing
// and putting everything back. The layout runs even when no draw routine is installed.
void ScaledDrawSlot(DrawingPort* port, ObjectRecord* table) {
  const ShortRect saved = table->bounds;
  // Rounds halves away from zero: 10 at scale 1.25 is 12.5 and gives 13, and -12.5 gives -13. The
  // limits come before the cast, since a value outside 16 bits has no defined result there.
  auto scaled = [](std::int16_t v, double offset) {
    double s = (v + offset) * ScaledDrawing.scale;
    s = s < 0 ? s - 0.5 : s + 0.5;
    if (s > kFarthest) s = kFarthest;
    if (s < -kFarthest) s = -kFarthest;
    return static_cast<std::int16_t>(s);
  };
  table->bounds.left = scaled(saved.left, ScaledDrawing.origin.h);
  table->bounds.top = scaled(saved.top, ScaledDrawing.origin.v);
  RelayoutTable(table);
  const DrawRoutine draw = InstalledClassDrawRoutines(kTableClass).draw;
  if (draw != nullptr) draw(port, table);
  table->bounds = saved;
  // The cells still carry the layout of the scaled drawing, so restoring the bounds alone would
  // not be enough.
  RelayoutTable(table);
}

void TranslateTextsSlot(ObjectRecord* table, std::int32_t fromPlatform, std::int32_t toPlatform) {
  TableRecord* data = TableData(table);
  bool changed = false;
  if (TableUsable(data)) {
    for (std::int32_t r = 1; r < data->rows; ++r) {
      for (std::int32_t c = 1; c < data->columns; ++c) {
        MarkupNode* markup = Cell(data, r, c).markup;
        if (markup != nullptr && TranslateMarkupText(markup, fromPlatform, toPlatform)) changed = true;
      }
    }
  }
  // One layout at the end serves all translated cells. The table's own label is translated in any
  // case, even when there are no usable cells.
  if (changed) RelayoutTable(table);
  TranslateLabelText(table, fromPlatform, toPlatform);
}

void SetTextStyleSlot(ObjectRecord* table, const TextStyle* style, std::uint16_t styleExtra) {
  // The old area is invalidated before the style changes, because the new one may give a smaller
  // table.
  InvalidateObject(table);
  if (TextStyleBlock* own = MutableObjectTextStyle(table)) {
    own->style = *style;
    own->fontSlot = styleExtra;
  }
  RelayoutTable(table);
  InvalidateObject(table);
}

// Empties the headings and lets the update make them again, since FillTableHeadings skips those
// that are there.
void RefreshHeadingsSlot(ObjectRecord* table) {
  TableRecord* data = TableData(table);
  if (!TableUsable(data) || data->rows < 2) return;
  for (std::int32_t c = 1; c < data->columns; ++c) {
    TableCell& heading = Cell(data, 1, c);
    if (heading.markup != nullptr) MarkupNodeFree(heading.markup);
    // The measure is left as it is: it holds the change stamp, and resetting it would make
    // unchanged values look stale.
    heading.markup = nullptr;
  }
  // Automatic entries wait: a heading refresh is no moment to take an entry.
  const std::int32_t remaining = data->autoCount;
  data->autoCount = 0;
  UpdateObjectAndRedraw(table);
  data->autoCount = remaining;
}

// Filled by position, so the order must follow the fields of TableClassRoutines.
const TableClassRoutines kRoutines = {
    InitTableSlot,       TransferTableStreamRecord, TextRefreshSlot,    ScaledDrawSlot,     UpdateValueTableSlot,
    UpdateIterationTableSlot, SetIterationRowSlot,  TranslateTextsSlot, SetTextStyleSlot,   RefreshHeadingsSlot,
};
const TableClassRoutines* SavedRoutines = nullptr;
CORE_STATE(SavedRoutines);

}  // namespace

// On failure nothing is filled and the table stays as it was. On success the former last row
// stands as a finished entry.
ResultCode AddTableRow(ObjectRecord* table) {
  const ResultCode grown = GrowTableRows(table);
  if (grown != kResultSuccess) return grown;
  FillNewLastRow(table);
  return kResultSuccess;
}

ResultCode AddTableEntry(ObjectRecord* table) {
  // Asked before the row is added: going from 3 to 4 rows is what makes an entry removable, and
  // afterwards the difference could not be seen.
  if (!TableHasRemovableEntry(table)) MarkCommandGroupDirty(kTableCommandGroup);
  return AddTableRow(table);
}

// Widths, headings and one entry make three rows, so the last remaining entry cannot be removed.
bool TableHasRemovableEntry(const ObjectRecord* table) { return TableData(table)->rows > 3; }

// A beep stands for a step that does not apply and still counts as success; an error code can come
// from adding alone.
ResultCode StepTableEntries(ObjectRecord* table, bool add) {
  if (table->constructionIndex != ValueTableConstruction) {
    SystemBeep();
  } else if (add) {
    return AddTableEntry(table);
  } else if (!TableHasRemovableEntry(table) || !RemoveTableEntry(table)) {
    SystemBeep();
  }
  return kResultSuccess;
}

namespace {

void RemoveLastTableRow(ObjectRecord* table) {
  TableRecord* data = TableData(table);
  const std::int32_t last = data->rows - 1;
  // Row 0 must stay, as it holds the column widths.
  if (last < 1) return;
  for (std::int32_t c = 0; c < data->columns; ++c) {
    TableCell& cell = Cell(data, last, c);
    if (cell.markup != nullptr) MarkupNodeFree(cell.markup);
    cell = TableCell{nullptr, 0};
  }
  --data->rows;
  CellMeasure measure(table);
  // The lost row may have held the widest cell of a column, so the widths are measured again. The
  // other heights do not depend on it.
  for (std::int32_t c = 1; c < data->columns; ++c) FitColumn(data, c, measure);
}

}  // namespace

bool RemoveTableEntry(ObjectRecord* table) {
  TableRecord* data = TableData(table);
  if (data->rows < 4) return false;
  InvalidateObject(table);
  const std::int32_t remaining = data->autoCount;
  // Held at zero so that the update that refills the tracked row does not add an automatic entry
  // in the middle of a removal.
  data->autoCount = 0;
  RemoveLastTableRow(table);
  if (data->tracksLastRow != 0) {
    // The tracked row goes with the last entry and comes back, refilled by the update.
    RemoveLastTableRow(table);
    // With 5 rows, the two removals leave 3 and this makes 4, the last of them empty and ready for
    // the current values.
    ++data->rows;  // within the room the two rows left
    FillNewLastRow(table);
  } else {
    FitTableBounds(table);
    InvalidateObject(table);
  }
  data->autoCount = remaining;
  // Automatic entries wait a full interval after a removal.
  if (data->autoCount > 0) DeadlineStart(&data->autoDeadline, static_cast<std::uint32_t>(data->autoInterval));
  if (!TableHasRemovableEntry(table)) MarkCommandGroupDirty(kTableCommandGroup);
  return true;
}

// The update follows at once, so switching tracking on brings the last row up to date; switching
// it off leaves the values as they stand.
void SetTableTracksLastRow(ObjectRecord* table, bool on) {
  TableData(table)->tracksLastRow = on ? 1 : 0;
  UpdateObjectAndRedraw(table);
}

// A count of zero or less stops automatic entries; an interval of zero or less becomes the
// default. The first entry comes after one interval, not at once.
void StartAutomaticTableEntries(ObjectRecord* table, std::int32_t count, std::int32_t interval) {
  TableRecord* data = TableData(table);
  data->autoCount = count > 0 ? count : 0;
  data->autoInterval = interval > 0 ? interval : kDefaultAutoInterval;
  DeadlineStart(&data->autoDeadline, static_cast<std::uint32_t>(data->autoInterval));
}

std::int32_t NumericPrefixLength(const char* text, std::int32_t length) {
  static constexpr char kNumberCharacters[] = "01234567890.-^,*+e";
  // The terminator is excluded by hand, because strchr would find it at the end of the list.
  auto isNumberCharacter = [](char c) { return c != '\0' && std::strchr(kNumberCharacters, c) != nullptr; };
  if (length <= 0 || !isNumberCharacter(text[0])) return 0;
  std::int32_t i = 1;
  while (i < length && isNumberCharacter(text[i])) ++i;
  return i;
}

bool ParseCellNumber(ObjectRecord* table, std::int32_t row, std::int32_t column, double* value) {
  const TableCell* cell = TableCellAt(table, row, column);
  if (cell == nullptr || cell->markup == nullptr) return false;
  const MarkupWriteOptions options{nullptr, nullptr, kMarkupWritePlainText};
  const std::int32_t length = MarkupSerialize(cell->markup, nullptr, &options);
  // The length is asked for first, so the text is sure to fit the buffer; longer cells are not
  // taken for numbers.
  if (length <= 0 || length >= kLongestNumericCell) return false;
  char text[kLongestNumericCell + 1];
  MarkupSerialize(cell->markup, text, &options);
  const std::int32_t prefix = NumericPrefixLength(text, length);
  if (prefix == 0) return false;
  // Cuts off a unit or other trailing text, so "12.5 cm" is evaluated as "12.5".
  text[prefix] = '\0';
  return EvaluateNumberText(text, value) != 0;
}

// Starts below the headings, whose text may well begin with a digit, and stops at the first
// number.
bool ColumnHasNumericCell(ObjectRecord* table, std::int32_t column) {
  const TableRecord* data = TableData(table);
  double value = 0;
  for (std::int32_t r = kFirstEntryRow; r < data->rows; ++r) {
    if (ParseCellNumber(table, r, column, &value)) return true;
  }
  return false;
}

// Keeps what the call returns for UninstallTableClass to put back, so the two must be called in
// pairs; a second install in between would overwrite it.
void InstallTableClass() { SavedRoutines = SetTableClassRoutines(&kRoutines); }

void UninstallTableClass() {
  SetTableClassRoutines(SavedRoutines);
  SavedRoutines = nullptr;
}
