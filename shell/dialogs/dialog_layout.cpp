/*
 * Moves and stretches a dialog's controls after a resize, following each control's layout flags.
 * The change since the last size is worked out once, a height change is divided between two panes
 * where flags ask for it, and then each rectangle is adjusted in place. Positions build up from
 * one call to the next, so the caller must keep the same last size and rectangles.
 */
#include "shell/dialogs/dialog_layout.h"

namespace {

bool Has(const ControlLayoutEntry& rule, std::uint16_t flag) { return (rule.flags & flag) != 0; }

// Half a change rounds toward zero; this correction keeps a centred control centred over the
// new size's parity.
int RoundingCorrection(int change, int newExtent) {
  if (change % 2 == 0) return 0;
  if (change > 0 && newExtent % 2 == 0) return 1;
  if (change < 0 && newExtent % 2 != 0) return -1;
  return 0;
}

struct PaneShares {
  int first;
  int second;
};

PaneShares SharesOfPanes(const std::vector<LaidOutControl>& controls, int dy) {
  enum class Mode { kNone, kFirst, kSecond } mode = Mode::kNone;
  PaneShares shares{dy, dy};
  // With dy -50, a pane 60 high with minimum 36 can give up only 24, so its share is raised from
  // -50 to -24.
  auto claim = [&](const LaidOutControl& control, Mode paneMode, int* share) {
    if (mode != paneMode) *share = dy;
    mode = paneMode;
    const int minimum = control.rule.minimumHeight;
    const int height = control.rectangle->height();
    if (minimum != 0 && height + dy < minimum && *share < minimum - height) *share = minimum - height;
  };
  for (const LaidOutControl& control : controls) {
    if (control.rectangle == nullptr || !Has(control.rule, kLayoutStretchDown)) continue;
    if (Has(control.rule, kLayoutFirstPane)) claim(control, Mode::kFirst, &shares.first);
    if (Has(control.rule, kLayoutSecondPane)) claim(control, Mode::kSecond, &shares.second);
  }
  // The pane claimed last in the list decides, and the other takes the remainder: -50 - (-24) =
  // -26 in that example.
  if (mode == Mode::kFirst) shares.second = dy - shares.first;
  if (mode == Mode::kSecond) shares.first = dy - shares.second;
  return shares;
}

}  // namespace

void LayoutDialogControls(const std::vector<LaidOutControl>& controls, QSize* lastSize, QSize newSize) {
  const int dx = newSize.width() - lastSize->width();
  const int dy = newSize.height() - lastSize->height();
  const int cx = RoundingCorrection(dx, newSize.width());
  const int cy = RoundingCorrection(dy, newSize.height());
  const PaneShares shares = SharesOfPanes(controls, dy);
  *lastSize = newSize;
  for (const LaidOutControl& control : controls) {
    if (control.rectangle == nullptr) continue;
    const ControlLayoutEntry& rule = control.rule;
    int left = control.rectangle->left();
    int top = control.rectangle->top();
    // Computed from the width because QRect::right() is one less than left plus width.
    int right = left + control.rectangle->width();
    int bottom = top + control.rectangle->height();
    if (Has(rule, kLayoutStretchRight)) {
      right += dx;
    } else if (Has(rule, kLayoutMoveRight)) {
      left += dx;
      right += dx;
    } else if (Has(rule, kLayoutCentreHorizontally)) {
      left += dx / 2 + cx;
      right += dx / 2 + cx;
    }
    if (Has(rule, kLayoutStretchDown)) {
      if (Has(rule, kLayoutFirstPane)) {
        bottom += shares.first;
      } else if (Has(rule, kLayoutSecondPane)) {
        top += shares.first;
        bottom += dy;
      } else {
        bottom += dy;
      }
    } else if (Has(rule, kLayoutMoveDown)) {
      if (Has(rule, kLayoutSecondPane)) {
        top += shares.first;
        bottom += shares.first + shares.second;
      } else {
        top += dy;
        bottom += dy;
      }
    } else if (Has(rule, kLayoutCentreVertically)) {
      top += dy / 2 + cy;
      bottom += dy / 2 + cy;
    } else if (Has(rule, kLayoutFirstPane)) {
      bottom += shares.first;
    }
    *control.rectangle = QRect(left, top, right - left, bottom - top);
  }
}
