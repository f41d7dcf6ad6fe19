// The images of pictures in a sketch stream: after a picture's object chunks, chunk 8000 holds
// its metafile's bits as they are and chunk 8002 its bitmap as a DIB record (a big-endian header:
// the magic " DIB", version 2 and the bitmap's byte count, then the packed bitmap).
#pragma once

#include <cstdint>

#include "core/files/streams.h"

struct ObjectRecord;

inline constexpr std::uint32_t kTagPictureMetafile = 8000;
inline constexpr std::uint32_t kTagPictureDib = 8002;
inline constexpr std::uint32_t kDibRecordMagic = 0x20444942;
inline constexpr std::uint32_t kDibRecordVersion = 2;
inline constexpr std::uint32_t kDibRecordHeaderSize = 12;

// The picture's records: its metafile, then its bitmap; a picture without an image writes none.
[[nodiscard]] ResultCode WritePictureObjectData(StreamHandle stream, ObjectRecord* picture);
// Reads the next chunk as a picture record. A picture takes a metafile or a bitmap only while it
// has none of that kind; a record it does not take is skipped. 4 for a tag that is no picture
// record and for a bitmap record that is damaged (the picture stays without it). The stream
// stands after the chunk in every case that is not fatal.
[[nodiscard]] ResultCode ReadPictureObjectData(StreamHandle stream, ObjectRecord* picture);

// Gives target a copy of the source's image through a memory stream; a copy that fails leaves
// the target without an image.
[[nodiscard]] ResultCode CopyPictureData(ObjectRecord* target, ObjectRecord* source);
