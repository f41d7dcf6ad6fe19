#include "platform/winapi/metafiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/winapi/enhanced_metafile_writer.h"
#include "platform/winapi/gdi_internal.h"
#include "platform/winapi/metafile_recorder.h"
#include "platform/winapi/windows_metafile_writer.h"

namespace winapi {

using namespace gdi_internal;

struct EnhancedMetafileBits {
  MetafileByteVector bytes;
};
struct WindowsMetafileBits {
  MetafileByteVector bytes;
};

namespace {

// The screen's size in pixels when the reference DC has no bitmap to tell it.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// Null without memory for the writer, the recorder or the DC.
template <typename MakeSink>
HDC NewRecordingDc(MakeSink makeSink, const char* fileName) {
  const HDC handle = CreateCompatibleDC(nullptr);
  DcObject* dc = DeviceContexts().Find(handle);
  if (dc == nullptr) return nullptr;
  try {
    dc->recorder = NewMetafileRecorder(makeSink(), fileName != nullptr ? fileName : "");
  } catch (const std::bad_alloc&) {
    DeleteDC(handle);
    return nullptr;
  }
  return handle;
}

// Writes the bytes to the file; a file that cannot be written whole is removed.
MetafileFailure WriteMetafileFile(const std::string& fileName, const MetafileByteVector& bytes) {
  std::FILE* file = std::fopen(fileName.c_str(), "wb");
  if (file == nullptr) return MetafileFailure::kNotWritten;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) == 0 && written) return MetafileFailure::kNone;
  std::remove(fileName.c_str());
  return MetafileFailure::kNotWritten;
}

// The recorded bytes, and the DC deleted; why there are none for a DC that records nothing, a
// picture too large for its format (no bytes), memory that ran out for it or a file that could
// not be written.
MetafileFailure CloseRecordingDc(HDC handle, MetafileByteVector* bytes) {
  DcObject* dc = DeviceContexts().Find(handle);
  if (dc == nullptr || !dc->recorder) return MetafileFailure::kNoRecording;
  MetafileFailure outcome = FinishMetafileRecorder(*dc->recorder, bytes);
  const std::string& fileName = RecorderFileName(*dc->recorder);
  if (outcome == MetafileFailure::kNone && !fileName.empty()) outcome = WriteMetafileFile(fileName, *bytes);
  dc->recorder.reset();
  DeleteDC(handle);
  return outcome;
}

// The closed DC's metafile, or null with the reason in *failure.
template <typename Bits>
Bits* CloseInto(HDC dc, MetafileFailure* failure) {
  MetafileByteVector bytes;
  MetafileFailure outcome = CloseRecordingDc(dc, &bytes);
  Bits* bits = nullptr;
  if (outcome == MetafileFailure::kNone) {
    bits = new (std::nothrow) Bits{std::move(bytes)};
    if (bits == nullptr) outcome = MetafileFailure::kOutOfMemory;
  }
  if (failure != nullptr) *failure = outcome;
  return bits;
}

unsigned CopyBits(const MetafileByteVector& bytes, unsigned size, void* data) {
  if (bytes.size() > std::numeric_limits<unsigned>::max()) return 0;  // the writers never make one
  if (data == nullptr) return static_cast<unsigned>(bytes.size());
  if (size < bytes.size()) return 0;
  std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(data));
  return static_cast<unsigned>(bytes.size());
}

}  // namespace

MetafileDeviceSize ReferenceDeviceSize(HDC reference) {
  int width = GetDeviceCaps(reference, HORZRES);
  int height = GetDeviceCaps(reference, VERTRES);
  if (width <= 1 || height <= 1) {
    width = kScreenWidth;
    height = kScreenHeight;
  }
  const int resolution = std::max(1, GetDeviceCaps(reference, LOGPIXELSX));
  const auto millimetres = [resolution](int pixels) {
    return std::max(1, static_cast<int>(std::lround(pixels * 25.4 / resolution)));
  };
  return MetafileDeviceSize{width, height, millimetres(width), millimetres(height)};
}

HDC CreateEnhMetaFile(HDC reference, const char* fileName, const RECT* frame, const char* description) {
  if (frame == nullptr) return nullptr;
  const MetafileDeviceSize size = ReferenceDeviceSize(reference);
  const MetafileReference device{size.horizontalPixels, size.verticalPixels, size.horizontalMillimetres,
                                 size.verticalMillimetres};
  return NewRecordingDc([&] { return NewEnhancedMetafileWriter(*frame, device, description); }, fileName);
}

HENHMETAFILE CloseEnhMetaFile(HDC dc, MetafileFailure* failure) { return CloseInto<EnhancedMetafileBits>(dc, failure); }

unsigned GetEnhMetaFileBits(HENHMETAFILE metafile, unsigned size, std::uint8_t* data) {
  return metafile != nullptr ? CopyBits(metafile->bytes, size, data) : 0;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  if (metafile == nullptr) return FALSE;
  delete metafile;
  return TRUE;
}

HDC CreateMetaFile(const char* fileName) {
  return NewRecordingDc([] { return NewWindowsMetafileWriter(); }, fileName);
}

HMETAFILE CloseMetaFile(HDC dc, MetafileFailure* failure) { return CloseInto<WindowsMetafileBits>(dc, failure); }

unsigned GetMetaFileBitsEx(HMETAFILE metafile, unsigned size, void* data) {
  return metafile != nullptr ? CopyBits(metafile->bytes, size, data) : 0;
}

BOOL DeleteMetaFile(HMETAFILE metafile) {
  if (metafile == nullptr) return FALSE;
  delete metafile;
  return TRUE;
}

}  // namespace winapi
