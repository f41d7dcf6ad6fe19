#include "core/tools/custom_tools/script_view.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/foundation/core_allocator.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_draw_flags.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/alerts.h"
#include "core/strings/indexed_strings.h"
#include "core/text/descriptions/text_templates.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/script_markup.h"
#include "core/tools/custom_tools/tool_instantiation.h"

namespace {

constexpr std::int32_t kScriptGroup = 13;
constexpr std::int32_t kAssumingHeaderItem = 107;
constexpr std::int32_t kGivenHeaderItem = 108;
constexpr std::int32_t kStepsHeaderItem = 109;
constexpr std::int32_t kGivenRowItem = 110;
constexpr std::int32_t kMarkedSystemRowItem = 111;
constexpr std::int32_t kDocumentCommentItem = 115;
constexpr std::int32_t kFolderCommentItem = 116;
constexpr std::int32_t kUntitledItem = 117;
constexpr std::int32_t kTitleItem = 118;
constexpr std::int32_t kClickItem = 119;
constexpr std::int32_t kClickOrConstructItem = 120;
constexpr std::int32_t kFirstSelectItem = 121;
constexpr std::int32_t kNothingMatchesItem = 122;
constexpr std::int32_t kNextSelectItem = 123;
constexpr std::int32_t kGivenWordItem = 124;
constexpr std::int32_t kPromptSize = 256;
constexpr std::int32_t kCommentLimit = 499;
constexpr ResultCode kResultFolderToolEdited = 150;
constexpr std::int32_t kAlertGroup = 9;
constexpr std::int32_t kStepWarningCaptionItem = 124;
constexpr std::int32_t kDeleteWhileSteppingItem = 125;

struct ScriptViewRecord {
  SketchRecord* tool = nullptr;
  DocumentRecord* owner = nullptr;
  std::int32_t state = kScriptViewMatching;
  std::int32_t currentGiven = -1;
  bool clickOrConstruct = false;  // the tool in use: its given can be clicked or constructed
  bool warnedFolderEdit = false;  // a tool folder tool's edits are not kept: told once per tool
  // Stepping.
  SketchRecord* stepped = nullptr;
  ToolInstantiation context;
  std::size_t nextStep = 0;  // index into the context's steps
  CoreVector<ObjectRecord*> made;  // room for every step from the start
  ObjectRecord* highlighted = nullptr;  // in the stepped sketch, for a row pressed in the bar
  bool takingBack = false;  // the objects of a press are leaving: the lists forget them at once
  // The tool's step objects in order, for the rows: made when first asked for the tool shown, and
  // again after it changes. Without memory for it, each row walks the tool instead.
  const SketchRecord* stepsOf = nullptr;
  CoreVector<ObjectRecord*> steps;
};

ScriptViewRecord View;
CORE_STATE(View);
const ScriptViewBarHooks* Bar = nullptr;
CORE_STATE(Bar);

void NotifyBar() {
  if (Bar != nullptr && Bar->changed != nullptr) Bar->changed();
}

// A document's tool marks its document changed; a tool folder tool's change is not saved, which
// the user is told once per tool shown.
void NoteToolEdited() {
  if (View.owner != nullptr) {
    SetDocumentModified(View.owner, 1);
  } else if (!View.warnedFolderEdit) {
    View.warnedFolderEdit = true;
    (void)AlertByCode(kResultFolderToolEdited, false);  // the alert only tells
  }
}

std::int32_t GivenCount() { return View.tool != nullptr ? View.tool->givenCount : 0; }

// The tool's objects that are not givens, in order, walked with the givens stamped.
template <typename Visit>
void ForEachStepObject(Visit visit) {
  SketchRecord* tool = View.tool;
  const std::uint32_t given = ++tool->visitGeneration;
  for (std::int32_t i = 0; i < tool->givenCount; ++i) tool->givens[i].object->visitStamp = given;
  for (ObjectRecord* object = tool->firstObject; object != nullptr; object = object->next) {
    if (object->visitStamp != given && !visit(object)) return;
  }
}

// True when the list of step objects is that of the tool shown.
bool StepsListed() {
  if (View.tool == nullptr) return false;
  if (View.stepsOf == View.tool) return true;
  View.steps.clear();
  try {
    ForEachStepObject([](ObjectRecord* object) {
      View.steps.push_back(object);
      return true;
    });
  } catch (const std::bad_alloc&) {
    View.steps = CoreVector<ObjectRecord*>();
    View.stepsOf = nullptr;
    return false;
  }
  View.stepsOf = View.tool;
  return true;
}

void ForgetStepsListed() {
  View.steps = CoreVector<ObjectRecord*>();
  View.stepsOf = nullptr;
}

std::int32_t StepCount() {
  if (View.tool == nullptr) return 0;
  if (StepsListed()) return static_cast<std::int32_t>(View.steps.size());
  std::int32_t count = 0;
  ForEachStepObject([&count](ObjectRecord*) {
    ++count;
    return true;
  });
  return count;
}

// The tool object of the step (from 0).
ObjectRecord* StepObject(std::int32_t step) {
  if (StepsListed()) return View.steps[static_cast<std::size_t>(step)];
  ObjectRecord* found = nullptr;
  std::int32_t at = 0;
  ForEachStepObject([&](ObjectRecord* object) {
    if (at++ < step) return true;
    found = object;
    return false;
  });
  return found;
}

// The givens taken from the sketch come first; they are listed under a header of their own.
std::int32_t AssumedCount() {
  std::int32_t count = 0;
  while (count < GivenCount() && ObjectLabel(View.tool->givens[count].object)->useInTools != 0) ++count;
  return count;
}

bool MixedGivens() {
  const std::int32_t assumed = AssumedCount();
  return assumed > 0 && assumed < GivenCount();
}

// The first step row: a header and the givens (for mixed givens, the assumed ones, a blank row,
// a header and the others), a blank row, then the steps' header.
std::int32_t FirstStepRow() { return GivenCount() + (MixedGivens() ? 5 : 3); }

std::string IndexedString(std::int32_t group, std::int32_t item) {
  char text[256];
  GetIndexedString256(group, item, text);
  return text;
}

std::string PlainTextOf(MarkupNode* root) {
  if (root == nullptr) return {};
  const MarkupWriteOptions options{nullptr, nullptr, kMarkupWritePlainText};
  const std::int32_t count = MarkupSerialize(root, nullptr, &options);
  std::string text;
  if (count > 0) {
    text.resize(static_cast<std::size_t>(count));
    (void)MarkupSerialize(root, text.data(), &options);  // the same count as measured
  }
  MarkupNodeFree(root);
  return text;
}

MarkupNode* HeaderMarkup(std::int32_t item) {
  MarkupNode* root = nullptr;
  const std::string markup = IndexedString(kScriptGroup, item);
  if (MarkupParse(&root, markup.c_str(), nullptr) > kMarkupParseWarning) return nullptr;
  return root;
}

std::int32_t RowStateOfGiven(std::int32_t given) {
  if (View.state == kScriptViewStepping) return kRowDone;
  if (View.state == kScriptViewToolInUse) {
    // The engine matches the givens in their order.
    if (given == View.currentGiven) return kRowCurrent;
    return given < View.currentGiven ? kRowDone : kRowPlain;
  }
  const std::int32_t current = View.currentGiven < 0 ? 0 : View.currentGiven;
  if (given < current) return kRowDone;
  return given == current ? kRowCurrent : kRowPlain;
}

std::int32_t RowStateOfStep(std::int32_t step) {
  if (View.state == kScriptViewStepping) {
    const auto next = static_cast<std::int32_t>(View.nextStep);
    if (step < next) return kRowDone;
    return step == next ? kRowCurrent : kRowPlain;
  }
  return step == 0 && View.currentGiven == GivenCount() ? kRowCurrent : kRowPlain;
}

// How a given is filled when a selection is applied: by the next selected object when it is of
// the given's kind; an assumed coordinate system given otherwise by the sketch's own system.
enum class TakenBy { kNothing, kSelected, kSketchSystem };
TakenBy TakeGiven(const ToolGiven& given, const ObjectRecord* next) {
  if (next != nullptr && CategoryIsA(next->category, given.category)) return TakenBy::kSelected;
  const bool assumed = ObjectLabel(given.object)->useInTools != 0;
  return assumed && IsCoordinateSystemGiven(given) ? TakenBy::kSketchSystem : TakenBy::kNothing;
}

// The row's text as a new tree (null for the blank row), with its kind, state and object.
MarkupNode* RowMarkup(std::int32_t row, ScriptViewRow* out) {
  const std::int32_t given = ScriptViewGivenOfRow(row);
  const std::int32_t firstStep = FirstStepRow();
  const std::int32_t assumed = AssumedCount();
  const bool mixed = MixedGivens();
  if (row == 1 || row == firstStep || (mixed && row == assumed + 3)) {
    out->kind = kRowText;
    const bool assuming = row == 1 && assumed > 0;
    return HeaderMarkup(row == firstStep ? kStepsHeaderItem : assuming ? kAssumingHeaderItem : kGivenHeaderItem);
  }
  CurrentSketchScope scope(View.tool);
  if (given >= 0) {
    const ToolGiven& wanted = View.tool->givens[given];
    const bool system = given < assumed && IsCoordinateSystemGiven(wanted);
    out->kind = kRowText;
    out->object = wanted.object;
    out->state = RowStateOfGiven(given);
    const std::int32_t number = given < assumed ? given + 1 : given - assumed + 1;
    return ExpandScriptTemplate(number, out->object,
                                IndexedString(kScriptGroup, system ? kMarkedSystemRowItem : kGivenRowItem).c_str());
  }
  if (row > firstStep) {
    const std::int32_t step = row - firstStep - 1;
    out->kind = kRowText;
    out->object = StepObject(step);
    out->state = RowStateOfStep(step);
    return StepDescriptionMarkup(step + 1, out->object);
  }
  return nullptr;
}

void SetSteppedHighlight(ObjectRecord* object) {
  if (View.highlighted != nullptr && View.stepped != nullptr) {
    View.highlighted->drawFlags &= static_cast<std::uint8_t>(~kObjectHighlightBit);
    CurrentSketchScope scope(View.stepped);
    InvalidateObject(View.highlighted);
  }
  View.highlighted = object;
  if (object == nullptr) return;
  object->drawFlags |= kObjectHighlightBit;
  CurrentSketchScope scope(View.stepped);
  InvalidateObject(object);
}

void ClearStepping() {
  SetSteppedHighlight(nullptr);
  View.stepped = nullptr;
  View.context = ToolInstantiation{};
  View.nextStep = 0;
  View.made.clear();
}

[[nodiscard]] ResultCode RecordApplication() {
  ObjectRecord* chain = nullptr;
  for (auto it = View.made.rbegin(); it != View.made.rend(); ++it) {
    (*it)->chainLink = chain;
    chain = *it;
  }
  if (chain == nullptr) return kResultSuccess;
  const UndoNameSpec name{kUndoNameConstruct, kUndoVariantNone, false,
                          View.tool != nullptr ? View.tool->name : nullptr};
  const ResultCode recorded = RecordObjectsUndo(&name, chain, kUndoCreated, false);
  for (ObjectRecord* object : View.made) object->chainLink = nullptr;
  return recorded;
}

// How many givens the front sketch's selection (oldest first) matches, kept for the rows: -1 when
// objects are left over.
std::int32_t MatchSelection(const SelectionList& selected) {
  std::int32_t current = View.tool != nullptr ? 0 : -1;
  if (View.tool != nullptr && FrontSketch != nullptr) {
    std::size_t taken = 0;
    while (current < GivenCount()) {
      const TakenBy by = TakeGiven(View.tool->givens[current], taken < selected.size() ? selected[taken] : nullptr);
      if (by == TakenBy::kNothing) break;
      if (by == TakenBy::kSelected) ++taken;
      ++current;
    }
    if (taken < selected.size()) current = -1;
  }
  if (current != View.currentGiven) {
    View.currentGiven = current;
    NotifyBar();
  }
  return current;
}

// Called while the view matches: the selection is taken once, for the match and the givens.
[[nodiscard]] ResultCode StartStepping() {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr || sketch != FrontSketch) return kResultSuccess;
  SelectionList selected;
  if (!SelectionOldestFirst(sketch, &selected)) return kResultOutOfMemory;
  if (MatchSelection(selected) != GivenCount() || StepCount() == 0) return kResultSuccess;
  ToolInstantiation context;
  const ResultCode begun = BeginToolInstantiation(&context, View.tool);
  if (begun != kResultSuccess) return begun;
  // Room for every object the steps make, so that stepping never runs out of it halfway.
  CoreVector<ObjectRecord*> made;
  try {
    made.reserve(context.stepEntries.size());
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  std::size_t taken = 0;
  for (std::size_t i = 0; i < context.givenEntries.size(); ++i) {
    ObjectRecord* next = taken < selected.size() ? selected[taken] : nullptr;
    ObjectRecord* object = next;
    if (TakeGiven(View.tool->givens[i], next) == TakenBy::kSelected) {
      ++taken;
    } else {
      bool shownAgain = false;
      object = TakeSketchCoordinateSystem(&shownAgain);
      if (object == nullptr) return kResultOutOfMemory;
    }
    context.mapped[context.givenEntries[i]] = object;
    context.reused[context.givenEntries[i]] = true;
  }
  View.context = std::move(context);
  View.stepped = sketch;
  View.nextStep = 0;
  View.made = std::move(made);
  View.state = kScriptViewStepping;
  return kResultSuccess;
}

[[nodiscard]] ResultCode ApplyOneStep() {
  const std::size_t entry = View.context.stepEntries[View.nextStep];
  const ResultCode result = InstantiateToolStep(&View.context, entry);
  ObjectRecord* object = View.context.mapped[entry];
  // An object made before its label failed is still one of the application's.
  if (object != nullptr && !View.context.reused[entry]) View.made.push_back(object);
  if (result != kResultSuccess) return result;
  InvalidateObject(object);
  ++View.nextStep;
  return kResultSuccess;
}

// Takes out what stepping made after the first count of its objects, newest first, before the
// stepping ends (which lets go of the steps' mapping to them).
void TakeBackMadeSince(std::size_t count) {
  View.takingBack = true;
  while (View.made.size() > count) {
    ObjectRecord* object = View.made.back();
    View.made.pop_back();
    if (object == View.highlighted) SetSteppedHighlight(nullptr);
    InvalidateObject(object);
    DeleteSketchObject(object, true, true);
  }
  View.takingBack = false;
}

// Records what stepping made as one step and returns to matching. When the step cannot be
// recorded the objects are taken out again, so that none is left that Undo would not know, and
// the failure is alerted and answered.
[[nodiscard]] ResultCode EndStepping(bool select) {
  if (View.state != kScriptViewStepping) return kResultSuccess;
  SketchRecord* stepped = View.stepped;
  ResultCode recorded = kResultSuccess;
  {
    CurrentSketchScope scope(stepped);
    recorded = RecordApplication();
    if (recorded != kResultSuccess) {
      const CoreVector<ObjectRecord*> made = std::move(View.made);
      // The stepping is let go of first, so that each object leaving has no list to be taken from.
      ClearStepping();
      for (auto it = made.rbegin(); it != made.rend(); ++it) {
        InvalidateObject(*it);
        DeleteSketchObject(*it, true, true);
      }
    } else if (select) {
      // A failure was alerted and leaves the derivatives approximate.
      (void)DifferentiateToolDerivatives(&View.context, stepped);
      DeselectAll();
      for (auto it = View.made.rbegin(); it != View.made.rend(); ++it) {
        ObjectRecord* object = *it;
        if (object->defined != 0 && object->hidden == kShown && object->selectable != 0) (void)SelectObject(object);
      }
    }
    if (recorded != kResultSuccess) (void)AlertByCode(recorded, false);  // the alert only tells
  }
  ClearStepping();
  View.state = kScriptViewMatching;
  View.currentGiven = -1;
  if (stepped == FrontSketch) (void)UpdateScriptViewMatching();  // the bar reads the result back
  NotifyBar();
  return recorded;
}

// A tool or a stepped page that goes away takes what the Script View and the tool in use hold of
// it along; nothing is recorded in a page that is being freed.
void LetGoOfSketch(SketchRecord* sketch) {
  // A tool being used by clicks ends before its tool sketch goes.
  if (sketch->givenCount > 0) EndMode(kModeToolInUse);
  if (sketch == View.stepped) {
    View.highlighted = nullptr;  // goes with its page
    ClearStepping();
    View.state = kScriptViewMatching;
    View.currentGiven = -1;
    NotifyBar();
  }
  if (sketch == View.tool) {
    ForgetStepsListed();
    View.tool = nullptr;
    View.owner = nullptr;
    View.currentGiven = -1;
    NotifyBar();
  }
}

}  // namespace

