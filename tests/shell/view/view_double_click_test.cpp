// Double clicks on the sketch view of the running program: with the arrow a point becomes the
// marked centre and a segment the marked mirror, a caption opens for editing, a calculation opens
// in the calculator, a parameter in its own dialog and a value table gains or loses an entry; with
// the point tool a double click on a point marks it, on empty space it only makes a point; with
// the arrow or the text tool a label, and with the text tool a point, opens the Properties sheet
// on the Label page. A first click that dragged, or a construction changed between the clicks,
// makes the second a plain press.
// Curves first: a field of theirs has a name that Qt makes a keyword.
#include "core/model/objects/curves.h"
#include "shell/dialogs/calculator_dialog.h"
#include "shell/dialogs/parameter_dialog.h"
#include "shell/dialogs/properties_sheet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/expr/calculation_objects.h"
#include "core/expr/parameters.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/points.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/program_constructions.h"

namespace {

constexpr int kCentreMark = 0;
constexpr int kMirrorMark = 1;

const QPoint kA(100, 100);
const QPoint kB(300, 100);
const QPoint kMiddle(200, 100);

struct DoubleClickView : ViewUnderTest {
  // A press and release, then the double click and its release, as the window system sends them.
  void DoubleClick(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, at, Qt::LeftButton, keys);
    Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, keys);
    Send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, keys);
    Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, keys);
    PumpEvents(5);
  }
  // Points at a and b and the segment between them, made with the tools.
  void Segment() {
    ChooseTool(kToolPoint);
    Click(kA);
    Click(kB);
    ChooseTool(kToolSegment);
    Click(kA);
    Click(kB);
    ChooseTool(kToolTranslateArrow);
    PumpEvents(5);
  }
  ObjectRecord* Marked(int role) const { return sketch->marks.roles[role].object; }
  // An object made in the page, computed and drawn, so that it has its place on the screen.
  ObjectRecord* Placed(ObjectRecord* object) {
    CurrentSketchScope scope(sketch);
    if (object != nullptr) {
      UpdateObject(object, nullptr, true);
      InvalidateObject(object);
    }
    PumpEvents(20);
    return object;
  }
};

QPoint CentreOf(const ObjectRecord* object) {
  return QPoint((object->bounds.left + object->bounds.right) / 2, (object->bounds.top + object->bounds.bottom) / 2);
}

ObjectRecord* Calculation(DoubleClickView& t, std::vector<ExpressionToken> tokens) {
  CurrentSketchScope scope(t.sketch);
  CalculationSettings settings = CalculationSettingsOf(tokens, kFormCalculation);
  ObjectRecord* made = ConstructObject(CalculationOfValuesConstruction, &settings, 0, 0, {.insert = true}).object;
  FreeCalculationSettings(&settings);
  return t.Placed(made);
}

double ValueOf(const ObjectRecord* object) {
  double value = 0;
  EXPECT_TRUE(GetObjectValue(object, &value));
  return value;
}

