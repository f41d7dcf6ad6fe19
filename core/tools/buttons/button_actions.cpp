#include "core/tools/buttons/button_actions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/foundation/core_allocator.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/geometry/geometry_math.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/services/deadlines.h"

namespace {

constexpr ButtonActionServices kNoServices{};
const ButtonActionServices* Services = &kNoServices;
CORE_STATE(Services);
// True while a page link runs the button it names, so that button links on no further.
bool RunningLinked = false;
CORE_STATE(RunningLinked);
// The toggles that wait to follow their targets until a batch of hidden-state changes closes.
ObjectRecord* PendingModeSyncs = nullptr;
CORE_STATE(PendingModeSyncs);

constexpr std::int32_t kScrollSteps = 8;
constexpr std::uint32_t kPauseUnitMilliseconds = 100;
// Ticks an instant move may take before it counts as done: a move at once ends on its second
// tick; one that waits for a destination that does not exist goes on in the sketch's own ticks.
constexpr int kInstantMoveTickLimit = 8;

// Each ServiceButtonQueue running now (one runs inside another when a button it runs runs the
// sketch tick): the last button it passed over as not yet due, or null when none, and the soonest
// deadline among those it passed over. Buttons leave the queue anywhere and join it only at its
// end, so the buttons up to the one passed over stay as they were found, and the service goes on
// after it in place of starting again from the head.
struct QueueService {
  ObjectRecord* passed;
  Deadline soonest;
  QueueService* outer;
};
QueueService* QueueServices = nullptr;
CORE_STATE(QueueServices);

std::uint32_t TargetCount(const ObjectRecord* button) { return PointerListLength(button->parents); }
ObjectRecord* Target(const ObjectRecord* button, std::uint32_t i) { return ObjectParent(button, i); }

// How an all-at-once presentation ends (the end-mode bits of its parameter): when its last
// running target stops, when its first one does, or after its pause.
constexpr std::uint16_t kEndsWithFirstTarget = 1;
constexpr std::uint16_t kEndsAfterPause = 2;

std::uint16_t EndMode(const ActionButtonData* data) {
  return static_cast<std::uint16_t>((data->parameter & kPresentEndMask) >> kPresentEndShift);
}
bool IsSequence(const ObjectRecord* button) {
  return ButtonData(button)->action == kButtonPresent && (ButtonData(button)->parameter & kPresentSequence) != 0;
}

ObjectRecord* ChainTargets(const ObjectRecord* button) {
  ObjectRecord* head = nullptr;
  for (std::uint32_t i = TargetCount(button); i-- > 0;) {
    ObjectRecord* target = Target(button, i);
    target->chainLink = head;
    head = target;
  }
  return head;
}

[[nodiscard]] ResultCode PerformHideShow(ObjectRecord* button, ObjectRecord* presenter) {
  ActionButtonData* data = ButtonData(button);
  const bool show = data->action == kButtonShow;
  const bool flash = (data->parameter & kHideShowFlash) != 0 && (presenter == nullptr || IsSequence(presenter));
  ObjectRecord* chain = ChainTargets(button);
  // The step is made before anything changes, the flash included: without memory for it the
  // targets, the selection and the history stay as they were.
  const std::uint32_t count = TargetCount(button);
  const UndoNameSpec name{show ? kUndoNameShow : kUndoNameHide, ChainUndoVariant(chain), false, nullptr};
  const std::uint8_t type = show ? kUndoShown : kUndoHidden;
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 1, UndoObjectListSize(type, count), &cursor);
  if (record == nullptr) return kResultOutOfMemory;
  if (flash) {
    DeselectAll();
    if (show) {
      // Shown through the one setter, so the sketch's count of hidden objects and the toggles
      // over the targets follow.
      const HiddenStateBatch batch;
      for (ObjectRecord* each = chain; each != nullptr; each = each->chainLink) SetObjectHidden(each, kShown);
    }
    if (Services->flashTargets != nullptr) Services->flashTargets(chain, show ? 3 : 0);
    chain = ChainTargets(button);
  }
  // One walk writes each entry and makes the change. An entry holds the hidden value its target
  // has while hidden: a target hidden some other way keeps that way. The toggles over the targets
  // follow once the walk is done.
  UndoListWriter entries(cursor, type, kUndoHiddenEntrySize, count);
  {
    const HiddenStateBatch batch;
    for (ObjectRecord* each = chain; each != nullptr; each = each->chainLink) {
      const bool hiddenOtherwise = !show && each->hidden != kShown;
      (void)PutUndoHiddenEntry(entries.Next(), each, hiddenOtherwise ? each->hidden : kHiddenByUser);
      if (show ? each->hidden != kShown : each->hidden == kShown) SetObjectHidden(each, show ? kShown : kHiddenByUser);
    }
  }
  CommitUndoRecord(record);
  // The step is made; a toggle whose label cannot follow keeps its mode and says so, once with
  // what the targets' own changes had to tell.
  if ((data->parameter & kHideShowToggle) != 0) {
    AlertByCodeAtIdle(SetHideShowButtonMode(button, show ? kButtonHide : kButtonShow));
  }
  // Targets just shown are selected when the button asks; the mode a toggle is left in does not
  // tell, since a label that could not follow keeps the old one.
  DeselectAll();
  if ((data->parameter & kHideShowSelect) != 0 && show) {
    for (std::uint32_t i = 0; i < TargetCount(button); ++i) SelectObject(Target(button, i));
  }
  return kResultSuccess;
}

