// The enhanced metafile writer: the records of the published enhanced metafile layout, a
// header whose bounds, byte and record counts are filled in at the end, and an end record.
#pragma once

#include <memory>

#include "platform/winapi/metafile_sink.h"

namespace winapi {

namespace gdi_internal {

// The device the picture is measured against: its size in pixels and in millimetres.
struct MetafileReference {
  int horizontalPixels;
  int verticalPixels;
  int horizontalMillimetres;
  int verticalMillimetres;
};

// The frame is in hundredths of a millimetre; the description is written as given, in ASCII.
std::unique_ptr<MetafileSink> NewEnhancedMetafileWriter(const RECT& frame, const MetafileReference& reference,
                                                        const char* description);

}  // namespace gdi_internal

}  // namespace winapi
