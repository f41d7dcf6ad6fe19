// The Iterate command in the running program: a point mapped to the midpoint towards an anchor,
// previewed while the dialog is open, "+" and "-" changing the depth, the rule built on Iterate
// as one undoable step; with a parameter selected first the depth follows the parameter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <functional>
#include <string>
#include <vector>

#include "core/expr/parameters.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_actions.h"
#include "core/tools/commands/iterate_command.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/undo/undo_command.h"
#include "shell/dialogs/iterate_dialog.h"
#include "shell/dialogs/iterate_mapping_table.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/shell/view/view_ink.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/program_objects.h"

namespace {

constexpr std::uint32_t kToDepth = 0x100;

void Type(QWidget* dialog, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(dialog, &press);
}

// The program over P, an anchor A, the segment PA and its midpoint M.
struct MidpointProgram {
  RunningProgram program;
  std::unique_ptr<SketchViewDriver> view;
  ObjectRecord* p = nullptr;
  ObjectRecord* midpoint = nullptr;

  MidpointProgram() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    view = std::make_unique<SketchViewDriver>(program);
    CurrentSketchScope scope(view->sketch);
    p = ProgramPoint(300, 100);
    ObjectRecord* a = ProgramPoint(100, 300);
    midpoint = ProgramObject(MidpointConstruction, {ProgramObject(SegmentThroughTwoPointsConstruction, {p, a})});
  }

  std::size_t ObjectCount() const { return view->PageObjects().size(); }
  void Select(std::initializer_list<ObjectRecord*> objects) {
    CurrentSketchScope scope(view->sketch);
    DeselectAll();
    for (ObjectRecord* object : objects) (void)SelectObject(object);  // the layer does not matter here
  }
  // The one rule of the sketch, or null.
  ObjectRecord* Rule() const {
    for (ObjectRecord* object : view->PageObjects()) {
      if (object->objectClass == kIterationRuleClass) return object;
    }
    return nullptr;
  }
  // Runs the command; while the dialog is up, work runs on it.
  void Run(const std::function<void()>& command, const std::function<void(IterateDialog*)>& work) {
    bool ran = false;
    ShownWindowWork dialogUp("the Iterate dialog", VisibleWindow<IterateDialog>, [&](IterateDialog* dialog) {
      ran = true;
      work(dialog);
    });
    CurrentSketchScope scope(view->sketch);
    command();
    EXPECT_TRUE(ran);
  }
};

IterateDialogRecord* RecordOf(IterateDialog* dialog) { return dialog->Record(); }
std::int64_t Depth(IterateDialog* dialog) { return RecordOf(dialog)->values[kIterateDepthValue].value.integer; }
std::string Prompt(IterateDialog* dialog) {
  return static_cast<const char*>(RecordOf(dialog)->values[kIteratePromptValue].value.pointer);
}