void SetScriptViewBarHooks(const ScriptViewBarHooks* hooks) { Bar = hooks; }

bool IsScriptViewVisible() { return Bar != nullptr && Bar->visible != nullptr && Bar->visible(); }

void ShowScriptView(bool visible) {
  if (!visible) StopToolStepping();
  if (Bar != nullptr && Bar->show != nullptr) Bar->show(visible);
}

void ShowToolInScriptView(SketchRecord* tool, DocumentRecord* owner) {
  if (tool == View.tool && tool != nullptr) {
    if (View.state == kScriptViewStepping && View.stepped != FrontSketch) StopToolStepping();
    return;
  }
  StopToolStepping();
  SetSketchFreeingHook(LetGoOfSketch);
  ForgetStepsListed();
  View.tool = tool;
  View.owner = owner;
  View.warnedFolderEdit = false;
  View.state = kScriptViewMatching;
  View.currentGiven = -1;
  if (tool != nullptr) (void)UpdateScriptViewMatching();  // the bar reads the result back
  NotifyBar();
}

SketchRecord* GetScriptViewTool(DocumentRecord** owner) {
  if (owner != nullptr) *owner = View.owner;
  return View.tool;
}

void UpdateScriptViewTitle() {
  if (View.tool != nullptr) NotifyBar();
}

