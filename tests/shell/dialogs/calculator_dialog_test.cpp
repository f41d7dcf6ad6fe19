// The calculator in the running program: Calculate over a measured distance, New Function with
// Plot Function and Derivative, editing the function, and Undo and Redo through all of it, each
// driven through the menus, the dialog's keypad, popup menu and keyboard as a person drives them.
// Curves first: a field of theirs has a name that Qt makes a keyword.
#include "core/model/objects/curves.h"
#include "shell/dialogs/calculator_dialog.h"
#include "shell/dialogs/parameter_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSplitter>
#include <QWindow>
#include <cmath>
#include <functional>

#include "core/expr/calculation_objects.h"
#include "core/expr/expression_evaluator.h"
#include "core/expr/formula_text.h"
#include "core/expr/parameters.h"
#include "core/foundation/result_code.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/status_prompt.h"
#include "core/text/markup/markup_node.h"
#include "core/text/objects/measurement_text.h"
#include "core/tools/calculator/calculator_editor.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/coordinate_system_visibility.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/object_picking.h"
#include "shell/app/main_frame.h"
#include "shell/view/fgt_view.h"
#include "shell/view/view_geometry.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/program_constructions.h"

namespace {

const QPoint kA(100, 100);
const QPoint kB(300, 100);

struct CalculatorProgram : ViewUnderTest {
  CMainFrame* frame = program.app.MainFrame();

  bool Choose(int row) {
    QAction* item = frame->CoreItemOfRow(row);
    EXPECT_NE(item, nullptr) << row;
    if (item == nullptr) return false;
    // The menu that holds it is opened first, so that its items are brought up to date.
    for (QAction* topLevel : frame->menuBar()->actions()) {
      if (topLevel->menu() == nullptr) continue;
      topLevel->menu()->popup(QPoint(0, 0));
      topLevel->menu()->hide();
    }
    EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    if (!item->isEnabled()) return false;
    item->trigger();
    PumpEvents(5);
    return true;
  }
  // Chooses the row; while its calculator is up, work runs on it. False when no calculator came.
  bool Calculate(int row, const std::function<void(CCalcDialog*)>& work) {
    bool seen = false;
    ShownWindowWork calculatorUp("the calculator", CCalcDialog::Open, [&](CCalcDialog* dialog) {
      seen = true;
      work(dialog);
    });
    CurrentSketchScope scope(sketch);
    const bool chosen = Choose(row);
    EXPECT_TRUE(chosen) << row;
    return chosen && seen;
  }
  ObjectRecord* Newest(std::int32_t construction) const {
    ObjectRecord* found = nullptr;
    for (ObjectRecord* object : PageObjects()) {
      if (object->constructionIndex == construction) found = object;
    }
    return found;
  }
  // Points at kA and kB made with the point tool, both selected with the arrow, and their
  // distance measured through the menu: the new measurement, selected, or null.
  ObjectRecord* MeasureDistanceOfAAndB() {
    ChooseTool(kToolPoint);
    Click(kA);
    Click(kB);
    ChooseTool(kToolTranslateArrow);
    Click(QPoint(5, 5));
    Click(kA, Qt::ShiftModifier);
    Click(kB, Qt::ShiftModifier);
    return Choose(kDistanceRow) ? Newest(MeasureDistanceConstruction) : nullptr;
  }
  // Derivative from the menu of a selected function too complex to differentiate exactly: the
  // one alert says so, and the derivative made, the newest, is the approximate one.
  void ChooseDerivativeOfTooComplex(ObjectRecord** derivative) {
    program.alerts.Clear();
    ASSERT_TRUE(Choose(kDerivativeRow));
    ASSERT_EQ(program.alerts.Alerts().size(), 1u);
    EXPECT_EQ(program.alerts.Alerts()[0].code, kResultTooComplexToDifferentiate);
    *derivative = Newest(DerivativeConstruction);
    ASSERT_NE(*derivative, nullptr);
    EXPECT_EQ((*derivative)->category, kCategoryApproximateDerivative);
  }
  void Drag(QPoint from, QPoint to) {
    Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::NoModifier);
    Send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, Qt::NoModifier);
    Send(QEvent::MouseMove, to, Qt::LeftButton, Qt::NoModifier);
    Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoModifier);
    PumpEvents(5);
  }
};

// Keys typed into the calculator's display.
void Type(CCalcDialog* dialog, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(dialog->Display(), &press);
  }
}

void PressKey(CCalcDialog* dialog, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(dialog->Display(), &press);
}

// Opens the dialog's popup button and chooses the item with the id the editor gave it.
void ChooseFromPopup(CCalcDialog* dialog, int buttonId, int itemId) {
  ShownWindowWork menuUp("the popup menu", ActivePopupMenu, [itemId](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (action->data().toInt() == itemId && action->isEnabled()) {
        menu->setActiveAction(action);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
        return;
      }
    }
    menu->close();
  });
  auto* button = dialog->Control(buttonId);
  ASSERT_NE(button, nullptr);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(button, &press);
}

