/*
 * Turns the clipboard's picture into a picture object in the current sketch. PastePicture takes
 * the anchors from the selection, reads the image, and has ConstructObjectBatch call
 * MakePastedPicture with those anchors as context. Only once the object exists does it receive its
 * bounds, colour and image, followed by an update and a redraw.
 */
#include "core/tools/pictures/picture_paste.h"

#include "core/foundation/pointer_list.h"
#include "core/model/graph/construction_batch.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/picture_images.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/picture_clipboard.h"
#include "core/tools/pictures/picture_resize.h"

namespace {

constexpr int kPictureColourGroup = 7;

struct PastedAnchors {
  std::int32_t construction;
  ObjectRecord* anchors[2];
};

// Builds the object from a template, with the anchors as its parents in array order. Null anchors
// are skipped, so a free picture gets an empty parent list.
ObjectRecord* MakePastedPicture(std::int32_t, void* context, CreationStatus* status) {
  const auto* pasted = static_cast<const PastedAnchors*>(context);
  ObjectTemplate picture{};
  picture.constructionIndex = pasted->construction;
  picture.objectClass = kPictureClass;
  picture.style = 1;
  picture.category = kPictureCategory;
  PointerList parents = 0;
  for (ObjectRecord* anchor : pasted->anchors) {
    if (anchor != nullptr && !PointerListAppend(&parents, anchor)) {
      PointerListFree(&parents);
      return nullptr;
    }
  }
  const CreatedObject created = ConstructObjectFromTemplate(&picture, nullptr, parents, 0, nullptr, false);
  *status = created.status;
  return created.object;
}

}  // namespace

ObjectRecord* PastePicture() {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return nullptr;
  PastedAnchors pasted{};
  pasted.construction = PastedPictureAnchors(pasted.anchors);
  void* image[2] = {};
  // Leaving here costs nothing: no object has been made yet.
  if (!ReadPictureFromClipboard(image)) return nullptr;
  ObjectRecord* picture =
      ConstructObjectBatch(true, false, 1, MakePastedPicture, UndoBatchItem, &pasted, kUndoNamePastePicture);
  if (picture == nullptr) {
    // Until SetPictureObjectData is given the image, this function must free it on failure.
    FreePictureData(image);
    return nullptr;
  }
  InvalidateObject(picture);
  ShortPoint corner{};
  PlaceNewCaption(&corner, kPictureClass);
  // All four sides start at the corner: a corner at (40, 60) gives left and right 40, top and
  // bottom 60.
  picture->bounds = ShortRect{corner.h, corner.v, corner.h, corner.v};
  picture->colour = sketch->preferences.colours[kPictureColourGroup];
  picture->selectable = 1;
  SetPictureObjectData(picture, image);
  UpdateObject(picture, nullptr, true);
  InvalidateObject(picture);
  return picture;
}