TEST(IterateDialog, MapsAPointToItsMidpointAndTheKeysChangeTheDepth) {
  MidpointProgram running;
  running.Select({running.p});
  ASSERT_TRUE(ReserveMenuBindings(1));
  const int binding = AddMenuBinding(MenuItemRef{0, 0, kIterateRow}, kIterateRow);
  const std::size_t before = running.ObjectCount();
  running.Run(
      [&] {
        FlushCommandStates();
        ASSERT_NE(GetMenuBindingState(binding).enable, 0);
        (void)ExecuteMenuBinding(binding);  // the dialog's outcome is checked below
      },
      [&](IterateDialog* dialog) {
        IterateDialogRecord* record = RecordOf(dialog);
        ASSERT_NE(record, nullptr);
        // Nothing named yet: no preview, Iterate disabled, the prompt for points.
        EXPECT_EQ(IterateDataOf(record)->preview, nullptr);
        EXPECT_FALSE(dialog->Control(kOkButtonId)->isEnabled());
        EXPECT_EQ(Prompt(dialog), "Click points in your sketch to map pre-images to destination images.");
        // The pre-image itself cannot be its image; the midpoint can.
        EXPECT_FALSE(IterateAcceptPick(record, running.p));
        ASSERT_TRUE(IterateAcceptPick(record, running.midpoint));
        // The person clicks the midpoint in the sketch.
        running.view->Move({200, 200});
        running.view->Click({200, 200});
        ObjectRecord* preview = IterateDataOf(record)->preview;
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(IterationData(preview)->depth, 3);
        EXPECT_TRUE(dialog->Control(kOkButtonId)->isEnabled());
        EXPECT_EQ(Prompt(dialog), "Number of iterations: 3.");
        const struct {
          int key;
          const char* text;
          std::int64_t depth;
        } steps[] = {{Qt::Key_Plus, "+", 4}, {Qt::Key_Plus, "+", 5}, {Qt::Key_Minus, "-", 4}, {Qt::Key_Plus, "+", 5}};
        for (const auto& step : steps) {
          Type(dialog, step.key, step.text);
          EXPECT_EQ(Depth(dialog), step.depth);
          ASSERT_NE(IterateDataOf(record)->preview, nullptr);
          EXPECT_EQ(IterationData(IterateDataOf(record)->preview)->depth, step.depth);
        }
        EXPECT_EQ(Prompt(dialog), "Number of iterations: 5.");
        dialog->accept();
      });
  FreeMenuBindings();
  ObjectRecord* rule = running.Rule();
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(IterationData(rule)->depth, 5);
  EXPECT_EQ(rule->drawFlags & 0x04, 0);
  EXPECT_GT(running.ObjectCount(), before);
  // The rule's images are selected; the whole rule is one step.
  {
    CurrentSketchScope scope(running.view->sketch);
    ASSERT_NE(running.view->sketch->selectionHead, nullptr);
    EXPECT_EQ(ObjectParent(running.view->sketch->selectionHead, 1), rule);
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
  }
  EXPECT_EQ(running.ObjectCount(), before);
  EXPECT_TRUE(running.program.alerts.Alerts().empty());
}

TEST(IterateDialog, CancelLeavesNoRuleAndTheDepthOfAParameterIsFixed) {
  MidpointProgram running;
  ObjectRecord* depth = nullptr;
  {
    CurrentSketchScope scope(running.view->sketch);
    depth = CreateParameter(0, 62, 7);
    ASSERT_NE(depth, nullptr);
    UpdateObject(depth, nullptr, true);
  }
  const std::size_t before = running.ObjectCount();
  // Cancel first: nothing stays.
  running.Select({running.p});
  running.Run([] { (void)RunCommandAction(kActionIterate, 0); },  // answers success always
              [&](IterateDialog* dialog) {
                running.view->Click({200, 200});
                EXPECT_GT(running.ObjectCount(), before);
                dialog->reject();
              });
  EXPECT_EQ(running.ObjectCount(), before);
  EXPECT_EQ(running.Rule(), nullptr);

  // To the parameter's depth: the keys only say that the depth is fixed.
  running.Select({depth, running.p});
  running.Run([] { (void)RunCommandAction(kActionIterate, kToDepth); },  // answers success always
              [&](IterateDialog* dialog) {
                running.view->Click({200, 200});
                ASSERT_NE(IterateDataOf(RecordOf(dialog))->preview, nullptr);
                EXPECT_EQ(IterationData(IterateDataOf(RecordOf(dialog))->preview)->depth, 7);
                Type(dialog, Qt::Key_Plus, "+");
                EXPECT_EQ(Prompt(dialog), "The number of iterations of this rule is fixed by its depth.");
                EXPECT_EQ(IterationData(IterateDataOf(RecordOf(dialog))->preview)->depth, 7);
                dialog->accept();
              });
  ObjectRecord* rule = running.Rule();
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->constructionIndex, IterationRuleToDepthConstruction);
  EXPECT_EQ(IterationData(rule)->depth, 7);
  EXPECT_TRUE(running.program.alerts.Alerts().empty());
}