TEST(SketchViewDoubleClick, TheArrowMarksAPointAsTheCentreAndAStraightObjectAsTheMirror) {
  struct Case {
    const char* what;
    QPoint at;
    int role;
    std::size_t object;  // in the page's order: a, b, segment
  };
  const Case cases[] = {
      {"a point", kA, kCentreMark, 0},
      {"the segment", kMiddle, kMirrorMark, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoubleClickView t;
    t.Segment();
    const ViewUnderTest::Objects objects = t.PageObjects();
    ASSERT_EQ(objects.size(), 3u);
    ObjectRecord* object = objects[c.object];
    ASSERT_EQ(t.Marked(c.role), nullptr);
    {
      CurrentSketchScope scope(t.sketch);
      DeselectAll();  // the segment tool left its segment selected
    }
    t.DoubleClick(c.at);
    EXPECT_EQ(t.Marked(c.role), object);
    EXPECT_NE(object->markBits, 0u) << "the object carries the mark";
    EXPECT_TRUE(t.Selection().empty()) << "the double click takes back the selection its first click made";
    EXPECT_EQ(t.PageObjects().size(), 3u);
  }
}

TEST(SketchViewDoubleClick, AFirstClickThatDraggedOrAConstructionChangedSinceMakesItAPlainPress) {
  const QPoint dropped(150, 160);
  struct Case {
    const char* what;
    bool drag;    // the first press drags a from its place to dropped
    bool change;  // a point is made elsewhere between the clicks
  };
  const Case cases[] = {
      {"the first press dragged the point", true, false},
      {"a point was made between the clicks", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoubleClickView t;
    t.Segment();
    {
      CurrentSketchScope scope(t.sketch);
      DeselectAll();
    }
    const QPoint at = c.drag ? dropped : kA;
    if (c.drag) {
      t.Send(QEvent::MouseButtonPress, kA, Qt::LeftButton, Qt::NoModifier);
      t.Send(QEvent::MouseMove, (kA + dropped) / 2, Qt::LeftButton, Qt::NoModifier);
      t.Send(QEvent::MouseMove, dropped, Qt::LeftButton, Qt::NoModifier);
      t.Send(QEvent::MouseButtonRelease, dropped, Qt::LeftButton, Qt::NoModifier);
      ASSERT_NEAR(PointPosition(t.PageObjects()[0]).h, dropped.x(), 1) << "the point was dragged";
    } else {
      t.Click(kA);
    }
    if (c.change) {
      CurrentSketchScope scope(t.sketch);
      ASSERT_NE(t.Placed(ProgramFreePoint(400, 300)), nullptr);
    }
    t.Send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::NoModifier);
    t.Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier);
    PumpEvents(5);
    EXPECT_EQ(t.Marked(kCentreMark), nullptr);
  }
}

TEST(SketchViewDoubleClick, ThePointToolMarksAPointItDoubleClicksButOnEmptySpaceOnlyMakesOnePoint) {
  DoubleClickView t;
  t.ChooseTool(kToolPoint);
  t.Click(kA);
  ASSERT_EQ(t.PageObjects().size(), 1u);
  ObjectRecord* a = t.PageObjects()[0];
  t.DoubleClick(kA);
  EXPECT_EQ(t.Marked(kCentreMark), a);
  EXPECT_EQ(t.PageObjects().size(), 1u) << "no point is made on a point";

  t.DoubleClick(kB);
  EXPECT_EQ(t.PageObjects().size(), 2u) << "the first click made a point, the second clicked it";
  EXPECT_EQ(t.Marked(kCentreMark), a) << "a point just made is not marked";
}

TEST(SketchViewDoubleClick, TheArrowOpensACaptionForEditingAtTheClick) {
  DoubleClickView t;
  t.ChooseTool(kToolText);
  t.Click(QPoint(60, 60));
  for (const char* c = "Hello world"; *c != '\0'; ++c) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
    QApplication::sendEvent(t.view, &press);
  }
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(t.view, &escape);
  ASSERT_EQ(t.sketch->editor, nullptr);
  ASSERT_EQ(t.PageObjects().size(), 1u);
  ObjectRecord* caption = t.PageObjects()[0];
  t.ChooseTool(kToolTranslateArrow);
  PumpEvents(5);
  t.DoubleClick(CentreOf(caption));
  ASSERT_NE(t.sketch->editor, nullptr) << "the caption is being edited";
  EXPECT_EQ(t.PageObjects().size(), 1u) << "no new caption";
}

TEST(SketchViewDoubleClick, ACalculationOpensInTheCalculatorAndTheEditIsKept) {
  DoubleClickView t;
  t.ChooseTool(kToolTranslateArrow);
  ObjectRecord* sum = Calculation(t, {2, kTokenPlus, 3});
  ASSERT_NE(sum, nullptr);
  ASSERT_FALSE(ShortRectIsEmpty(&sum->bounds));
  bool opened = false;
  ShownWindowWork calculatorUp("the calculator", CCalcDialog::Open, [&](CCalcDialog* dialog) {
    opened = true;
    for (const char* c = "*2"; *c != '\0'; ++c) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
      QApplication::sendEvent(dialog->Display(), &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog->Display(), &enter);
  });
  t.DoubleClick(CentreOf(sum));
  ASSERT_TRUE(opened);
  EXPECT_EQ(t.PageObjects().size(), 1u) << "the calculation was edited, not a new one made";
  EXPECT_NEAR(ValueOf(sum), 2 + 3 * 2, 1e-9);
  EXPECT_EQ(t.sketch->selectionHead, sum);
}