void ClickOk(CCalcDialog* dialog) {
  auto* ok = qobject_cast<QPushButton*>(dialog->Control(kOkButtonId));
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(ok->isEnabled());
  ok->click();
}

// When the Parameter dialog comes up, the value (and name, when given) are typed and OK pressed.
void AnswerParameterDialog(const QString& value, const QString& name = QString(), int unit = -1) {
  ShownWindowWork::Detached("the Parameter dialog", ActiveModal<ParameterDialog>,
                            [value, name, unit](ParameterDialog* dialog) {
                              qobject_cast<QLineEdit*>(dialog->Control(kParameterValueField))->setText(value);
                              if (!name.isEmpty())
                                qobject_cast<QLineEdit*>(dialog->Control(kParameterNameField))->setText(name);
                              if (unit >= 0)
                                qobject_cast<QRadioButton*>(dialog->Control(kParameterNoUnit + unit))->click();
                              qobject_cast<QPushButton*>(dialog->Control(kOkButtonId))->click();
                            });
}


// The middle of an object as the view shows it.
QPoint ClientCentre(CFGTView* view, const ObjectRecord* object) {
  const ClientRect rect = SketchRectToClient(view->Mapping(), object->bounds);
  return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

double Value(const ObjectRecord* object) { return Calculation(object)->measurement.value; }

// A function's value at x.
double At(ObjectRecord* function, double x) {
  CompiledExpression* code = &Calculation(function)->code;
  code->literals[0] = x;
  double y = 0;
  EXPECT_TRUE(EvaluateExpression(code, reinterpret_cast<ObjectRecord* const*>(PointerListData(function->parents)), &y));
  return y;
}

TEST(CalculatorDialog, TwiceAMeasuredDistancePlusOneFollowsADragAndUndoes) {
  CalculatorProgram t;
  ObjectRecord* distance = t.MeasureDistanceOfAAndB();
  ASSERT_NE(distance, nullptr);

  ASSERT_TRUE(t.Calculate(kCalculateRow, [](CCalcDialog* dialog) {
    // The band between the panes stops where either pane would get below 36 pixels.
    auto* panes = dialog->findChild<QSplitter*>("calculator panes");
    ASSERT_NE(panes, nullptr);
    panes->setSizes({0, 1000});
    EXPECT_GE(dialog->PreviewSurface()->height(), 36);
    panes->setSizes({1000, 0});
    EXPECT_GE(dialog->Display()->height(), 36);
    // A calculation has no variable key and no Equation menu.
    EXPECT_TRUE(dialog->Control(kCalcVariable)->isHidden());
    EXPECT_TRUE(dialog->Control(kCalcEquationButton)->isHidden());
    EXPECT_FALSE(dialog->Control(kOkButtonId)->isEnabled()) << "an empty row cannot be accepted";
    // Hovering the measured distance, the Values menu's first item, shows it in the sketch; the
    // menu closed, it shows as before.
    ShownWindowWork menuUp("the popup menu", ActivePopupMenu, [](QMenu* menu) {
      for (QAction* action : menu->actions()) {
        if (action->data().toInt() == 1) menu->setActiveAction(action);
      }
      EXPECT_NE(PickedObject(), nullptr);
      menu->close();
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(dialog->Control(kCalcValuesButton), &press);
    EXPECT_EQ(PickedObject(), nullptr);
    ChooseFromPopup(dialog, kCalcValuesButton, 1);
    PumpEvents(5);
    Type(dialog, "*2+1");
    ASSERT_EQ(CalcEditorTokenCount(), 5);
    EXPECT_EQ(CalcEditorTokenAt(0), kClassParentValue);
    ClickOk(dialog);
  }));
  CurrentSketchScope scope(t.sketch);
  ObjectRecord* calculation = t.Newest(CalculationOfValuesConstruction);
  ASSERT_NE(calculation, nullptr);
  EXPECT_EQ(ObjectParent(calculation, 0), distance);
  EXPECT_NEAR(Value(calculation), 2 * Value(distance) + 1, 1e-9);
  EXPECT_EQ(Calculation(calculation)->code.units.lengthPower, 1) << "in the distance's unit";
  EXPECT_TRUE(CategoryIsA(calculation->category, kMeasurementCategory));

  const double before = Value(distance);
  t.Drag(kB, QPoint(340, 130));
  EXPECT_GT(Value(distance), before);
  EXPECT_NEAR(Value(calculation), 2 * Value(distance) + 1, 1e-9);

  ASSERT_TRUE(t.Choose(kUndoRow));  // the drag
  ASSERT_TRUE(t.Choose(kUndoRow));  // the calculation
  EXPECT_EQ(t.Newest(CalculationOfValuesConstruction), nullptr);
  ASSERT_TRUE(t.Choose(kRedoRow));
  calculation = t.Newest(CalculationOfValuesConstruction);
  ASSERT_NE(calculation, nullptr);
  EXPECT_NEAR(Value(calculation), 2 * Value(distance) + 1, 1e-9);
}

TEST(CalculatorDialog, AnExpressionTheCompilerRefusesKeepsTheDialogOpenAndCancelChangesNothing) {
  CalculatorProgram t;
  const std::size_t objects = t.PageObjects().size();
  ASSERT_TRUE(t.Calculate(kCalculateRow, [](CCalcDialog* dialog) {
    Type(dialog, "2+");
    PressKey(dialog, Qt::Key_Return);  // Enter goes through OK even while OK is disabled
    EXPECT_TRUE(dialog->isVisible()) << "2+ is incomplete";
    std::int32_t start = -1;
    std::int32_t end = -1;
    CalcEditorSelection(&start, &end);
    EXPECT_EQ(start, 2);
    PressKey(dialog, Qt::Key_Escape);
  }));
  EXPECT_EQ(t.PageObjects().size(), objects);
}

TEST(CalculatorDialog, ANewFunctionIsPlottedDifferentiatedAndEditedWithItsFollowersAndUndone) {
  CalculatorProgram t;
  ObjectRecord* system = nullptr;
  {
    CurrentSketchScope scope(t.sketch);
    t.sketch->preferences.angleUnit = 0;  // radians: no question about trigonometry
    system = ProgramSquareGrid(300, 200, 20).system;
  }
  ASSERT_NE(system, nullptr);

  ASSERT_TRUE(t.Calculate(kNewFunctionRow, [](CCalcDialog* dialog) {
    EXPECT_EQ(CalcEditorGetForm(), kFormYOfX);
    EXPECT_FALSE(dialog->Control(kCalcVariable)->isHidden());
    Type(dialog, "six");  // "si" is sin with its parentheses; x goes between them
    ClickOk(dialog);
  }));
  CurrentSketchScope scope(t.sketch);
  ObjectRecord* f = nullptr;  // without parents a function is a free object
  for (ObjectRecord* object : t.PageObjects()) {
    if (object->category == kFunctionCategory) f = object;
  }
  ASSERT_NE(f, nullptr);
  EXPECT_NEAR(At(f, 1), std::sin(1.0), 1e-9);

  DeselectAll();
  (void)SelectObject(f);
  ASSERT_TRUE(t.Choose(kPlotFunctionRow));
  ObjectRecord* plot = t.Newest(FunctionPlotConstruction);
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->defined, 1);
  EXPECT_GT(CurveData(plot)->domain.sampleCount, 0);
  const std::int32_t middle = CurveData(plot)->domain.sampleCount / 2;
  const PointSample sample = *CurvePointSample(plot, middle);
  EXPECT_NEAR(200 - sample.y, 20 * std::sin(sample.parameter), 0.6);

  DeselectAll();
  (void)SelectObject(f);
  ASSERT_TRUE(t.Choose(kDerivativeRow));
  ObjectRecord* derivative = t.Newest(DerivativeConstruction);
  ASSERT_NE(derivative, nullptr);
  EXPECT_NEAR(At(derivative, 0.5), std::cos(0.5), 1e-6);

  DeselectAll();
  (void)SelectObject(f);
  ASSERT_TRUE(t.Calculate(kEditDefinitionRow, [](CCalcDialog* dialog) {
    PressKey(dialog, Qt::Key_A, Qt::ControlModifier);
    Type(dialog, "x^2");
    ClickOk(dialog);
  }));
  EXPECT_NEAR(At(f, 3), 9, 1e-9);
  EXPECT_NEAR(At(derivative, 3), 6, 1e-6);
  const PointSample edited = *CurvePointSample(plot, middle);
  EXPECT_NEAR(200 - edited.y, 20 * edited.parameter * edited.parameter, 0.6);

  // The edit is two steps: the function with its derivative made approximate, then the exact one.
  ASSERT_TRUE(t.Choose(kUndoRow));
  ASSERT_TRUE(t.Choose(kUndoRow));
  EXPECT_NEAR(At(f, 1), std::sin(1.0), 1e-9);
  EXPECT_NEAR(At(derivative, 0.5), std::cos(0.5), 1e-6);
  ASSERT_TRUE(t.Choose(kRedoRow));
  ASSERT_TRUE(t.Choose(kRedoRow));
  EXPECT_NEAR(At(f, 3), 9, 1e-9);
  EXPECT_NEAR(At(derivative, 3), 6, 1e-6);
}

// A new function typed into the calculator, selected alone: the function.
ObjectRecord* NewFunction(CalculatorProgram& t, const QString& typed) {
  if (!t.Calculate(kNewFunctionRow, [&typed](CCalcDialog* dialog) {
        Type(dialog, typed);
        ClickOk(dialog);
      })) {
    return nullptr;
  }
  CurrentSketchScope scope(t.sketch);
  ObjectRecord* function = nullptr;
  for (ObjectRecord* object : t.PageObjects()) {
    if (object->category == kFunctionCategory) function = object;
  }
  if (function == nullptr) return nullptr;
  DeselectAll();
  (void)SelectObject(function);
  return function;
}

std::string MenuText(CalculatorProgram& t, int row) {
  for (QAction* topLevel : t.frame->menuBar()->actions()) {
    if (topLevel->menu() == nullptr) continue;
    topLevel->menu()->popup(QPoint(0, 0));
    topLevel->menu()->hide();
  }
  QAction* item = t.frame->CoreItemOfRow(row);
  return item != nullptr ? item->text().section('\t', 0, 0).toStdString() : std::string();
}

std::string FormulaOf(ObjectRecord* object) {
  char text[256] = {};
  (void)FormatCalculationFormula(object, sizeof text, text, false);
  return text;
}

double CentralDifference(ObjectRecord* function, double x) {
  return (At(function, x + 0.005) - At(function, x - 0.005)) / 0.01;
}

// Graph > Derivative makes the central difference of the function first, as the step that makes
// the derivative, and then the exact derivative as an edit of it: undoing the edit leaves a
// derivative that still computes, reads as the derivative of its function and is saved as one.
TEST(CalculatorDialog, UndoingTheExactDerivativeLeavesTheCentralDifferenceOfTheFunction) {
  CalculatorProgram t;
  ObjectRecord* f = NewFunction(t, "x^3");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(t.Choose(kDerivativeRow));
  CurrentSketchScope scope(t.sketch);
  ObjectRecord* derivative = t.Newest(DerivativeConstruction);
  ASSERT_NE(derivative, nullptr);
  EXPECT_EQ(derivative->category, kCategoryDerivative);
  EXPECT_NEAR(At(derivative, 3), 27, 1e-9);
  EXPECT_EQ(MenuText(t, kUndoRow), "&Undo Edit Approximate Derivative");

  ASSERT_TRUE(t.Choose(kUndoRow));
  EXPECT_EQ(derivative->category, kCategoryApproximateDerivative);
  for (const double x : {-2.0, 0.0, 3.0}) {
    EXPECT_NEAR(At(derivative, x), CentralDifference(f, x), 1e-9) << x;
  }
  EXPECT_GT(std::fabs(At(derivative, 3) - 27), 1e-6) << "the difference, not the exact value";
  const std::string formula = FormulaOf(derivative);
  EXPECT_NE(formula.find("= d/dx f(x)"), std::string::npos) << formula;
  EXPECT_TRUE(IsSelected(derivative)) << "undo selects what it changed";
  EXPECT_EQ(MenuText(t, kUndoRow), "&Undo Construct Derivative");

  ASSERT_TRUE(t.Choose(kUndoRow));
  EXPECT_EQ(t.Newest(DerivativeConstruction), nullptr);
  ASSERT_TRUE(t.Choose(kRedoRow));
  derivative = t.Newest(DerivativeConstruction);
  ASSERT_NE(derivative, nullptr);
  EXPECT_NEAR(At(derivative, 3), CentralDifference(f, 3), 1e-9);
  ASSERT_TRUE(t.Choose(kRedoRow));
  EXPECT_NEAR(At(derivative, 3), 27, 1e-9);
  EXPECT_EQ(derivative->category, kCategoryDerivative);
}

// Two functions selected make two derivatives in one step named after derivatives, each made
// exact by an edit of its own.
TEST(CalculatorDialog, TwoSelectedFunctionsMakeTheirDerivativesInOneStep) {
  CalculatorProgram t;
  ObjectRecord* square = NewFunction(t, "x^2");
  ASSERT_NE(square, nullptr);
  ObjectRecord* cube = NewFunction(t, "x^3");
  ASSERT_NE(cube, nullptr);
  {
    CurrentSketchScope scope(t.sketch);
    (void)SelectObject(square);
  }
  ASSERT_TRUE(t.Choose(kDerivativeRow));
  CurrentSketchScope scope(t.sketch);
  std::vector<ObjectRecord*> derivatives;
  for (ObjectRecord* object : t.PageObjects()) {
    if (object->constructionIndex == DerivativeConstruction) derivatives.push_back(object);
  }
  ASSERT_EQ(derivatives.size(), 2u);
  for (ObjectRecord* derivative : derivatives) EXPECT_EQ(derivative->category, kCategoryDerivative);
  ObjectRecord* ofSquare = ObjectParent(derivatives[0], 0) == square ? derivatives[0] : derivatives[1];
  ObjectRecord* ofCube = ofSquare == derivatives[0] ? derivatives[1] : derivatives[0];
  EXPECT_NEAR(At(ofSquare, 3), 6, 1e-9);
  EXPECT_NEAR(At(ofCube, 3), 27, 1e-9);
  ASSERT_TRUE(t.Choose(kUndoRow));
  ASSERT_TRUE(t.Choose(kUndoRow));
  EXPECT_NEAR(At(ofSquare, 3), CentralDifference(square, 3), 1e-9);
  EXPECT_NEAR(At(ofCube, 3), CentralDifference(cube, 3), 1e-9);
  EXPECT_EQ(MenuText(t, kUndoRow), "&Undo Construct Derivatives");
}

// When the exact derivative cannot be made the user is told, and the derivative stays the
// central difference of its function.
TEST(CalculatorDialog, AFunctionTooComplexToDifferentiateKeepsItsCentralDifference) {
  CalculatorProgram t;
  ObjectRecord* f = NewFunction(t, "((x+1)^3+1)^14");
  ASSERT_NE(f, nullptr);
  {
    CurrentSketchScope scope(t.sketch);
    EXPECT_NEAR(At(f, 0), std::pow(2.0, 14), 1e-6) << FormulaOf(f);
  }
  ObjectRecord* derivative = nullptr;
  ASSERT_NO_FATAL_FAILURE(t.ChooseDerivativeOfTooComplex(&derivative));
  CurrentSketchScope scope(t.sketch);
  for (const double x : {-1.5, -0.5, 0.25}) {
    EXPECT_NEAR(At(derivative, x), CentralDifference(f, x), 1e-6 * std::fabs(CentralDifference(f, x))) << x;
  }
  const std::string formula = FormulaOf(derivative);
  EXPECT_NE(formula.find("= d/dx f(x)"), std::string::npos) << formula;
  EXPECT_EQ(MenuText(t, kUndoRow), "&Undo Construct Derivative");
}

// A function and a calculation as long as a definition can be, as a document holds them, each
// a chain that nests one operator in the next: the calculation shows its formula in the view,
// the calculator edits it with its preview, and Derivative of the function tells that it is too
// complex, keeping the central difference.
TEST(CalculatorDialog, TheDeepestDefinitionsAreShownEditedAndRefusedTheirDerivative) {
  CalculatorProgram t;
  const auto chain = [](ExpressionToken item, ExpressionToken op) {
    std::vector<ExpressionToken> tokens{item};
    while (tokens.size() + 2 <= kMaxDefinitionTokens) tokens.insert(tokens.end(), {op, item});
    return tokens;
  };
  ObjectRecord* f = nullptr;
  ObjectRecord* sum = nullptr;
  {
    CurrentSketchScope scope(t.sketch);
    CalculationSettings function = CalculationSettingsOf(chain(kTokenVariable, kTokenPlus), kFormYOfX);
    f = ConstructObject(FunctionDefinitionConstruction, &function, 0, 0, {.insert = true}).object;
    FreeCalculationSettings(&function);
    CalculationSettings calculation = CalculationSettingsOf(chain(1, kTokenDivide), kFormCalculation);
    sum = ConstructObject(CalculationOfValuesConstruction, &calculation, 0, 0, {.insert = true}).object;
    FreeCalculationSettings(&calculation);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(sum, nullptr);
    SetValueCaptionMode(sum, kCaptionTemplateName, nullptr);
    UpdateObject(sum, nullptr, true);
    EXPECT_EQ(Value(sum), 1);
    EXPECT_NEAR(At(f, 2), 2 * 32768, 1e-6);
    DeselectAll();
    (void)SelectObject(sum);
  }
  t.view->update();
  PumpEvents(5);
  ASSERT_TRUE(t.Calculate(kEditDefinitionRow, [](CCalcDialog* dialog) {
    EXPECT_EQ(CalcEditorTokenCount(), kMaxDefinitionTokens);
    MarkupNode* preview = CalcEditorBuildPreview();
    EXPECT_NE(preview, nullptr);
    if (preview != nullptr) MarkupNodeFree(preview);
    ClickOk(dialog);
  }));
  {
    CurrentSketchScope scope(t.sketch);
    EXPECT_EQ(Value(sum), 1);
    DeselectAll();
    (void)SelectObject(f);
  }
  ObjectRecord* derivative = nullptr;
  ASSERT_NO_FATAL_FAILURE(t.ChooseDerivativeOfTooComplex(&derivative));
  CurrentSketchScope scope(t.sketch);
  EXPECT_NEAR(At(derivative, 1), 32768, 1e-3);
}

// An edit that turns y = f(x) into r = f(θ) renames its plot's equation label with it, and
// undo and redo each leave the edited function selected and the label as the form reads.
TEST(CalculatorDialog, AnEditThatChangesTheFormRenamesTheLabelsBuiltOnTheFunction) {
  CalculatorProgram t;
  {
    CurrentSketchScope scope(t.sketch);
    t.sketch->preferences.angleUnit = 0;
    ASSERT_NE(ProgramSquareGrid(300, 200, 20).system, nullptr);
  }
  ObjectRecord* f = NewFunction(t, "x^2");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(t.Choose(kPlotFunctionRow));
  CurrentSketchScope scope(t.sketch);
  ObjectRecord* plot = t.Newest(FunctionPlotConstruction);
  ASSERT_NE(plot, nullptr);
  DeselectAll();
  (void)SelectObject(plot);
  ASSERT_TRUE(t.Choose(kShowLabelsRow));
  ASSERT_EQ(ObjectLabelShown(plot), 1);
  const std::string rectangular = ObjectLabelText(plot);
  EXPECT_NE(rectangular.find("=f(x)"), std::string::npos) << rectangular;

  DeselectAll();
  (void)SelectObject(f);
  ASSERT_TRUE(t.Calculate(kEditDefinitionRow, [](CCalcDialog* dialog) {
    ChooseFromPopup(dialog, kCalcEquationButton, 3);  // r = f(θ)
    PumpEvents(5);
    ClickOk(dialog);
  }));
  ASSERT_EQ(Calculation(f)->definition.form, kFormROfTheta);
  const std::string polar = ObjectLabelText(plot);
  EXPECT_EQ(polar.rfind("r=f(", 0), 0u) << polar;

  ASSERT_TRUE(t.Choose(kUndoRow));
  EXPECT_EQ(Calculation(f)->definition.form, kFormYOfX);
  EXPECT_EQ(ObjectLabelText(plot), rectangular);
  EXPECT_TRUE(IsSelected(f));
  ASSERT_TRUE(t.Choose(kRedoRow));
  EXPECT_EQ(ObjectLabelText(plot), polar);
  EXPECT_TRUE(IsSelected(f));
}

TEST(CalculatorDialog, PlottingWithoutAShownCoordinateSystemShowsOrBuildsOneInThePlotsStep) {
  struct PlotCase {
    const char* what;
    bool systemBefore;    // a system exists, hidden
    bool functionBefore;  // Plot Function on an existing function, else Plot New Function
  };
  const PlotCase cases[] = {
      {"Plot New Function in a sketch without a system", false, false},
      {"Plot New Function with the system hidden", true, false},
      {"Plot Function in a sketch without a system", false, true},
      {"Plot Function with the system hidden", true, true},
  };
  for (const PlotCase& test : cases) {
    SCOPED_TRACE(test.what);
    CalculatorProgram t;
    ObjectRecord* hidden = nullptr;
    ObjectRecord* function = nullptr;
    {
      CurrentSketchScope scope(t.sketch);
      if (test.systemBefore) {
        hidden = ProgramSquareGrid(300, 200, 20).system;
        ASSERT_NE(ChangeCoordinateSystemVisibility(hidden, false), nullptr);
        ASSERT_FALSE(CoordinateSystemShown(hidden));
      }
      DeselectAll();
    }
    if (test.functionBefore) {
      ASSERT_TRUE(t.Calculate(kNewFunctionRow, [](CCalcDialog* dialog) {
        Type(dialog, "x^2");
        ClickOk(dialog);
      }));
      CurrentSketchScope scope(t.sketch);
      for (ObjectRecord* object : t.PageObjects()) {
        if (object->category == kFunctionCategory) function = object;
      }
      ASSERT_NE(function, nullptr);
      DeselectAll();
      (void)SelectObject(function);
      ASSERT_TRUE(t.Choose(kPlotFunctionRow));
    } else {
      ASSERT_TRUE(t.Calculate(kPlotFunctionRow, [](CCalcDialog* dialog) {
        Type(dialog, "x^2");
        ClickOk(dialog);
      }));
    }
    CurrentSketchScope scope(t.sketch);
    ObjectRecord* plot = t.Newest(FunctionPlotConstruction);
    ASSERT_NE(plot, nullptr) << "the function is plotted";
    ObjectRecord* system = ObjectParent(plot, 1);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->objectClass, kCoordinateSystemClass);
    if (hidden != nullptr) {
      EXPECT_EQ(system, hidden) << "the hidden system is used";
    }
    EXPECT_TRUE(CoordinateSystemShown(system));
    EXPECT_EQ(plot->defined, 1);

    ASSERT_TRUE(t.Choose(kUndoRow));  // one step takes back the plot and the system with it
    EXPECT_EQ(t.Newest(FunctionPlotConstruction), nullptr);
    if (hidden != nullptr) {
      EXPECT_FALSE(CoordinateSystemShown(hidden)) << "hidden again";
    } else {
      EXPECT_EQ(t.Newest(CoordinateSystemOfAxesConstruction), nullptr) << "the system built for it goes";
    }
    bool functionLeft = false;
    for (ObjectRecord* object : t.PageObjects()) functionLeft = functionLeft || object->category == kFunctionCategory;
    EXPECT_EQ(functionLeft, test.functionBefore) << "a new function goes with its plot";
    ASSERT_TRUE(t.Choose(kRedoRow));
    plot = t.Newest(FunctionPlotConstruction);
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(CoordinateSystemShown(ObjectParent(plot, 1)));
  }
}

TEST(CalculatorDialog, NewParameterAsksForItsValueNameAndUnit) {
  CalculatorProgram t;
  AnswerParameterDialog("5", "t", 1);
  {
    CurrentSketchScope scope(t.sketch);
    ASSERT_TRUE(t.Choose(kNewParameterRow));
  }
  CurrentSketchScope scope(t.sketch);
  ObjectRecord* parameter = nullptr;
  for (ObjectRecord* object : t.PageObjects()) parameter = object;
  ASSERT_NE(parameter, nullptr);
  EXPECT_TRUE(IsParameter(parameter));
  EXPECT_EQ(parameter->category, kAngleParameterCategory);
  EXPECT_STREQ(ObjectLabelText(parameter), "t");
  EXPECT_NEAR(GetParameterValue(parameter), 5, 1e-9);
  ASSERT_TRUE(t.Choose(kUndoRow));
  EXPECT_TRUE(t.PageObjects().empty());
}

TEST(CalculatorDialog, AParameterMadeFromTheValuesMenuGoesWithACancelAndStaysWithOk) {
  CalculatorProgram t;
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    ASSERT_TRUE(t.Calculate(kCalculateRow, [ok](CCalcDialog* dialog) {
      AnswerParameterDialog("4");
      ChooseFromPopup(dialog, kCalcValuesButton, 1);  // New Parameter..., the first item with nothing measured
      PumpEvents(5);
      ASSERT_EQ(CalcEditorTokenCount(), 1);
      EXPECT_EQ(CalcEditorTokenAt(0), kClassParentValue);
      Type(dialog, "*2");
      if (ok) ClickOk(dialog);
      else PressKey(dialog, Qt::Key_Escape);
    }));
    CurrentSketchScope scope(t.sketch);
    if (!ok) {
      EXPECT_TRUE(t.PageObjects().empty());
      continue;
    }
    ObjectRecord* calculation = t.Newest(CalculationOfValuesConstruction);
    ASSERT_NE(calculation, nullptr);
    EXPECT_NEAR(Value(calculation), 8, 1e-9);
    EXPECT_EQ(t.PageObjects().size(), 2u);
    ASSERT_TRUE(t.Choose(kUndoRow));  // the parameter and the calculation are one step
    EXPECT_TRUE(t.PageObjects().empty());
  }
}

