// How a resizable dialog moves its controls: each rule names a control and how its edges follow
// a change of the dialog's client size, with two vertical panes that share the height change
// and may each keep a minimum height.
#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

// Layout flags of a rule.
inline constexpr std::uint16_t kLayoutStretchRight = 0x0001;
inline constexpr std::uint16_t kLayoutMoveRight = 0x0002;
inline constexpr std::uint16_t kLayoutCentreHorizontally = 0x0004;
inline constexpr std::uint16_t kLayoutStretchDown = 0x0010;
inline constexpr std::uint16_t kLayoutMoveDown = 0x0020;
inline constexpr std::uint16_t kLayoutCentreVertically = 0x0040;
inline constexpr std::uint16_t kLayoutFirstPane = 0x0080;
inline constexpr std::uint16_t kLayoutSecondPane = 0x0100;

struct ControlLayoutEntry {
  std::uint16_t controlId;  // 0 ends a list
  std::uint16_t flags;
  std::uint16_t minimumHeight;  // pixels, 0 for none; read only with kLayoutStretchDown
};

// One control under a rule: its rectangle in client coordinates, changed in place; null when the
// dialog has no such control.
struct LaidOutControl {
  ControlLayoutEntry rule;
  QRect* rectangle;
};

// Moves the controls for a new client size and makes it the last one.
void LayoutDialogControls(const std::vector<LaidOutControl>& controls, QSize* lastSize, QSize newSize);
