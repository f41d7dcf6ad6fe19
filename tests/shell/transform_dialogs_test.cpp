// Translate, Rotate, Dilate and Reflect chosen from the running program's menu bindings over a
// triangle: the dialogs preview the images while they are open, OK builds them as one undoable
// step that follows the pre-images when they are dragged, Cancel leaves nothing, and values that
// make no image are refused with their message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QRadioButton>
#include <QStatusBar>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/model/documents/documents.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/services/views.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/commands/transform_dialog_driver.h"
#include "core/tools/undo/undo_command.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/dilate_dialog.h"
#include "shell/dialogs/rotate_dialog.h"
#include "shell/dialogs/translate_dialog.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/shell/view/view_ink.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/program_objects.h"
#include "tests/support/sample_documents.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads the position as it is now, so a second call after a drag gives the new place. The object
// must be a point, because its class data is taken as PointData without a check.
RealPoint At(const ObjectRecord* point) { return ObjectClassData<PointData>(point)->position; }

// The images of the sketch drawn as a preview, oldest first.
std::vector<ObjectRecord*> PreviewImages(const SketchRecord* sketch) {
  // The list runs in the order of creation, so when the triangle is transformed, entry 0 is the
  // image of A and the images of B, C and the sides follow.
  std::vector<ObjectRecord*> images;
  for (ObjectRecord* o = sketch->firstObject; o != nullptr; o = o->next) {
    if ((o->drawFlags & kDrawFlagPreview) != 0) images.push_back(o);
  }
  return images;
}

// The dialog that is up (the transform dialogs let the sketch take clicks, so are not modal).
template <typename Dialog>
Dialog* OpenDialog() {
  return VisibleWindow<Dialog>();
}

// The program over a triangle ABC with its three sides, angles in degrees, a centre point O and
// a menu binding for each command.
struct TriangleProgram {
  // Declared before the view so that it is built first and destroyed last; the driver works on
  // this running program.
  RunningProgram program;
  std::unique_ptr<SketchViewDriver> view;
  ObjectRecord* a = nullptr;
  ObjectRecord* b = nullptr;
  ObjectRecord* c = nullptr;
  ObjectRecord* centre = nullptr;
  // Tests rely on the order: 0 to 2 are the points A, B and C, and 3 to 5 are the sides AB, BC and
  // CA. Images come out in the same order.
  std::vector<ObjectRecord*> triangle;

  TriangleProgram() {
    // The fatal ASSERT macros cannot be used in a constructor, so a failed start is only recorded
    // here.
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    view = std::make_unique<SketchViewDriver>(program);
    CurrentSketchScope scope(view->sketch);
    // With this unit, a typed 30 means 30 degrees.
    view->sketch->preferences.angleUnit = kAngleDegrees;
    view->sketch->preferences.autoLabelPoints = 0;
    a = ProgramPoint(300, 200);
    b = ProgramPoint(360, 260);
    c = ProgramPoint(280, 300);
    centre = ProgramPoint(200, 200);
    triangle = {a, b, c, ProgramObject(SegmentThroughTwoPointsConstruction, {a, b}),
                ProgramObject(SegmentThroughTwoPointsConstruction, {b, c}),
                ProgramObject(SegmentThroughTwoPointsConstruction, {c, a})};
    // The number reserved has to cover the rows bound in the loop below.
    EXPECT_TRUE(ReserveMenuBindings(5));
    for (int row : {kTranslateRow, kRotateRow, kDilateRow, kReflectRow, kMarkRow}) {
      // The order of the rows fixes each binding's place in the vector, which Choose computes from
      // the row: the four transforms first, then Mark at place 4.
      bindings.push_back(AddMenuBinding(MenuItemRef{0, 0, static_cast<std::uint32_t>(row)}, row));
    }
  }
  ~TriangleProgram() { FreeMenuBindings(); }