TEST(CalculatorDialog, AMeasurementClickedInTheSketchGoesIntoTheExpression) {
  CalculatorProgram t;
  ObjectRecord* distance = t.MeasureDistanceOfAAndB();
  ASSERT_NE(distance, nullptr);
  t.Click(QPoint(5, 5));  // nothing selected: the calculator starts with no values of its own
  const QPoint at = ClientCentre(t.view, distance);
  ASSERT_TRUE(t.Calculate(kCalculateRow, [&t, at](CCalcDialog* dialog) {
    SystemClick(t.view, at);
    EXPECT_TRUE(PumpUntil([] { return CalcEditorTokenCount() == 1; }, 1000));
    EXPECT_EQ(CalcEditorTokenAt(0), kClassParentValue);
    const char* prompt = nullptr;
    (void)GetStatusPromptText(&prompt);  // the status line may have shown it already
    ASSERT_NE(prompt, nullptr);
    EXPECT_STREQ(prompt, "Click to include this measurement's value in the expression");
    // Where no value may go, a click inserts nothing.
    SystemClick(t.view, at);
    PumpEvents(50);
    EXPECT_EQ(CalcEditorTokenCount(), 1);
    Type(dialog, "*2+1");
    ClickOk(dialog);
  }));
  CurrentSketchScope scope(t.sketch);
  ObjectRecord* calculation = t.Newest(CalculationOfValuesConstruction);
  ASSERT_NE(calculation, nullptr);
  EXPECT_NEAR(Value(calculation), 2 * Value(distance) + 1, 1e-9);
  const char* prompt = nullptr;
  (void)GetStatusPromptText(&prompt);  // changed or not, the prompt is what it holds now
  // What the arrow says there now, not the calculator's picking prompt.
  EXPECT_STRNE(prompt != nullptr ? prompt : "", "Click to include this measurement's value in the expression")
      << "the prompt goes with the calculator";
}

