#include "tests/fuzz/platform_start.h"

#include <QApplication>
#include <QtGlobal>

#include "platform/services/alert_presenter.h"
#include "platform/strings_fonts_colours/font_table.h"
#include "platform/strings_fonts_colours/qt_font_table.h"
#include "tests/fuzz/fuzz_start.h"

namespace {

int gArgc = 1;
char gProgramName[] = "figurette_fuzz";
char* gArgv[] = {gProgramName, nullptr};

std::int32_t PressFirstButton(const AlertRequest& request) { return request.buttons & -request.buttons; }

}  // namespace

// The font configuration library keeps a few blocks of its own until the process ends; they are
// not the program's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

void StartFuzzedPlatform() {
  static bool started = false;
  if (started) return;
  started = true;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(gArgc, gArgv);
  StartFuzzedCore();
  if (!BuildFontTable()) __builtin_trap();
  ResolveSymbolFont("Symbol", nullptr);
  SetAlertPresenter(PressFirstButton);
}
