// The construction graph of the current sketch: creating objects from a construction and their
// parents (reusing an equivalent existing object), recomputing them and their dependents in
// dependency order, and the drawing-layer rings. Every routine works on the current sketch and
// its pointer-list pool.
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/model/construction_parents.h"
#include "core/model/object_record.h"

// Where a new object goes in the object list.
inline ObjectRecord* const kInsertAtEnd = kNotLinked;

// Creation
ObjectRecord* AllocObjectRecord(std::int32_t objectClass, const ObjectTemplate* objectTemplate);
// These routines take ownership of the parents list, the data handle and the label record: they
// free all three when creation fails or when an existing equal object is returned instead.
// Parents that do not fit the construction (a count it does not take, a parent of another
// category than its slot's, an unknown construction) are refused before anything is looked up
// or built: the answer is null, nothing is created or changed, and ObjectCreationResult tells
// kResultParentsDoNotFit. Creators of objects from stored or pasted constructions must expect it.
ObjectRecord* ConstructObject(std::int32_t constructionIndex, void* attributes, PointerList parents,
                              PointerList data, bool insert, bool record, CreationStatus* status);
ObjectRecord* ConstructObjectFromTemplate(const ObjectTemplate* objectTemplate, void* attributes,
                                          PointerList parents, PointerList data, LabelRecord* label,
                                          CreationStatus* status, bool allowReuse);
ObjectRecord* CreateConstructedObject(const ObjectTemplate* objectTemplate, void* attributes,
                                      PointerList parents, PointerList data, LabelRecord* label,
                                      bool insert, bool record, CreationStatus* status, bool allowReuse);
// Why the latest of the creation routines above answered null: kResultParentsDoNotFit, or
// kResultOutOfMemory when memory ran out or the class could not take its attributes;
// kResultSuccess after an object was made or reused.
ResultCode ObjectCreationResult();
bool AttachParents(ObjectRecord* object, PointerList parents);
ObjectRecord* RecordObjectCreation(ObjectRecord* object, bool insert, CreationStatus status);
// RecordObjectCreation knowing the hidden value a reused object had before it was shown again.
ObjectRecord* RecordCreationStep(ObjectRecord* object, bool insert, CreationStatus status, std::int16_t hiddenBefore);

using BatchMakeItem = ObjectRecord* (*)(std::int32_t index, void* context, CreationStatus* status);
using BatchUndoItem = void (*)(std::int32_t index, void* context, ObjectRecord* object, CreationStatus status);
inline constexpr std::int32_t kBatchNoUndoStep = -999;
inline constexpr std::int32_t kBatchNameFromSelection = -1;
ObjectRecord* ConstructObjectBatch(bool select, bool hideParent, std::int32_t count, BatchMakeItem makeItem,
                                   BatchUndoItem undoItem, void* context, std::int32_t stepName);
void UndoBatchItem(std::int32_t index, void* context, ObjectRecord* object, CreationStatus status);

// Recomputation and propagation
std::int32_t UpdateObject(ObjectRecord* object, ShortRect* rectangle, bool stamp);
void UpdateObjectAndRedraw(ObjectRecord* object);
void UpdateAndRedrawEach(ObjectRecord* first, bool isChain, ObjectRecord** array);
void ApplyUpdatePlan(const UpdatePlanEntry* plan, ShortRect* rectangle, bool recomputeOnly);
std::int32_t CollectDescendants(ObjectRecord** chainHead, bool singleRoot);

// Membership and visibility
void InsertObjectInSketch(ObjectRecord* object, ObjectRecord* after);
void RemoveObjectFromSketch(ObjectRecord* object);
std::int32_t InsertInDrawLayer(ObjectRecord* object);
void RemoveFromDrawLayer(ObjectRecord* object);
void ReinsertInDrawLayer(ObjectRecord* object);
std::int32_t ObjectDrawLayer(const ObjectRecord* object);
void SetObjectHidden(ObjectRecord* object, std::int32_t hidden, bool record);
void SetObjectHiddenIfChanged(ObjectRecord* object, std::int32_t hidden, bool record);
void DeleteSketchObject(ObjectRecord* object, bool inSketch, bool freeLists);
void UnlinkFromParents(ObjectRecord* object);

// Queries and walks
ObjectRecord* FindEquivalentObject(std::int32_t rule, PointerList parents, PointerList data,
                                   std::int32_t constructionIndex, void* attributes,
                                   bool hiddenByCommandOnly, std::int32_t* reversed);
bool SharedPointByConstruction(ObjectRecord* a, ObjectRecord* b, ObjectRecord** point);
bool IncidentByConstruction(ObjectRecord* a, ObjectRecord* b);
void UnionObjectBounds(ShortRect* rectangle, const ObjectRecord* object);
bool IsHiddenUnreferenced(ObjectRecord* object);
bool HasShowingTextChild(ObjectRecord* object);
using VisitCallback = bool (*)(ObjectRecord* object, void* data);
void VisitAncestors(bool includeSelf, ObjectRecord* object, VisitCallback callback, void* data);
void VisitDescendants(bool includeSelf, ObjectRecord* object, VisitCallback callback, void* data);
bool SetVisitMark(ObjectRecord* object, std::uint32_t value);
void ReverseObjectChain(ObjectRecord** chainHead);

// Stops the motions that involve an object and takes it out of the button queue, before it
// leaves its sketch. The motion engine and the action buttons install the stopper.
using ObjectActivityStopper = void (*)(ObjectRecord* object);
void SetObjectActivityStopper(ObjectActivityStopper stopper);
void StopObjectActivity(ObjectRecord* object);
// Lets the action buttons re-check their hide/show state after an object was hidden or shown.
using HiddenStateListener = void (*)(ObjectRecord* object);
void SetHiddenStateListener(HiddenStateListener listener);

// The parent at an index (null past the end) and the number of parents.
inline ObjectRecord* ObjectParent(const ObjectRecord* object, std::uint32_t index) {
  return static_cast<ObjectRecord*>(PointerListAt(object->parents, index));
}

// The line style new objects of line-styled classes get (the line style command sets it).
extern std::int32_t CurrentLineStyle;

// Raised while loci, plots and iterations move objects to evaluate samples.
extern std::int32_t NestedEvaluationDepth;