// Set while the motion engine stops drivers for a step of a presentation: the runs that end then
// leave their presentations at once, and what those must do next waits on the walk's own stack
// until the engine is done, so that presentations stopping each other up a long chain nest no calls.
bool DeferLeaving = false;
CORE_STATE(DeferLeaving);

class DeferLeavingScope {
 public:
  DeferLeavingScope() : was_(DeferLeaving) { DeferLeaving = true; }
  ~DeferLeavingScope() { DeferLeaving = was_; }
  DeferLeavingScope(const DeferLeavingScope&) = delete;
  DeferLeavingScope& operator=(const DeferLeavingScope&) = delete;

 private:
  bool was_;
};

[[nodiscard]] ResultCode PerformMotion(ObjectRecord* button) {
  ActionButtonData* data = ButtonData(button);
  if (IsButtonRunning(button)) {
    if (Services->stopButtonMotion != nullptr) {
      const DeferLeavingScope deferring;
      Services->stopButtonMotion(button);
    }
    return kResultSuccess;
  }
  bool running = false;
  ResultCode result = kResultOutOfMemory;
  if (data->action == kButtonAnimate) {
    if (Services->startAnimation != nullptr) result = Services->startAnimation(button, &running);
  } else if (Services->startMove != nullptr) {
    result = Services->startMove(button, data->parameter, (data->secondParameter & 1) == 0, &running);
  }
  if (result == kResultSuccess && running) ButtonEnterRunning(button);
  return result;
}

[[nodiscard]] ResultCode PerformScroll(ObjectRecord* button) {
  ObjectRecord* target = Target(button, 0);
  if (target == nullptr || target->objectClass != kPointClass || Services->windowArea == nullptr ||
      Services->scrollWindowTo == nullptr) {
    return kResultSuccess;
  }
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  Services->windowArea(&left, &top, &width, &height);
  const RealPoint at = ObjectClassData<PointData>(target)->position;
  std::int32_t h = ToShortCoordinate(at.h);
  std::int32_t v = ToShortCoordinate(at.v);
  if (ButtonData(button)->parameter != 0) {
    h -= width / 2;
    v -= height / 2;
  }
  for (std::int32_t g = 1; g <= kScrollSteps && target->defined; ++g) {
    Services->scrollWindowTo(ScrollStepCoordinate(h, left, g), ScrollStepCoordinate(v, top, g));
    RunSketchTickNow(false);
  }
  return kResultSuccess;
}

bool IsLastTargetOf(const ObjectRecord* button, const ObjectRecord* presenter) {
  const std::uint32_t count = TargetCount(presenter);
  return count > 0 && Target(presenter, count - 1) == button;
}

[[nodiscard]] ResultCode PerformPageLink(ObjectRecord* button, ObjectRecord* presenter) {
  if (presenter != nullptr && !(IsSequence(presenter) && IsLastTargetOf(button, presenter))) {
    return kButtonPageLinkNotLast;
  }
  DocumentRecord* document = CurrentDocument;
  std::int32_t index = -1;
  if (document == nullptr || FindDocumentPageById(document, ButtonData(button)->linkPage, &index) == nullptr) {
    return kButtonLinkPageMissing;
  }
  const ResultCode switched = SwitchDocumentPage(document, index);
  if (switched != kResultSuccess && switched != kPageSwitchAlreadyThere) return switched;
  // The second parameter names a button of the page arrived at, by its reserved word, to run
  // there; a page without one is reached all the same. A button run that way that links on again
  // runs no button of its own page, so two links that name each other end.
  const std::uint16_t named = ButtonData(button)->secondParameter;
  if (named == 0 || RunningLinked || document->activePage == nullptr) return kResultSuccess;
  const CurrentSketchScope arrived(document->activePage);
  for (ObjectRecord* each = CurrentSketch->firstObject; each != nullptr; each = each->next) {
    if (each->objectClass != kActionButtonClass || ButtonData(each)->reservedWord != named) continue;
    RunningLinked = true;
    const ResultCode ran = RunActionButton(each);
    RunningLinked = false;
    return ran;
  }
  return kResultSuccess;
}