  // Chooses the command of the row as the menu does; false when it is disabled.
  bool Choose(int row) {
    CurrentSketchScope scope(view->sketch);
    // This needs the four transform rows to be numbered consecutively from kTranslateRow in the
    // order they were bound. Mark has its own fixed place.
    const int binding = bindings[static_cast<std::size_t>(row == kMarkRow ? 4 : row - kTranslateRow)];
    // The command states are brought up to date first, so that enable answers for the selection
    // just made and not for an earlier one.
    FlushCommandStates();
    if (GetMenuBindingState(binding).enable == 0) return false;
    (void)ExecuteMenuBinding(binding);  // refusals are told through the alerts, which are recorded
    return true;
  }
  // Selects the objects and marks them with the Mark command.
  bool Mark(const std::vector<ObjectRecord*>& objects) {
    // The marked objects are left selected, so a test has to select the triangle again before it
    // chooses a transform.
    Select(objects);
    return Choose(kMarkRow);
  }
  // Replaces the selection instead of adding to it; an empty list just deselects. The order given
  // is the order of picking, which matters when two points are marked as a vector.
  void Select(const std::vector<ObjectRecord*>& objects) {
    CurrentSketchScope scope(view->sketch);
    DeselectAll();
    for (ObjectRecord* object : objects) (void)SelectObject(object);  // the layer does not matter here
  }
  std::vector<ObjectRecord*> Selected() const {
    std::vector<ObjectRecord*> objects;
    // The links start at the latest pick, so each object is put in front of those before it. The
    // result is in picking order and can be compared with the list given to Select.
    for (ObjectRecord* o = view->sketch->selectionHead; o != nullptr; o = o->selectionLink) objects.insert(objects.begin(), o);
    return objects;
  }
  // Preview images are objects on the page like any others, so they count here while a dialog is
  // up.
  std::size_t ObjectCount() const { return view->PageObjects().size(); }

  // Runs the command of the row; while its dialog is up, work runs on it.
  template <typename Dialog>
  void RunDialog(int row, const std::function<void(Dialog*)>& work) {
    bool ran = false;
    // The work is set up before the command is chosen, because Choose returns only after the
    // dialog has finished. Work therefore has to end with accept or reject.
    ShownWindowWork dialogUp("the transform dialog", OpenDialog<Dialog>, [&](Dialog* dialog) {
      ran = true;
      work(dialog);
    });
    EXPECT_TRUE(Choose(row));
    // Without this check, a dialog that never appeared would skip all the checks inside work
    // unnoticed.
    EXPECT_TRUE(ran);
  }

  std::vector<int> bindings;
};

// Where rotating the point about the centre by the angle (counter-clockwise on the screen) takes it.
RealPoint Rotated(RealPoint point, RealPoint centre, double degrees) {
  const double angle = degrees * kPi / 180;
  const double dh = point.h - centre.h;
  const double dv = point.v - centre.v;
  // The sketch's v grows downwards, so the sine terms have the opposite signs to the usual
  // formula. Turning (300, 200) about (200, 200) by 90 degrees has dh 100 and dv 0 and gives (200,
  // 100), straight above the centre.
  return RealPoint{centre.h + dh * std::cos(angle) + dv * std::sin(angle),
                   centre.v - dh * std::sin(angle) + dv * std::cos(angle)};
}

void ExpectNear(RealPoint actual, RealPoint expected) {
  EXPECT_NEAR(actual.h, expected.h, 1e-6);
  EXPECT_NEAR(actual.v, expected.v, 1e-6);
}

// Inserting over the selected text replaces the old value as a person's typing would, and an open
// preview follows at once. A missing field fails the test but ends only this helper.
void Type(QWidget* dialog, int field, const char* text) {
  auto* edit = dynamic_cast<SmartEdit*>(FindDialogControl(dialog, field));
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  edit->insert(text);
}

QImage ViewPicture(TriangleProgram& running) { return SketchViewPicture(*running.view); }

TEST(TransformDialogs, RotateByATypedAnglePreviewsAndBuildsImagesThatFollowADrag) {
  TriangleProgram running;
  ASSERT_TRUE(running.Mark({running.centre}));
  running.Select(running.triangle);
  // Counted after marking and selecting, so that any difference from here on comes from the dialog
  // alone.
  const std::size_t before = running.ObjectCount();
  const UndoRecord* undoBefore = running.view->sketch->undoHead;
  running.RunDialog<RotateDialog>(kRotateRow, [&](RotateDialog* dialog) {
    // The dialog opens on the kept right angle, previewing six images at once.
    EXPECT_EQ(PreviewImages(running.view->sketch).size(), 6u);
    Type(dialog, kRotateAngleField, "30");
    ASSERT_EQ(PreviewImages(running.view->sketch).size(), 6u);
    // A is at (300, 200) and the centre at (200, 200), so 30 degrees puts the image near (286.6,
    // 150).
    ExpectNear(At(PreviewImages(running.view->sketch)[0]), Rotated(At(running.a), At(running.centre), 30));
    EXPECT_EQ(running.ObjectCount(), before + 6);
    EXPECT_EQ(running.view->sketch->undoHead, undoBefore);  // a preview is no step
    dialog->accept();
  });
  EXPECT_TRUE(running.program.alerts.Alerts().empty());
  EXPECT_EQ(PreviewImages(running.view->sketch).size(), 0u);
  // The count is the same as during the preview: OK leaves six images in all, not six more beside
  // the previewed ones.
  ASSERT_EQ(running.ObjectCount(), before + 6);
  // The images are left selected after OK, which is how the tests get hold of them.
  const std::vector<ObjectRecord*> images = running.Selected();
  ASSERT_EQ(images.size(), 6u);
  for (ObjectRecord* image : images) {
    EXPECT_EQ(image->constructionIndex, RotateByFixedAngleConstruction);
    EXPECT_EQ(image->drawFlags & kDrawFlagPreview, 0);
  }
  ExpectNear(At(images[0]), Rotated(At(running.a), At(running.centre), 30));
  // The kept angle is back in radians for the next time.
  EXPECT_NEAR(running.view->sketch->transformSettings.values[9].value.real, kPi / 6, 1e-12);

  // Dragging A moves its image with it.
  running.Select({});
  // The drag starts exactly on A, with nothing selected that could move along with it.
  running.view->Drag({300, 200}, {320, 180});
  // A mouse drag works in whole view positions, so A only has to land within 1 of the target. The
  // images are then compared with where A really is, not with where it was sent.
  ASSERT_NEAR(At(running.a).h, 320, 1);
  ExpectNear(At(images[0]), Rotated(At(running.a), At(running.centre), 30));
  ExpectNear(At(images[1]), Rotated(At(running.b), At(running.centre), 30));

  // Undoing the drag, then the images, which were one step.
  {
    CurrentSketchScope scope(running.view->sketch);
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
    // The first Undo takes back only the drag, so all six images are still there; the second
    // removes them together.
    EXPECT_EQ(running.ObjectCount(), before + 6);
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
  }
  EXPECT_EQ(running.ObjectCount(), before);
}

