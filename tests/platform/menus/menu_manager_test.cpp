// The menu manager over the real command bindings: the built-in description, damaged ones, the
// command keys and texts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/memory.h"
#include "core/model/documents/document_menus.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/sketch/command_groups.h"
#include "core/services/core_built_menus.h"
#include "core/services/menus.h"
#include "core/tools/commands/menu_bindings.h"
#include "platform/menus/core_built_menus.h"
#include "platform/menus/menu_manager.h"
#include "resources/core_menu_description.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

// Ids of the chosen commands, oldest first. Both RecordChoice and FilledDropDown::Choose append
// here, and each new MenuFrame empties it.
std::vector<std::int32_t> Chosen;
void RecordChoice(std::int32_t id) { Chosen.push_back(id); }

// A frame's base menu with the manager started over it; the bindings start empty.
struct MenuFrame {
  // The application has to exist before the QMenuBar, as Qt widgets cannot be made without one.
  // The bindings outlive a single test, so they are emptied before the manager starts over the
  // freshly loaded base menu.
  MenuFrame() {
    UseInstalledFonts();
    InitCoreMemory(nullptr);
    FreeMenuBindings();
    bar = std::make_unique<QMenuBar>();
    LoadBaseMenu(bar.get());
    SetMenuManagerFrame(bar.get(), {{kAcceleratorVirtualKey | kAcceleratorControl, 'N', 57600}}, RecordChoice);
    StartMenuManager();
    Chosen.clear();
  }
  // Members are destroyed after this body, so the manager is stopped and lets go of the bar while
  // the bar still exists.
  ~MenuFrame() {
    StopMenuManager();
    SetMenuManagerFrame(nullptr, {}, nullptr);
    FreeMenuBindings();
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (QAction* action : bar->actions()) titles.push_back(action->text().toStdString());
    return titles;
  }
  // Titles are compared with their mnemonic ampersand, so callers pass "&File" and not "File". The
  // answer is null when no title matches.
  QMenu* Menu(const char* title) const {
    for (QAction* action : bar->actions()) {
      if (action->text() == QLatin1String(title)) return action->menu();
    }
    return nullptr;
  }
  // The item of a command row.
  static QAction* ItemOfRow(int row) { return CoreMenuItemOfRow(row); }
  std::unique_ptr<QMenuBar> bar;
};

// A copy, so that a test can damage its bytes without touching the built-in description.
std::vector<std::uint8_t> DefaultBytes() {
  return std::vector<std::uint8_t>(DefaultCoreMenuDescription(),
                                   DefaultCoreMenuDescription() + DefaultCoreMenuDescriptionSize());
}

// The description is a run of 16-bit words, low byte first, and word is an index of words, not
// bytes: word 1 lies in bytes 2 and 3, where 0x0B 0x00 reads as 11. The caller keeps the index
// inside the vector.
std::uint16_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t word) {
  return static_cast<std::uint16_t>(bytes[2 * word] | (bytes[2 * word + 1] << 8));
}

// The reverse of WordAt: 500 is 0x01F4 and is written as 0xF4 0x01.
void SetWord(std::vector<std::uint8_t>* bytes, std::size_t word, std::uint16_t value) {
  (*bytes)[2 * word] = static_cast<std::uint8_t>(value & 0xFF);
  (*bytes)[2 * word + 1] = static_cast<std::uint8_t>(value >> 8);
}

const std::vector<std::string> kBaseTitles = {"&File", "&Edit", "&Display", "&Window", "&Help"};
const std::vector<std::string> kBuiltTitles = {"&File",    "&Edit",    "&Display", "&Construct", "&Transform",
                                               "&Measure", "&Graph",   "&Window",  "&Help"};

}  // namespace

