// A pick-through dialog of the running program: while it is up the sketch view takes no tool
// clicks, but once the core picks objects for the dialog, moves and clicks over the view (sent
// through the window system, where Qt's modality would drop them) reach the picking. The main
// window does not close under the dialog, and after it the view works as before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_draw_flags.h"
#include "core/model/sketch/object_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/object_picking.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

struct PickLog {
  std::vector<std::string> told;
  std::vector<ObjectRecord*> picked;

  static bool Accept(ObjectRecord* object, PickAcceptReason reason, void* user) {
    if (reason == kPickEnded) static_cast<PickLog*>(user)->told.emplace_back("ended");
    return object != nullptr && object->objectClass == kPointClass;
  }
  static void Picked(ObjectRecord* object, void* user) { static_cast<PickLog*>(user)->picked.push_back(object); }
};

CFGTDialog* OpenPickThroughDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = dynamic_cast<CFGTDialog*>(widget);
    if (dialog != nullptr && dialog->isVisible() && dialog->PickThrough()) return dialog;
  }
  return nullptr;
}

// Runs a pick-through dialog of the program; work runs while it is up and then closes it.
int RunPickThroughDialog(const std::function<void(CFGTDialog*)>& work) {
  CFGTDialog dialog(nullptr, true);
  ShownWindowWork running("the pick-through dialog", OnceVisible(&dialog), [&](CFGTDialog*) {
    CFGTDialog* open = OpenPickThroughDialog();
    EXPECT_EQ(open, &dialog);
    if (open != nullptr) work(open);
    dialog.accept();
  });
  return dialog.DoModal();
}

TEST(PickThroughDialog, TheViewsMouseGoesToThePickingAndNowhereElseWhileTheDialogIsUp) {
  ViewUnderTest t;
  t.ChooseTool(kToolPoint);
  SystemClick(t.view, QPoint(60, 60));
  ASSERT_EQ(t.PageObjects().size(), 1u) << "the window system's clicks reach the view";
  ObjectRecord* a = t.PageObjects()[0];
  PickLog log;

  const int answer = RunPickThroughDialog([&](CFGTDialog*) {
    EXPECT_TRUE(CFGTDialog::AnyDialogHoldsInput());
    // Before the core picks, the point tool gets nothing.
    SystemClick(t.view, QPoint(150, 90));
    EXPECT_EQ(t.PageObjects().size(), 1u);
    // The main window stays while the dialog is up.
    t.view->window()->close();
    EXPECT_TRUE(t.view->window()->isVisible());

    {
      CurrentSketchScope scope(t.sketch);
      BeginObjectPicking(PickLog::Accept, PickLog::Picked, nullptr, &log);
    }
    SystemMouse(t.view, QEvent::MouseMove, QPoint(60, 60));
    EXPECT_EQ(PickCandidate(), a);
    EXPECT_NE(a->drawFlags & kObjectHighlightBit, 0);
    SystemMouse(t.view, QEvent::MouseMove, QPoint(150, 90));
    EXPECT_EQ(PickCandidate(), nullptr);
    EXPECT_EQ(a->drawFlags & kObjectHighlightBit, 0);
    SystemClick(t.view, QPoint(60, 60));
    EXPECT_EQ(log.picked, std::vector<ObjectRecord*>{a});
    EXPECT_EQ(t.PageObjects().size(), 1u) << "a click picks, it builds nothing";
    EndObjectPicking();
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(log.told, std::vector<std::string>{"ended"});
  EXPECT_FALSE(CFGTDialog::AnyDialogHoldsInput());
  EXPECT_EQ(a->drawFlags & kObjectHighlightBit, 0);

  // Afterwards the tool takes the view's clicks again.
  SystemClick(t.view, QPoint(150, 90));
  EXPECT_EQ(t.PageObjects().size(), 2u);
}

// Counts the key presses that reach a widget past the application's filters.
class KeyWitness : public QObject {
 public:
  int seen = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) ++seen;
    return false;
  }
};

TEST(PickThroughDialog, ADialogOpenedOverAnotherTakesTheInputAndOverAModalOneIsModalItself) {
  ViewUnderTest t;
  KeyWitness witness;
  bool innerRan = false;
  // A pick-through dialog over another: the newer one takes the keys, the older one not.
  RunPickThroughDialog([&](CFGTDialog*) {
    CFGTDialog inner(nullptr, true);
    inner.installEventFilter(&witness);
    ShownWindowWork typing("the newer dialog", OnceVisible(&inner), [&](CFGTDialog*) {
      innerRan = true;
      QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
      QApplication::sendEvent(&inner, &press);
      EXPECT_EQ(witness.seen, 1) << "the newer dialog takes the keys";
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
      inner.accept();
    });
    EXPECT_EQ(inner.DoModal(), 1);
  });
  EXPECT_TRUE(innerRan);

  // Over a modal dialog it is modal as well, since the views take nothing while that is up.
  CFGTDialog modal(nullptr, false);
  bool checked = false;
  ShownWindowWork overModal("the modal dialog", OnceVisible(&modal), [&](CFGTDialog*) {
    CFGTDialog over(nullptr, true);
    ShownWindowWork checking("the pick-through dialog over it", OnceVisible(&over), [&](CFGTDialog*) {
      checked = true;
      EXPECT_EQ(QApplication::activeModalWidget(), &over);
      over.accept();
    });
    EXPECT_EQ(over.DoModal(), 1);
    modal.accept();
  });
  EXPECT_EQ(modal.DoModal(), 1);
  EXPECT_TRUE(checked);
}

}  // namespace