TEST(TransformDialogs, CancelLeavesTheSketchAndItsUndoListAsTheyWere) {
  TriangleProgram running;
  ASSERT_TRUE(running.Mark({running.centre}));
  running.Select(running.triangle);
  const std::size_t before = running.ObjectCount();
  const UndoRecord* undoBefore = running.view->sketch->undoHead;
  running.RunDialog<RotateDialog>(kRotateRow, [&](RotateDialog* dialog) {
    Type(dialog, kRotateAngleField, "45");
    EXPECT_EQ(running.ObjectCount(), before + 6);
    dialog->reject();
  });
  EXPECT_EQ(running.ObjectCount(), before);
  // The address of the newest record is compared, so a step added by the preview and left behind
  // would show up even if the number of objects were right.
  EXPECT_EQ(running.view->sketch->undoHead, undoBefore);
  // The order is compared too, since Selected gives the objects in the order they were picked.
  EXPECT_EQ(running.Selected(), running.triangle);
}

TEST(TransformDialogs, ThePreviewInksTheSamePixelsAsTheImagesBuiltOnOk) {
  TriangleProgram running;
  ASSERT_TRUE(running.Mark({running.centre}));
  struct Case {
    int row;
    int field;
    const char* text;
  };
  // One case for each dialog, each typing a single number and leaving the other fields as the
  // dialog opened.
  const Case cases[] = {
      {kRotateRow, kRotateAngleField, "30"},
      {kDilateRow, kDilateNumeratorField, "3"},
      {kTranslateRow, kTranslateFirstField, "2"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.row);
    running.Select(running.triangle);
    QImage preview;
    // The common base TransformDialog is asked for, so the same work serves whichever of the three
    // dialogs the row opens.
    running.RunDialog<TransformDialog>(test.row, [&](TransformDialog* dialog) {
      Type(dialog, test.field, test.text);
      EXPECT_EQ(PreviewImages(running.view->sketch).size(), 6u);
      preview = ViewPicture(running);
      dialog->accept();
    });
    // The same selection as while the dialog was up.
    running.Select(running.triangle);
    const QImage built = ViewPicture(running);
    // The preview is still null if the work stopped before it took the picture, and the comparison
    // would then tell nothing.
    ASSERT_FALSE(preview.isNull());
    EXPECT_TRUE(InkOf(preview) == InkOf(built));
    // On a mismatch, both pictures are written out under the row's number so that they can be
    // compared by eye.
    if (!(InkOf(preview) == InkOf(built))) {
      InkOf(preview).save(QString("/tmp/transform_preview_%1.png").arg(test.row));
      InkOf(built).save(QString("/tmp/transform_built_%1.png").arg(test.row));
    }
    // And the images really are there: the picture differs from the sketch without them.
    {
      CurrentSketchScope scope(running.view->sketch);
      ASSERT_EQ(UndoCommand(0), kResultSuccess);
    }
    running.Select(running.triangle);
    // This guards the equality above: two pictures that both lacked the images would have matched
    // as well.
    EXPECT_FALSE(InkOf(ViewPicture(running)) == InkOf(built));
  }
}

