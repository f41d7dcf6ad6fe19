/*
 * Draws a sketch's picture through its live selection: the selected objects are listed, everything
 * is selected, and the area measured from that is drawn to a temporary file that then replaces the
 * target. Once the list is made, success and failure leave by the same path, which rebuilds the
 * selection.
 */
#include "shell/document/picture_saving.h"

#include <cstdio>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/selection.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/safe_saving.h"
#include "core/tools/commands/selection_commands.h"
#include "core/tools/constructions/clipboard_commands.h"
#include "platform/clipboard/sketch_pictures.h"

namespace {

constexpr ResultCode kCannotWrite = 19;
constexpr std::uint32_t kEveryCategory = 0;

ResultCode WritePicture(const ShortRect& area, const char* path, PictureFileKind kind) {
  if (kind == PictureFileKind::kPlaceableMetafile) return WritePlaceableMetafile(area, path);
  winapi::MetafileFailure failure = winapi::MetafileFailure::kNone;
  const winapi::HENHMETAFILE metafile = CreateSketchEnhMetafile(area, path, &failure);
  if (metafile == nullptr) return MetafileFailureResult(failure);
  // Frees the handle only; the file on disk stays for ReplaceFileWithTemp.
  winapi::DeleteEnhMetaFile(metafile);
  return kResultSuccess;
}

}  // namespace

ResultCode SaveSketchPicture(SketchRecord* sketch, const char* path, PictureFileKind kind) {
  if (sketch == nullptr) return kCannotWrite;
  // The selection calls below name no sketch, so this one must be current.
  CurrentSketchScope scope(sketch);
  std::uint32_t count = 0;
  PointerList kept = 0;
  // Must precede SelectAllCommand; failing here leaves the selection untouched.
  if (!SelectionToPointerList(&count, &kept, 0)) return kResultOutOfMemory;
  (void)SelectAllCommand(kEveryCategory);  // it always succeeds outside the text editor
  const ShortRect area = SelectionPictureArea(sketch, false);
  char tempPath[kTempPathSize] = {};
  // An empty area gives 19 before a temporary file is made.
  ResultCode result = ShortRectIsEmpty(&area) ? kCannotWrite : MakeTempFileBeside(path, tempPath);
  if (result == kResultSuccess) {
    result = WritePicture(area, tempPath, kind);
    if (result == kResultSuccess) result = ReplaceFileWithTemp(path, tempPath);
    if (result != kResultSuccess) std::remove(tempPath);
  }
  // Clears first, so objects missing from the list don't stay selected.
  DeselectAll();
  for (std::uint32_t i = 0; i < count; ++i) SelectObject(static_cast<ObjectRecord*>(PointerListAt(kept, i)));
  PointerListFree(&kept);
  return result;
}