std::int32_t ScriptViewRowCount() { return View.tool != nullptr ? FirstStepRow() + StepCount() : 0; }

bool DescribeScriptViewRow(std::int32_t row, ScriptViewRow* out) {
  *out = ScriptViewRow{};
  if (View.tool == nullptr || row < 1 || row > ScriptViewRowCount()) return false;
  out->text = PlainTextOf(RowMarkup(row, out));
  return true;
}

MarkupNode* ScriptViewRowMarkup(std::int32_t row, ScriptViewRow* out) {
  *out = ScriptViewRow{};
  if (View.tool == nullptr || row < 1 || row > ScriptViewRowCount()) return nullptr;
  return RowMarkup(row, out);
}

std::string ScriptViewTitle() {
  if (View.tool == nullptr || View.tool->name == nullptr || View.tool->name[0] == '\0')
    return IndexedString(kScriptGroup, kUntitledItem);
  const ObjectTemplateArgument name{kArgumentText, reinterpret_cast<std::intptr_t>(View.tool->name), 0};
  char title[kPromptSize];
  ExpandObjectTemplate(IndexedString(kScriptGroup, kTitleItem).c_str(), title, &name, 1, kPromptSize);
  return title;
}

std::string ScriptViewComment() {
  if (View.tool == nullptr) return {};
  if (View.tool->toolComment != nullptr) return View.tool->toolComment;
  return IndexedString(kScriptGroup, View.owner != nullptr ? kDocumentCommentItem : kFolderCommentItem);
}

