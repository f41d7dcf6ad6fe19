// SketchRecord: a document page, or the sketch inside a custom tool. It owns the objects (each
// after the objects it depends on), what is selected, the layer rings, the pending redraw area,
// the transformation marks, undo, a private pointer-list pool and the background tick's state.
#pragma once

#include <cstdint>

#include "core/foundation/idle_task.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/short_geometry.h"
#include "core/model/sketch/draw_layers.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/motion_state.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/print_layout.h"
#include "core/model/sketch/selection_summary_record.h"
#include "core/model/sketch/tool_engine_record.h"
#include "core/model/sketch/transform_dialog_settings.h"

struct ObjectRecord;
struct DocumentRecord;
struct ShellDocument;
struct UndoRecord;
struct TextEditorRecord;

// Mark roles 0-20 hold one object each; roles 21-26 are flags any number of objects carry.
inline constexpr int kSlotMarkRoleCount = 21;
inline constexpr int kFlagMarkRoleCount = 6;
inline constexpr int kFirstFlagMarkRole = 21;
inline constexpr int kMarkRoleCount = kSlotMarkRoleCount + kFlagMarkRoleCount;

// States of a mark slot.
inline constexpr std::int32_t kMarkEmpty = 0;
inline constexpr std::int32_t kMarkOutForUndo = 1;  // the holder left the sketch by undo
inline constexpr std::int32_t kMarkOutForRedo = 2;  // the holder left the sketch by redo
inline constexpr std::int32_t kMarkSet = 3;

struct MarkSlot {
  ObjectRecord* object;
  std::int32_t state;
};

struct MarkSlots {
  MarkSlot roles[kSlotMarkRoleCount];
  std::uint32_t flagCounts[kFlagMarkRoleCount];  // objects carrying flag roles 21-26
};

// The background tick of a sketch: an idle task with the sketch's motion state and deadlines.
struct SketchTickTask {
  IdleTask task;
  SketchMotionState motion;
  std::int32_t traceFadeCountdown;
  SketchRecord* sketch;
  std::uint32_t stepDeadline;    // tick-count deadlines
  std::uint32_t redrawDeadline;
  std::uint32_t tickCount;       // raised by every step
};

// Creation modes: what is building the sketch's objects. Object classes consult it.
inline constexpr std::int32_t kCreationOrdinary = 0;
inline constexpr std::int32_t kCreationReadingPage = 1;
inline constexpr std::int32_t kCreationReadingTool = 2;
inline constexpr std::int32_t kCreationBuildingStored = 3;
inline constexpr std::int32_t kCreationBuildingStoredAlternate = 4;
inline constexpr std::int32_t kCreationPlayingTool = 5;
inline constexpr std::int32_t kCreationPasting = 6;
inline constexpr std::int32_t kCreationBuiltTool = 7;

// A given of a tool sketch with the category it requires.
struct ToolGiven {
  ObjectRecord* object;
  std::int32_t category;
};

struct DrawOrder;

// What the status line's hover keeps of a sketch: the number of selected objects and the
// category they share, counted again only when the selection changed, and whether the line names
// this sketch's selection, as of the line's prompt serial then (a later prompt ends that).
struct HoverSelectionRecord {
  std::uint32_t countedAt;  // the selection counter they were counted at; 0: not counted
  std::int32_t category;
  std::int32_t count;
  bool summaryShown;
  std::uintptr_t summarySerial;
};

struct SketchRecord {
  std::uint32_t objectCount;     // objects numbered by the last save
  ShortRect visibleArea;         // the active view's client area, sketch coordinates
  DocumentPreferences preferences;
  std::uint16_t pageId;          // 0x8000-0xFFFF once a page; 0 before
  std::int32_t snapPoints;
  ObjectRecord* firstObject;
  ObjectRecord* lastObject;
  ObjectRecord* selectionHead;   // newest first
  ObjectRecord* layerRings[kDrawLayerCount];         // the newest entry of each ring
  ObjectRecord* layerLastSelected[kDrawLayerCount];  // cleared when the selection is emptied
  std::uint32_t ringCounter;     // raised whenever an object enters or leaves a layer ring
  // The entry of layer ringLeadLayer that the next independent point or ray of that layer goes
  // before (the end of the ring's leading constrained points and segments), kept while
  // ringCounter equals ringLeadStamp: a run of them joins the ring without walking the lead.
  ObjectRecord* ringLeadEnd;
  std::int32_t ringLeadLayer;
  std::uint32_t ringLeadStamp;
  DrawOrder* drawOrder;          // the rings as an array for drawing passes; null until wanted
  ShortRect updateRect;
  ShortRect contentExtent;
  PointerListPool* savedPool;    // valid while the sketch is not current
  MarkSlots marks;
  // Stamps drawn from one count for the whole program, so that no two sketches, even one freed
  // and a new one at its address, ever share a value: whatever keys on a sketch keys on these.
  std::uint32_t serial;            // given at creation
  std::uint32_t selectionCounter;  // a new stamp at every change of the selection
  std::uint32_t structureCounter;  // raised when objects enter or leave or parent lists change
  std::uint32_t visitGeneration;
  UndoRecord* undoHead;          // newest step done
  UndoRecord* redoHead;          // the step a redo would replay
  UndoRecord* savedMark;         // the undo head at the last save or load
  AutoLabelCounter labelCounters[kAutoLabelCategoryCount];
  std::uint32_t hiddenCount;
  ShellDocument* shellDocument;
  ShortRect traceArea;
  ShortRect windowRect;          // the page's window, set when the page is read
  TransformDialogSettings transformSettings;
  SketchTickTask tick;
  std::int32_t creationMode;
  ObjectRecord* buttonQueue;     // first action button waiting to run
  ObjectRecord* buttonQueueTail; // last one, where a button is queued
  DocumentRecord* document;      // null for tool sketches and free pages
  char* name;                    // null: the page is numbered
  TextEditorRecord* editor;
  PrintLayout printLayout;
  std::int32_t pasteCount;
  std::uint16_t viewKey;
  HoverSelectionRecord hover;
  ToolEngineRecord toolEngine;   // a tool in use here; all 0 without one
  SelectionSummaryRecord selectionSummary;  // of the selection here; all 0 until analysed
  // Tool part, all 0 except in tool sketches.
  void* toolBlock;
  ToolGiven* givens;
  char* toolComment;
  std::int32_t givenCount;
  std::int32_t assumedGivenCount;
};

// The whole plane, the update rectangle of a new sketch.
inline constexpr ShortRect kWholePlaneRect{-32640, -32640, 32639, 32639};
