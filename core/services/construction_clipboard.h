// The clipboard as the core's copy and paste see it: a copy offers a construction block (a
// header whose length both sides know, followed by the construction's bytes), plain text, styled
// text in markup and a picture, each under its own form; the platform defines these.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct ObjectRecord;
struct ShortRect;

struct ClipboardOffer {
  const std::uint8_t* header;  // may be null with no script
  std::uint32_t headerLength;
  const std::uint8_t* script;  // null: no construction
  std::uint32_t scriptLength;
  const char* text;            // plain text, or null
  std::uint32_t textLength;
  const char* markup;          // styled text, or null
  std::uint32_t markupLength;
  // The picture: a single picture object's own image, or else the current sketch's selected
  // objects drawn over this area; neither when both are null.
  const ShortRect* pictureArea;
  ObjectRecord* picture;
};

// Replaces the clipboard's contents with the offered forms; false when the clipboard took none.
// The buffers stay the caller's.
bool CopyToClipboard(const ClipboardOffer& offer);
// The construction on the clipboard when its header has the expected length: the header is copied
// into the buffer and the script answered in core memory that the caller frees. Null otherwise,
// with *failure 100 when the script is there but no memory could be found to take it (or it is
// longer than a 32-bit length counts), else 0.
std::uint8_t* PasteScriptFromClipboard(std::uint32_t* length, std::uint8_t* header, std::uint32_t headerLength,
                                       ResultCode* failure);
bool ClipboardHasScript();
// The plain text, or with markup set the styled text, in core memory the caller frees; null when
// the clipboard holds none, or with *failure 100 when it holds some but no memory could be found
// to take it (or it is longer than a 32-bit length counts).
char* ClipboardText(bool markup, std::uint32_t* length, ResultCode* failure);