// One calculation names at most 4,096 values: with as many parameters selected (offered to the
// calculator as it opens), a measurement clicked in the sketch is refused in words that say so,
// once, and the expression stays as it was.
TEST(CalculatorDialog, AValueClickedPastTheMostOneCalculationNamesIsRefusedInWords) {
  CalculatorProgram t;
  ObjectRecord* distance = t.MeasureDistanceOfAAndB();
  ASSERT_NE(distance, nullptr);
  const QPoint at = ClientCentre(t.view, distance);
  {
    CurrentSketchScope scope(t.sketch);
    std::vector<ObjectRecord*> parameters;
    for (std::uint32_t i = 0; i < kNamedParentCount; ++i) {
      parameters.push_back(CreateParameter(0, kParameterCategory, i));
      ASSERT_NE(parameters.back(), nullptr);
      // Away from the measurement, so that the click finds it.
      parameters.back()->bounds = ShortRect{600, 500, 640, 520};
    }
    DeselectAll();
    for (ObjectRecord* parameter : parameters) (void)SelectObject(parameter);
  }
  t.program.alerts.Clear();
  ASSERT_TRUE(t.Calculate(kCalculateRow, [&t, at](CCalcDialog* dialog) {
    SystemClick(t.view, at);
    EXPECT_TRUE(PumpUntil([&t] { return !t.program.alerts.Alerts().empty(); }, 1000));
    PumpEvents(20);
    EXPECT_EQ(CalcEditorTokenCount(), 0) << "nothing went into the expression";
    PressKey(dialog, Qt::Key_Escape);
  }));
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(t.program.alerts.Alerts()[0].code, kCalculationFull);
  EXPECT_EQ(t.program.alerts.Alerts()[0].text, "No more values can be named in one calculation.");
  EXPECT_EQ(t.Newest(CalculationOfValuesConstruction), nullptr);
}

