#include "core/tools/commands/transform_dialog_driver.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/construction_batch.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/points.h"
#include "core/model/objects/transformations.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/status_prompt.h"
#include "core/model/sketch/transform_dialogs.h"
#include "core/model/sketch/units.h"
#include "core/services/dialogs.h"
#include "core/services/views.h"
#include "core/text/descriptions/fixed_prompts.h"
#include "core/tools/commands/construct_commands.h"
#include "core/tools/commands/open_dialog_refresh.h"
#include "core/tools/interaction/object_picking.h"
#include "core/tools/interaction/toolbox.h"

namespace {

// Mark slots the inputs come from.
constexpr std::int32_t kCentreRole = 0;
constexpr std::int32_t kAngleMeasurementRole = 9;
constexpr std::int32_t kRatioMeasurementRole = 10;
constexpr std::int32_t kSegmentRatioRole = 11;

// Warnings about marked inputs that are there but undefined, asked before building.
constexpr ResultCode kWarnAngle = 114;
constexpr ResultCode kWarnRatio = 115;
constexpr ResultCode kWarnCentre = 116;
constexpr ResultCode kWarnDistance = 117;
constexpr ResultCode kWarnVector = 118;
constexpr ResultCode kWarnMirror = 119;
// Refusals.
constexpr ResultCode kZeroRotation = 111;
constexpr ResultCode kZeroRatio = 112;
constexpr ResultCode kInfiniteRatio = 113;
constexpr ResultCode kCentreOnly = 120;

constexpr std::int32_t kHelpTopics[3] = {2, 3, 4};

// Parents of the input bits, in the order the images read them. Columns: the input bit, its
// mark roles in parent order, how many, and the warning when one is undefined.
struct InputParents {
  std::uint32_t bit;
  std::int32_t roles[3];
  std::int32_t count;
  ResultCode warning;
};
constexpr InputParents kInputParents[] = {
    /* 0 */ {kCentrePoint, {0, 0, 0}, 1, kWarnCentre},
    /* 1 */ {kMirrorObject, {1, 0, 0}, 1, kWarnMirror},
    /* 2 */ {kMeasuredAngle, {9, 0, 0}, 1, kWarnAngle},
    /* 3 */ {kMarkedAngle, {8, 7, 6}, 3, kWarnAngle},
    /* 4 */ {kMeasuredRatio, {10, 0, 0}, 1, kWarnRatio},
    /* 5 */ {kThreePointRatio, {17, 16, 15}, 3, kWarnRatio},
    /* 6 */ {kSegmentRatio, {13, 12, 0}, 2, kWarnRatio},
    /* 7 */ {kMeasuredHorizontal, {18, 0, 0}, 1, kWarnDistance},
    /* 8 */ {kMeasuredVertical, {19, 0, 0}, 1, kWarnDistance},
    /* 9 */ {kVectorPoints, {4, 3, 0}, 2, kWarnVector},
};

struct PreviewItem {
  ObjectRecord* object;
  CreationStatus status;
};

// The preview of the open dialog: the images made for it, taken away before the next one.
struct TransformPreviewState {
  bool previewing;
  SketchRecord* sketch;
  PreviewItem* items;
  std::int32_t count;
};
TransformPreviewState Preview{};
// The objects went with their sketch; only the list is the driver's own.
CORE_STATE_FREED(Preview, [] { FreeCoreMemory(Preview.items); });

ObjectRecord* MarkedObject(std::int32_t role) {
  const MarkSlot& slot = CurrentSketch->marks.roles[role];
  return slot.state == kMarkSet ? slot.object : nullptr;
}

bool Marked(std::int32_t role) { return MarkedObject(role) != nullptr; }

bool Checked(const TransformDialogSettings* settings, int value) { return settings->values[value].value.integer != 0; }
double Real(const TransformDialogSettings* settings, int value) { return settings->values[value].value.real; }

// A shown angle in radians; degrees keep their sign either way.
double ShownAngleToRadians(double shown) {
  return SketchAngleUnit() == kAngleRadians ? shown : shown * kRadiansPerDegree;
}
double RadiansToShownAngle(double radians) {
  return SketchAngleUnit() == kAngleRadians ? radians : radians * kDegreesPerRadian;
}

// Whether a marked input gives no value now: undefined, or a value that is not a finite number.
bool InputUndefined(const ObjectRecord* object) {
  if (object->defined == 0) return true;
  double value = 0;
  if (object->objectClass != kPointClass && GetObjectValue(object, &value)) return !std::isfinite(value);
  return false;
}

// Three marked points that make no angle: the vertex on one of the others.
bool PointsMakeNoAngle(ObjectRecord* const* points) {
  const RealPoint& vertex = ObjectClassData<PointData>(points[1])->position;
  for (int i : {0, 2}) {
    const RealPoint& other = ObjectClassData<PointData>(points[i])->position;
    if (other.h == vertex.h && other.v == vertex.v) return true;
  }
  return false;
}

class BlockWriter {
 public:
  explicit BlockWriter(std::uint8_t* block) : at_(block) {}
  void Real(double value) { Put(&value, sizeof value); }
  void Word(std::int32_t value) { Put(&value, sizeof value); }
  std::int32_t Written() const { return written_; }