TEST(TransformDialogs, ClicksInTheSketchMarkTheCentreAndTheVectorWhileTheDialogIsUp) {
  TriangleProgram running;
  ObjectRecord* q = nullptr;
  ObjectRecord* from = nullptr;
  ObjectRecord* to = nullptr;
  {
    // The extra points lie away from the triangle and the centre, so each click below meets only
    // the point meant.
    CurrentSketchScope scope(running.view->sketch);
    q = ProgramPoint(100, 350);
    from = ProgramPoint(450, 100);
    to = ProgramPoint(480, 60);
  }
  ASSERT_TRUE(running.Mark({running.centre}));
  running.Select(running.triangle);
  running.RunDialog<RotateDialog>(kRotateRow, [&](RotateDialog* dialog) {
    Type(dialog, kRotateAngleField, "30");
    running.view->Move({100, 350});
    running.view->Click({100, 350});
    // Role 0 holds the centre: the click replaces the centre marked before the dialog opened.
    EXPECT_EQ(running.view->sketch->marks.roles[0].object, q);
    // The preview turned about the new centre at once.
    ASSERT_EQ(PreviewImages(running.view->sketch).size(), 6u);
    // About q at (100, 350), A has dh 200 and dv -150, so 30 degrees takes it to about (198.2,
    // 120.1). About the old centre it would be near (286.6, 150), so the two cannot be confused.
    ExpectNear(At(PreviewImages(running.view->sketch)[0]), Rotated(At(running.a), At(q), 30));
    dialog->accept();
  });
  ASSERT_EQ(running.Selected().size(), 6u);
  ExpectNear(At(running.Selected()[0]), Rotated(At(running.a), At(q), 30));

  running.Select(running.triangle);
  running.RunDialog<TranslateDialog>(kTranslateRow, [&](TranslateDialog* dialog) {
    // No vector has been marked yet, so the dialog cannot offer one.
    EXPECT_FALSE(dialog->Control(kTranslateMarkedRadio)->isEnabled());
    // The first point clicked becomes the tail and the second the head, which gives the vector its
    // direction.
    for (ShortPoint at : {ShortPoint{450, 100}, ShortPoint{480, 60}}) {
      running.view->Move(at);
      running.view->Click(at);
    }
    // Both ends marked: the dialog offers and takes the marked vector.
    EXPECT_EQ(running.view->sketch->marks.roles[4].object, from);
    EXPECT_EQ(running.view->sketch->marks.roles[3].object, to);
    auto* marked = dynamic_cast<QRadioButton*>(dialog->Control(kTranslateMarkedRadio));
    ASSERT_NE(marked, nullptr);
    EXPECT_TRUE(marked->isEnabled());
    EXPECT_TRUE(marked->isChecked());
    dialog->accept();
  });
  const std::vector<ObjectRecord*> images = running.Selected();
  ASSERT_EQ(images.size(), 6u);
  EXPECT_EQ(images[0]->constructionIndex, TranslateByVectorConstruction);
  // From (450, 100) to (480, 60) the vector is 30 to the right and 40 up, so A at (300, 200) goes
  // to (330, 160).
  ExpectNear(At(images[0]), RealPoint{At(running.a).h + 30, At(running.a).v - 40});
  EXPECT_TRUE(running.program.alerts.Alerts().empty());
}

TEST(TransformDialogs, RotateByAMarkedAngleMeasurement) {
  TriangleProgram running;
  ObjectRecord* p = nullptr;
  ObjectRecord* angle = nullptr;
  {
    CurrentSketchScope scope(running.view->sketch);
    p = ProgramPoint(100, 100);
    ObjectRecord* vertex = ProgramPoint(50, 100);
    ObjectRecord* q = ProgramPoint(50, 50);
    // From the vertex, p lies straight to the right and q straight above, which makes the right
    // angle.
    angle = ProgramObject(MeasureAngleConstruction, {p, vertex, q});  // 90 degrees
  }
  ASSERT_TRUE(running.Mark({running.centre}));
  // Marking the angle leaves the centre marked just before in place; the rotation needs both.
  ASSERT_TRUE(running.Mark({angle}));
  running.Select(running.triangle);
  running.RunDialog<RotateDialog>(kRotateRow, [&](RotateDialog* dialog) {
    auto* marked = dynamic_cast<QRadioButton*>(dialog->Control(kRotateMarkedAngleRadio));
    ASSERT_NE(marked, nullptr);
    // Marking the measurement chose rotation by it.
    EXPECT_TRUE(marked->isEnabled());
    EXPECT_TRUE(marked->isChecked());
    // With a measured angle chosen there is nothing to type, so the field is hidden, not merely
    // disabled.
    EXPECT_TRUE(dialog->Control(kRotateAngleField)->isHidden());
    dialog->accept();
  });
  const std::vector<ObjectRecord*> images = running.Selected();
  ASSERT_EQ(images.size(), 6u);
  EXPECT_EQ(images[0]->constructionIndex, RotateByMeasuredAngleConstruction);
  // Ninety degrees about the centre takes A from (300, 200) to (200, 100).
  ExpectNear(At(images[0]), Rotated(At(running.a), At(running.centre), 90));
}