[[nodiscard]] ResultCode PerformAddressLink(ObjectRecord* button, ObjectRecord* presenter) {
  if (presenter != nullptr) return kButtonAddressPresented;
  const char* text = ButtonData(button)->linkAddress;
  if (text == nullptr || *text == 0) return kLinkCannotBeOpened;
  const LinkPlaces places = Services->linkPlaces != nullptr ? Services->linkPlaces() : LinkPlaces{};
  char* address = nullptr;
  LinkDestination destination = kLinkRefused;
  const ResultCode resolved = ResolveLinkAddress(text, places, &address, &destination);
  if (resolved != kResultSuccess) return resolved;
  const ResultCode opened =
      Services->openAddress != nullptr ? Services->openAddress(address, destination) : kLinkCannotBeOpened;
  FreeCoreMemory(address);
  return opened;
}

// A move that completes at once inside an all-at-once presentation runs its ticks now, each tick
// started at once rather than waited for. Inside a tick of the sketch (a presentation the queue
// or a motion's end runs on) no tick nests: the move ends on the ticks that follow, as any move.
void CompleteInstantMove(ObjectRecord* target) {
  if (SketchTickRunning()) return;
  for (int i = 0; i < kInstantMoveTickLimit && IsButtonRunning(target); ++i) RunSketchTickNow(true);
}

void RemoveFromQueue(SketchRecord* sketch, ObjectRecord* button);
[[nodiscard]] ResultCode PerformSimpleAction(ObjectRecord* button, ObjectRecord* presenter);

// Presentations run buttons that may be presentations in turn, as deep as a document nests them.
// The walk keeps its own stack of steps in place of the call stack: each step is one of the
// routines below, suspended where it performs another button and resumed when that one is done.
enum class StepKind : std::uint8_t { kPerform, kPresentAll, kRunNext, kFinish };

// Where a step stands, by its kind.
enum class StepStage : std::uint8_t {
  kStart,               // every kind: not begun
  kPerformEnding,       // performing: the action was done or handed to a step, the step ends
  kPerformPresenting,   // performing a presentation: its start settings applied, its targets next
  kPresentRestart,      // presenting all at once: the target was stopped, it is performed again
  kPresentNextTarget,   // presenting all at once: the target was performed, the next one follows
  kRunNextOn,           // one after another: running on from the next target
  kFinishStopTargets,   // finishing: the targets the presentation started are stopped
  kFinishLeave,         // finishing: the presentation leaves
};

struct Step {
  StepKind kind;
  StepStage stage;
  bool sequence;          // finishing: a one-after-another presentation
  std::uint16_t saved;    // finishing: the parameter restored at the end
  ObjectRecord* button;
  ObjectRecord* presenter;  // performing: the presentation running this button
  ObjectRecord* target;     // presenting all at once: the target being performed
  std::uint32_t index;      // presenting all at once, finishing: the next target
  std::int32_t count;       // one after another: the target count at the start
  ResultCode result;
  // A step left waiting while the engine stopped drivers: when it ends, the step below goes on
  // as it would have without it.
  bool deferred;
  bool savedResumed;
  ResultCode savedDone;
};

// The steps left waiting by the walk running now.
std::vector<Step>* DeferredSteps = nullptr;
CORE_STATE(DeferredSteps);

Step MakeStep(StepKind kind, ObjectRecord* button, ObjectRecord* presenter = nullptr) {
  Step step{};
  step.kind = kind;
  step.button = button;
  step.presenter = presenter;
  step.result = kResultSuccess;
  return step;
}

// Lowers a button's running count and follows what that ends up the presenters. Where a
// presentation must then finish or run on, that step is answered for the caller to run.
bool LeaveRunning(ObjectRecord* button, Step* next) {
  // A button that stops may stop the presentation that ran it, and that one the one that ran it:
  // a loop up the presenters, so that presentations nested however deep take no call each.
  while (button != nullptr) {
    ActionButtonData* data = ButtonData(button);
    if (data->runningCount > 0) --data->runningCount;
    if (data->runningCount == 0) {
      ObjectRecord* presenter = data->presenter;
      data->presenter = nullptr;
      RemoveFromQueue(button->next == kNotLinked ? nullptr : CurrentSketch, button);
      InvalidateObject(button);
      button = presenter;
      continue;
    }
    if (data->action != kButtonPresent || data->runningCount != 1) return false;
    if (!IsSequence(button)) {
      if (EndMode(data) != kEndsWithFirstTarget) return false;
      *next = MakeStep(StepKind::kFinish, button);
      return true;
    }
    if (data->nextTarget < static_cast<std::int32_t>(TargetCount(button))) {
      if (data->secondParameter != 0) {
        QueueButton(button, data->secondParameter);
        return false;
      }
      *next = MakeStep(StepKind::kRunNext, button);
      return true;
    }
    // The sequence has run its last target: it leaves once more, as its last target did.
    RemoveFromQueue(CurrentSketch, button);
  }
  return false;
}

