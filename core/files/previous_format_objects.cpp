// An object of the previous format built from its record and class block: its label, the data
// of its construction, the template every class shares and each class's own settings.
#include "core/files/previous_format_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include "core/expr/calculation_objects.h"
#include "core/expr/loci.h"
#include "core/expr/parameters.h"
#include "core/files/document_file.h"
#include "core/files/file_progress.h"
#include "core/files/font_records.h"
#include "core/files/label_stream_record.h"
#include "core/files/object_header_record.h"
#include "core/files/previous_format_calculation.h"
#include "core/files/previous_format_records.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/foundation/platform_text.h"
#include "core/model/documents/document_record.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/button_face.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/objects/tables.h"
#include "core/model/objects/text_objects.h"
#include "core/model/objects/transform_records.h"
#include "core/model/objects/transformations.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/services/fonts.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/stack.h"
#include "core/text/objects/previous_table.h"

namespace previous_format {

std::uint32_t PaletteColour(std::int32_t index) {
  return index >= 0 && index < kPreviousPaletteSize ? PreviousFormatPalette[index] : PreviousFormatPalette[0];
}

namespace {

bool HasLineStyle(std::int32_t objectClass) {
  return objectClass == kStraightObjectClass || objectClass == kCircleClass || objectClass == kArcClass;
}

void PrepareLabel(const Reader& reader, const PendingObject& pending, LabelRecord* label) {
  std::memset(label, 0, sizeof *label);
  const std::uint64_t notPlaced = kLabelNotPlacedBits;
  std::memcpy(&label->anchor, &notPlaced, sizeof label->anchor);
  label->offsetH = kDefaultLabelOffsetH;
  label->offsetV = kDefaultLabelOffsetV;
  label->baseWidth = -1;
  if (pending.hasLabelPlace) label->anchor = pending.labelPlace;
  if (pending.hasLabelOffset) {
    label->offsetH = pending.labelOffset[0];
    label->offsetV = pending.labelOffset[1];
  }
  const char* stored = reinterpret_cast<const char*>(pending.record + kRecordLabel);
  const char* source = pending.caption[0] != 0 ? pending.caption : stored;
  const std::int32_t length = static_cast<std::int32_t>(strnlen(source, pending.caption[0] != 0 ? 255 : kLabelLength));
  char text[256 * 3];
  std::int32_t translated = source == stored ? TranslatePlatformText(nullptr, kPlatformThisEdition, source, length,
                                                                      reader.platform, nullptr)
                                             : length;
  if (source == stored && translated < static_cast<std::int32_t>(sizeof text)) {
    translated = TranslatePlatformText(text, kPlatformThisEdition, source, length, reader.platform, nullptr);
  } else {
    std::memcpy(text, source, static_cast<std::size_t>(length));
    translated = length;
  }
  label->shown = pending.record[kRecordLabelShown] != 0 ? 1 : 0;
  if (translated > 0 && SetLabelRecordText(label, text, translated) == kResultSuccess) label->level = kLabelTyped;
}

// The stored parameter of a point on a path: the place on the path nearest the old position.
[[nodiscard]] ResultCode PointOnPathData(const PendingObject& pending, PointerList parents, PointerList* data) {
  auto* path = static_cast<ObjectRecord*>(PointerListAt(parents, 0));
  const PathInterfaceRow* row = path != nullptr ? PathRowOfObject(path) : nullptr;
  if (row == nullptr || row->slots.nearestParameter == nullptr || row->parameterWords == 0)
    return kObjectsNotRecognised;
  if (!PointerListNew(row->parameterWords, row->parameterWords, data)) return kResultOutOfMemory;
  std::memset(PointerListData(*data), 0, row->parameterWords * sizeof(PoolWord));
  const RealPoint probe{std::isfinite(pending.reals[0]) ? pending.reals[0] : 0.0,
                        std::isfinite(pending.reals[1]) ? pending.reals[1] : 0.0};
  RealPoint foot{};
  double parameter = 0;
  row->slots.nearestParameter(path, probe, &foot, &parameter, PointerListData(*data));
  return kResultSuccess;
}

// The parameters of a transformation typed in the old program, from the record's two reals:
// they are put in the form of the first stream version (an angle as its sine and cosine,
// distances in 1/96 inch held downward), whose conversion to the live block exists.
[[nodiscard]] ResultCode ConvertPreviousTransform(const Reader& reader, const PendingObject& pending,
                                                  PointerList* data) {
  const std::int32_t kind = TransformKindOf(pending.construction);
  if (kind < 0 || TransformKindTable[kind].liveWords == 0) return kResultSuccess;
  const TransformKindRow& row = TransformKindTable[kind];
  const double first = Real32(pending.record + kRecordFirstReal);
  const double second = Real32(pending.record + kRecordSecondReal);
  if (!std::isfinite(first) || !std::isfinite(second)) return kObjectsNotRecognised;
  const double toVersion1 = 96.0 / (reader.bigEndian ? 72.0 : 96.0);
  // A fixed polar translation keeps its vector as a direction and a length.
  const bool vector = pending.construction == TranslateFixedPolarConstruction;
  const double length = std::hypot(first, second);
  std::uint8_t stored[64] = {};
  std::uint8_t* at = stored;
  auto put = [&at](double value) {
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
  };
  if ((row.flags & kStoredAngle) != 0) {
    put(vector ? (length != 0 ? second / length : 0.0) : std::sin(first));
    put(vector ? (length != 0 ? first / length : 1.0) : std::cos(first));
  }
  if ((row.flags & kStoredRatio) != 0) put(first);
  if ((row.flags & kStoredHorizontal) != 0) put((vector ? length : first) * toVersion1);
  if ((row.flags & kStoredVertical) != 0) put(second * toVersion1);
  const auto words = static_cast<std::uint32_t>(row.liveWords);
  if (!PointerListNew(words, words, data)) return kResultOutOfMemory;
  auto* live = reinterpret_cast<std::uint8_t*>(PointerListData(*data));
  std::memset(live, 0, words * sizeof(PoolWord));
  ConvertTransformParameterFields(live, stored, kind, true, true);
  return kResultSuccess;
}

// A locus's parents as this program keeps them (the traced object, the path, the driver and the
// chain between them) and its domain, from the parents in their current order.
[[nodiscard]] ResultCode PreviousLocus(const PendingObject& pending, PointerList* parents, CurveDomain* domain) {
  if (PointerListLength(*parents) < 4) return kDocumentDamaged;
  auto* traced = static_cast<ObjectRecord*>(PointerListAt(*parents, 0));
  auto* path = static_cast<ObjectRecord*>(PointerListAt(*parents, 1));
  auto* driver = static_cast<ObjectRecord*>(PointerListAt(*parents, 2));
  PointerListFree(parents);
  const PathInterfaceRow* row = PathRowOfObject(path);
  if (row == nullptr || row->slots.endKind == nullptr || row->slots.parameterRange == nullptr)
    return kObjectsNotRecognised;
  std::int32_t error = 0;
  *parents = BuildLocusParents(traced, driver, path, &error);
  if (*parents == 0) return error != 0 ? kResultOutOfMemory : kObjectsNotRecognised;
  *domain = CurveDomain{};
  PathInterval range{0, 1};
  row->slots.parameterRange(path, nullptr, &range);
  domain->start = range.low;
  domain->end = range.high;
  domain->form = kLocusForm;
  domain->endKind = static_cast<std::uint32_t>(row->slots.endKind(path));
  // Connected loci of 40 to 99 samples were the old program's coarse default.
  domain->sampleCount = pending.connected && pending.sampleCount >= 40 && pending.sampleCount <= 99
                            ? kConnectedLocusSamples
                            : pending.sampleCount;
  domain->discrete = pending.connected ? 0 : 1;
  return kResultSuccess;
}

// What an object is built from until ConstructObjectFromTemplate takes it over: every way out
// before that frees the parents, the stored data, the label's text and a prepared calculation.
class HeldObjectParts {
 public:
  explicit HeldObjectParts(PointerList parents) : parents(parents) {}
  HeldObjectParts(const HeldObjectParts&) = delete;
  HeldObjectParts& operator=(const HeldObjectParts&) = delete;
  ~HeldObjectParts() {
    if (calculation != nullptr) FreeCalculationSettings(calculation);
    ClearLabelRecord(&label);
    if (data != 0) PointerListFree(&data);
    if (parents != 0) PointerListFree(&parents);
  }
  // The creation routine owns all of them from here, whether it succeeds or not.
  void HandOver() {
    parents = 0;
    data = 0;
    std::memset(&label, 0, sizeof label);
    calculation = nullptr;
  }