// Marks a vector from (50, 50) to (90, 20), tail first and head second as a person marks one,
// and selects the triangle.
bool MarkVectorAndSelectTriangle(TriangleProgram& running) {
  ObjectRecord* from = nullptr;
  ObjectRecord* to = nullptr;
  {
    CurrentSketchScope scope(running.view->sketch);
    from = ProgramPoint(50, 50);
    to = ProgramPoint(90, 20);
  }
  // Mark answers false when the command is disabled for this selection; callers assert on the
  // result, so that they do not go on without a vector.
  if (!running.Mark({from, to})) return false;
  running.Select(running.triangle);
  return true;
}

TEST(TransformDialogs, TranslateByAMarkedVector) {
  TriangleProgram running;
  ASSERT_TRUE(MarkVectorAndSelectTriangle(running));
  running.RunDialog<TranslateDialog>(kTranslateRow, [&](TranslateDialog* dialog) {
    auto* marked = dynamic_cast<QRadioButton*>(dialog->Control(kTranslateMarkedRadio));
    ASSERT_NE(marked, nullptr);
    EXPECT_TRUE(marked->isEnabled());
    EXPECT_TRUE(marked->isChecked());
    EXPECT_FALSE(dialog->Control(kTranslateTailSample)->isHidden());
    EXPECT_TRUE(dialog->Control(kTranslateFirstField)->isHidden());
    dialog->accept();
  });
  const std::vector<ObjectRecord*> images = running.Selected();
  ASSERT_EQ(images.size(), 6u);
  EXPECT_EQ(images[0]->constructionIndex, TranslateByVectorConstruction);
  // The marked vector is 40 to the right and 30 up, so A's image is at (340, 170).
  ExpectNear(At(images[0]), RealPoint{At(running.a).h + 40, At(running.a).v - 30});
}

// Switching the form hides and shows rows: the dialog takes the height its rows need, with no
// gap where hidden rows were.
TEST(TransformDialogs, TranslateTakesTheHeightOfTheRowsItShows) {
  TriangleProgram running;
  ASSERT_TRUE(MarkVectorAndSelectTriangle(running));
  running.RunDialog<TranslateDialog>(kTranslateRow, [&](TranslateDialog* dialog) {
    struct FormCase {
      int radio;
      const char* name;
    };
    // Zero stands for not yet measured. The first polar form sets it, and the last one checks that
    // the height comes back after the other forms.
    int polarHeight = 0;
    for (const FormCase form : {FormCase{kTranslatePolarRadio, "polar"}, FormCase{kTranslateRectangularRadio, "rectangular"},
                                FormCase{kTranslateMarkedRadio, "marked"}, FormCase{kTranslatePolarRadio, "polar again"}}) {
      SCOPED_TRACE(form.name);
      dynamic_cast<QRadioButton*>(dialog->Control(form.radio))->click();
      // The new layout and size take effect as events are handled, so the height is read only
      // after that.
      PumpEvents(5);
      EXPECT_EQ(dialog->height(), dialog->sizeHint().height());
      if (form.radio == kTranslatePolarRadio && polarHeight == 0) polarHeight = dialog->height();
      if (form.radio == kTranslateMarkedRadio) {
        EXPECT_LT(dialog->height(), polarHeight) << "fewer rows, less height";
      }
      if (form.radio == kTranslatePolarRadio) {
        EXPECT_EQ(dialog->height(), polarHeight);
      }
    }
    dialog->reject();
  });
}

TEST(TransformDialogs, DilateByAMarkedRatio) {
  TriangleProgram running;
  ObjectRecord* ratio = nullptr;
  {
    CurrentSketchScope scope(running.view->sketch);
    ObjectRecord* p = ProgramPoint(20, 400);
    ObjectRecord* q = ProgramPoint(50, 400);
    ObjectRecord* r = ProgramPoint(20, 420);
    ObjectRecord* s = ProgramPoint(80, 420);
    ObjectRecord* short_ = ProgramObject(SegmentThroughTwoPointsConstruction, {p, q});  // 30
    ObjectRecord* long_ = ProgramObject(SegmentThroughTwoPointsConstruction, {r, s});   // 60
    // The order matters: 30 over 60 gives 1/2, while the other way round would give 2.
    ratio = ProgramObject(MeasureRatioConstruction, {short_, long_});
  }
  ASSERT_TRUE(running.Mark({running.centre}));
  ASSERT_TRUE(running.Mark({ratio}));
  running.Select(running.triangle);
  running.RunDialog<DilateDialog>(kDilateRow, [&](DilateDialog* dialog) {
    auto* marked = dynamic_cast<QRadioButton*>(dialog->Control(kDilateMarkedRatioRadio));
    ASSERT_NE(marked, nullptr);
    EXPECT_TRUE(marked->isChecked());
    dialog->accept();
  });
  const std::vector<ObjectRecord*> images = running.Selected();
  ASSERT_EQ(images.size(), 6u);
  EXPECT_EQ(images[0]->constructionIndex, DilateByMeasuredFactorConstruction);
  const RealPoint o = At(running.centre);
  // The ratio 1/2 brings A halfway to the centre, from (300, 200) to (250, 200).
  ExpectNear(At(images[0]), RealPoint{o.h + (At(running.a).h - o.h) / 2, o.v + (At(running.a).v - o.v) / 2});
}

