// The framework's command ids that the shell's menus and accelerators use (the Window menu's
// own items take the menu manager's ids).
#pragma once

inline constexpr int kIdFileNew = 57600;
inline constexpr int kIdFileOpen = 57601;
inline constexpr int kIdFileClose = 57602;
inline constexpr int kIdFileSave = 57603;
inline constexpr int kIdFileSaveAs = 57604;
inline constexpr int kIdFilePageSetup = 57605;
inline constexpr int kIdFilePrint = 57607;
inline constexpr int kIdFilePrintPreview = 57609;
inline constexpr int kIdFileMruFirst = 57616;  // the four recent files
inline constexpr int kIdEditUndo = 57643;
inline constexpr int kIdEditRedo = 57644;
inline constexpr int kIdAppExit = 57665;
// Save As with the web page kind chosen.
inline constexpr int kIdFileSaveAsWebPage = 57690;
