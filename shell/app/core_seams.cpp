/*
 * Connects the shell to the core by handing over functions and tables for fonts, command states,
 * view buffers, memory warnings, keys, buttons, links and dialogs. InstallCoreSeams fills these
 * slots and RemoveCoreSeams empties them, so a new slot needs a line in both. A command-group
 * change is kept as a stale mark, which ShellCommandStatesStale hands out once. CoreSeamStates
 * reports which connections stand, from the core's own state or from the flags in Done.
 */
#include "shell/app/core_seams.h"

#include <QTimer>

#include "core/expr/expression_objects.h"
#include "core/files/document_file.h"
#include "core/files/font_records.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/coordinate_texts.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/services/deadlines.h"
#include "core/text/objects/caption_editing.h"
#include "core/tools/buttons/button_motion_services.h"
#include "core/tools/commands/arrow_nudge.h"
#include "core/tools/commands/key_entry.h"
#include "platform/ports/drawing_ports.h"
#include "platform/textlayer/text_layer.h"
#include "shell/app/button_services.h"
#include "shell/app/link_openers.h"
#include "shell/dialogs/calculator_dialog.h"
#include "shell/dialogs/dialogs_by_kind.h"
#include "shell/document/scribble_doc.h"
#include "shell/framework/frames.h"
#include "shell/document/document_view.h"
#include "shell/view/fgt_view.h"

// Stays outside the unnamed namespace: declared inside it, the name would mean another object,
// local to this file, and not the table defined elsewhere.
extern const FontTableAccess InstalledFontTableAccess;

namespace {


// A command group changed: the shell's menus read their states again when they next open and
// after the idle pass, so the refresh only has to say so. The save group changes whenever a
// document gains or loses unsaved changes (a step made, undone or redone, a save), and the
// frames' titles show that mark.
bool CommandStatesStale = false;
void RefreshShellCommandGroup(int group) {
  // Set for every group, before the early return below, since menu states can change without a
  // change of title.
  CommandStatesStale = true;
  if (group != kGroupDocument) return;
  for (CScribbleDoc* document : OpenScribbleDocs()) document->UpdateFrameTitles();
}

// Frees the back buffers of the views other than the one asking: level 1 keeps their back
// buffers and frees the trace layers, level 2 frees both.
bool ReclaimViewBuffers(DrawingPort* asking, std::int32_t level) {
  bool freed = false;
  for (CScribbleDoc* document : OpenScribbleDocs()) {
    for (DocumentView* view : document->Views()) {
      if (view->Port() == nullptr || view->Port() == asking) continue;
      // The call stands left of || so that it runs for each view; with freed first, one success
      // would skip the rest.
      freed = ReleasePortBuffers(view->Port(), level < 2) || freed;
      view->InvalidateWhole();
    }
  }
  return freed;
}

constexpr std::uint32_t kLowMemoryRepeat = 60000;
std::uint32_t LastLowMemoryWarning = 0;
bool LowMemoryWarned = false;
void WarnLowMemoryLater() {
  const std::uint32_t now = CurrentTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
  // 0x20, or 32. LowMemoryWarned lets the first warning through even while the count itself is
  // still below 60000.
  if (LowMemoryWarned && now - LastLowMemoryWarning <= kLowMemoryRepeat) return;
  LowMemoryWarned = true;
  LastLowMemoryWarning = now;
  // Runs from the event loop, once the code that ran short of memory has returned, so the alert
  // does not open in the middle of it.
  QTimer::singleShot(0, [] { AlertByCode(kResultOutOfMemory, false); });
}

// Records for CoreSeamStates that InstallCoreSeams made a call, not what the slot holds now. Only
// the font table's pointer is compared as well.
struct Installed {
  bool fontTable = false;
  bool commandGroups = false;
  bool bufferReclaim = false;
  bool lowMemory = false;
  bool keyEntries = false;
  bool sketchPorts = false;
  bool linkOpeners = false;
} Done;

}  // namespace

// Reading clears the mark, so several changes since the last call give a single true. A second
// caller would take the answer away from the first.
bool ShellCommandStatesStale() {
  const bool stale = CommandStatesStale;
  CommandStatesStale = false;
  return stale;
}

void InstallCoreSeams() {
  SetFontTableAccess(&InstalledFontTableAccess);
  Done.fontTable = true;
  SetCommandGroupRefresh(RefreshShellCommandGroup);
  Done.commandGroups = true;
  SetBufferReclaimHook(ReclaimViewBuffers);
  Done.bufferReclaim = true;
  SetLowMemoryHook(WarnLowMemoryLater);
  Done.lowMemory = true;
  CFGTView::SetSpecialKeyEntry(HandleSpecialKey);
  CFGTView::SetCharacterKeyEntry(HandleCharacterKey);
  // Code 0 names no key and goes to ReleaseArrowKeys; any other code is passed on as the key
  // released.
  CFGTView::SetKeyReleaseEntry([](std::int32_t code) {
    if (code == 0) {
      ReleaseArrowKeys();
    } else {
      ArrowKeyReleased(code);
    }
  });
  // The text layer finds a sketch's view port here, for the caption editor and the caret.
  SetSketchPortLookup(RegisteredSketchPort);
  Done.sketchPorts = true;
  Done.keyEntries = true;
  InstallButtonServices(true);
  InstallLinkOpeners(true);
  Done.linkOpeners = true;
  // The dialogs and the calculator have neither a flag in Done nor a row in CoreSeamStates.
  InstallShellDialogs(true);
  InstallShellCalculator(true);
}

