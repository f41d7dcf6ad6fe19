// The Windows metafile writer: the records of the published 16-bit metafile layout under its
// 18-byte header. Coordinates are 16-bit: values beyond stop at the ends of that range.
#pragma once

#include <memory>

#include "platform/winapi/metafile_sink.h"

namespace winapi {

namespace gdi_internal {

std::unique_ptr<MetafileSink> NewWindowsMetafileWriter();

}  // namespace gdi_internal

}  // namespace winapi