// After a target of a one-after-another presentation: true when the sequence waits, on a target
// still running or, with a pause and targets left, in the queue.
bool SequenceWaits(ObjectRecord* button, std::int32_t count) {
  ActionButtonData* data = ButtonData(button);
  if (data->runningCount > 1) return true;
  if (data->secondParameter == 0 || data->nextTarget >= count) return false;
  QueueButton(button, data->secondParameter);
  return true;
}

// Runs steps until the first one is done; answers its result.
// A walk run inside another (from the motion engine or the sketch tick) keeps its waiting steps
// to itself and gives the outer walk's back when it ends.
class OwnDeferredSteps {
 public:
  explicit OwnDeferredSteps(std::vector<Step>* own) : outer_(DeferredSteps), outerDeferring_(DeferLeaving) {
    DeferredSteps = own;
    DeferLeaving = false;
  }
  ~OwnDeferredSteps() {
    DeferredSteps = outer_;
    DeferLeaving = outerDeferring_;
  }
  OwnDeferredSteps(const OwnDeferredSteps&) = delete;
  OwnDeferredSteps& operator=(const OwnDeferredSteps&) = delete;

 private:
  std::vector<Step>* outer_;
  bool outerDeferring_;
};

// What a step asks of the walk once it has run: to run it again at its new stage, to run the
// step it answers first, or to end it.
enum class StepNext : std::uint8_t { kAgain, kPush, kEnd };

// Performing a button: a simple action at once; a presentation that runs is finished, one that
// does not applies its start settings and then presents its targets, all at once or in turn.
// back: the step resumes after the one it started, which answered done.
StepNext PerformStep(Step& step, bool back, ResultCode done, Step* pushed) {
  ObjectRecord* const button = step.button;
  ActionButtonData* const data = ButtonData(button);
  switch (step.stage) {
    case StepStage::kStart:
      step.stage = StepStage::kPerformEnding;
      if (data->action != kButtonPresent) {
        step.result = PerformSimpleAction(button, step.presenter);
        return StepNext::kAgain;
      }
      if (IsButtonRunning(button)) {
        *pushed = MakeStep(StepKind::kFinish, button);
        return StepNext::kPush;
      }
      if ((data->parameter & kPresentDeselect) != 0) DeselectAll();
      if ((data->parameter & kPresentStopMotions) != 0 && Services->stopAllMotions != nullptr) {
        const DeferLeavingScope deferring;
        Services->stopAllMotions();
      }
      step.stage = StepStage::kPerformPresenting;
      return StepNext::kAgain;
    case StepStage::kPerformPresenting:
      step.stage = StepStage::kPerformEnding;
      if ((data->parameter & kPresentEraseTraces) != 0 && CurrentSketch != nullptr &&
          !ShortRectIsEmpty(&CurrentSketch->traceArea)) {
        InvalidateSketchRect(&CurrentSketch->traceArea);
      }
      if ((data->parameter & kPresentSequence) != 0) {
        data->nextTarget = 0;
        *pushed = MakeStep(StepKind::kRunNext, button);
      } else {
        *pushed = MakeStep(StepKind::kPresentAll, button);
      }
      return StepNext::kPush;
    default:
      if (back) step.result = done;
      if (IsButtonRunning(button) && step.presenter != nullptr && data->presenter != step.presenter) {
        data->presenter = step.presenter;
        ButtonEnterRunning(step.presenter);
      }
      return StepNext::kEnd;
  }
}

