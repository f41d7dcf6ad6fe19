// Save As a picture: every shown object of the document's page drawn into an enhanced metafile
// or a placeable Windows metafile file, over the part of the page the view shows. The page's
// selection is the same afterwards.
#pragma once

#include "core/foundation/result_code.h"

struct SketchRecord;

enum class PictureFileKind { kEnhancedMetafile, kPlaceableMetafile };

// Written beside the target first and put in its place when whole; 19 when it could not be
// written, kPictureTooLargeForFormat for a picture the format cannot hold, 100 without memory.
[[nodiscard]] ResultCode SaveSketchPicture(SketchRecord* sketch, const char* path, PictureFileKind kind);
