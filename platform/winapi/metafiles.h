// Metafile device contexts: a DC whose drawing calls become the records of an enhanced
// metafile or of a Windows metafile instead of pixels, and the finished metafiles as bytes.
// Pens, brushes, fonts, modes, mapping and clip are set on the DC as on any other; text is
// measured in the DC's font as on a screen DC.
#pragma once

#include <cstdint>

#include "platform/winapi/gdi.h"

namespace winapi {

struct EnhancedMetafileBits;
struct WindowsMetafileBits;
using HENHMETAFILE = EnhancedMetafileBits*;
using HMETAFILE = WindowsMetafileBits*;

// Why closing a metafile DC gave no metafile.
enum class MetafileFailure : std::uint8_t {
  kNone,
  kNoRecording,  // the DC records nothing
  kTooLarge,     // the picture is more than the format can count
  kNotWritten,   // the file could not be written
  kOutOfMemory,  // memory ran out for the DC, a record or the finished metafile
};

// The frame is the picture's size in hundredths of a millimetre; the reference DC (null: the
// screen) gives the device the picture is measured against. A file name writes the metafile to
// that file when it is closed (the handle is then null when the file could not be written, and
// no file is left). Null when there is no memory for the DC.
HDC CreateEnhMetaFile(HDC reference, const char* fileName, const RECT* frame, const char* description);
// Ends the recording and deletes the DC; a null answer tells why in *failure when it is given.
HENHMETAFILE CloseEnhMetaFile(HDC dc, MetafileFailure* failure = nullptr);
// Copies up to size bytes into data when it is given; answers the metafile's byte count, or 0.
// A metafile never holds more bytes than an unsigned counts: the writers refuse a longer one.
unsigned GetEnhMetaFileBits(HENHMETAFILE metafile, unsigned size, std::uint8_t* data);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);

// Plays the bytes of an enhanced metafile into the rectangle, its frame filling it; false when
// they are no metafile or end before its end record.
BOOL PlayEnhMetaFileBits(HDC dc, const std::uint8_t* bits, unsigned size, const RECT* rect);

// A Windows metafile in memory.
HDC CreateMetaFile(const char* fileName);
HMETAFILE CloseMetaFile(HDC dc, MetafileFailure* failure = nullptr);
unsigned GetMetaFileBitsEx(HMETAFILE metafile, unsigned size, void* data);
BOOL DeleteMetaFile(HMETAFILE metafile);

// The device sizes an enhanced metafile records for its reference DC. The stand-in's screen
// has no physical size, so one is taken from its resolution.
struct MetafileDeviceSize {
  int horizontalPixels;
  int verticalPixels;
  int horizontalMillimetres;
  int verticalMillimetres;
};
MetafileDeviceSize ReferenceDeviceSize(HDC reference);

}  // namespace winapi
