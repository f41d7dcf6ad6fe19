/*
 * Builds a popup menu for one object from what ScriptViewRowMenuInfo allows, runs it, and turns
 * the chosen action into an answer for the caller or a write to the object. The action pointers
 * kept while the menu is built are the only link between an item and its meaning: the choice is
 * compared with them one after another. Items that do not apply leave their pointers null. All
 * writes go through one lambda, which reports an edit of the tool only when the value really
 * differs.
 */
#include "shell/script_view/script_row_menu.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <array>
#include <cstring>

#include "core/model/graph/object_labels.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/services/shell_commands.h"
#include "core/tools/custom_tools/script_view.h"
#include "core/foundation/colours.h"
#include "platform/winapi/qt_text.h"
#include "shell/dialogs/popup_menu_tracking.h"

namespace {

constexpr int kLabelLimit = 40;
constexpr int kSwatchSize = 14;

// The line styles the menu offers, in the object's style numbers.
struct LineWidthItem {
  const char* text;
  std::int32_t style;
};
constexpr std::array<LineWidthItem, 3> kLineWidths = {{
    {"&Dashed", 0},
    {"Thi&n", 1},
    {"Thic&k", 2},
}};

// The lowest byte of the packed colour is red, then green, then blue: 0x102030 gives red 0x30,
// green 0x20 and blue 0x10.
QColor QColorOf(PackedColor colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// The tool's sketch is made current while the core composes the text. Each ampersand is doubled
// because QMenu reads a single one as a shortcut mark: "A&B" would show as "AB" with B underlined.
QString TitleOf(ObjectRecord* object) {
  SketchRecord* tool = GetScriptViewTool(nullptr);
  CurrentSketchScope scope(tool);
  char text[kLabelLimit + 1] = {};
  (void)CategoryAndLabelText(object, 0, 0, text, sizeof text, true);  // cut to the menu's width
  return winapi::QStringFromCp1252(text, static_cast<qsizetype>(std::strlen(text))).replace('&', "&&");
}

}  // namespace

ScriptRowChoice RunScriptRowMenu(ObjectRecord* object, QPoint at) {
  const ScriptViewMenuInfo info = ScriptViewRowMenuInfo(object);
  QMenu menu;
  menu.addAction(TitleOf(object))->setEnabled(false);
  menu.addSeparator();
  std::array<QAction*, kLineWidths.size()> widths{};
  if (info.lineStyle) {
    QMenu* width = menu.addMenu("Line &Width");
    for (std::size_t i = 0; i < kLineWidths.size(); ++i) {
      widths[i] = width->addAction(kLineWidths[i].text);
      widths[i]->setCheckable(true);
      widths[i]->setChecked(object->style == kLineWidths[i].style);
    }
  }
  std::array<QAction*, kColorMenuColorCount> swatches{};
  QAction* other = nullptr;
  if (info.colour) {
    QMenu* colours = menu.addMenu("&Color");
    const PackedColor* offered = ActiveMenuColors();
    for (std::int32_t i = 0; i < kColorMenuColorCount; ++i) {
      QPixmap swatch(kSwatchSize, kSwatchSize);
      swatch.fill(QColorOf(offered[i]));
      swatches[static_cast<std::size_t>(i)] = colours->addAction(QIcon(swatch), QString());
      swatches[static_cast<std::size_t>(i)]->setCheckable(true);
      swatches[static_cast<std::size_t>(i)]->setChecked(offered[i] == object->colour);
    }
    colours->addSeparator();
    other = colours->addAction("&Other...");
  }
  QAction* trace = nullptr;
  if (info.trace) {
    trace = menu.addAction("T&race");
    trace->setCheckable(true);
    trace->setChecked(object->traceFlag != 0);
  }
  QAction* properties = nullptr;
  if (info.properties) properties = menu.addAction("Pr&operties...");
  if (info.properties || info.lineStyle || info.colour || info.trace) menu.addSeparator();
  QAction* pageSetup = menu.addAction("Pa&ge Setup...");
  QAction* print = menu.addAction("&Print...");

  QAction* chosen = TrackPopupMenu(menu, at);
  // This test must stay first. Pointers of omitted items are null too, so a dismissed menu would
  // otherwise match the first of them, such as Properties.
  if (chosen == nullptr) return ScriptRowChoice::kNone;
  if (chosen == properties) return ScriptRowChoice::kProperties;
  if (chosen == pageSetup) return ScriptRowChoice::kPageSetup;
  if (chosen == print) return ScriptRowChoice::kPrint;
  // Choosing the value the object already has answers kNone and reports no edit, so the caller has
  // nothing to refresh.
  const auto change = [](auto& field, auto value) {
    if (field == value) return ScriptRowChoice::kNone;
    field = value;
    ScriptViewToolEdited();
    return ScriptRowChoice::kChanged;
  };
  // The flag is written back as 0 or 1, whatever nonzero value it held before.
  if (chosen == trace) return change(object->traceFlag, static_cast<std::uint8_t>(object->traceFlag != 0 ? 0 : 1));
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (chosen == widths[i]) return change(object->style, kLineWidths[i].style);
  }
  for (std::int32_t i = 0; i < kColorMenuColorCount; ++i) {
    if (chosen == swatches[static_cast<std::size_t>(i)]) return change(object->colour, ActiveMenuColors()[i]);
  }
  // The picker starts from the object's present colour. If it returns false, the object stays as
  // it was and the function falls through to kNone.
  if (chosen == other) {
    std::uint32_t colour = object->colour;
    if (ChooseColorWithPicker(&colour)) return change(object->colour, colour);
  }
  return ScriptRowChoice::kNone;
}