// A merged text that shows one measured value stands for that value: clicked while the calculator
// is up, the value goes into the expression.
TEST(CalculatorDialog, AMergedTextClickedInTheSketchGivesTheValueItShows) {
  CalculatorProgram t;
  ObjectRecord* distance = t.MeasureDistanceOfAAndB();
  ASSERT_NE(distance, nullptr);
  ObjectRecord* caption = t.TypeCaption(QPoint(100, 250), "Side");
  ASSERT_NE(caption, nullptr);
  {
    CurrentSketchScope scope(t.sketch);
    DeselectAll();
    (void)SelectObject(caption);
    (void)SelectObject(distance);
  }
  ASSERT_TRUE(t.Choose(kSplitMergeRow));
  ObjectRecord* merged = t.Newest(MergedTextConstruction);
  ASSERT_NE(merged, nullptr);
  t.Click(QPoint(5, 5));
  const QPoint at = ClientCentre(t.view, merged);
  ASSERT_TRUE(t.Calculate(kCalculateRow, [&t, at](CCalcDialog* dialog) {
    SystemClick(t.view, at);
    EXPECT_TRUE(PumpUntil([] { return CalcEditorTokenCount() == 1; }, 1000));
    EXPECT_EQ(CalcEditorTokenAt(0), kClassParentValue);
    const char* prompt = nullptr;
    (void)GetStatusPromptText(&prompt);
    ASSERT_NE(prompt, nullptr);
    EXPECT_STREQ(prompt, "Click to include this measurement's value in the expression");
    Type(dialog, "*2");
    ClickOk(dialog);
  }));
  CurrentSketchScope scope(t.sketch);
  ObjectRecord* calculation = t.Newest(CalculationOfValuesConstruction);
  ASSERT_NE(calculation, nullptr);
  EXPECT_EQ(ObjectParent(calculation, 0), distance) << "the value behind the text, not the text";
  EXPECT_NEAR(Value(calculation), 2 * Value(distance), 1e-9);
}