 private:
  void Put(const void* bytes, std::size_t size) {
    std::memcpy(at_ + written_, bytes, size);
    written_ += static_cast<std::int32_t>(size);
  }
  std::uint8_t* at_;
  std::int32_t written_ = 0;
};

void WriteAngle(BlockWriter* block, double shown) {
  const double radians = ShownAngleToRadians(shown);
  // A displayed angle turns counter-clockwise while the screen's vertical axis points down.
  block->Real(-std::sin(radians));
  block->Real(std::cos(radians));
  block->Real(shown);
  block->Word(SketchAngleUnit());
  block->Word(0);
}

void WriteDistance(BlockWriter* block, double shown) {
  block->Real(LengthToPixels(shown, SketchLengthUnit()));
  block->Real(shown);
  block->Word(SketchLengthUnit());
  block->Word(0);
}

// Refuses with the message unless previewing, where the preview is simply left out.
bool Refuse(ResultCode code, bool preview) {
  if (!preview) (void)AlertByCode(code, false);  // a notice: only OK to press
  return false;
}

ObjectRecord* OnlySelectedObject() {
  ObjectRecord* newest = CurrentSketch->selectionHead;
  return newest != nullptr && newest->selectionLink == nullptr ? newest : nullptr;
}

struct BatchContext {
  const TransformRequest* request;
  ObjectRecord* const* objects;  // the selection, oldest first
  PreviewItem* record;           // the preview's list, or null
};

// The image an object already has under the request: a rotation or dilation leaves its centre
// where it is, a translation by a marked vector takes its first point to its second.
ObjectRecord* ExistingImage(const TransformRequest& request, ObjectRecord* object) {
  const std::int32_t kind = TransformKindOf(request.construction);
  const std::uint32_t flags = TransformKindTable[kind].flags;
  if ((flags & kVectorPoints) != 0 && request.parentCount == 2 && object == request.parents[0]) {
    return request.parents[1];
  }
  if ((flags & kCentrePoint) != 0 && TransformKindTable[kind].function != kTranslateFunction &&
      object == request.parents[0]) {
    return object;
  }
  return nullptr;
}

ObjectRecord* MakeImage(std::int32_t index, void* data, CreationStatus* status) {
  auto* context = static_cast<BatchContext*>(data);
  const TransformRequest& request = *context->request;
  ObjectRecord* object = context->objects[index];
  ObjectRecord* image = ExistingImage(request, object);
  if (image != nullptr) {
    *status = kReusedExisting;
    if (image->hidden != kShown) {
      SetObjectHidden(image, kShown);
      *status = kReusedExisting | kReusedShownAgain;
    }
  } else {
    PointerList parents = 0;
    bool ok = PointerListAppend(&parents, object);
    for (std::int32_t i = 0; ok && i < request.parentCount; ++i) ok = PointerListAppend(&parents, request.parents[i]);
    PointerList block = 0;
    const auto words = static_cast<std::uint32_t>((request.dataBytes + sizeof(PoolWord) - 1) / sizeof(PoolWord));
    if (ok && words != 0) {
      ok = PointerListNew(words, words, &block);
      if (ok) {
        std::memset(PointerListData(block), 0, words * sizeof(PoolWord));
        std::memcpy(PointerListData(block), request.data, static_cast<std::size_t>(request.dataBytes));
      }
    }
    if (!ok) {
      PointerListFree(&parents);
      PointerListFree(&block);
      return nullptr;
    }
    const CreatedObject created = ConstructObject(request.construction, nullptr, parents, block, CreationOptions{});
    image = created.object;
    if (image == nullptr) return nullptr;
    *status = created.status;
    if (created.status == kCreatedNew) {
      if (request.preview) {
        image->drawFlags |= kDrawFlagPreview;
        image->toolPreview = 1;  // cannot be clicked
      } else {
        AutoShowNewPointLabel(image);
      }
    }
  }
  if (context->record != nullptr) context->record[index] = {image, *status};
  return image;
}

bool IsNewPreviewImage(const ObjectRecord* object) {
  return (object->drawFlags & kDrawFlagPreview) != 0 && object->toolPreview != 0;
}

// Every new image of a preview hangs from the same transformation parents. Taking them off those
// parents' lists in one pass keeps the removal linear in the number of images.
void DetachPreviewFromSharedParents() {
  const PreviewItem* first = nullptr;
  for (std::int32_t j = 0; j < Preview.count && first == nullptr; ++j) {
    if (Preview.items[j].status == kCreatedNew && IsNewPreviewImage(Preview.items[j].object)) first = &Preview.items[j];
  }
  if (first == nullptr) return;
  for (std::uint32_t i = 1; i < PointerListLength(first->object->parents); ++i) {
    PointerList children = ObjectParent(first->object, i)->children;
    std::uint32_t count = 0;
    void** entries = PointerListItems(children, &count);
    std::uint32_t kept = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
      if (!IsNewPreviewImage(static_cast<ObjectRecord*>(entries[k]))) entries[kept++] = entries[k];
    }
    if (kept != count) PointerListSetCount(children, kept);
  }
}