std::int32_t ScriptViewRowOfGiven(std::int32_t given) {
  return given + 2 + (MixedGivens() && given >= AssumedCount() ? 2 : 0);
}

std::int32_t ScriptViewGivenCount() { return GivenCount(); }

std::int32_t ScriptViewGivenOfRow(std::int32_t row) {
  if (View.tool == nullptr) return -1;
  const std::int32_t assumed = AssumedCount();
  std::int32_t given = row - 2;
  if (MixedGivens() && given >= assumed) given = given < assumed + 2 ? -1 : given - 2;
  return given >= 0 && given < GivenCount() ? given : -1;
}

bool MoveScriptViewGiven(std::int32_t from, std::int32_t to) {
  const std::int32_t count = GivenCount();
  if (View.tool == nullptr || View.state == kScriptViewStepping || from < 0 || to < 0 || from >= count || to >= count)
    return false;
  if (from == to) return true;
  // The tool in use holds the givens in their old order.
  EndMode(kModeToolInUse);
  ToolGiven* givens = View.tool->givens;
  // A given moved among the other group's givens joins that group.
  const std::uint8_t group = ObjectLabel(givens[to].object)->useInTools;
  if (ObjectLabel(givens[from].object)->useInTools != group) {
    LabelRecord* own = MutableObjectLabel(givens[from].object);
    if (own == nullptr) return false;  // without memory the given stays where it is
    own->useInTools = group;
  }
  if (from < to) {
    std::rotate(givens + from, givens + from + 1, givens + to + 1);
  } else {
    std::rotate(givens + to, givens + from, givens + from + 1);
  }
  NoteToolEdited();
  (void)UpdateScriptViewMatching();  // the bar reads the result back
  NotifyBar();
  return true;
}