// Passes null or false where InstallCoreSeams passed a value. What a slot held before the install
// is not kept, so it does not come back.
void RemoveCoreSeams() {
  SetFontTableAccess(nullptr);
  SetCommandGroupRefresh(nullptr);
  SetBufferReclaimHook(nullptr);
  SetLowMemoryHook(nullptr);
  CFGTView::SetSpecialKeyEntry(nullptr);
  CFGTView::SetCharacterKeyEntry(nullptr);
  CFGTView::SetKeyReleaseEntry(nullptr);
  InstallButtonServices(false);
  InstallLinkOpeners(false);
  InstallShellDialogs(false);
  InstallShellCalculator(false);
  SetSketchPortLookup(nullptr);
  Done = Installed{};
}

// Several slots are read through their setters, which return the value they replace: null goes in
// and the result is put back at once. The slot is without its value between the two calls, so
// nothing that uses it may run there.
std::vector<CoreSeamState> CoreSeamStates() {
  const ExpressionObjectAccess* expression = SetExpressionObjectAccess(nullptr);
  // Puts the access back and picks up what the slot held after null was set. Comparing the two,
  // instead of testing for null, also works if the setter keeps a default object in place of null.
  const ExpressionObjectAccess* noObjects = SetExpressionObjectAccess(expression);
  const FontTableAccess* fonts = SetFontTableAccess(nullptr);
  SetFontTableAccess(fonts);
  const SelectionTextStyleRoutines* selectionStyles = SetSelectionTextStyleRoutines(nullptr);
  SetSelectionTextStyleRoutines(selectionStyles);
  const LabelTextSources* labelSources = InstalledLabelTextSources();
  const CoordinateTextUpdate coordinateTexts = SetCoordinateTextUpdate(nullptr);
  SetCoordinateTextUpdate(coordinateTexts);
  return {
      {"sketch tick: animation step", ActivityHooks.animationTick != nullptr, nullptr},
      {"sketch tick: stop all motion", ActivityHooks.stopAllMotion != nullptr, nullptr},
      {"sketch tick: editor caret", ActivityHooks.blinkEditorCaret != nullptr, nullptr},
      {"drawing: editor area", ActivityHooks.editorRect != nullptr, nullptr},
      {"sketch tick: button queue", ActivityHooks.serviceButtonQueue != nullptr, nullptr},
      {"labels: button default labels", InstalledLabelTextSources()->buttonDefaultLabel != nullptr, nullptr},
      {"buttons: motion services", ButtonMotionsInstalled(), nullptr},
      {"buttons: window, flash and link services", ButtonPlatformServicesInstalled(), nullptr},
      {"buttons: toggles follow hidden targets", HasHiddenStateWatcher(), nullptr},
      {"buttons: parameter animation settings", HasParameterAnimationSource(), nullptr},
      {"drawing: object labels", ActivityHooks.drawLabel != nullptr, nullptr},
      {"documents: changes outside the undo history", ActivityHooks.sketchModified != nullptr, nullptr},
      {"expression object access", expression != noObjects, nullptr},
      {"mode ender: tool in use", HasModeEnder(kModeToolInUse), nullptr},
      {"mode ender: motion", HasModeEnder(kModeMotionRunning), nullptr},
      {"mode ender: text editing", HasModeEnder(kModeTextEditing), nullptr},
      {"text styles of selected objects", selectionStyles != nullptr, nullptr},
      {"coordinate and equation texts", coordinateTexts != nullptr, nullptr},
      {"document file: button page links", HasButtonPageLinkAccess(), nullptr},
      {"document file: previous-format reader", HasPreviousFormatReader(), nullptr},
      {"class draw routines", InstalledClassDrawRoutines(kPointClass).draw != nullptr, nullptr},
      {"font table access", Done.fontTable && fonts == &InstalledFontTableAccess, nullptr},
      {"command-group refresh", Done.commandGroups, nullptr},
      {"drawing ports: buffer reclaim", Done.bufferReclaim, nullptr},
      {"drawing ports: low memory", Done.lowMemory, nullptr},
      {"view: key entries", Done.keyEntries, nullptr},
      {"text layer: sketch ports", Done.sketchPorts, nullptr},
      {"links: documents, folders and the program's own schemes", Done.linkOpeners, nullptr},
      {"labels: plot equations", labelSources->plotEquation != nullptr, nullptr},
  };
}
