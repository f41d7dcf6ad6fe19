// Every test of a program that uses the clipboard double starts from an empty clipboard,
// whatever an earlier test copied.
#include <gtest/gtest.h>

#include "tests/support/construction_clipboard_double.h"

namespace {

class ClipboardDoubleReset : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ResetClipboardDouble(); }
};

const bool kResetInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ClipboardDoubleReset);
  return true;
}();

}  // namespace