// The action of a menu's item with the text, or null.
QAction* MenuItem(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

TEST(IterateDialog, ASecondMapLimitsTheDepthAndTheMenusFollowTheRecord) {
  MidpointProgram running;
  ObjectRecord* other = nullptr;
  {
    CurrentSketchScope scope(running.view->sketch);
    ObjectRecord* b = ProgramPoint(300, 300);
    other = ProgramObject(MidpointConstruction, {ProgramObject(SegmentThroughTwoPointsConstruction, {running.p, b})});
  }
  running.Select({running.p});
  running.Run([] { (void)RunCommandAction(kActionIterate, 0); },  // answers success always
              [&](IterateDialog* dialog) {
                running.view->Move({200, 200});
                running.view->Click({200, 200});
                // A first map: the depth goes up to the iteration sample maximum.
                for (int i = 0; i < 4; ++i) Type(dialog, Qt::Key_Plus, "+");
                EXPECT_EQ(Depth(dialog), 7);
                std::unique_ptr<QMenu> structure = dialog->StructureMenu();
                QAction* add = MenuItem(structure.get(), "&Add New Map\tCtrl+A");
                ASSERT_NE(add, nullptr);
                EXPECT_TRUE(add->isEnabled());
                EXPECT_FALSE(MenuItem(structure.get(), "Remove This &Map")->isEnabled());

                QKeyEvent control(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "\x01");
                QApplication::sendEvent(dialog, &control);
                EXPECT_EQ(IterateDataOf(RecordOf(dialog))->mapCount, 2);
                EXPECT_EQ(Depth(dialog), 3);
                EXPECT_EQ(RecordOf(dialog)->values[kIterateDepthValue].limit, 20);
                // The second map takes P to the other midpoint.
                const RealPoint at = ObjectClassData<PointData>(other)->position;
                const ShortPoint click{static_cast<std::int16_t>(at.h), static_cast<std::int16_t>(at.v)};
                running.view->Move(click);
                running.view->Click(click);
                ASSERT_NE(IterateDataOf(RecordOf(dialog))->preview, nullptr);
                EXPECT_EQ(IterationData(IterateDataOf(RecordOf(dialog))->preview)->mapCount, 2);
                structure = dialog->StructureMenu();
                EXPECT_TRUE(MenuItem(structure.get(), "Remove This &Map")->isEnabled());

                // Two maps double the images at every level: past what the samples allow, "+"
                // leaves the depth where the rule could be built and says why.
                for (int i = 0; i < 20; ++i) Type(dialog, Qt::Key_Plus, "+");
                const std::int64_t most = Depth(dialog);
                EXPECT_LT(most, 20);
                EXPECT_EQ(IterationData(IterateDataOf(RecordOf(dialog))->preview)->depth, most);
                EXPECT_EQ(Prompt(dialog), "There's not enough memory for more iterations.");
                std::unique_ptr<QMenu> display = dialog->DisplayMenu();
                EXPECT_TRUE(MenuItem(display.get(), "&Decrease Iterations\t-")->isEnabled());
                EXPECT_FALSE(MenuItem(display.get(), "-- Iterations --")->isEnabled());
                dialog->RunAction(kIterateRemoveMap);
                EXPECT_EQ(IterateDataOf(RecordOf(dialog))->mapCount, 1);
                EXPECT_GT(RecordOf(dialog)->values[kIterateDepthValue].limit, 20);
                dialog->reject();
              });
  EXPECT_EQ(running.Rule(), nullptr);
}

TEST(IterateDialog, APointWithNothingDependingOnItIsRefusedWithItsMessage) {
  MidpointProgram running;
  ObjectRecord* alone = nullptr;
  {
    CurrentSketchScope scope(running.view->sketch);
    alone = ProgramPoint(50, 50);
  }
  running.Select({alone});
  {
    CurrentSketchScope scope(running.view->sketch);
    (void)RunCommandAction(kActionIterate, 0);  // answers success always
  }
  ASSERT_EQ(running.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(running.program.alerts.Alerts()[0].caption, "Missing Destination Images");
  EXPECT_EQ(running.Rule(), nullptr);
}

// P, the segment PA and its midpoint M selected: the segment and M hang on P, so both leave the
// selection with the one notice, and P alone is mapped.
TEST(IterateDialog, PreImagesThatHangOnAnotherLeaveTheSelectionWithOneNotice) {
  MidpointProgram running;
  ObjectRecord* segment = nullptr;
  {
    CurrentSketchScope scope(running.view->sketch);
    segment = ObjectParent(running.midpoint, 0);
  }
  running.Select({running.p, segment, running.midpoint});
  SelectionList selectedInDialog;
  running.Run([] { (void)RunCommandAction(kActionIterate, 0); },
              [&](IterateDialog* dialog) {
                EXPECT_TRUE(SelectionOldestFirst(running.view->sketch, &selectedInDialog));
                dialog->reject();
              });
  ASSERT_EQ(running.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(running.program.alerts.Alerts()[0].caption, "Conflicting Pre-Images");
  EXPECT_EQ(selectedInDialog, SelectionList{running.p});
}

QImage ViewPicture(MidpointProgram& running) { return SketchViewPicture(*running.view); }

TEST(IterateDialog, ThePreviewInksTheSamePixelsAsTheRuleBuiltOnIterate) {
  MidpointProgram running;
  running.Select({running.p});
  QImage preview;
  running.Run([] { (void)RunCommandAction(kActionIterate, 0); },  // answers success always
              [&](IterateDialog* dialog) {
                running.view->Move({200, 200});
                running.view->Click({200, 200});
                ASSERT_NE(IterateDataOf(RecordOf(dialog))->preview, nullptr);
                running.view->Move({5, 5});  // no candidate under the mouse
                running.Select({running.p});
                preview = ViewPicture(running);
                dialog->accept();
              });
  ASSERT_NE(running.Rule(), nullptr);
  running.Select({running.p});
  const QImage built = ViewPicture(running);
  ASSERT_FALSE(preview.isNull());
  EXPECT_TRUE(InkOf(preview) == InkOf(built));
  if (!(InkOf(preview) == InkOf(built))) {
    preview.save("/tmp/iterate_preview.png");
    built.save("/tmp/iterate_built.png");
  }
  // And the rule's images really are there: the picture differs from the sketch without them.
  {
    CurrentSketchScope scope(running.view->sketch);
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
  }
  running.Select({running.p});
  EXPECT_FALSE(InkOf(ViewPicture(running)) == InkOf(built));
}

// The number of columns of the picture that hold ink.
int InkedColumns(const QImage& picture, QRgb background) {
  int columns = 0;
  for (int x = 0; x < picture.width(); ++x) {
    for (int y = 0; y < picture.height(); ++y) {
      if (picture.pixel(x, y) != background) {
        ++columns;
        break;
      }
    }
  }
  return columns;
}

TEST(IterateDialog, TheMappingTableLaysOutAndDrawsTheLabelsOfItsCells) {
  MidpointProgram running;
  {
    CurrentSketchScope scope(running.view->sketch);
    ASSERT_EQ(SetLabelText(running.p, "P", false), kResultSuccess);
    ASSERT_EQ(SetLabelText(running.midpoint, "M", false), kResultSuccess);
  }
  running.Select({running.p});
  running.Run([] { (void)RunCommandAction(kActionIterate, 0); },  // answers success always
              [&](IterateDialog* dialog) {
                auto* table = dynamic_cast<IterateMappingTable*>(dialog->Control(kIterateMappingTable));
                ASSERT_NE(table, nullptr);
                const QRgb background = table->palette().color(QPalette::Window).rgb();
                // Three rows (pre-image, arrow, first image) and a heading column; the image cell is
                // the current one and holds the "?" of an empty entry.
                int row = 0;
                int column = 0;
                const QSize size = table->sizeHint();
                ASSERT_GT(size.width(), 0);
                const QImage empty = table->Picture();
                ASSERT_TRUE(table->CellAt(QPoint(size.width() - 4, size.height() - 4), &row, &column));
                EXPECT_EQ(row, 3);
                EXPECT_EQ(column, 2);
                EXPECT_FALSE(table->CellAt(QPoint(size.width() + 20, size.height() / 2), &row, &column));

                // Naming the image draws its label in the cell.
                running.view->Move({200, 200});
                running.view->Click({200, 200});
                PumpEvents(20);
                EXPECT_FALSE(table->Picture() == empty);

                // A long label widens its column: the text is measured, not cut.
                {
                  CurrentSketchScope scope(running.view->sketch);
                  ASSERT_EQ(SetLabelText(running.p, "Pqr", false), kResultSuccess);
                }
                const QSize wider = table->sizeHint();
                EXPECT_GT(wider.width(), size.width());
                EXPECT_EQ(wider.height(), size.height());
                table->resize(wider);
                EXPECT_GT(InkedColumns(table->Picture(), background), InkedColumns(empty, background));

                // A label too long even in the small size is cut at the most a cell takes.
                const auto widthWithLabel = [&](const char* label) {
                  CurrentSketchScope scope(running.view->sketch);
                  EXPECT_EQ(SetLabelText(running.p, label, false), kResultSuccess);
                  return table->sizeHint().width();
                };
                const int longLabel = widthWithLabel("Pqrstuvwxyzabcdefghij");
                EXPECT_GT(longLabel, wider.width());
                EXPECT_EQ(widthWithLabel("Pqrstuvwxyzabcdefghijklmnopqrstuvwxyz"), longLabel);
                dialog->reject();
              });
}

TEST(IterateDialog, ATableWiderThanTheDialogGrowsTheDialog) {
  MidpointProgram running;
  std::vector<ObjectRecord*> points;
  {
    CurrentSketchScope scope(running.view->sketch);
    ObjectRecord* anchor = ProgramPoint(400, 400);
    for (int i = 0; i < 12; ++i) {
      ObjectRecord* point = ProgramPoint(20 + 30 * i, 40);
      (void)ProgramObject(MidpointConstruction, {ProgramObject(SegmentThroughTwoPointsConstruction, {point, anchor})});
      ASSERT_EQ(SetLabelText(point, ("Q" + std::to_string(i + 10)).c_str(), false), kResultSuccess);
      points.push_back(point);
    }
    DeselectAll();
    for (ObjectRecord* point : points) (void)SelectObject(point);  // the layer does not matter here
  }
  running.Run([] { (void)RunCommandAction(kActionIterate, 0); },  // answers success always
              [&](IterateDialog* dialog) {
                PumpEvents(50);
                auto* table = dynamic_cast<IterateMappingTable*>(dialog->Control(kIterateMappingTable));
                ASSERT_NE(table, nullptr);
                const QSize wanted = table->sizeHint();
                EXPECT_GT(wanted.width(), 12 * 20);  // a column per pre-image
                EXPECT_GE(table->width(), wanted.width());
                EXPECT_GE(table->height(), wanted.height());
                EXPECT_GT(dialog->width(), wanted.width());
                dialog->reject();
              });
}

TEST(IterateDialog, BeyondFourMapsTheOldestShareOneRowOfTheTable) {
  MidpointProgram running;
  // A midpoint of P towards each of six anchors: an image for each map.
  std::vector<ShortPoint> images;
  {
    CurrentSketchScope scope(running.view->sketch);
    for (int k = 0; k < 6; ++k) {
      ObjectRecord* anchor = ProgramPoint(40 + 60 * k, 420);
      (void)ProgramObject(MidpointConstruction,
                          {ProgramObject(SegmentThroughTwoPointsConstruction, {running.p, anchor})});
      images.push_back(ShortPoint{static_cast<std::int16_t>((300 + 40 + 60 * k) / 2), 260});
    }
  }
  running.Select({running.p});
  running.Run([] { (void)RunCommandAction(kActionIterate, 0); },  // answers success always
              [&](IterateDialog* dialog) {
                const auto name = [&](ShortPoint image) {
                  running.view->Move(image);
                  running.view->Click(image);
                };
                name(images[0]);
                auto* table = dynamic_cast<IterateMappingTable*>(dialog->Control(kIterateMappingTable));
                EXPECT_NE(table, nullptr);
                // Rows: pre-images, arrows, then one per map up to four maps, and the shared row.
                const struct {
                  int maps;
                  int rows;
                } steps[] = {{2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 7}};
                int lastHeight = table != nullptr ? table->sizeHint().height() : 0;
                for (const auto& step : steps) {
                  SCOPED_TRACE(step.maps);
                  if (table == nullptr) break;
                  dialog->RunAction(kIterateAddMap);
                  name(images[static_cast<std::size_t>(step.maps - 1)]);
                  EXPECT_EQ(IterateDataOf(RecordOf(dialog))->mapCount, step.maps);
                  if (IterateDataOf(RecordOf(dialog))->mapCount != step.maps) break;
                  const QSize size = table->sizeHint();
                  int row = 0;
                  int column = 0;
                  EXPECT_TRUE(table->CellAt(QPoint(2, size.height() - 3), &row, &column));
                  EXPECT_EQ(row, step.rows);
                  EXPECT_EQ(column, 1);
                  // A row more makes the table taller; a map more in the shared row does not.
                  if (step.maps == 6) {
                    EXPECT_EQ(size.height(), lastHeight);
                  } else {
                    EXPECT_GT(size.height(), lastHeight);
                  }
                  lastHeight = size.height();
                  table->resize(size);
                  EXPECT_FALSE(table->Picture().isNull());
                }
                dialog->reject();
              });
}

}  // namespace