void RemovePreview() {
  if (Preview.items == nullptr) return;
  if (Preview.sketch == CurrentSketch) {
    DetachPreviewFromSharedParents();
    for (std::int32_t j = Preview.count; j-- > 0;) {
      UndoBatchItem(j, nullptr, Preview.items[j].object, Preview.items[j].status);
    }
    UpdateSketchViews(false);
  }
  FreeCoreMemory(Preview.items);
  Preview.items = nullptr;
  Preview.count = 0;
  Preview.sketch = nullptr;
}

// Picking in the sketch while a dialog is open: what a click on an object marks.
constexpr std::int32_t kVectorStartRole = 3;
constexpr std::int32_t kVectorEndRole = 4;
constexpr std::int32_t kFirstSegmentRole = 12;
constexpr std::int32_t kSecondSegmentRole = 13;
constexpr std::int32_t kFirstDistanceRole = 18;
constexpr std::int32_t kSecondDistanceRole = 19;
constexpr std::int32_t kDistanceCategory = 43;
constexpr std::int32_t kAngleMeasureCategory = 44;
constexpr std::int32_t kRatioCategory = 46;

bool Is(const ObjectRecord* object, std::int32_t category) { return CategoryIsA(object->category, category); }

// The status-line prompts of the picks, items of the tool-hint group.
enum TransformPickPrompt : std::int32_t {
  kNoPick = 0,
  kVectorPrompt = 30,
  kTranslateAnglePrompt = 31,
  kTranslateDistancePrompt = 32,
  kRotateCentrePrompt = 33,
  kRotateAnglePrompt = 34,
  kDilateCentrePrompt = 35,
  kSegmentRatioPrompt = 36,
  kScaleFactorPrompt = 37,
};