void SetScriptViewComment(const char* text) {
  if (View.tool == nullptr || text == nullptr) return;
  const std::string comment(text, std::min<std::size_t>(std::strlen(text), kCommentLimit));
  const std::string previous = ScriptViewComment();
  if (comment == previous) return;
  char* stored = nullptr;
  if (comment != IndexedString(kScriptGroup, View.owner != nullptr ? kDocumentCommentItem : kFolderCommentItem)) {
    stored = static_cast<char*>(AllocCoreMemory(static_cast<std::uint32_t>(comment.size() + 1), 0));
    if (stored == nullptr) return;  // the old comment stays
    std::memcpy(stored, comment.c_str(), comment.size() + 1);
  }
  FreeCoreMemory(View.tool->toolComment);
  View.tool->toolComment = stored;
  NoteToolEdited();
}

std::int32_t UpdateScriptViewMatching() {
  if (View.state == kScriptViewStepping) {
    if (View.stepped != FrontSketch) StopToolStepping();
    return View.currentGiven;
  }
  if (View.state == kScriptViewToolInUse) return View.currentGiven;
  SelectionList selected;
  // Without memory to look at the selection the match stays as it was last seen.
  if (View.tool != nullptr && FrontSketch != nullptr && !SelectionOldestFirst(FrontSketch, &selected)) {
    return View.currentGiven;
  }
  return MatchSelection(selected);
}