// Presenting all at once: each target button in turn is performed (one that runs is performed
// twice, to stop it and start it afresh); an instant move completes before the next.
StepNext PresentAllStep(Step& step, bool back, ResultCode done, Step* pushed) {
  ObjectRecord* const button = step.button;
  if (back) {
    RaiseResult(&step.result, done);
    if (step.stage == StepStage::kPresentRestart) {
      step.stage = StepStage::kPresentNextTarget;
      *pushed = MakeStep(StepKind::kPerform, step.target, button);
      return StepNext::kPush;
    }
    const ActionButtonData* targetData = ButtonData(step.target);
    if (targetData->action == kButtonMove && targetData->parameter == kMoveInstant) CompleteInstantMove(step.target);
    ++step.index;
  }
  while (step.index < TargetCount(button) && !IsActionButton(Target(button, step.index))) ++step.index;
  if (step.index < TargetCount(button)) {
    // Performing a target that runs stops it; then it is performed once more to start afresh.
    step.target = Target(button, step.index);
    step.stage = IsButtonRunning(step.target) ? StepStage::kPresentRestart : StepStage::kPresentNextTarget;
    *pushed = MakeStep(StepKind::kPerform, step.target, button);
    return StepNext::kPush;
  }
  const ActionButtonData* data = ButtonData(button);
  if (IsButtonRunning(button) && EndMode(data) == kEndsAfterPause) QueueButton(button, data->secondParameter);
  return StepNext::kEnd;
}

// One after another: the next target button is performed, unless the sequence waits on a
// target still running or on its pause; a sequence with nothing left to wait on finishes.
StepNext RunNextStep(Step& step, Step* pushed) {
  ObjectRecord* const button = step.button;
  ActionButtonData* const data = ButtonData(button);
  if (step.stage == StepStage::kStart) {
    step.stage = StepStage::kRunNextOn;
    if (!IsButtonRunning(button)) ButtonEnterRunning(button);
    step.count = static_cast<std::int32_t>(TargetCount(button));
  } else if (SequenceWaits(button, step.count)) {
    // The sequence runs on from the sketch tick, which has no caller to tell; a target's result
    // stops nothing.
    return StepNext::kEnd;
  }
  while (data->nextTarget < step.count) {
    ObjectRecord* target = Target(button, static_cast<std::uint32_t>(data->nextTarget));
    ++data->nextTarget;
    if (IsActionButton(target)) {
      *pushed = MakeStep(StepKind::kPerform, target, button);
      return StepNext::kPush;
    }
    if (SequenceWaits(button, step.count)) return StepNext::kEnd;
  }
  if (data->runningCount != 1) return StepNext::kEnd;
  // The sequence finishes in its place.
  step = MakeStep(StepKind::kFinish, button);
  return StepNext::kAgain;
}

// Finishing a presentation: the targets it started are stopped, its parameter (an all-at-once
// presentation that stops when its first target does gives that up meanwhile) is restored, and
// it leaves the queue; a sequence also leaves running.
StepNext FinishStep(Step& step, Step* pushed) {
  ObjectRecord* const button = step.button;
  ActionButtonData* const data = ButtonData(button);
  if (step.stage == StepStage::kStart) {
    step.stage = StepStage::kFinishStopTargets;
    step.saved = data->parameter;
    step.sequence = IsSequence(button);
    if (!step.sequence && EndMode(data) == kEndsWithFirstTarget) data->parameter &= static_cast<std::uint16_t>(~kPresentEndMask);
    if (step.sequence) data->nextTarget = static_cast<std::int32_t>(TargetCount(button));
  }
  if (step.stage == StepStage::kFinishStopTargets) {
    while (step.index < TargetCount(button)) {
      ObjectRecord* target = Target(button, step.index++);
      // Stopping a target that the presentation started has nothing to report.
      if (IsActionButton(target) && ButtonData(target)->presenter == button) {
        *pushed = MakeStep(StepKind::kPerform, target, button);
        return StepNext::kPush;
      }
    }
    data->parameter = step.saved;
    step.stage = StepStage::kFinishLeave;
    if (step.sequence && data->runningCount == 1 && LeaveRunning(button, pushed)) return StepNext::kPush;
  }
  if (step.sequence) data->nextTarget = 0;
  RemoveFromQueue(CurrentSketch, button);
  return StepNext::kEnd;
}

StepNext RunStep(Step& step, bool back, ResultCode done, Step* pushed) {
  switch (step.kind) {
    case StepKind::kPerform: return PerformStep(step, back, done, pushed);
    case StepKind::kPresentAll: return PresentAllStep(step, back, done, pushed);
    case StepKind::kRunNext: return RunNextStep(step, pushed);
    case StepKind::kFinish: return FinishStep(step, pushed);
  }
  return StepNext::kEnd;
}

