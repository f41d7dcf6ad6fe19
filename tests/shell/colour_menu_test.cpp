// The Display menu's Color submenu in the running program, as it is drawn: sixteen items of 40 by
// 16 pixels, each a swatch of its colour outlined in black, and a check mark beside the current
// colour only.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <vector>

#include "platform/menus/menu_manager.h"
#include "core/foundation/colours.h"
#include "shell/app/main_frame.h"
#include "core/model/sketch/object_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

QMenu* ColourMenu(CMainFrame* frame) {
  std::vector<QMenu*> menus;
  for (QAction* top : frame->menuBar()->actions()) {
    if (top->menu() != nullptr) menus.push_back(top->menu());
  }
  while (!menus.empty()) {
    QMenu* menu = menus.back();
    menus.pop_back();
    for (QAction* item : menu->actions()) {
      if (item->data().toInt() == kIdFirstColorSwatch) return menu;
      if (item->menu() != nullptr) menus.push_back(item->menu());
    }
  }
  return nullptr;
}

QColor Rgb(PackedColor colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// Whether any pixel of the area is darker than half grey.
bool HasDarkPixel(const QImage& image, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.rect().contains(x, y) && image.pixelColor(x, y).lightness() < 128) return true;
    }
  }
  return false;
}

TEST(ColourMenu, SwatchesFillTheirItemsAndOnlyTheCurrentColourIsChecked) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  QMenu* menu = ColourMenu(program.app.MainFrame());
  ASSERT_NE(menu, nullptr);
  constexpr int kCurrent = 3;
  const PackedColor* colours = ActiveMenuColors();
  SetColorMenuCurrentColor(&colours[kCurrent]);
  emit menu->aboutToShow();
  menu->adjustSize();
  const QImage image = menu->grab().toImage();
  int swatches = 0;
  for (QAction* item : menu->actions()) {
    const int index = item->data().toInt() - kIdFirstColorSwatch;
    if (index < 0 || index >= kColorMenuColorCount) continue;
    ++swatches;
    SCOPED_TRACE(index);
    const QRect box = menu->actionGeometry(item);
    EXPECT_EQ(box.height(), 16);
    EXPECT_GE(box.width(), 40);
    EXPECT_TRUE(item->text().isEmpty());
    // Inside the outline, the swatch's own colour; at its edge, black.
    const QPoint inside(box.left() + 12 + (box.width() - 16) / 2, box.center().y());
    const QColor shown = image.pixelColor(inside);
    EXPECT_EQ(shown.rgb() & 0xFFFFFF, Rgb(colours[index]).rgb() & 0xFFFFFF);
    EXPECT_EQ(image.pixelColor(box.left() + 12, box.center().y()).lightness(), 0) << "the black outline";
    // The check mark's cell at the item's left.
    const QRect check(box.left() + 1, box.top() + 3, 10, 10);
    EXPECT_EQ(HasDarkPixel(image, check), index == kCurrent);
  }
  EXPECT_EQ(swatches, kColorMenuColorCount);
  SetColorMenuCurrentColor(nullptr);
}

// The submenu marks the colour of the selected object, opened from the menu bar as a person opens
// it: a point coloured from it shows its colour checked the next time, and only that one.
TEST(ColourMenu, TheSelectedObjectsColourIsCheckedWhenTheMenuOpens) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  frame->show();
  SketchViewDriver view(program);
  view.ChooseTool(kToolPoint);
  view.Click({100, 100});
  view.ChooseTool(kToolTranslateArrow);
  view.Click({300, 300});
  view.Click({100, 100});
  ASSERT_EQ(view.PageObjects().size(), 1u);
  ObjectRecord* point = view.PageObjects().front();
  ASSERT_TRUE(IsSelected(point));
  QMenu* colours = ColourMenu(frame);
  ASSERT_NE(colours, nullptr);
  const auto swatch = [&](int index) {
    for (QAction* item : colours->actions()) {
      if (item->data().toInt() == kIdFirstColorSwatch + index) return item;
    }
    return static_cast<QAction*>(nullptr);
  };
  const auto openColours = [&] {
    QMenu* display = OpenFromMenuBar(frame, colours->menuAction());
    return display != nullptr ? OpenSubmenu(display, colours->menuAction()) : nullptr;
  };
  constexpr int kChosen = 6;
  ASSERT_EQ(openColours(), colours);
  ClickItem(colours, swatch(kChosen));
  ASSERT_TRUE(PumpUntil([&] { return !colours->isVisible(); }));
  CloseMenus();
  ASSERT_TRUE(SameRgb(point->colour, ActiveMenuColors()[kChosen])) << "the point took the colour";
  ASSERT_EQ(openColours(), colours);
  for (int index = 0; index < kColorMenuColorCount; ++index) {
    EXPECT_EQ(swatch(index)->isChecked(), index == kChosen) << index;
  }
  CloseMenus();
}

}  // namespace