bool ScriptViewPromptText(std::string* text) {
  text->clear();
  if (FrontSketch == nullptr || View.tool == nullptr) return false;
  if (View.state == kScriptViewStepping) return true;
  if (View.state != kScriptViewToolInUse && View.currentGiven == GivenCount()) return StepCount() > 0;
  const std::int32_t given = View.currentGiven < 0 || View.currentGiven >= GivenCount() ? 0 : View.currentGiven;
  std::int32_t item = View.currentGiven < 0 ? kNothingMatchesItem : given == 0 ? kFirstSelectItem : kNextSelectItem;
  if (View.state == kScriptViewToolInUse) item = View.clickOrConstruct ? kClickOrConstructItem : kClickItem;
  CurrentSketchScope scope(View.tool);
  const ToolGiven& wanted = View.tool->givens[given];
  const ObjectTemplateArgument arguments[3] = {
      {kArgumentCategory, wanted.category, 0},
      {kArgumentString, kScriptGroup, kGivenWordItem},
      {kArgumentLabel, reinterpret_cast<std::intptr_t>(wanted.object), 0},
  };
  char prompt[kPromptSize];
  ExpandObjectTemplate(IndexedString(kScriptGroup, item).c_str(), prompt, arguments, 3, kPromptSize);
  *text = prompt;
  return false;
}