// What a click on the object would mark in the open dialog: its prompt, or kNoPick.
TransformPickPrompt PickPromptFor(const ObjectRecord* object, const TransformDialogSettings* settings) {
  const bool point = object->objectClass == kPointClass;
  switch (settings->values[kTransformKind].value.integer) {
    case kTranslateTransform:
      if (point) return kVectorPrompt;
      if (Is(object, kDistanceCategory)) return kTranslateDistancePrompt;
      return Is(object, kAngleMeasureCategory) ? kTranslateAnglePrompt : kNoPick;
    case kRotateTransform:
      if (point) {
        return object != MarkedObject(kCentreRole) && object != OnlySelectedObject() ? kRotateCentrePrompt : kNoPick;
      }
      return Is(object, kAngleMeasureCategory) ? kRotateAnglePrompt : kNoPick;
    case kDilateTransform:
      if (point) return kDilateCentrePrompt;
      if (Is(object, kRatioCategory)) return kScaleFactorPrompt;
      return Is(object, kStraightObjectCategory) ? kSegmentRatioPrompt : kNoPick;
    default: return kNoPick;
  }
}

bool AcceptTransformPick(ObjectRecord* object, PickAcceptReason reason, void* data) {
  const bool offered = reason == kPickOffered && object != nullptr && (object->drawFlags & kDrawFlagPreview) == 0;
  const TransformPickPrompt prompt =
      offered ? PickPromptFor(object, static_cast<const TransformDialogSettings*>(data)) : kNoPick;
  // The status line says what a click would do, and nothing over anything else or once picking ends.
  if (prompt != kNoPick) {
    ShowPromptText(kToolHintGroup, prompt);
  } else {
    ClearStatusPrompt(0);
  }
  return prompt != kNoPick;
}

void TransformPicked(ObjectRecord* object, void* data) {
  auto* settings = static_cast<TransformDialogSettings*>(data);
  DialogValue* values = settings->values;
  const std::int64_t kind = values[kTransformKind].value.integer;
  // The marks tell the settings which choices they offer now; a mark a role refuses changes nothing.
  if (object->objectClass == kPointClass && kind == kTranslateTransform) {
    ObjectRecord* before = MarkedObject(kVectorStartRole);
    (void)SetMarkedRole(kVectorStartRole, object, true);
    if (before != nullptr && before != object) (void)SetMarkedRole(kVectorEndRole, before, true);
  } else if (object->objectClass == kPointClass) {
    (void)SetMarkedRole(kCentreRole, object, true);
  } else if (Is(object, kDistanceCategory)) {
    const bool rectangular = values[kTranslateForm].value.integer == 1;
    (void)SetMarkedRole(rectangular ? kSecondDistanceRole : kFirstDistanceRole, object, true);
    if (values[kTranslateForm].value.integer == 2) values[kTranslateForm].value.integer = 0;
  } else if (Is(object, kAngleMeasureCategory)) {
    (void)SetMarkedRole(kAngleMeasurementRole, object, true);
    if (kind == kTranslateTransform) values[kTranslateForm].value.integer = 0;
  } else if (Is(object, kRatioCategory)) {
    (void)SetMarkedRole(kRatioMeasurementRole, object, true);
  } else if (Is(object, kStraightObjectCategory)) {
    ObjectRecord* before = MarkedObject(kFirstSegmentRole);
    (void)SetMarkedRole(kFirstSegmentRole, object, true);
    if (before != nullptr && before != object) (void)SetMarkedRole(kSecondSegmentRole, before, true);
  }
  (void)TransformPreview(settings);
  RefreshOpenDialog();
}

}  // namespace

