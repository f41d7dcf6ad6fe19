// Windows that a step of a test opens with an event loop of their own (a modal dialog, a popup
// menu, a sheet left up while the step runs), worked on while they are up. Made before the step, a
// ShownWindowWork looks for its window every few milliseconds from inside that loop and, once it
// finds it, runs its work on it once. How soon the window comes up depends on how loaded the
// machine is, so no fixed delay is assumed: the looking goes on for a generous while, and a window
// that has still not come up by then fails the test with the name of what was waited for. The
// looking ends with the watch itself, so a watch going out of scope never acts later.
//
//   ShownWindowWork sheet("the Properties sheet", VisibleWindow<CPropDlg>, [&](CPropDlg* shown) {
//     shown->accept();
//   });
//   item->trigger();
//   EXPECT_TRUE(sheet.done);
#pragma once

#include <QApplication>
#include <QObject>
#include <QWidget>
#include <functional>
#include <string>

class QMenu;

// How long a window is looked for before the test fails: far longer than a loaded machine takes.
inline constexpr int kShownWindowWait = 30000;

// Runs step every few milliseconds while events are handled, until it answers false (done) or the
// wait has passed (then gaveUp runs); stopped at once when the context object is destroyed.
void PollWhile(QObject* context, std::function<bool()> step, std::function<void()> gaveUp,
               int waitMilliseconds = kShownWindowWait);

// Whether the test fails when the window never comes up; kMayStayAway watches for a window that
// should not open (its work then reports what came).
enum class WindowExpected { kShown, kMayStayAway };

class ShownWindowWork {
 public:
  // find answers the window once it is up (else null); work gets it as find answers it.
  template <typename Find, typename Work>
  ShownWindowWork(std::string what, Find find, Work work, WindowExpected expected = WindowExpected::kShown,
                  int waitMilliseconds = kShownWindowWait)
      : ShownWindowWork(
            Untyped{}, std::move(what), [find]() -> QWidget* { return find(); },
            [find, work](QWidget* window) mutable { work(static_cast<decltype(find())>(window)); }, expected,
            waitMilliseconds) {}
  ShownWindowWork(const ShownWindowWork&) = delete;
  ShownWindowWork& operator=(const ShownWindowWork&) = delete;

  // The same watch with no owner: it ends itself once it has worked or given up (for a step whose
  // window comes after the caller has returned).
  template <typename Find, typename Work>
  static void Detached(std::string what, Find find, Work work) {
    auto* watch = new ShownWindowWork(std::move(what), std::move(find), std::move(work));
    watch->endsItself_ = true;
  }

  bool done = false;  // the window came up and the work ran

 private:
  struct Untyped {};
  ShownWindowWork(Untyped, std::string what, std::function<QWidget*()> find, std::function<void(QWidget*)> work,
                  WindowExpected expected, int waitMilliseconds);
  void Ended();
  std::string what_;
  bool endsItself_ = false;
  QObject timers_;  // the polls end with the watch
};

// Finders for the usual windows.
template <typename Window = QWidget>
Window* ActiveModal() {
  return dynamic_cast<Window*>(QApplication::activeModalWidget());
}
QMenu* ActivePopupMenu();
// The same once it is on the screen as well.
QMenu* ShownPopupMenu();
// A shown top-level window of the type (the last one listed when there are several).
template <typename Window>
Window* VisibleWindow() {
  Window* found = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* candidate = dynamic_cast<Window*>(widget);
    if (candidate != nullptr && candidate->isVisible()) found = candidate;
  }
  return found;
}
// The given window itself, once it is shown.
template <typename Window>
auto OnceVisible(Window* window) {
  return [window]() -> Window* { return window->isVisible() ? window : nullptr; };
}