// A value of the sketch in the expression stands on a box a shade darker than the window.
TEST(CalculatorDialog, AValueInTheExpressionStandsOnAShadedBox) {
  CalculatorProgram t;
  ASSERT_NE(t.MeasureDistanceOfAAndB(), nullptr);  // selected, it is the first of the Values menu
  ASSERT_TRUE(t.Calculate(kCalculateRow, [](CCalcDialog* dialog) {
    QWidget* display = dialog->Display();
    // The top-left corner of the first cell's box, where no letter is drawn.
    const auto corner = [display] {
      PumpEvents(5);
      return display->grab().toImage().pixel(3, 3);
    };
    const auto darker = [](int channel) { return channel <= 25 ? 1 : channel - 25; };
    const QRgb window = corner();
    ChooseFromPopup(dialog, kCalcValuesButton, 1);
    PumpEvents(5);
    EXPECT_EQ(CalcEditorTokenCount(), 1);
    EXPECT_EQ(CalcEditorTokenAt(0), kClassParentValue);
    const QRgb shaded = corner();
    EXPECT_EQ(qRed(shaded), darker(qRed(window)));
    EXPECT_EQ(qGreen(shaded), darker(qGreen(window)));
    EXPECT_EQ(qBlue(shaded), darker(qBlue(window)));
    PressKey(dialog, Qt::Key_Escape);
  }));
}

}  // namespace
