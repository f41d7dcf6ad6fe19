// Creating objects: the record, its parents, reuse of an equivalent object, and recording the
// creation as one undoable step.
#include <cstring>
#include <vector>

#include "core/foundation/assertion.h"
#include "core/foundation/line_blocks.h"
#include "core/foundation/memory.h"
#include "core/model/graph/construction_parents.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/equivalent_objects.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_creation.h"

#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/object_text_style.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"

namespace {

std::int32_t ResolveClass(std::int32_t objectClass, PointerList parents) {
  if (objectClass != kClassOfParentImage) return objectClass;
  const auto* parent = static_cast<ObjectRecord*>(PointerListAt(parents, 0));
  if (parent == nullptr) return objectClass;
  return ActiveRules->objectClass(parent->objectClass).imageClass;
}

void FreeHandedOver(PointerList parents, PointerList data, LabelRecord* label) {
  PointerListFree(&parents);
  PointerListFree(&data);
  if (label != nullptr) ClearLabelRecord(label);
}

void ReleaseAttributes(std::int32_t objectClass, void* attributes) {
  const ClassRow row = ActiveRules->objectClass(objectClass);
  if (row.init != nullptr && attributes != nullptr) row.init(nullptr, attributes);
}

std::int32_t NewObjectCategory(const ObjectTemplate* objectTemplate, const ConstructionRow& row, PointerList parents,
                               std::int32_t* constructionIndex) {
  std::int32_t category = objectTemplate->category;
  if (*constructionIndex != kIndependentConstruction && *constructionIndex != kFunctionDefinitionConstruction) {
    category = row.category;
    if (PointerListLength(parents) == 0) *constructionIndex = kIndependentConstruction;
  }
  const auto* parent0 = static_cast<ObjectRecord*>(PointerListAt(parents, 0));
  if (category == kCategoryLocusRule) {
    category = (parent0 != nullptr && parent0->objectClass == kPointClass) ? kPointLocusCategory : kCurveLocusCategory;
  } else if (category == kCategoryOfParentImage && parent0 != nullptr) {
    category = ActiveRules->imageCategory(parent0->category);
  }
  return category;
}

}  // namespace

namespace {

// Bytes of a record of the class: its header and class data.
std::size_t ObjectRecordSize(std::int32_t objectClass) {
  const std::size_t size = ActiveRules->objectClass(objectClass).objectSize;
  return size < sizeof(ObjectRecord) ? sizeof(ObjectRecord) : size;
}

}  // namespace

void FreeObjectRecord(ObjectRecord* object) {
  if (object == nullptr) return;
  FreeObjectLabelBlock(object);
  FreeLineBlock(object, object->recordSize);
}

bool ReserveObjectRecords(std::uint32_t count) {
  return ReserveLineBlocks(count, ActiveRules->objectClass(kPointClass).objectSize);
}

ObjectRecord* AllocObjectRecord(std::int32_t objectClass, const ObjectTemplate* objectTemplate) {
  const std::size_t size = ObjectRecordSize(objectClass);
  // Recomputes and drawing passes walk many records: each begins half a cache line, so that the
  // header's first fields lie in one line.
  auto* object = static_cast<ObjectRecord*>(AllocLineBlock(size));
  if (object == nullptr) return nullptr;
  std::memset(object, 0, size);
  object->recordSize = static_cast<std::uint16_t>(size);
  object->constructionIndex = objectTemplate->constructionIndex;
  object->traceFlag = static_cast<std::uint8_t>(objectTemplate->traceFlag);
  object->hidden = static_cast<std::int16_t>(objectTemplate->hidden);
  object->style = objectTemplate->style;
  object->colour = objectTemplate->colour;
  object->objectClass = static_cast<std::uint8_t>(objectClass);
  object->previous = kNotLinked;
  object->next = kNotLinked;
  object->selectionLink = kNotLinked;
  object->ringNext = kNotLinked;
  object->ringPrevious = kNotLinked;
  object->motionPlanLink = kNotLinked;
  object->selectable = 1;
  object->evaluationOverride = kNoEvaluationOverride;
  return object;
}

CreatedObject ConstructObject(std::int32_t constructionIndex, void* attributes, PointerList parents, PointerList data,
                              CreationOptions options) {
  const ConstructionRow row = ActiveRules->construction(constructionIndex);
  const std::int32_t objectClass = ResolveClass(row.objectClass, parents);
  ObjectTemplate objectTemplate{};
  objectTemplate.constructionIndex = constructionIndex;
  objectTemplate.objectClass = kPointClass;
  objectTemplate.category =
      constructionIndex == kFunctionDefinitionConstruction ? kFunctionDefinitionCategory : kPointCategory;
  const auto* parent0 = static_cast<ObjectRecord*>(PointerListAt(parents, 0));
  if ((row.flags & kInheritsParentStyle) != 0 && parent0 != nullptr) {
    objectTemplate.style = parent0->style;
    objectTemplate.colour = parent0->colour;
  } else {
    const ClassRow classRow = ActiveRules->objectClass(objectClass);
    objectTemplate.style = classRow.usesLineStyle != 0 ? CurrentLineStyle : 1;
    if (CurrentSketch != nullptr && classRow.colourGroup >= 0 && classRow.colourGroup < kColourGroupCount) {
      objectTemplate.colour = CurrentSketch->preferences.colours[classRow.colourGroup];
    }
  }
  return CreateConstructedObject(&objectTemplate, attributes, parents, data, nullptr, options);
}