std::int32_t TransformConstructionFor(const TransformDialogSettings* settings) {
  switch (settings->values[kTransformKind].value.integer) {
    case kTranslateTransform: {
      const std::int64_t form = settings->values[kTranslateForm].value.integer;
      const bool first = Checked(settings, kFirstDistanceMarked);
      if (form == 2) return 20;
      if (form == 1) {
        const bool second = Checked(settings, kSecondDistanceMarked);
        return first && second ? 24 : first ? 23 : second ? 22 : 21;
      }
      if (!Checked(settings, kPolarAngleMarked)) return first ? 28 : 25;
      if (Marked(kAngleMeasurementRole)) return first ? 30 : 27;
      return first ? 29 : 26;
    }
    case kRotateTransform:
      if (!Checked(settings, kRotationAngleMarked)) return 31;
      return Marked(kAngleMeasurementRole) ? 33 : 32;
    case kDilateTransform:
      if (!Checked(settings, kRatioMarked)) return 34;
      if (Marked(kRatioMeasurementRole)) return 37;
      return Marked(kSegmentRatioRole) ? 35 : 36;
    default: return -1;
  }
}

bool BuildTransformRequest(const TransformDialogSettings* settings, TransformRequest* request, bool preview,
                           ResultCode* typedValueRefused) {
  if (typedValueRefused != nullptr) *typedValueRefused = kResultSuccess;
  // A typed value that makes no image is told here, or handed to a caller that tells it and lets
  // the person type another.
  const auto refuseTyped = [typedValueRefused, preview](ResultCode code) {
    if (typedValueRefused != nullptr && !preview) {
      *typedValueRefused = code;
      return false;
    }
    return Refuse(code, preview);
  };
  *request = TransformRequest{};
  request->preview = preview;
  request->construction = TransformConstructionFor(settings);
  const std::int32_t kind = TransformKindOf(request->construction);
  if (kind < 0 || CurrentSketch == nullptr) return false;
  const TransformKindRow& row = TransformKindTable[kind];
  ResultCode warning = kResultSuccess;
  for (const InputParents& input : kInputParents) {
    if ((row.flags & input.bit) == 0) continue;
    ObjectRecord** first = request->parents + request->parentCount;
    bool undefined = false;
    for (std::int32_t i = 0; i < input.count; ++i) {
      ObjectRecord* object = MarkedObject(input.roles[i]);
      if (object == nullptr) return false;  // the dialog offers no marked choice without its mark
      undefined = undefined || InputUndefined(object);
      request->parents[request->parentCount++] = object;
    }
    if (!undefined && input.bit == kMarkedAngle) undefined = PointsMakeNoAngle(first);
    if (undefined && warning == kResultSuccess) warning = input.warning;
  }

  if (!preview && (row.flags & kCentrePoint) != 0 && row.function != kTranslateFunction) {
    const ObjectRecord* only = OnlySelectedObject();
    if (only != nullptr && only == MarkedObject(kCentreRole)) return Refuse(kCentreOnly, false);
  }

  BlockWriter block(request->data);
  if ((row.flags & kStoredAngle) != 0) {
    const int value = row.function == kRotateFunction ? kRotationAngle : kPolarAngle;
    const double shown = Real(settings, value);
    if (row.function == kRotateFunction && shown == 0) return refuseTyped(kZeroRotation);
    WriteAngle(&block, shown);
  }
  if ((row.flags & kStoredRatio) != 0) {
    const double numerator = Real(settings, kRatioNumerator);
    const double denominator = Real(settings, kRatioDenominator);
    // Neither makes an image worth showing, so the preview leaves them out silently.
    if (numerator == 0) return refuseTyped(kZeroRatio);
    if (denominator == 0 || !std::isfinite(numerator / denominator)) return refuseTyped(kInfiniteRatio);
    block.Real(numerator / denominator);
  }
  if ((row.flags & kStoredHorizontal) != 0) WriteDistance(&block, Real(settings, kFirstDistance));
  if ((row.flags & kStoredVertical) != 0) WriteDistance(&block, Real(settings, kSecondDistance));
  request->dataBytes = block.Written();

  if (preview) return true;
  if (warning != kResultSuccess && AskByCode(warning, false, false) != 1) return false;
  return true;
}

