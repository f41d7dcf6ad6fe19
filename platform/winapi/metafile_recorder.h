// The drawing calls of a metafile device context: the drawing files of the stand-in hand each
// call on such a DC to these instead of painting pixels. Only files of platform/winapi
// include this.
#pragma once

#include <memory>
#include <string>

#include "platform/winapi/metafile_sink.h"
#include "platform/winapi/metafiles.h"

namespace winapi {

namespace gdi_internal {

class MetafileRecorder;

// The recorder behind a metafile DC, or null for any other DC.
MetafileRecorder* RecorderOf(const DcObject& dc);
// An empty file name keeps the metafile in memory.
std::shared_ptr<MetafileRecorder> NewMetafileRecorder(std::unique_ptr<MetafileSink> sink, std::string fileName);
const std::string& RecorderFileName(const MetafileRecorder& recorder);
// The finished file in *bytes; the recorder is spent. kOutOfMemory when memory ran out for a
// record (then or earlier), kTooLarge when the format cannot count the picture.
MetafileFailure FinishMetafileRecorder(MetafileRecorder& recorder, MetafileByteVector* bytes);

BOOL RecordPath(MetafileRecorder& recorder, DcObject& dc, const POINT* points, int count, bool closed);
BOOL RecordPolygon(MetafileRecorder& recorder, DcObject& dc, const POINT* points, int count);
BOOL RecordLineTo(MetafileRecorder& recorder, DcObject& dc, POINT from, POINT to);
BOOL RecordShape(MetafileRecorder& recorder, DcObject& dc, MetafileShape shape, const RECT& box, POINT start, POINT end);
// A blit; without a source DC (or with a raster operation that reads none) a pattern blit.
BOOL RecordTransfer(MetafileRecorder& recorder, DcObject& dc, const RECT& destination, HDC source, int xSource,
                    int ySource, int sourceWidth, int sourceHeight, DWORD rop);
// Text whose top-left cell corner is at (x, y), cut to the rectangle when one is given.
BOOL RecordText(MetafileRecorder& recorder, HDC handle, DcObject& dc, int x, int y, const char* text, int count,
                const RECT* clip);
BOOL RecordComment(MetafileRecorder& recorder, DcObject& dc, const std::uint8_t* data, unsigned size);

}  // namespace gdi_internal

}  // namespace winapi
