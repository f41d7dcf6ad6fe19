/*
 * Appends each status text to a process-wide list, repeats included, which the shared double reset
 * or a test empties.
 */
#include "tests/support/recording_status_text.h"

#include "core/services/status_text.h"
#include "tests/support/double_resets.h"

namespace {

std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}

const bool kResetRegistered = RegisterDoubleReset([] { Shown().clear(); });

}  // namespace

const std::vector<std::string>& ShownStatusTexts() { return Shown(); }

void ClearShownStatusTexts() { Shown().clear(); }

void ShowStatusBarText(const char* text) { Shown().emplace_back(text != nullptr ? text : "(none)"); }
