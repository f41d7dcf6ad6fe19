// Test programs that run the window system's clipboard: each test starts with it empty, whatever
// an earlier test copied onto it (a construction, text, a picture or a damaged block).
#include <QClipboard>
#include <QGuiApplication>

#include "tests/support/double_resets.h"

namespace {

const bool kResetRegistered = RegisterDoubleReset([] {
  if (QGuiApplication::instance() != nullptr) QGuiApplication::clipboard()->clear();
});

}  // namespace