CreatedObject ConstructObjectFromTemplate(const ObjectTemplate* objectTemplate, void* attributes, PointerList parents,
                                          PointerList data, LabelRecord* label, bool allowReuse) {
  return CreateConstructedObject(objectTemplate, attributes, parents, data, label,
                                 CreationOptions{.insert = true, .record = false, .allowReuse = allowReuse});
}

std::int32_t ClassOfNewObject(const ObjectTemplate* objectTemplate, PointerList parents) {
  const std::int32_t constructionIndex = objectTemplate->constructionIndex;
  if (constructionIndex == kIndependentConstruction) return ResolveClass(objectTemplate->objectClass, parents);
  return ResolveClass(ActiveRules->construction(constructionIndex).objectClass, parents);
}

CreatedObject CreateConstructedObject(const ObjectTemplate* objectTemplate, void* attributes, PointerList parents,
                                      PointerList data, LabelRecord* label, CreationOptions options) {
  std::int32_t constructionIndex = objectTemplate->constructionIndex;
  const ConstructionRow row = ActiveRules->construction(constructionIndex);
  const std::int32_t objectClass = ClassOfNewObject(objectTemplate, parents);
  const std::uint32_t structureBefore = CurrentSketch != nullptr ? CurrentSketch->structureCounter : 0;
  CreatedObject made;
  // Parents that do not fit the construction are refused before an equivalent object is looked
  // for or anything is built: no update handler may read them.
  const ResultCode fit =
      ActiveRules->checkParents != nullptr ? ActiveRules->checkParents(constructionIndex, parents) : kResultSuccess;
  if (fit != kResultSuccess) {
    ReleaseAttributes(objectClass, attributes);
    FreeHandedOver(parents, data, label);
    made.result = fit;
    return made;
  }
  // Every failure from here on is a want of memory, unless the rule check below says otherwise.
  const CreatedObject outOfMemory{nullptr, kCreatedNew, kResultOutOfMemory};

  ObjectRecord* object = nullptr;
  std::int16_t hiddenBefore = kShown;
  if (options.allowReuse && PointerListLength(parents) != 0) {
    std::int32_t reversed = 0;
    object = FindEquivalentObject(row.duplicateRule, parents, data, constructionIndex, attributes,
                                  objectTemplate->hidden > 1, &reversed);
    if (object != nullptr) {
      FreeHandedOver(parents, data, label);
      made.status = reversed != 0 ? kReusedExisting | kReusedReversedParents : kReusedExisting;
      hiddenBefore = object->hidden;
      if (objectTemplate->hidden == kShown && object->hidden != kShown) {
        made.status |= kReusedShownAgain;
        SetObjectHidden(object, kShown);
      }
      ReleaseAttributes(objectClass, attributes);
    }
  }

  if (object == nullptr) {
    object = AllocObjectRecord(objectClass, objectTemplate);
    if (object == nullptr) {
      ReleaseAttributes(objectClass, attributes);
      FreeHandedOver(parents, data, label);
      return outOfMemory;
    }
    if (!AttachParents(object, parents)) {
      FreeObjectRecord(object);
      ReleaseAttributes(objectClass, attributes);
      FreeHandedOver(0, data, label);
      return outOfMemory;
    }
    object->data = data;
    object->category =
        static_cast<std::uint8_t>(NewObjectCategory(objectTemplate, row, object->parents, &constructionIndex));
    object->constructionIndex = constructionIndex;
    const ClassRow classRow = ActiveRules->objectClass(objectClass);
    // A label is not measured or placed in a new object yet (a label handed over, read from a
    // document or brought back, too): the next update lays its box out by its offset.
    TextStyleBlock style{};
    style.labelBoxWidth = -1;
    if (classRow.textKind != kTextKindNone) DefaultObjectTextStyle(object, &style.style);
    // The classes that draw a text of their own keep their style in a block from the start, so
    // that laying the text out never wants memory; the others have one only when their label
    // or style is not the default.
    const bool textClass = classRow.textKind != kTextKindLabel && classRow.textKind != kTextKindNone;
    const bool stored = (!textClass || MutableObjectTextStyle(object) != nullptr) &&
                        (label != nullptr ? TakeObjectLabel(object, label, &style)
                                          : SetObjectTextStyle(object, &style)) == kResultSuccess;
    if (!stored) {
      ReleaseAttributes(objectClass, attributes);
      FreeHandedOver(0, 0, label);
      DeleteSketchObject(object, false, true);
      return outOfMemory;
    }
    const bool labelGiven = label != nullptr;
    if (classRow.init != nullptr && !classRow.init(object, attributes)) {
      DeleteSketchObject(object, false, true);
      return outOfMemory;
    }
    if (!labelGiven) InitObjectLabel(object, nullptr);
    if (ActiveRules->checkParentsByRule != nullptr) {
      const ResultCode byRule = ActiveRules->checkParentsByRule(object);
      if (byRule != kResultSuccess) {
        DeleteSketchObject(object, false, true);
        made.result = byRule;
        return made;
      }
    }
    if (options.insert) InsertObjectInSketch(object, kInsertAtEnd);
    NoteBuiltObject(object, structureBefore);
  }

  if (options.record && RecordCreationStep(object, options.insert, made.status, hiddenBefore) == nullptr) {
    return CreatedObject{nullptr, made.status, kResultOutOfMemory};
  }
  made.object = object;
  return made;
}