ResultCode RunSteps(const Step& first) {
  std::vector<Step> steps;
  std::vector<Step> deferred;
  const OwnDeferredSteps owning(&deferred);
  steps.push_back(first);
  ResultCode done = kResultSuccess;  // the result of the step that ended last
  bool resumed = false;              // the top step resumes after a step it started
  while (!steps.empty()) {
    Step& step = steps.back();
    const bool back = resumed;
    resumed = false;
    Step pushed{};
    const StepNext next = RunStep(step, back, done, &pushed);
    if (next == StepNext::kEnd) {
      if (step.deferred) {
        done = step.savedDone;
        resumed = step.savedResumed;
      } else {
        done = step.result;
        resumed = true;
      }
      steps.pop_back();
    } else if (next == StepNext::kPush) {
      steps.push_back(pushed);
    }
    // Steps left waiting during this one run next, in the order they came, before it goes on.
    for (auto it = deferred.rbegin(); it != deferred.rend(); ++it) {
      it->deferred = true;
      it->savedResumed = resumed;
      it->savedDone = done;
      steps.push_back(*it);
    }
    if (!deferred.empty()) resumed = false;
    deferred.clear();
  }
  return done;
}

// The queue is doubly linked with its tail kept on the sketch, so taking a button out and adding
// one at the end take the same time however many wait.
void RemoveFromQueue(SketchRecord* sketch, ObjectRecord* button) {
  ActionButtonData* data = ButtonData(button);
  if (data->queueLink == kButtonNotQueued || sketch == nullptr) return;
  ObjectRecord* next = data->queueLink;
  ObjectRecord* previous = data->queuePrevious;
  // A service that passed over this button goes on from the one before it.
  for (QueueService* each = QueueServices; each != nullptr; each = each->outer) {
    if (each->passed == button) each->passed = previous;
  }
  if (previous != nullptr) {
    ButtonData(previous)->queueLink = next;
  } else if (sketch->buttonQueue == button) {
    sketch->buttonQueue = next;
  }
  if (next != nullptr) {
    ButtonData(next)->queuePrevious = previous;
  } else if (sketch->buttonQueueTail == button) {
    sketch->buttonQueueTail = previous;
  }
  data->queueLink = kButtonNotQueued;
  data->queuePrevious = nullptr;
}

// Every action but a presentation: nothing it does performs another button.
[[nodiscard]] ResultCode PerformSimpleAction(ObjectRecord* button, ObjectRecord* presenter) {
  switch (ButtonData(button)->action) {
    case kButtonHide:
    case kButtonShow:
      return PerformHideShow(button, presenter);
    case kButtonAnimate:
    case kButtonMove:
      return PerformMotion(button);
    case kButtonScroll:
      return PerformScroll(button);
    case kButtonLinkToPage:
      return PerformPageLink(button, presenter);
    case kButtonLinkToAddress:
      return PerformAddressLink(button, presenter);
    default:
      return kResultSuccess;
  }
}

// Steps that go on without a person's press (a presentation's next target, its end): no caller
// reads their result, so a failure (a page link whose page is gone, no memory for a motion) is
// told here.
void RunStepsAndTell(const Step& first) {
  const ResultCode result = RunSteps(first);
  if (result != kResultSuccess) (void)AlertByCode(result, false);  // OK is the only answer
}

// Replaces the first len bytes of a typed label by another word, whatever the label's length.
[[nodiscard]] ResultCode SwapLabelPrefix(ObjectRecord* button, std::size_t len, const char* word) {
  const LabelRecord* label = ObjectLabel(button);
  const char* text = LabelText(label);
  const std::int32_t length = LabelTextLength(label);
  const std::size_t kept = static_cast<std::size_t>(length) > len ? static_cast<std::size_t>(length) - len : 0;
  const std::size_t wordLength = std::strlen(word);
  CoreVector<char> swapped;
  try {
    swapped.resize(wordLength + kept + 1);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  std::memcpy(swapped.data(), word, wordLength);
  std::memcpy(swapped.data() + wordLength, text + (length > 0 ? len : 0), kept);
  swapped[wordLength + kept] = '\0';
  return StoreLabelTextAtLevel(button, kLabelTyped, swapped.data(), static_cast<std::int32_t>(wordLength + kept),
                               false);
}

}  // namespace

[[nodiscard]] ResultCode SetButtonLabel(ObjectRecord* button, const char* text, std::int32_t level) {
  return StoreLabelTextAtLevel(button, level, text, static_cast<std::int32_t>(std::strlen(text)), false);
}

const ButtonActionServices* SetButtonActionServices(const ButtonActionServices* services) {
  const ButtonActionServices* previous = Services == &kNoServices ? nullptr : Services;
  Services = services != nullptr ? services : &kNoServices;
  return previous;
}

std::int32_t ScrollStepCoordinate(std::int32_t target, std::int32_t start, std::int32_t step) {
  const std::int64_t sum = std::int64_t{target} * step + std::int64_t{start} * (kScrollSteps - step);
  return static_cast<std::int32_t>(sum / kScrollSteps);  // C++ division truncates toward zero
}

