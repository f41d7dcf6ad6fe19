// The shell's command rows: the commands the shell carries out itself, one row each, as the core's
// command table holds the core's. A row names what it acts on (the application, the main frame,
// the active document or its view), how many items it stands for (the recent files, the Help
// pages, the windows), its menu text and prompt, and the functions that run it and give its
// state. The core's file, print and quit rows reach the shell through these rows; the menus'
// own items of the shell (Window, Help, the recent files) are built from them, one item per
// row and index, and the frame's keys name them by id.
#pragma once

#include <QString>
#include <cstdint>

enum ShellRowName : int {
  kShellNewRow = 0,
  kShellOpenRow = 1,
  kShellRecentFileRow = 2,
  kShellPageSetupRow = 3,
  kShellExitRow = 4,
  kShellAboutRow = 5,
  kShellSaveRow = 6,
  kShellSaveAsRow = 7,
  kShellSaveAsWebPageRow = 8,
  kShellCloseRow = 9,
  kShellUndoRow = 10,
  kShellRedoRow = 11,
  kShellPrintRow = 12,
  kShellPrintPreviewRow = 13,
  kShellCascadeRow = 14,
  kShellTileRow = 15,
  kShellWindowRow = 16,
  kShellHelpPageRow = 17,
  // The items of the core's popups that the menu manager makes (the Text submenu's sizes and
  // fonts, the colour swatches, the arc interior popup) run here as well.
  kShellLargerTextRow = 18,
  kShellSmallerTextRow = 19,
  kShellFontRow = 20,
  kShellColourRow = 21,
  kShellArcSectorRow = 22,
  kShellArcSegmentRow = 23,
  // Keys only: F1 and Ctrl+Y show the help's first topic; Ctrl+\ stops the motion of every
  // document.
  kShellHelpTopicsRow = 24,
  kShellStopAllMotionRow = 25,
};
inline constexpr int kShellRowCount = kShellStopAllMotionRow + 1;

// What a row stands for now: bound when what it acts on exists (a document row without a
// document is not), and then whether it is enabled and checked, and its text (empty: the row's
// item keeps its text).
struct ShellRowState {
  bool bound = false;
  bool enabled = false;
  bool checked = false;
  QString text;
};

// A row's item and key carry the id kShellRowIdFirst + row * kShellRowIndexLimit + index; the
// core's bindings take the ids below it.
inline constexpr std::int32_t kShellRowIdFirst = 0xC000;
inline constexpr int kShellRowIndexLimit = 64;
constexpr std::int32_t ShellRowId(ShellRowName row, int index = 0) {
  return kShellRowIdFirst + row * kShellRowIndexLimit + index;
}

// The row and index of an id: a row's own id or the id of an item the menu manager made for one.
bool ShellRowOfId(std::int32_t id, ShellRowName* row, int* index);
// The number of items the row stands for (1 for a single command).
int ShellRowIndexCount(ShellRowName row);
bool ShellRowCheckable(ShellRowName row);
ShellRowState StateOfShellRow(ShellRowName row, int index = 0);
// Runs the row when it is bound and enabled; false otherwise.
bool RunShellRow(ShellRowName row, int index = 0);
// The status line's prompt of the row's items.
QString ShellRowPrompt(ShellRowName row);
