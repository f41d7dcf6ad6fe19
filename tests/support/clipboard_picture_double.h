// Test double of the picture clipboard (core/services/picture_clipboard.h): while it lives the
// clipboard holds the bitmap given to it, or nothing; each read takes a copy.
//
//   ClipboardPictureDouble clipboard;
//   clipboard.Hold(PackedDib(30, 20, 24));
#pragma once

#include <cstdint>
#include <vector>

class ClipboardPictureDouble {
 public:
  ClipboardPictureDouble();
  ~ClipboardPictureDouble();
  ClipboardPictureDouble(const ClipboardPictureDouble&) = delete;
  ClipboardPictureDouble& operator=(const ClipboardPictureDouble&) = delete;

  void Hold(const std::vector<std::uint8_t>& dib) { dib_ = dib; }
  const std::vector<std::uint8_t>& Held() const { return dib_; }

 private:
  std::vector<std::uint8_t> dib_;
};