[[nodiscard]] ResultCode PerformButtonAction(ObjectRecord* button, ObjectRecord* presenter) {
  return RunSteps(MakeStep(StepKind::kPerform, button, presenter));
}

[[nodiscard]] ResultCode RunActionButton(ObjectRecord* button) {
  if (!IsActionButton(button)) return kResultSuccess;
  return PerformButtonAction(button, nullptr);
}

bool RunSelectedButtons() {
  if (CurrentSketch == nullptr) return false;
  for (ObjectRecord* each = CurrentSketch->selectionHead; each != nullptr; each = each->selectionLink) {
    if (!IsActionButton(each)) return false;
  }
  // The buttons run from a list of them taken first, since running them may change the selection.
  SelectionList selected;
  if (!SelectionOldestFirst(CurrentSketch, &selected)) {
    (void)AlertByCode(kResultOutOfMemory, false);  // none ran; OK is the only answer
    return false;
  }
  bool ran = false;
  for (ObjectRecord* button : selected) {
    const ResultCode result = RunActionButton(button);
    if (result != kResultSuccess) {
      // The buttons after it do not run; why this one could not is told.
      (void)AlertByCode(result, false);  // OK is the only answer
      break;
    }
    ran = true;
  }
  return ran;
}

void SetButtonPressed(ObjectRecord* button, bool pressed) {
  if (IsButtonPressed(button) == pressed) return;
  button->drawFlags = static_cast<std::uint8_t>(pressed ? button->drawFlags | kButtonHeldDrawFlag
                                                        : button->drawFlags & ~kButtonHeldDrawFlag);
  InvalidateObject(button);
}

bool IsButtonPressed(const ObjectRecord* button) { return (button->drawFlags & kButtonHeldDrawFlag) != 0; }

void ButtonLeaveRunning(ObjectRecord* button) {
  Step next{};
  if (!LeaveRunning(button, &next)) return;
  if (DeferLeaving && DeferredSteps != nullptr) {
    DeferredSteps->push_back(next);
  } else {
    RunStepsAndTell(next);
  }
}

void FinishPresentation(ObjectRecord* button) { RunStepsAndTell(MakeStep(StepKind::kFinish, button)); }

void QueueButton(ObjectRecord* button, std::uint32_t pause) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return;
  RemoveFromQueue(sketch, button);
  ActionButtonData* data = ButtonData(button);
  DeadlineStart(&data->queueDeadline, pause * kPauseUnitMilliseconds);
  data->queueLink = nullptr;
  data->queuePrevious = sketch->buttonQueueTail;
  if (sketch->buttonQueueTail != nullptr) {
    ButtonData(sketch->buttonQueueTail)->queueLink = button;
  } else {
    sketch->buttonQueue = button;
  }
  sketch->buttonQueueTail = button;
  StartSketchTick(sketch);
}

// The first button from the head whose deadline has passed runs, and so on until none is due: the
// walk goes on after the buttons it passed over, and starts again from the head only when the
// soonest of their deadlines has passed meanwhile, so a tick costs the buttons waiting plus those
// run while the order stays that of a walk from the head after each button.
void ServiceButtonQueue() { ServiceButtonQueueBy(DeadlinePassed); }

void ServiceButtonQueueBy(bool (*passed)(Deadline)) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return;
  QueueService service{nullptr, kNoDeadline, QueueServices};
  QueueServices = &service;
  for (;;) {
    ObjectRecord* each = service.passed == nullptr ? sketch->buttonQueue : ButtonData(service.passed)->queueLink;
    if (each == nullptr) break;
    const Deadline due = ButtonData(each)->queueDeadline;
    if (!passed(due)) {
      // Deadlines not yet passed compare by the time left to them.
      const std::uint32_t now = CurrentTickCount();
      if (service.passed == nullptr || (!passed(service.soonest) && due - now < service.soonest - now)) {
        service.soonest = due;
      }
      service.passed = each;
      continue;
    }
    RemoveFromQueue(sketch, each);
    if (IsSequence(each)) {
      RunStepsAndTell(MakeStep(StepKind::kRunNext, each));
    } else {
      FinishPresentation(each);
    }
    if (service.passed != nullptr && passed(service.soonest)) service.passed = nullptr;
  }
  QueueServices = service.outer;
}