TEST(CoreMenus, TheBuiltInDescriptionBuildsSevenMenusWithEveryCommandButTheSevenLeftOut) {
  MenuFrame frame;
  const std::vector<std::uint8_t> bytes = DefaultBytes();
  EXPECT_EQ(WordAt(bytes, 1), 11) << "menus";
  EXPECT_EQ(WordAt(bytes, 2), 146) << "bindings to reserve";
  // In this description the last word equals the two counts above added together, 11 + 146 = 157.
  EXPECT_EQ(WordAt(bytes, bytes.size() / 2 - 1), 157) << "check word";
  // The record begins at word 3 with its own length in bytes. The 8 bytes outside it are the three
  // header words before it, 6 bytes, and the check word after it, 2 bytes.
  EXPECT_EQ(WordAt(bytes, 3), bytes.size() - 8) << "the menu bar's record runs up to the check word";

  ASSERT_EQ(BuildCoreMenus(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(frame.Titles(), kBuiltTitles) << "four new menus at positions 3 to 6";
  // The 7 are the rows listed in the next loop, which must have no item at all. The loop after
  // that samples rows that must have one.
  EXPECT_EQ(InsertedCommandItemCount(), kCommandRowCount - 7);
  for (int row : {kMarkRow, kDeleteRow, kAboutRow, kGeometricSlopeRow, kLengthOrDistanceRow,
                  kPerimeterOrCircumferenceRow, kAngleOrArcAngleRow}) {
    EXPECT_EQ(frame.ItemOfRow(row), nullptr) << "row " << row;
  }
  for (int row : {kPointOnObjectRow, kNewSketchRow, kUndoRow, kPlotFunctionRow, kCloseRow, kRemoveTableDataRow}) {
    EXPECT_NE(frame.ItemOfRow(row), nullptr) << "row " << row;
  }
  EXPECT_EQ(frame.Menu("&File")->actions().front(), frame.ItemOfRow(kNewSketchRow)) << "the base menu's separator went";
  // The submenus of Edit, Display and Graph, and the colour menu with its 16 swatches.
  QMenu* display = frame.Menu("&Display");
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->actions()[0]->text(), "&Line Width");
  QMenu* color = display->actions()[1]->menu();
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(display->actions()[1]->text(), "&Color");
  EXPECT_EQ(color->actions().size(), 16 + 3) << "the swatches, a separator, Parametric and Other";
  EXPECT_EQ(color->actions()[0]->data().toInt(), kIdFirstColorSwatch);
  // The separate colour popup holds the swatches alone, without the three further entries of the
  // Color submenu.
  EXPECT_EQ(GetColorPopupMenu()->actions().size(), 16);

  // Building again replaces the items instead of adding to them.
  ASSERT_EQ(BuildCoreMenus(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(frame.Titles(), kBuiltTitles);
  EXPECT_EQ(InsertedCommandItemCount(), kCommandRowCount - 7);
}

TEST(CoreMenus, ADamagedDescriptionIsRejectedWholeAndLeavesTheBaseMenu) {
  // The damage is a plain function pointer, which the lambdas below convert to because they
  // capture nothing.
  struct Case {
    const char* what;
    void (*damage)(std::vector<std::uint8_t>*);
  };
  const Case cases[] = {
      {"check word off by one", [](std::vector<std::uint8_t>* b) { SetWord(b, b->size() / 2 - 1, 158); }},
      {"cut inside a record", [](std::vector<std::uint8_t>* b) { b->resize(b->size() / 2); }},
      {"no check word", [](std::vector<std::uint8_t>* b) { b->resize(b->size() - 2); }},
      {"header not beginning with 0", [](std::vector<std::uint8_t>* b) { SetWord(b, 0, 1); }},
      {"an item count past the end", [](std::vector<std::uint8_t>* b) { SetWord(b, 4, 500); }},
      {"empty", [](std::vector<std::uint8_t>* b) { b->clear(); }},
  };
  for (const Case& c : cases) {
    // A new frame for each case, so that the base titles checked below cannot be left over from,
    // or spoiled by, the case before.
    MenuFrame frame;
    std::vector<std::uint8_t> bytes = DefaultBytes();
    c.damage(&bytes);
    // 4 means the description was refused. The three checks after it show that nothing was built
    // before the damage was noticed, even where the damage lies at the very end, as with the check
    // word.
    EXPECT_EQ(BuildCoreMenus(bytes.data(), bytes.size()), 4) << c.what;
    EXPECT_EQ(frame.Titles(), kBaseTitles) << c.what;
    EXPECT_EQ(InsertedCommandItemCount(), 0) << c.what;
    EXPECT_EQ(frame.ItemOfRow(kNewSketchRow), nullptr) << c.what;
  }
}

TEST(CoreMenus, UnknownCommandNumbersAreSkippedAndTheRestIsBuilt) {
  MenuFrame frame;
  std::vector<std::uint8_t> bytes = DefaultBytes();
  // The File menu's first item (New Sketch) becomes number 85, which names no row.
  const std::size_t newSketch = 3 + 6 + 8;
  // Guards the fixed position: word 17 must hold New Sketch, number 22 with the top bit set
  // (0x8016), before it is overwritten. If the description is rearranged, the test stops here
  // instead of damaging some other word.
  ASSERT_EQ(WordAt(bytes, newSketch), 0x8000 + 22);
  SetWord(&bytes, newSketch, 0x8000 + 85);
  // 2 reports a build that skipped something, as distinct from 0 for a complete one and 4 for a
  // refused one.
  EXPECT_EQ(BuildCoreMenus(bytes.data(), bytes.size()), 2);
  EXPECT_EQ(frame.ItemOfRow(kNewSketchRow), nullptr);
  EXPECT_NE(frame.ItemOfRow(kOpenRow), nullptr);
  // Eight are missing: the seven that are left out anyway and New Sketch.
  EXPECT_EQ(InsertedCommandItemCount(), kCommandRowCount - 8);
}

TEST(CoreMenus, ADocumentsOwnBrokenMenusFallBackToTheBuiltInOnes) {
  MenuFrame frame;
  DocumentRecord* document = nullptr;
  ASSERT_EQ(NewDocumentRecord(&document, nullptr), 0);
  std::vector<std::uint8_t> own = DefaultBytes();
  // Only the check word is spoiled, which is enough to have the document's whole description
  // refused.
  SetWord(&own, own.size() / 2 - 1, 1);
  ASSERT_EQ(AddKeptBlock(document, own.data(), static_cast<std::uint32_t>(own.size())), 0);
  // The answer is still 0, because the built-in menus were installed in place of the broken ones.
  EXPECT_EQ(InstallDocumentMenus(document, false), 0);
  EXPECT_EQ(frame.Titles(), kBuiltTitles);
  EXPECT_NE(frame.ItemOfRow(kNewSketchRow), nullptr);
  // The next document without menus of its own builds the built-in ones, as a document's own
  // were tried last; then they stay in place, unless forced.
  EXPECT_EQ(InstallDocumentMenus(nullptr, false), 0);
  // 1 means the menus in place were kept and nothing was rebuilt.
  EXPECT_EQ(InstallDocumentMenus(nullptr, false), 1);
  EXPECT_EQ(InstallDocumentMenus(nullptr, true), 0);
  FreeDocumentRecord(document);
}

TEST(CommandKeys, KeyTextsAndTheKeysTheyStandFor) {
  MenuFrame frame;
  ASSERT_EQ(BuildCoreMenus(DefaultCoreMenuDescription(), DefaultCoreMenuDescriptionSize()), 0);
  FlushCommandStates();
  struct Case {
    int row;
    const char* keyText;
  };
  const Case cases[] = {
      {kMidpointRow, "\tCtrl+M"},          // an upper-case letter
      {kMarkCentreRow, "\tShift+Ctrl+F"},  // a lower-case letter
      {kClearRow, "\tDel"},                // "8"
      {kLabelRow, "\tAlt+/"},              // punctuation
  };
  // Only the end of the text is compared, since the command's name stands before the tab. Qt shows
  // what follows the tab in the menu's shortcut column.
  for (const Case& c : cases) {
    QAction* item = frame.ItemOfRow(c.row);
    ASSERT_NE(item, nullptr) << c.row;
    EXPECT_TRUE(item->text().endsWith(QLatin1String(c.keyText))) << c.row << " " << item->text().toStdString();
  }
  std::int32_t command = 0;
  // The letter is passed in upper case both times and the Shift argument tells the two commands
  // apart, although the binding of the shifted one is stored as a lower-case letter.
  ASSERT_TRUE(FindCtrlCommandKey('F', true, &command));
  EXPECT_EQ(command, frame.ItemOfRow(kMarkCentreRow)->data().toInt()) << "Shift+Ctrl+F: Mark Center";
  ASSERT_TRUE(FindCtrlCommandKey('F', false, &command));
  EXPECT_EQ(command, frame.ItemOfRow(kNewFunctionRow)->data().toInt()) << "Ctrl+F: New Function";
  EXPECT_FALSE(FindCtrlCommandKey('J', false, &command));
  ASSERT_TRUE(FindAltCommandKey('/', &command));
  EXPECT_EQ(command, frame.ItemOfRow(kLabelRow)->data().toInt());
  EXPECT_FALSE(FindAltCommandKey('M', &command)) << "letters are Ctrl keys";

  const std::vector<Accelerator>& table = MergedAccelerators();
  // Flags must match exactly, so an entry with an additional Shift does not count as the plain
  // Ctrl key.
  auto has = [&](std::uint8_t flags, std::uint16_t key, std::int32_t id) {
    for (const Accelerator& entry : table) {
      if (entry.flags == flags && entry.key == key && entry.command == id) return true;
    }
    return false;
  };
  const std::uint8_t ctrlKey = kAcceleratorVirtualKey | kAcceleratorNoInvert | kAcceleratorControl;
  EXPECT_TRUE(has(ctrlKey, kVirtualKeyDelete, frame.ItemOfRow(kClearRow)->data().toInt())) << "\"8\" is Ctrl+Delete";
  // The frame's own entry for this key had the id 57600 and lacked kAcceleratorNoInvert. The
  // merged table must hold one with New Sketch's id.
  EXPECT_TRUE(has(ctrlKey, 'N', frame.ItemOfRow(kNewSketchRow)->data().toInt())) << "the frame's Ctrl+N is taken over";
  EXPECT_TRUE(has(ctrlKey | kAcceleratorShift, 'Z', frame.ItemOfRow(kUndoRow)->data().toInt()))
      << "Undo's Shift variant (Undo All)";
  // Virtual key codes of letters equal their upper-case ASCII codes. The value of 'f', 0x66, is
  // the code of the numeric keypad's 6, so such an entry would answer to the wrong key.
  for (const Accelerator& entry : table) {
    EXPECT_NE(entry.key, 'f') << "lower-case keys are found by FindCtrlCommandKey, not by the table";
  }
}

// Binding numbers are the id less 0x9000, so the 0x2000 ids from 0x9000 to 0xAFFF give 0 to
// 0x1FFF. The ids just outside either end must be refused.
TEST(CoreMenus, TheCommandIdsOfTheBindings) {
  std::int32_t binding = -1;
  EXPECT_TRUE(MenuIdToBinding(0x9000, &binding));
  EXPECT_EQ(binding, 0);
  EXPECT_TRUE(MenuIdToBinding(0xAFFF, &binding));
  EXPECT_EQ(binding, 0x1FFF);
  EXPECT_FALSE(MenuIdToBinding(0x8FFF, &binding));
  EXPECT_FALSE(MenuIdToBinding(0xB000, &binding));
}

TEST(CoreMenus, AppendedTextsShowTheirAmpersands) {
  UseInstalledFonts();
  QMenu menu;
  // Qt takes a single ampersand in an action's text as a mnemonic mark and hides it, so it has to
  // be doubled to be seen.
  QAction* item = AppendMenuItemText(&menu, 1280, "Salt & Pepper");
  EXPECT_EQ(item->text(), "Salt && Pepper");
  EXPECT_EQ(item->data().toInt(), 1280);
  EXPECT_EQ(AppendMenuItemText(&menu, 1281, std::string(300, 'x'))->text().size(), 255) << "at most 255 characters";
}

TEST(CoreMenus, TheContextMenuRestsTheCursorOnItsAnchorAndStaysOnTheWorkArea) {
  struct Case {
    int cursorY, anchor, total;
    int top;
    bool shifted;
  };
  // Work area 0 to 1000.
  const Case cases[] = {
      {500, 100, 300, 400, false},  // the anchor item's middle under the cursor
      {50, 100, 300, 0, true},      // it would begin above the screen
      {900, 10, 300, 695, true},    // it would reach the bottom
  };
  // The top is the cursor less the anchor, 500 - 100 = 400, unless the menu would leave the work
  // area. 50 - 100 = -50 is raised to 0. 900 - 10 = 890 would end at 1190, so the menu moves up to
  // 695 and ends at 995, 5 short of the bottom.
  for (const Case& c : cases) {
    bool shifted = false;
    EXPECT_EQ(ContextMenuTop(c.cursorY, c.anchor, c.total, 0, 1000, &shifted), c.top) << c.cursorY;
    EXPECT_EQ(shifted, c.shifted) << c.cursorY;
  }
}

// The custom-tool drop-down as the core fills it: a heading, a separator, a checked tool and a
// submenu of more; the choice comes back with its id.
struct FilledDropDown {
  // The callbacks are static functions without a context argument, so what they learn is left in
  // static members. Each append runs only if those before it succeeded.
  static bool Build(std::uintptr_t menu) {
    std::int32_t counter = 1280;
    std::int32_t id = 0;
    bool built = AppendCoreMenuItem(menu, kCoreMenuHeading, "Tools & Things", false, false, &counter, nullptr);
    built = built && AppendCoreMenuItem(menu, kCoreMenuSeparator, nullptr, false, false, &counter, nullptr);
    built = built && AppendCoreMenuItem(menu, kCoreMenuCommand, "Square", true, false, &counter, &id);
    Ids.push_back(id);
    std::uintptr_t more = 0;
    // The submenu is filled with the same counter, so ids stay unique over the whole drop-down:
    // Square takes 1280 and Hexagon 1281.
    built = built && AppendCoreSubmenu(menu, &more, "More");
    built = built && AppendCoreMenuItem(more, kCoreMenuCommand, "Hexagon", false, false, &counter, &id);
    Ids.push_back(id);
    return built;
  }
  static void Choose(std::int32_t id, bool) { Chosen.push_back(id); }
  static void Release() { ++Released; }
  static std::vector<std::int32_t> Ids;
  static int Released;
};
std::vector<std::int32_t> FilledDropDown::Ids;
int FilledDropDown::Released = 0;

TEST(CoreMenus, TheCustomToolDropDownShowsWhatTheCoreAppendedAndHandsBackTheChoice) {
  MenuFrame frame;
  // Static members keep their values between runs in one process, for instance when the test is
  // repeated, so they are reset here.
  FilledDropDown::Ids.clear();
  FilledDropDown::Released = 0;
  std::vector<std::string> texts;
  std::vector<bool> enabled;
  // This has to be set up before the drop-down is shown, as the call below returns only with the
  // choice. The texts and states are collected while the popup exists and compared afterwards.
  ShownWindowWork choose("the custom tool drop-down", ActivePopupMenu, [&](QMenu* popup) {
    QAction* square = nullptr;
    for (QAction* item : popup->actions()) {
      texts.push_back(item->isSeparator() ? "-" : item->text().toStdString());
      enabled.push_back(item->isEnabled());
      if (item->text() == QLatin1String("Square")) square = item;
    }
    // The popup is closed before the item is triggered, so the choice has to be picked up even
    // when it arrives after the menu has gone.
    popup->close();
    if (square != nullptr) square->activate(QAction::Trigger);
  });
  const std::int32_t chosen = ShowCustomToolDropDown(
      QPoint(10, 10), CustomToolMenuSource{FilledDropDown::Build, FilledDropDown::Choose, FilledDropDown::Release});
  EXPECT_EQ(FilledDropDown::Ids, (std::vector<std::int32_t>{1280, 1281})) << "only the commands took ids";
  EXPECT_EQ(texts, (std::vector<std::string>{"Tools && Things", "-", "Square", "More"}));
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, true, true})) << "the heading is grayed";
  EXPECT_EQ(chosen, 1280);
  // A single entry shows that the choice was handed back once and not repeated through the frame's
  // RecordChoice.
  EXPECT_EQ(Chosen, (std::vector<std::int32_t>{1280}));
  EXPECT_EQ(FilledDropDown::Released, 1);
  std::int32_t id = 0;
  std::int32_t counter = 0;
  // No menu was ever given the handle 0x10, so the append has to fail without using the value as a
  // menu.
  EXPECT_FALSE(AppendCoreMenuItem(0x10, kCoreMenuCommand, "x", false, false, &counter, &id))
      << "a menu the manager does not know is left alone";
}
