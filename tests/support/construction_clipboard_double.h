// A clipboard in memory for the core's tests: what the last copy offered, form by form, so that
// copy, cut and paste run without a window system. Each test starts from an empty clipboard.
#pragma once

#include <cstdint>
#include <string>

struct ClipboardDoubleContents {
  std::string header;
  std::string script;
  bool hasScript = false;
  std::string text;
  bool hasText = false;
  std::string markup;
  bool hasMarkup = false;
  bool refusesCopies = false;  // a clipboard another program holds: every copy fails
};

ClipboardDoubleContents& ClipboardDouble();
void ResetClipboardDouble();