namespace {

// A toggle leaving the sketch while it waits to follow its targets; batches of hidden-state
// changes delete nothing, so this walk is a guard that does not run in practice.
void ForgetPendingModeSync(ObjectRecord* button) {
  ObjectRecord* next = ButtonData(button)->modeSyncLink == button ? nullptr : ButtonData(button)->modeSyncLink;
  ButtonData(button)->modeSyncLink = nullptr;
  if (PendingModeSyncs == button) {
    PendingModeSyncs = next;
    return;
  }
  for (ObjectRecord* each = PendingModeSyncs; each != nullptr;) {
    ActionButtonData* data = ButtonData(each);
    if (data->modeSyncLink == button) {
      data->modeSyncLink = next == nullptr ? each : next;
      return;
    }
    each = data->modeSyncLink == each ? nullptr : data->modeSyncLink;
  }
}

}  // namespace

void ForgetButtonRun(ObjectRecord* object) {
  if (!IsActionButton(object)) return;
  ActionButtonData* data = ButtonData(object);
  RemoveFromQueue(CurrentSketch, object);
  if (data->modeSyncLink != nullptr) ForgetPendingModeSync(object);
  if (data->action == kButtonPresent) {
    for (std::uint32_t i = 0; i < TargetCount(object); ++i) {
      ObjectRecord* target = Target(object, i);
      if (IsActionButton(target) && ButtonData(target)->presenter == object) ButtonData(target)->presenter = nullptr;
    }
  }
  data->runningCount = 0;
}

[[nodiscard]] ResultCode SetHideShowButtonMode(ObjectRecord* button, std::int32_t action) {
  ActionButtonData* data = ButtonData(button);
  if (data->action == action || (action != kButtonHide && action != kButtonShow)) return kResultSuccess;
  const std::int32_t before = data->action;
  data->action = action;
  ResultCode result = kResultSuccess;
  // A button has its block from its creation.
  LabelRecord* own = MutableObjectLabel(button);
  if (own != nullptr && own->level <= kLabelFromAlphabet) {
    own->level = 0;
    GetLabelText(button, kLabelNumbered, nullptr);
  } else if (ObjectLabel(button)->level == kLabelTyped) {
    // The pairs of group 18: Hide/Show in three spellings.
    static constexpr const char* kPairs[][2] = {{"Hide", "Show"}, {"hide", "show"}, {"HIDE", "SHOW"}};
    const char* text = ObjectLabelText(button);
    for (const auto& pair : kPairs) {
      const char* from = pair[action == kButtonShow ? 0 : 1];
      if (std::strncmp(text, from, 4) == 0) {
        result = SwapLabelPrefix(button, 4, pair[action == kButtonShow ? 1 : 0]);
        break;
      }
    }
  }
  // A label that cannot follow the mode keeps the button in the mode it names.
  if (result != kResultSuccess) data->action = before;
  InvalidateObject(button);
  return result;
}

[[nodiscard]] ResultCode SyncHideShowButtonMode(ObjectRecord* button) {
  bool anyShown = false;
  for (std::uint32_t i = 0; i < TargetCount(button) && !anyShown; ++i) anyShown = Target(button, i)->hidden == kShown;
  return SetHideShowButtonMode(button, anyShown ? kButtonHide : kButtonShow);
}

void SyncButtonsOfObject(ObjectRecord* object, bool deferred) {
  for (std::uint32_t i = 0; i < PointerListLength(object->children); ++i) {
    auto* child = static_cast<ObjectRecord*>(PointerListAt(object->children, i));
    if (!IsActionButton(child)) continue;
    ActionButtonData* data = ButtonData(child);
    const bool hideShow = data->action == kButtonHide || data->action == kButtonShow;
    if (!hideShow || (data->parameter & kHideShowToggle) == 0) continue;
    if (!deferred) {
      // Called as a target's visibility changes, in the middle of a command or an undo: a label
      // that cannot follow is told once that work is done.
      AlertByCodeAtIdle(SyncHideShowButtonMode(child));
    } else if (data->modeSyncLink == nullptr) {
      // Each toggle waits once however many of its targets change, so that settling walks
      // each one's targets once.
      data->modeSyncLink = PendingModeSyncs == nullptr ? child : PendingModeSyncs;
      PendingModeSyncs = child;
    }
  }
}

void SettleButtonModes() {
  ObjectRecord* each = PendingModeSyncs;
  PendingModeSyncs = nullptr;
  while (each != nullptr) {
    ActionButtonData* data = ButtonData(each);
    ObjectRecord* next = data->modeSyncLink == each ? nullptr : data->modeSyncLink;
    data->modeSyncLink = nullptr;
    // Settled as a command's or an undo's walk ends: a label that cannot follow is told at idle.
    AlertByCodeAtIdle(SyncHideShowButtonMode(each));
    each = next;
  }
}
