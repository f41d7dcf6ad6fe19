/*
 * Answers the picture clipboard calls from the bytes of the live double, reached through Active;
 * without a double or bytes there is no picture.
 */
#include "tests/support/clipboard_picture_double.h"

#include "core/model/objects/picture_images.h"
#include "core/services/picture_clipboard.h"

namespace {
ClipboardPictureDouble* Active = nullptr;
}

ClipboardPictureDouble::ClipboardPictureDouble() { Active = this; }
ClipboardPictureDouble::~ClipboardPictureDouble() { Active = nullptr; }

bool ClipboardHasPicture() { return Active != nullptr && !Active->Held().empty(); }

bool ReadPictureFromClipboard(void* image[2]) {
  // Cleared first, so a failed read leaves both words null.
  image[0] = image[1] = nullptr;
  if (Active == nullptr || Active->Held().empty()) return false;
  image[kPictureDibWord] = NewPictureBits(Active->Held().data(), static_cast<std::uint32_t>(Active->Held().size()));
  return image[kPictureDibWord] != nullptr;
}