ObjectRecord* ConstructTransformImages(const TransformRequest* request) {
  if (CurrentSketch == nullptr || CurrentSketch->selectionHead == nullptr) return nullptr;
  SelectionList objects;
  if (!SelectionOldestFirst(CurrentSketch, &objects)) return nullptr;
  const auto count = static_cast<std::uint32_t>(objects.size());
  BatchContext context{request, objects.data(), nullptr};
  if (request->preview) {
    context.record = AllocCoreRecords<PreviewItem>(count, kMemoryZeroFill);
    if (context.record == nullptr) return nullptr;
  }
  ObjectRecord* last =
      ConstructObjectBatch(!request->preview, false, static_cast<std::int32_t>(count), MakeImage, UndoBatchItem,
                           &context, request->preview ? kBatchNoUndoStep : kBatchNameFromSelection);
  if (request->preview) {
    if (last != nullptr) {
      Preview.items = context.record;
      Preview.count = static_cast<std::int32_t>(count);
      Preview.sketch = CurrentSketch;
    } else {
      FreeCoreMemory(context.record);
    }
  }
  UpdateSketchViews(false);
  return last;
}

void ConvertTransformSettings(std::int32_t transformation, TransformDialogSettings* settings, bool toDisplay) {
  DialogValue* values = settings->values;
  const auto angle = [toDisplay](DialogValue* value) {
    value->value.real = toDisplay ? RadiansToShownAngle(value->value.real) : ShownAngleToRadians(value->value.real);
  };
  if (transformation == kTranslateTransform) {
    angle(&values[kPolarAngle]);
    const std::int32_t unit = SketchLengthUnit();
    for (int value : {kFirstDistance, kSecondDistance}) {
      double& distance = values[value].value.real;
      distance = toDisplay ? PixelsToLength(distance, unit) : LengthToPixels(distance, unit);
    }
  } else if (transformation == kRotateTransform) {
    angle(&values[kRotationAngle]);
  }
}

std::int32_t TransformPreview(TransformDialogSettings* settings) {
  RemovePreview();
  if (!Preview.previewing || CurrentSketch == nullptr) return 0;
  TransformRequest request;
  if (BuildTransformRequest(settings, &request, true)) {
    (void)ConstructTransformImages(&request);  // no images is a preview of nothing
  }
  return 0;
}

ResultCode RunTransformDialog(const DialogKind<TransformDialogSettings>& dialogKind, std::int32_t transformation) {
  if (CurrentSketch == nullptr || CurrentSketch->selectionHead == nullptr) return kResultSuccess;
  if (transformation < kTranslateTransform || transformation > kDilateTransform) return kResultSuccess;
  TransformDialogSettings* settings = &CurrentSketch->transformSettings;
  settings->values[kTransformKind].value.integer = transformation;
  if (transformation != kTranslateTransform &&
      EnsureMarkedCenter(transformation == kRotateTransform ? 1 : 2) == nullptr) {
    // With a sketch there is always a centre to find or make: only memory can be lacking. The
    // menu shows no result, so it is told here.
    (void)AlertByCode(kResultOutOfMemory, false);
    return kResultOutOfMemory;
  }
  ConvertTransformSettings(transformation, settings, true);
  for (;;) {
    Preview.previewing = true;
    (void)TransformPreview(settings);
    BeginObjectPicking(AcceptTransformPick, TransformPicked, nullptr, settings);
    const bool accepted = RunDialogByKind(dialogKind, settings, TransformPreview, kHelpTopics[transformation], 1) == 1;
    EndObjectPicking();
    Preview.previewing = false;
    (void)TransformPreview(settings);
    // The selection may have been emptied in the sketch while the dialog was up.
    if (!accepted || CurrentSketch->selectionHead == nullptr) break;
    TransformRequest request;
    ResultCode typedValueRefused = kResultSuccess;
    if (BuildTransformRequest(settings, &request, false, &typedValueRefused)) {
      if (ConstructTransformImages(&request) == nullptr) {
        // Every image refused or memory ran out: told once, nothing was made.
        (void)AlertByCode(kResultOutOfMemory, false);
      }
      break;
    }
    if (typedValueRefused == kResultSuccess) break;
    // Back to the dialog, with everything as it was typed, for another value.
    (void)AlertByCode(typedValueRefused, false);  // a notice: only OK to press
  }
  ConvertTransformSettings(transformation, settings, false);
  return kResultSuccess;
}