// Only a new object, or one shown again, makes a step: a reused object was there before the
// step, and undoing a "creation" of it would take away an object the user already had.
ObjectRecord* RecordCreationStep(ObjectRecord* object, bool insert, CreationStatus status, std::int16_t hiddenBefore) {
  const bool created = status == kCreatedNew;
  const bool shownAgain = (status & kReusedShownAgain) != 0;
  if (!created && !shownAgain) return object;
  // Oldest selected first, the reverse of the selection list; without memory for the copy the
  // step cannot be made either.
  SelectionList selection;
  const bool copied = SelectionCount() == 0 || SelectionOldestFirst(CurrentSketch, &selection);
  const std::size_t selected = selection.size();
  UndoNameSpec name{kUndoNameConstruct, static_cast<std::int16_t>(2 * object->category - 2), false, nullptr};
  const std::uint8_t type = created ? kUndoCreated : kUndoShown;
  std::size_t payload = created ? sizeof(ObjectRecord*) : kUndoHiddenEntrySize;
  int chunks = 1;
  if (selected != 0) {
    payload += UndoListSize(selected, sizeof(ObjectRecord*));
    chunks = 2;
  }
  std::uint8_t* cursor = nullptr;
  UndoRecord* undo = copied ? NewUndoRecord(&name, chunks, payload, &cursor) : nullptr;
  if (undo == nullptr) {
    if (created) {
      DeleteSketchObject(object, insert, true);
    } else {
      SetObjectHidden(object, hiddenBefore);
    }
    return nullptr;
  }
  if (created) {
    object->chainLink = nullptr;
    cursor = PutUndoObjectList(cursor, 1, object, type);
  } else {
    cursor = PutUndoChunkHeader(cursor, type, kUndoHiddenEntrySize);
    cursor = PutUndoHiddenEntry(cursor, object, hiddenBefore);
  }
  if (selected != 0) (void)PutUndoList(cursor, kUndoReselect, selection.data(), selected, sizeof(ObjectRecord*));
  CommitUndoRecord(undo);
  return object;
}

bool AttachParents(ObjectRecord* object, PointerList parents) {
  if (TryAttachParents(object, parents)) return true;
  PointerListFree(&parents);
  return false;
}

bool TryAttachParents(ObjectRecord* object, PointerList parents) {
  if (CurrentSketch != nullptr) ++CurrentSketch->structureCounter;
  const std::uint32_t count = PointerListLength(parents);
  if (count == 0) {
    PointerListFree(&parents);
    object->parents = 0;
    return true;
  }
  object->parents = parents;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto* parent = static_cast<ObjectRecord*>(PointerListAt(parents, i));
    if (!PointerListAppend(&parent->children, object)) {
      for (std::uint32_t j = 0; j < i; ++j) {
        auto* joined = static_cast<ObjectRecord*>(PointerListAt(parents, j));
        PointerListRemoveLast(joined->children, object);
      }
      object->parents = 0;
      return false;
    }
    FIGURETTE_ASSERT(PointerListAt(parent->children, PointerListLength(parent->children) - 1) == object);
  }
  return true;
}

void UnlinkFromParents(ObjectRecord* object) {
  if (CurrentSketch != nullptr) ++CurrentSketch->structureCounter;
  const std::uint32_t count = PointerListLength(object->parents);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto* parent = static_cast<ObjectRecord*>(PointerListAt(object->parents, i));
    // A parent listed twice holds the child twice; one removal per listing. The search runs from
    // the end, where the newest children are: walks that delete dependents take the last first.
    PointerListRemoveLast(parent->children, object);
  }
}
