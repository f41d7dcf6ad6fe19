// A caption of 1,000 runs laid out and drawn by the text layer on the installed fonts into an
// offscreen image, and laid out again after one character of it changes. The drawing benchmark
// reports a checksum of the drawn image, so that a faster run can be seen to draw the same pixels.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <string>

#include "bench/pixel_checksum.h"
#include "core/model/sketch/display_metrics.h"
#include "core/services/alerts.h"
#include "platform/services/alert_presenter.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/text_run.h"
#include "platform/strings_fonts_colours/font_table.h"
#include "platform/strings_fonts_colours/qt_font_table.h"
#include "platform/winapi/qt_text.h"
#include "platform/ports/drawing_port.h"
#include "platform/textlayer/text_layer.h"
#include "platform/winapi/gdi.h"
#include "tests/support/fixture_steps.h"

namespace {

int gArgc = 1;
char gProgramName[] = "figurette_text_bench";
char* gArgv[] = {gProgramName, nullptr};

void UseInstalledFonts() {
  static QGuiApplication* application = nullptr;
  if (application != nullptr) return;
  // Another benchmark of this program may have made the application already.
  application = qGuiApp != nullptr ? qGuiApp : new QGuiApplication(gArgc, gArgv);
  BuildFontTable();
  ResolveSymbolFont("Symbol", nullptr);
  InitDisplayMetrics();
}

TextStyle CaptionStyle() {
  TextStyle style;
  TextStyleInit(&style, kStyleOff);
  style.fields[kStyleFont] = static_cast<std::int16_t>(FindFontEntry("DejaVu Sans") + 1);
  style.fields[kStyleSize] = 12;
  style.fields[kStyleScriptLevel] = 0;
  return style;
}

}  // namespace

namespace {

// No one answers alerts in a benchmark: each is closed with its one button, each question with No.
std::int32_t CloseUnasked(const AlertRequest& request) {
  if ((request.buttons & kAlertButtonNo) != 0) return kAlertButtonNo;
  if ((request.buttons & kAlertButtonCancel) != 0) return kAlertButtonCancel;
  return request.buttons & (kAlertButtonOk | kAlertButtonYes);
}
const bool PresenterInstalled = (SetAlertPresenter(CloseUnasked), true);

}  // namespace

namespace {

// 50 lines of 20 runs, plain and bold in turn, so that normalizing keeps all 1,000.
std::string CaptionOfThousandRuns() {
  std::string text = "<VL";
  for (int line = 0; line < 50; ++line) {
    text += "<H";
    for (int i = 0; i < 10; ++i) text += "<T6xword" + std::to_string((line + i) % 10) + " ><SW2<T5xbold >>";
    text += ">";
  }
  return text + ">";
}

MarkupNode* NewCaption(const std::string& text) {
  MarkupNode* root = nullptr;
  RequireFixtureStep(MarkupParse(&root, text.c_str(), nullptr), "MarkupParse");
  return MarkupNormalize(root, nullptr);
}

void BM_LayOutAndDrawCaptionOnInstalledFonts(benchmark::State& state) {
  UseInstalledFonts();
  const std::string text = CaptionOfThousandRuns();
  // A memory DC over a 32-bit bitmap, as a view's back buffer is.
  const winapi::HDC dc = winapi::CreateCompatibleDC(nullptr);
  const winapi::HBITMAP bitmap = winapi::CreateBitmap(1100, 900, 1, 32, nullptr);
  const winapi::HBITMAP previous = winapi::SelectObject(dc, bitmap);
  const winapi::RECT all{0, 0, 1100, 900};
  const winapi::HBRUSH white = winapi::CreateSolidBrush(winapi::RGB(255, 255, 255));
  winapi::FillRect(dc, &all, white);
  DrawingPort port{};
  port.targetDc = dc;
  TextDrawContext context{&port, CaptionStyle(), 10, 20};
  for (auto _ : state) {
    state.PauseTiming();
    MarkupNode* root = NewCaption(text);
    winapi::FillRect(dc, &all, white);  // each caption drawn on a clean image
    state.ResumeTiming();
    MarkupLayout(root, &context);
    MarkupDraw(root, &context);
    state.PauseTiming();
    MarkupNodeFree(root);
    state.ResumeTiming();
  }
  state.SetLabel(PixelChecksumLabel(bitmap, 1100, 900));
  winapi::SelectObject(dc, previous);
  winapi::DeleteObject(white);
  winapi::DeleteObject(bitmap);
  winapi::DeleteDC(dc);
}
BENCHMARK(BM_LayOutAndDrawCaptionOnInstalledFonts)->Unit(benchmark::kMillisecond);

void BM_LayOutCaptionOnInstalledFonts(benchmark::State& state) {
  UseInstalledFonts();
  const std::string text = CaptionOfThousandRuns();
  DrawingPort* screen = AcquireScreenDC(nullptr, nullptr);
  TextDrawContext context{screen, CaptionStyle(), 10, 20};
  for (auto _ : state) {
    state.PauseTiming();
    MarkupNode* root = NewCaption(text);
    state.ResumeTiming();
    MarkupLayout(root, &context);
    state.PauseTiming();
    MarkupNodeFree(root);
    state.ResumeTiming();
  }
  ReleaseScreenDC(nullptr, screen);
}
BENCHMARK(BM_LayOutCaptionOnInstalledFonts)->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterOneTypedCharacterOnInstalledFonts(benchmark::State& state) {
  UseInstalledFonts();
  MarkupNode* root = NewCaption(CaptionOfThousandRuns());
  DrawingPort* screen = AcquireScreenDC(nullptr, nullptr);
  TextDrawContext context{screen, CaptionStyle(), 10, 20};
  MarkupLayout(root, &context);
  MarkupNode* line = root->firstChild;
  for (int i = 0; i < 25; ++i) line = line->next;  // a line in the middle
  MarkupNode* run = line->firstChild;
  for (int i = 0; i < 10; ++i) run = run->next;
  char letter = 'a';
  for (auto _ : state) {
    letter = letter == 'a' ? 'W' : 'a';  // a width change, so that the line and the stack move
    TextRunSetText(run, &letter, 1);
    MarkupLayout(root, &context);
  }
  MarkupNodeFree(root);
  ReleaseScreenDC(nullptr, screen);
}
BENCHMARK(BM_RelayoutAfterOneTypedCharacterOnInstalledFonts)->Unit(benchmark::kMicrosecond);

}  // namespace
