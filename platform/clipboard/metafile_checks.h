// Whether bytes another program put on the clipboard are an enhanced metafile this program can
// keep: a header of the published layout with a frame, then records that each fit inside the
// file, ending with the end record. Nothing is read past the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>

// The frame's size in hundredths of a millimetre of a well-formed metafile.
struct MetafileFrameSize {
  std::int64_t width;
  std::int64_t height;
};

bool CheckEnhancedMetafile(const std::uint8_t* bytes, std::size_t size, MetafileFrameSize* frame);
