#include "platform/winapi/metafiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/winapi/enhanced_metafile_writer.h"
#include "platform/winapi/gdi_internal.h"
#include "platform/winapi/metafile_recorder.h"
#include "platform/winapi/windows_metafile_writer.h"

namespace winapi {

using namespace gdi_internal;

struct EnhancedMetafileBits {
  std::vector<std::uint8_t> bytes;
};
struct WindowsMetafileBits {
  std::vector<std::uint8_t> bytes;
};

namespace {

// The screen's size in pixels when the reference DC has no bitmap to tell it.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

HDC NewRecordingDc(std::unique_ptr<MetafileSink> sink, const char* fileName) {
  const HDC handle = CreateCompatibleDC(nullptr);
  DcObject* dc = DeviceContexts().Find(handle);
  if (dc == nullptr) return nullptr;
  dc->recorder = NewMetafileRecorder(std::move(sink), fileName != nullptr ? fileName : "");
  return handle;
}

// The recorded bytes, and the DC deleted; why there are none for a DC that records nothing, a
// picture too large for its format (no bytes) or a file that could not be written.
MetafileFailure CloseRecordingDc(HDC handle, std::vector<std::uint8_t>* bytes) {
  DcObject* dc = DeviceContexts().Find(handle);
  if (dc == nullptr || !dc->recorder) return MetafileFailure::kNoRecording;
  std::vector<std::uint8_t> finished = FinishMetafileRecorder(*dc->recorder);
  bytes->swap(finished);
  const std::string fileName = RecorderFileName(*dc->recorder);
  dc->recorder.reset();
  DeleteDC(handle);
  if (bytes->empty()) return MetafileFailure::kTooLarge;
  if (fileName.empty()) return MetafileFailure::kNone;
  std::FILE* file = std::fopen(fileName.c_str(), "wb");
  if (file == nullptr) return MetafileFailure::kNotWritten;
  const bool written = std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size();
  return std::fclose(file) == 0 && written ? MetafileFailure::kNone : MetafileFailure::kNotWritten;
}

// The closed DC's metafile, or null with the reason in *failure.
template <typename Bits>
Bits* CloseInto(HDC dc, MetafileFailure* failure) {
  std::vector<std::uint8_t> bytes;
  const MetafileFailure outcome = CloseRecordingDc(dc, &bytes);
  if (failure != nullptr) *failure = outcome;
  if (outcome != MetafileFailure::kNone) return nullptr;
  return new Bits{std::move(bytes)};
}

unsigned CopyBits(const std::vector<std::uint8_t>& bytes, unsigned size, void* data) {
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
  return NewRecordingDc(NewEnhancedMetafileWriter(*frame, device, description), fileName);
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
  return NewRecordingDc(NewWindowsMetafileWriter(), fileName);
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