[[nodiscard]] ResultCode ApplyToolSteps(bool all) {
  if (View.tool == nullptr) return kResultSuccess;
  if (View.state == kScriptViewMatching) {
    const ResultCode started = StartStepping();
    if (started != kResultSuccess) (void)AlertByCode(started, false);  // the alert only tells
    if (started != kResultSuccess || View.state != kScriptViewStepping) return started;
  }
  if (CurrentSketch != View.stepped) return kResultSuccess;
  const std::size_t madeBefore = View.made.size();
  ResultCode result = kResultSuccess;
  do {
    result = ApplyOneStep();
  } while (all && result == kResultSuccess && View.nextStep < View.context.stepEntries.size());
  if (result != kResultSuccess) {
    // All the steps at once are one press: what it made goes again. What earlier presses of one
    // step made stays, as one step, unless that step cannot be recorded.
    if (all) TakeBackMadeSince(madeBefore);
    if (EndStepping(true) == kResultSuccess) (void)AlertByCode(result, false);  // the alert only tells
    return result;
  }
  if (View.nextStep >= View.context.stepEntries.size()) {
    return EndStepping(true);
  } else {
    // One step at a time, each derivative is made exact as it is shown; a failure was alerted.
    if (!all) (void)DifferentiateToolDerivatives(&View.context, View.stepped);
    DeselectAll();
    ObjectRecord* last = View.context.mapped[View.context.stepEntries[View.nextStep - 1]];
    if (last->defined != 0 && last->hidden == kShown) (void)SelectObject(last);  // the count is not needed
    NotifyBar();
  }
  return kResultSuccess;
}

void SetScriptViewStep(const SketchRecord* tool, std::int32_t given, bool clickOrConstruct) {
  if (tool == nullptr || tool != View.tool) return;
  StopToolStepping();
  if (given < 0) {
    View.state = kScriptViewMatching;
    View.currentGiven = -1;
    (void)UpdateScriptViewMatching();  // the bar reads the result back
  } else {
    View.state = kScriptViewToolInUse;
    View.currentGiven = given;
    View.clickOrConstruct = clickOrConstruct;
  }
  NotifyBar();
}

void FinishToolStepping(bool select) { (void)EndStepping(select); }  // a failure was alerted

void StopToolStepping() { FinishToolStepping(false); }

bool ConfirmDeleteWhileStepping() {
  if (View.state != kScriptViewStepping || CurrentSketch != View.stepped) return true;
  char text[kPromptSize];
  GetIndexedString256(kAlertGroup, kDeleteWhileSteppingItem, text);
  if (!AskCoreQuestionIndexed(kAlertGroup, kStepWarningCaptionItem, text, kQuestionYesNo, false)) return false;
  FinishToolStepping(false);
  return true;
}

void ScriptViewObjectLeaving(ObjectRecord* object) {
  if (View.state != kScriptViewStepping || View.takingBack) return;
  if (object == View.highlighted) View.highlighted = nullptr;
  std::replace(View.context.mapped.begin(), View.context.mapped.end(), object, static_cast<ObjectRecord*>(nullptr));
  View.made.erase(std::remove(View.made.begin(), View.made.end(), object), View.made.end());
}

ScriptViewMenuInfo ScriptViewRowMenuInfo(const ObjectRecord* object) {
  ScriptViewMenuInfo info;
  if (View.tool == nullptr || object == nullptr) return info;
  for (std::int32_t i = 0; i < GivenCount(); ++i) {
    if (View.tool->givens[i].object == object) return info;
  }
  // A parametric colour's colour is its parameter's to give.
  const bool own = object->constructionIndex != ParametricColourConstruction;
  info.colour = own;
  info.properties = own;
  info.lineStyle = own && ObjectClassTable[object->objectClass].usesLineStyle != 0;
  info.trace = own && ObjectClassTable[object->objectClass].traceable != 0;
  return info;
}

bool HighlightStepObject(const ObjectRecord* toolObject) {
  SetSteppedHighlight(nullptr);
  if (toolObject == nullptr || View.state != kScriptViewStepping) return false;
  const auto found = View.context.entryOf.find(toolObject);
  if (found == View.context.entryOf.end() || View.context.mapped[found->second] == nullptr) return false;
  SetSteppedHighlight(View.context.mapped[found->second]);
  return true;
}

void ScriptViewToolEdited() {
  ForgetStepsListed();
  if (View.tool != nullptr) NoteToolEdited();
}