  PointerList parents = 0;
  PointerList data = 0;
  LabelRecord label{};
  CalculationSettings* calculation = nullptr;  // set once its definition holds memory
};

// Settles the construction of the record and whether the reader can build it: the class data the
// reader prepares is the old class's, so the construction must build that class, and stored data
// is converted only for points on paths and transformations (hide and show buttons have none:
// only animate buttons keep settings there).
bool SettlePreviousConstruction(PendingObject& pending, const ObjectRecord* first) {
  // An arc on a circle whose first parent is a point is an arc by its centre and two points.
  if (pending.construction == ArcOnCircleConstruction && first != nullptr && first->objectClass == kPointClass)
    pending.construction = ArcByCentreAndTwoPointsConstruction;
  const std::int32_t construction = pending.construction;
  // Only points, texts and calculations stand free in the old format: its blocks of other
  // classes do not hold their place, so such an object would be made of nothing it stored.
  if (construction == IndependentObjectConstruction && pending.objectClass != kPointClass &&
      pending.objectClass != kTextObjectClass && pending.objectClass != kCalculationClass) {
    return false;
  }
  // A construction whose parents were all stored as none would stand free, on nothing it stored
  // (a button may act on nothing).
  if (construction != IndependentObjectConstruction && construction != ActionButtonConstruction && first == nullptr)
    return false;
  const ConstructionDescriptor& row = ConstructionDescriptorTable[construction];
  std::int32_t builds = construction == IndependentObjectConstruction ? pending.objectClass : row.objectClass;
  if (builds == kClassOfParentImage) builds = first != nullptr ? first->objectClass : -1;
  if (builds != pending.objectClass) return false;
  return row.recordHook == nullptr || construction == PointOnObjectConstruction || TransformKindOf(construction) >= 0 ||
         construction == ActionButtonConstruction || construction == HorizontalUnitPointConstruction;
}

// The stored data of a point on a path or a transformation; none for other constructions.
[[nodiscard]] ResultCode PreviousConstructionData(const Reader& reader, PendingObject& pending, PointerList parents,
                                    PointerList* data) {
  if (pending.construction == PointOnObjectConstruction) return PointOnPathData(pending, parents, data);
  if (TransformKindOf(pending.construction) >= 0) return ConvertPreviousTransform(reader, pending, data);
  if (pending.construction == HorizontalUnitPointConstruction) {
    // A unit point lies one of the sketch's length units from its origin, ten times over until
    // that is ten pixels.
    double scale = reader.sketch->preferences.lengthUnit == kUnitPixels
                       ? 1.0
                       : LengthToPixels(1.0, reader.sketch->preferences.lengthUnit);
    if (!(scale > 0)) scale = 1.0;
    while (scale < 10) scale *= 10;
    if (!PointerListNew(2, 2, data)) return kResultOutOfMemory;
    std::memset(PointerListData(*data), 0, 2 * sizeof(PoolWord));
    std::memcpy(PointerListData(*data), &scale, sizeof scale);
    return kResultSuccess;
  }
  if (pending.construction == ActionButtonConstruction && pending.buttonData != 0) {
    *data = pending.buttonData;
    pending.buttonData = 0;
  }
  return kResultSuccess;
}

// What every class shares: construction, class, category, trace, hiding, line style and colour.
ObjectTemplate PreviousObjectTemplate(const PendingObject& pending) {
  const std::uint8_t* record = pending.record;
  ObjectTemplate objectTemplate{};
  objectTemplate.constructionIndex = pending.construction;
  objectTemplate.traceFlag = record[kRecordTrace] == 1 || record[kRecordTrace] == 3 ? 1 : 0;
  objectTemplate.hidden = record[kRecordHidden] != 0 ? kHiddenByUser : kShown;
  objectTemplate.objectClass = pending.objectClass;
  const std::uint8_t lineStyle = record[kRecordLineStyle];
  objectTemplate.style = HasLineStyle(pending.objectClass) && lineStyle <= 2 ? kLineStyles[lineStyle] : 0;
  objectTemplate.category = pending.category;
  std::int32_t colour = record[kRecordColour];
  if (pending.objectClass == kTextObjectClass || pending.objectClass == kMeasurementClass ||
      pending.objectClass == kCalculationClass) {
    colour = 0;
  } else if (pending.objectClass != kPolygonInteriorClass && pending.objectClass != kCircleInteriorClass) {
    colour &= 0x1C;
  }
  // An old black point that does not trace was drawn white.
  if (record[kRecordClass] == kOldPointClass && record[kRecordColour] == 0 && objectTemplate.traceFlag == 0)
    colour = kWhite;
  objectTemplate.colour = PaletteColour(colour);
  return objectTemplate;
}

// A text object's settings: its text as markup, wrapped at the width of the old text box.
[[nodiscard]] ResultCode PreviousTextSettings(const PendingObject& pending, ShortPoint at, TextObjectSettings* text) {
  InitTextObjectSettings(text, &pending.style, at.h, at.v);
  if (text->markup != nullptr && TextMarkup().free != nullptr) TextMarkup().free(text->markup);
  text->markup = MarkupFromPlainText(pending.text != nullptr ? pending.text : "", pending.textLength, true);
  if (text->markup == nullptr) return kResultOutOfMemory;
  const std::int32_t wrapWidth = S16(pending.record + kRecordWrapEdge) - at.h;
  if (wrapWidth > kLeastWrapWidth) MarkupSetWrapWidth(&text->markup, wrapWidth, 0);
  return kResultSuccess;
}

// A coordinate a calculation of the file uses: the measurement of that coordinate of the point an
// old coordinate measurement (the calculation's parent) measures, in the file's coordinate system.
struct CoordinateParents {
  const Reader* reader;
  PointerList* parents;
  bool appended;
};

[[nodiscard]] ResultCode AppendPreviousCoordinate(void* context, std::uint32_t reference, bool abscissa,
                                                  std::uint32_t* index) {
  auto* coordinates = static_cast<CoordinateParents*>(context);
  ObjectRecord* system = coordinates->reader->system;
  const auto* measured = reference < PointerListLength(*coordinates->parents)
                             ? static_cast<const ObjectRecord*>(PointerListAt(*coordinates->parents, reference))
                             : nullptr;
  if (system == nullptr || measured == nullptr || PointerListLength(measured->parents) != 2) return kDocumentDamaged;
  ObjectRecord* point = ObjectParent(measured, 0);
  const std::int32_t construction = abscissa ? MeasureAbscissaConstruction : MeasureOrdinateConstruction;
  // A measurement of that coordinate already there serves: it is among the point's children.
  for (std::uint32_t i = 0; point != nullptr && i < PointerListLength(point->children); ++i) {
    auto* child = static_cast<ObjectRecord*>(PointerListAt(point->children, i));
    if (child->constructionIndex != construction || PointerListLength(child->parents) != 2 ||
        ObjectParent(child, 0) != point || ObjectParent(child, 1) != system)
      continue;
    if (!PointerListAppend(coordinates->parents, child)) return kResultOutOfMemory;
    *index = PointerListLength(*coordinates->parents) - 1;
    coordinates->appended = true;
    return kResultSuccess;
  }
  PointerList on = 0;
  if (!PointerListNew(2, 0, &on)) return kResultOutOfMemory;
  if (!PointerListAppend(&on, point) || !PointerListAppend(&on, system)) {
    PointerListFree(&on);
    return kResultOutOfMemory;
  }
  // A new one stays out of sight.
  const CreatedObject made = ConstructObject(construction, nullptr, on, 0, CreationOptions{});
  if (made.object == nullptr) return made.result == kResultOutOfMemory ? kResultOutOfMemory : kObjectsNotRecognised;
  if (made.status == kCreatedNew) SetObjectHidden(made.object, kHiddenReplacedByImage);
  if (!PointerListAppend(coordinates->parents, made.object)) return kResultOutOfMemory;
  *index = PointerListLength(*coordinates->parents) - 1;
  coordinates->appended = true;
  return kResultSuccess;
}

// A calculation's definition, converted from the old codes.
[[nodiscard]] ResultCode PreviousCalculationDefinition(const Reader& reader, const PendingObject& pending, HeldObjectParts& held,
                                         CalculationSettings* calculation) {
  if (!InitCalculationDefinition(calculation, kFormCalculation, false)) return kResultOutOfMemory;
  held.calculation = calculation;
  ExpressionToken* tokens = nullptr;
  std::int32_t count = 0;
  const PreviousCalculationUnits units{reader.sketch->preferences.angleUnit, reader.sketch->preferences.lengthUnit,
                                       reader.bigEndian, reader.coordinateSystemLeftOut};
  CoordinateParents coordinates{&reader, &held.parents, false};
  const PreviousCoordinateSource source{AppendPreviousCoordinate, &coordinates};
  const ResultCode converted =
      ConvertPreviousCalculation(pending.codes, pending.codeCount, units, &tokens, &count, &source);
  if (converted != kResultSuccess) return converted;
  if (coordinates.appended && !CompactCalculationParents(tokens, count, &held.parents)) {
    FreeCoreMemory(tokens);
    return kResultOutOfMemory;
  }
  FreeCoreMemory(calculation->tokens);
  calculation->tokens = tokens;
  calculation->tokenCount = count;
  return kResultSuccess;
}

// A measurement's or a calculation's settings: its value text's style, place, precision and
// caption; a calculation's definition must compile, or the record is damaged.
[[nodiscard]] ResultCode PreviousValueSettings(const Reader& reader, const PendingObject& pending, ShortPoint at,
                                 HeldObjectParts& held, CalculationSettings* calculation) {
  const bool isCalculation = pending.objectClass == kCalculationClass;
  const std::int32_t type =
      isCalculation ? kMeasureCalculation : ConstructionDescriptorTable[pending.construction].measureType;
  if (isCalculation) {
    const ResultCode defined = PreviousCalculationDefinition(reader, pending, held, calculation);
    if (defined != kResultSuccess) return defined;
  } else {
    // The stored place is given below: placing the text first would walk the sketch for each one.
    InitUnplacedMeasurementSettings(&calculation->measurement, type);
  }
  MeasurementSettings& measurement = calculation->measurement;
  measurement.text.style = pending.style;
  measurement.text.h = at.h;
  measurement.text.v = at.v;
  std::int32_t lengths = 0;
  std::int32_t angles = 0;
  if (type >= 0 && type < kMeasureTypeCount) {
    lengths = MeasureTable[type].lengthExponent;
    angles = MeasureTable[type].angleExponent;
  }
  const auto& precisions = reader.sketch->preferences.precisions;
  measurement.precision = lengths != 0 ? precisions[0] : (angles != 0 ? precisions[1] : precisions[2]);
  if (pending.caption[0] != 0) measurement.captionMode = kCaptionLabel;
  if (!isCalculation) return kResultSuccess;
  return CheckStoredCalculation(calculation, pending.construction, held.parents);
}

// A button's settings: its action, a move button's speed and the place of its face. A group
// made of an animate button's targets comes here as a presentation already.
ButtonAttributes PreviousButton(const PendingObject& pending, ShortPoint at) {
  constexpr std::int32_t kActions[kOldLastButton + 1] = {kButtonMove, kButtonShow, kButtonHide, kButtonAnimate,
                                                         kButtonPresent};
  ButtonAttributes button = pending.button;
  if (button.action == 0 && pending.buttonKind >= 0 && pending.buttonKind <= kOldLastButton)
    button.action = kActions[pending.buttonKind];
  if (button.action == kButtonMove) button.parameter = pending.buttonSpeed <= kMoveInstant ? pending.buttonSpeed : 1;
  button.faceLeft = at.h;
  button.faceTop = at.v;
  return button;
}

// The class data of each class the reader prepares some for; attributes points at the one in use.
struct PreviousClassData {
  TextObjectSettings text{};
  CalculationSettings calculation{};
  CurveDomain domain{};
  ButtonAttributes button{};
  void* attributes = nullptr;
};

[[nodiscard]] ResultCode PreparePreviousClassData(const Reader& reader, PendingObject& pending, HeldObjectParts& held,
                                    PreviousClassData* prepared) {
  const ShortPoint at{S16(pending.record + kRecordLeft), S16(pending.record + kRecordTop)};
  ResultCode result = kResultSuccess;
  switch (pending.objectClass) {
    case kTextObjectClass:
      result = PreviousTextSettings(pending, at, &prepared->text);
      prepared->attributes = &prepared->text;
      break;
    case kMeasurementClass:
      result = PreviousValueSettings(reader, pending, at, held, &prepared->calculation);
      prepared->attributes = &prepared->calculation.measurement;
      break;
    case kCalculationClass:
      result = PreviousValueSettings(reader, pending, at, held, &prepared->calculation);
      prepared->attributes = &prepared->calculation;
      break;
    case kCurveClass: prepared->attributes = &prepared->domain; break;
    case kActionButtonClass:
      prepared->button = PreviousButton(pending, at);
      prepared->attributes = &prepared->button;
      break;
    case kTableClass: prepared->attributes = &pending.tableSettings; break;
    default: break;
  }
  return result;
}

// The built object takes the record's colour and text style, and an independent point its place.
[[nodiscard]] ResultCode FinishPreviousObject(const PendingObject& pending, const ObjectTemplate& objectTemplate,
                                              ObjectRecord* object) {
  object->colour = objectTemplate.colour;
  // A category a document cannot keep as it is (a table's, once its construction was made
  // independent for want of parents) becomes the one a saved copy reopens with.
  const std::int32_t kept = CategoryKeptByDocument(object->category, object->constructionIndex);
  if (IsCategory(kept)) object->category = static_cast<std::uint8_t>(kept);
  if (SetObjectTextStyleFields(object, &pending.style, kTextStyleFieldCount) != kResultSuccess) return kResultOutOfMemory;
  if (HasTextPart(object)) SetTextObjectStyle(object, &pending.style, 0);
  if (pending.objectClass == kPointClass && pending.construction == IndependentObjectConstruction) {
    const RealPoint position{std::isfinite(pending.reals[0]) ? pending.reals[0] : 0.0,
                             std::isfinite(pending.reals[1]) ? pending.reals[1] : 0.0};
    SetPointPosition(object, position, 1, nullptr);
  }
  UpdateObject(object, nullptr, true);
  return kResultSuccess;
}

}  // namespace

[[nodiscard]] ResultCode NumberedObject(const Reader& reader, std::uint32_t current, std::uint32_t number,
                                        ObjectRecord** object) {
  *object = nullptr;
  if (number == 0 || number >= current) return kDocumentDamaged;
  *object = reader.table[number];
  return *object != nullptr ? kResultSuccess : kObjectsNotRecognised;
}

[[nodiscard]] ResultCode BuildPreviousObject(Reader& reader, PendingObject& pending, PointerList parents, ObjectRecord** built) {
  *built = nullptr;
  // Declared before what holds its calculation, so that the holder frees it while it still exists.
  PreviousClassData prepared;
  HeldObjectParts held(parents);
  if (!SettlePreviousConstruction(pending, static_cast<const ObjectRecord*>(PointerListAt(parents, 0))))
    return kObjectsNotRecognised;
  ResultCode made = PreviousConstructionData(reader, pending, held.parents, &held.data);
  if (made != kResultSuccess) return made;
  const ObjectTemplate objectTemplate = PreviousObjectTemplate(pending);
  if (pending.objectClass == kCurveClass) {
    made = PreviousLocus(pending, &held.parents, &prepared.domain);
    if (made != kResultSuccess) return made;
  }
  PrepareLabel(reader, pending, &held.label);
  // A record without a label's text gets the placeholder a new object gets, which is what a
  // saved copy reopens with: only a label that was given or shown is kept in a document.
  const LabelRecord stored = held.label;
  const bool labelled = held.label.level > kLabelWrittenAbove;
  if (!labelled) ClearLabelRecord(&held.label);
  made = PreparePreviousClassData(reader, pending, held, &prepared);
  if (made != kResultSuccess) return made;
  const CreatedObject created = ConstructObjectFromTemplate(&objectTemplate, prepared.attributes, held.parents,
                                                            held.data, labelled ? &held.label : nullptr, false);
  held.HandOver();
  if (created.object == nullptr)
    return created.result == kResultOutOfMemory ? kResultOutOfMemory : kObjectsNotRecognised;
  if (created.object->objectClass != pending.objectClass) {
    DeleteSketchObject(created.object, true, true);
    return kObjectsNotRecognised;
  }
  *built = created.object;
  ResultCode result = kResultSuccess;
  if (!labelled) {
    result = SetObjectLabelPlace(created.object, stored.anchor, stored.offsetH, stored.offsetV);
    if (result == kResultSuccess && stored.shown != 0) result = SetLabelShown(created.object, true, false);
  }
  if (!IsFatalResult(result)) RaiseResult(&result, FinishPreviousObject(pending, objectTemplate, created.object));
  // An object that could not be finished goes, before the helpers it may stand on.
  if (IsFatalResult(result)) {
    DeleteSketchObject(created.object, true, true);
    *built = nullptr;
  }
  return result;
}

}  // namespace previous_format