TEST(TransformDialogs, ReflectInTheMarkedMirrorAtOnce) {
  TriangleProgram running;
  ObjectRecord* mirror = nullptr;
  {
    CurrentSketchScope scope(running.view->sketch);
    // The mirror is vertical at h 100, so a reflection turns h into 200 - h and leaves v alone:
    // A's 300 becomes -100.
    mirror = ProgramObject(LineThroughTwoPointsConstruction, {ProgramPoint(100, 0), ProgramPoint(100, 50)});
  }
  ASSERT_TRUE(running.Mark({mirror}));
  // The mirror alone is refused with its message.
  running.Select({mirror});
  // True means only that the command was enabled and run. The refusal shows in the alert.
  EXPECT_TRUE(running.Choose(kReflectRow));
  ASSERT_EQ(running.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(running.program.alerts.Alerts()[0].caption, "Reflecting Mirror Only");
  running.Select(running.triangle);
  // Reflect asks for no values, so the command is run directly, without RunDialog.
  EXPECT_TRUE(running.Choose(kReflectRow));
  const std::vector<ObjectRecord*> images = running.Selected();
  ASSERT_EQ(images.size(), 6u);
  EXPECT_EQ(images[0]->constructionIndex, ReflectInMirrorConstruction);
  ExpectNear(At(images[0]), RealPoint{200 - At(running.a).h, At(running.a).v});
}

TEST(TransformDialogs, ValuesThatMakeNoImageAreRefusedWithTheirMessage) {
  TriangleProgram running;
  ASSERT_TRUE(running.Mark({running.centre}));
  struct Case {
    int row;
    int field;
    const char* text;
    const char* caption;
  };
  const Case cases[] = {
      {kDilateRow, kDilateNumeratorField, "0", "Cannot Dilate"},   // a zero ratio
      {kDilateRow, kDilateDenominatorField, "0", "Cannot Dilate"},  // an infinite one
      {kRotateRow, kRotateAngleField, "0", "Cannot Rotate"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    // Alerts of the case before would upset the count, and would also make the finder below take
    // the first showing of the dialog for its return.
    running.program.alerts.Clear();
    running.Select(running.triangle);
    const std::size_t before = running.ObjectCount();
    // After the message the dialog comes back with what was typed; it is then cancelled.
    bool cameBack = false;
    QString kept;
    // The finder gives nothing until an alert has been recorded. The dialog's first showing is
    // thus left to RunDialog's work, and this one acts only when the dialog is up again after the
    // message.
    ShownWindowWork cameBackUp(
        "the dialog back after the message",
        [&] { return running.program.alerts.Alerts().empty() ? nullptr : OpenDialog<TransformDialog>(); },
        [&](TransformDialog* again) {
          cameBack = true;
          kept = dynamic_cast<SmartEdit*>(FindDialogControl(again, test.field))->text();
          again->reject();
        });
    running.RunDialog<TransformDialog>(test.row, [&](TransformDialog* dialog) {
      // Both fields first get a good ratio of 1 to 2, so that the zero typed next is the only
      // thing wrong, whatever values the dialog opened with.
      if (test.row == kDilateRow) {
        Type(dialog, kDilateNumeratorField, "1");
        Type(dialog, kDilateDenominatorField, "2");
      }
      Type(dialog, test.field, test.text);
      // The preview shows nothing and tells nothing.
      EXPECT_EQ(PreviewImages(running.view->sketch).size(), 0u);
      EXPECT_EQ(running.ObjectCount(), before);
      EXPECT_TRUE(running.program.alerts.Alerts().empty());
      dialog->accept();
    });
    ASSERT_EQ(running.program.alerts.Alerts().size(), 1u);
    EXPECT_EQ(running.program.alerts.Alerts()[0].caption, test.caption) << running.program.alerts.Alerts()[0].text;
    EXPECT_TRUE(cameBack) << "the dialog came back";
    // Compared as numbers, so the field is free to write the zero in its own format.
    EXPECT_EQ(kept.toDouble(), std::atof(test.text)) << "with the value typed: " << kept.toStdString();
    EXPECT_EQ(running.ObjectCount(), before);
  }
  // Rotating the marked centre alone is refused too.
  running.program.alerts.Clear();
  // The centre is still marked from the start of the test, so it is now the whole selection and
  // also the point to turn about.
  running.Select({running.centre});
  running.RunDialog<RotateDialog>(kRotateRow, [](RotateDialog* dialog) { dialog->accept(); });
  ASSERT_EQ(running.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(running.program.alerts.Alerts()[0].caption, "Transforming Center Only");
}

// The middle of what an object covers in the sketch, where a person would point at it.
ShortPoint MiddleOf(const ObjectRecord* object) {
  // Needs bounds that have been set, which for a measurement means that it has been drawn once.
  // For a straight side, the middle of its box lies on the side itself: CA runs from (280, 300) to
  // (300, 200), and the middle is (290, 250).
  return ShortPoint{static_cast<std::int16_t>((object->bounds.left + object->bounds.right) / 2),
                    static_cast<std::int16_t>((object->bounds.top + object->bounds.bottom) / 2)};
}

TEST(TransformDialogs, TheStatusLineSaysWhatAClickInTheSketchWouldMark) {
  TriangleProgram running;
  ObjectRecord* distance = nullptr;
  ObjectRecord* angle = nullptr;
  ObjectRecord* ratio = nullptr;
  ObjectRecord* other = nullptr;
  {
    CurrentSketchScope scope(running.view->sketch);
    other = ProgramPoint(480, 120);
    distance = ProgramObject(MeasureDistanceConstruction, {running.a, running.b});
    angle = ProgramObject(MeasureAngleConstruction, {running.a, running.b, running.c});
    // The measured ratio is that of the sides AB and BC.
    ratio = ProgramObject(MeasureRatioConstruction, {running.triangle[3], running.triangle[4]});
  }
  ViewPicture(running);  // the measurements take their places when drawn
  ASSERT_TRUE(running.Mark({running.centre}));
  struct Case {
    int row;
    const ObjectRecord* object;
    const char* prompt;  // empty: nothing to mark there
  };
  // The same object can prompt differently in each dialog: the angle is a direction for Translate
  // and the angle itself for Rotate. The prompt is empty for the centre that is already marked and
  // for a distance, which Rotate has no use for.
  const Case cases[] = {
      {kTranslateRow, other, "Click two points to mark a vector of translation"},
      {kTranslateRow, angle, "Click to mark this angle measurement as the direction of translation"},
      {kTranslateRow, distance, "Click to mark this distance measurement as the distance of translation"},
      {kRotateRow, other, "Click to mark this point as the center of rotation"},
      {kRotateRow, running.centre, ""},
      {kRotateRow, angle, "Click to mark this angle measurement as the angle of rotation"},
      {kRotateRow, distance, ""},
      {kDilateRow, other, "Click to mark this point as the center of dilation"},
      {kDilateRow, running.triangle[5], "Click two segments to mark a ratio of lengths for dilation"},
      {kDilateRow, ratio, "Click to mark this measurement as the scale factor of dilation"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.prompt);
    running.Select(running.triangle);
    running.RunDialog<TransformDialog>(test.row, [&](TransformDialog* dialog) {
      // Leaving every object first makes the next move enter the object afresh in this dialog.
      running.view->Move(ShortPoint{5, 5});  // over nothing first
      // A point is met at its own position; other objects are met at the middle of their bounds.
      running.view->Move(test.object->objectClass == kPointClass ? ShortPoint{static_cast<std::int16_t>(At(test.object).h),
                                                                             static_cast<std::int16_t>(At(test.object).v)}
                                                                  : MiddleOf(test.object));
      // The prompt reaches the status bar through idle work, so the program gets some idle calls
      // before it is read.
      for (int i = 0; i < 20; ++i) {
        running.program.app.OnIdle(i);
        PumpEvents(10);
      }
      EXPECT_EQ(running.program.app.MainFrame()->statusBar()->currentMessage(), QString(test.prompt));
      dialog->reject();
    });
  }
  // Closing the dialog takes the prompt away.
  for (int i = 0; i < 20; ++i) {
    running.program.app.OnIdle(i);
    PumpEvents(10);
  }
  EXPECT_TRUE(running.program.app.MainFrame()->statusBar()->currentMessage().isEmpty());
}

}  // namespace

namespace {

// The images the dialogs build with typed values keep those values through saving: the document
// read back puts each image where it was.
TEST(TransformDialogs, ImagesByTypedValuesComeBackFromTheirDocumentInPlace) {
  struct Case {
    const char* what;
    int row;
    // Runs the dialog with the case's values and has to close it with accept, as the images are
    // then read from the selection.
    std::function<void(TriangleProgram&)> run;
  };
  const Case cases[] = {
      {"rotate by 30 degrees", kRotateRow,
       [](TriangleProgram& t) {
         t.RunDialog<RotateDialog>(kRotateRow, [](RotateDialog* d) {
           Type(d, kRotateAngleField, "30");
           d->accept();
         });
       }},
      {"translate by the typed offsets", kTranslateRow,
       [](TriangleProgram& t) { t.RunDialog<TranslateDialog>(kTranslateRow, [](TranslateDialog* d) { d->accept(); }); }},
      {"dilate by 1 to 3", kDilateRow,
       [](TriangleProgram& t) {
         t.RunDialog<DilateDialog>(kDilateRow, [](DilateDialog* d) {
           Type(d, kDilateNumeratorField, "1");
           Type(d, kDilateDenominatorField, "3");
           d->accept();
         });
       }},
  };
  // Each case starts its own program, so the values one dialog keeps cannot turn up in the next
  // case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TriangleProgram running;
    ASSERT_TRUE(running.Mark({running.centre}));
    running.Select(running.triangle);
    c.run(running);
    const std::vector<ObjectRecord*> images = running.Selected();
    ASSERT_EQ(images.size(), 6u);
    const std::vector<ObjectRecord*> objects = running.view->PageObjects();
    // The records read back are new ones at other addresses, so the image is remembered by its
    // place on the page. If it is not found, the index equals the size and the check below stops
    // the test.
    const auto index = static_cast<std::size_t>(std::find(objects.begin(), objects.end(), images[0]) - objects.begin());
    ASSERT_LT(index, objects.size());
    const RealPoint built = At(images[0]);
    std::uint32_t dataLength = 0;
    {
      CurrentSketchScope scope(running.view->sketch);
      // The length is taken now, while the sketch that owns the list is current; later the loaded
      // page takes its place.
      dataLength = PointerListLength(images[0]->data);
    }
    // An image lying on A itself would pass the comparison at the end even if its values had been
    // lost.
    EXPECT_GT(std::abs(built.h - At(running.a).h) + std::abs(built.v - At(running.a).v), 1.0) << "the image moved";

    ResultCode result = -1;
    const std::vector<std::uint8_t> bytes = DocumentBytes(running.view->document->Record(), false, &result);
    ASSERT_EQ(result, kResultSuccess);
    const LoadedDocument loaded(bytes);
    ASSERT_EQ(loaded.result, kResultSuccess);
    SketchRecord* page = DocumentPageAt(loaded.document, 0);
    // The lists read from here on belong to the loaded page, so that page has to be the current
    // one.
    CurrentSketchScope scope(page);
    const std::vector<ObjectRecord*> read = PageObjects(page);
    // Equal counts also make the index taken from the first document valid for this one.
    ASSERT_EQ(read.size(), objects.size());
    EXPECT_EQ(read[index]->constructionIndex, images[0]->constructionIndex);
    EXPECT_EQ(PointerListLength(read[index]->data), dataLength);
    // The place is compared with the one noted before saving, within the small tolerance of
    // ExpectNear.
    ExpectNear(At(read[index]), built);
  }
}

}  // namespace

namespace {

// Each dialog opens to typing: its first number has the focus with the value selected, so a key
// replaces it.
void ExpectOpenToTyping(QDialog* dialog) {
  auto* field = dynamic_cast<SmartEdit*>(dialog->focusWidget());
  ASSERT_NE(field, nullptr) << "the focus is in a number";
  EXPECT_FALSE(field->text().isEmpty());
  // The whole value has to be selected; with only part of it selected, the key would leave some
  // old digits standing.
  EXPECT_EQ(field->selectedText(), field->text());
  QKeyEvent key(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
  QApplication::sendEvent(field, &key);
  // A bare 7 shows that the key replaced the value and was not added to it.
  EXPECT_EQ(field->text(), "7");
}

TEST(TransformDialogs, EachOpensToTypingItsFirstNumber) {
  TriangleProgram running;
  ASSERT_TRUE(running.Mark({running.centre}));
  running.Select(running.triangle);
  running.RunDialog<TranslateDialog>(kTranslateRow, [](TranslateDialog* d) {
    ExpectOpenToTyping(d);
    // Cancelling builds no images and leaves the triangle selected, so the next dialog can open on
    // the same selection.
    d->reject();
  });
  running.RunDialog<RotateDialog>(kRotateRow, [](RotateDialog* d) {
    ExpectOpenToTyping(d);
    d->reject();
  });
  running.RunDialog<DilateDialog>(kDilateRow, [](DilateDialog* d) {
    ExpectOpenToTyping(d);
    d->reject();
  });
}

}  // namespace