TEST(SketchViewDoubleClick, AParameterOpensItsDialogWhichChangesItsValueAndName) {
  DoubleClickView t;
  t.ChooseTool(kToolTranslateArrow);
  ObjectRecord* parameter = nullptr;
  {
    CurrentSketchScope scope(t.sketch);
    parameter = CreateParameter(0, kParameterCategory, 2.5);
  }
  ASSERT_NE(t.Placed(parameter), nullptr);
  bool opened = false;
  ShownWindowWork dialogUp("the ParameterDialog", ActiveModal<ParameterDialog>, [&](ParameterDialog* dialog) {
    opened = true;
    qobject_cast<QLineEdit*>(dialog->Control(kParameterValueField))->setText("7");
    qobject_cast<QLineEdit*>(dialog->Control(kParameterNameField))->setText("k");
    qobject_cast<QPushButton*>(dialog->Control(kOkButtonId))->click();
  });
  t.DoubleClick(CentreOf(parameter));
  ASSERT_TRUE(opened);
  EXPECT_NEAR(GetParameterValue(parameter), 7, 1e-9);
  EXPECT_STREQ(ObjectLabelText(parameter), "k");
}

TEST(SketchViewDoubleClick, AValueTableGainsAnEntryAndWithShiftLosesOne) {
  DoubleClickView t;
  t.ChooseTool(kToolPoint);
  t.Click(kA);
  t.Click(QPoint(200, 150));
  {
    CurrentSketchScope scope(t.sketch);
    DeselectAll();
    for (ObjectRecord* point : t.PageObjects()) (void)SelectObject(point);  // the layer is not needed
  }
  t.Command(kDistanceRow);
  t.Command(kTabulateRow);
  ObjectRecord* table = t.PageObjects().back();
  ASSERT_EQ(table->constructionIndex, ValueTableConstruction);
  t.ChooseTool(kToolTranslateArrow);
  t.Placed(table);
  const std::int32_t rows = TableData(table)->rows;
  struct Step {
    Qt::KeyboardModifiers keys;
    std::int32_t rows;
  };
  const Step steps[] = {{Qt::NoModifier, rows + 1}, {Qt::NoModifier, rows + 2}, {Qt::ShiftModifier, rows + 1}};
  for (const Step& step : steps) {
    t.DoubleClick(CentreOf(table), step.keys);
    EXPECT_EQ(TableData(table)->rows, step.rows);
  }
}

TEST(SketchViewDoubleClick, ALabelOrWithTheTextToolAPointOpensThePropertiesSheetOnTheLabelPage) {
  struct Case {
    const char* what;
    std::int32_t tool;
    bool onLabel;  // else on the point, whose label is hidden before
  };
  const Case cases[] = {
      {"the arrow on the label", kToolTranslateArrow, true},
      {"the text tool on the label", kToolText, true},
      {"the text tool on the point", kToolText, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoubleClickView t;
    t.ChooseTool(kToolPoint);
    t.Click(kA);
    ObjectRecord* point = t.PageObjects()[0];
    QPoint at = kA;
    {
      CurrentSketchScope scope(t.sketch);
      ASSERT_EQ(SetLabelShown(point, c.onLabel, true), kResultSuccess);
      // A point of the label's box clear of the point itself.
      for (int dv = -30; dv <= 30 && c.onLabel && at == kA; ++dv) {
        for (int dh = -30; dh <= 30 && at == kA; ++dh) {
          const ShortPoint inBox{static_cast<std::int16_t>(kA.x() + dh), static_cast<std::int16_t>(kA.y() + dv)};
          if ((std::abs(dh) > 6 || std::abs(dv) > 6) && HitObjectLabel(inBox, point)) at = QPoint(inBox.h, inBox.v);
        }
      }
      DeselectAll();
    }
    ASSERT_TRUE(!c.onLabel || at != kA);
    t.ChooseTool(c.tool);
    PumpEvents(5);
    QString page;
    ShownWindowWork sheetUp("the Properties sheet", VisibleWindow<CPropDlg>, [&](CPropDlg* sheet) {
      auto* tabs = sheet->findChild<QTabWidget*>();
      page = tabs->tabText(tabs->currentIndex());
      sheet->reject();
    });
    t.DoubleClick(at);
    EXPECT_EQ(page, "Label");
    EXPECT_TRUE(IsLabelShown(point));
    EXPECT_EQ(t.PageObjects().size(), 1u) << "no caption was made";
  }
}

}  // namespace
