// A picture from outside that selects eight large fonts and draws large characters with each,
// played a hundred times into a bitmap as redraws would play it. The figures are the process's
// resident memory after the plays and at its peak, and the bytes the font cache accounts.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/winapi/font_faces_qt.h"
#include "platform/winapi/gdi.h"
#include "platform/winapi/metafiles.h"
#include "tests/support/platform/hand_built_metafile.h"

namespace {

int gArgc = 1;
char gProgramName[] = "figurette_text_bench";
char* gArgv[] = {gProgramName, nullptr};

void UseApplication() {
  if (QGuiApplication::instance() == nullptr) new QGuiApplication(gArgc, gArgv);
}

// A field of /proc/self/status in kilobytes (VmRSS now, VmHWM at the peak); 0 where unknown.
double StatusKilobytes(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  double kilobytes = 0;
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') kilobytes = std::atof(line + length + 1);
  }
  std::fclose(status);
  return kilobytes;
}

std::vector<std::uint8_t> EightLargeFonts() {
  HandBuiltMetafile picture;
  const std::u16string faces[] = {u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Sans Mono", u"Nimbus Sans",
                                  u"Nimbus Roman", u"URW Bookman", u"C059", u"P052"};
  const std::u16string characters[] = {u"W", u"M", u"@", u"Q", u"B", u"&", u"%", u"#"};
  for (std::uint32_t i = 0; i < 8; ++i) {
    picture.Font(1 + i, -2000, faces[i]).Select(1 + i);
    for (const std::u16string& character : characters) picture.Text(-100, -700, character);
  }
  return picture.Bytes();
}

void BM_PlayPictureOfEightLargeFontsAHundredTimes(benchmark::State& state) {
  UseApplication();
  const std::vector<std::uint8_t> bytes = EightLargeFonts();
  winapi::HDC dc = winapi::CreateCompatibleDC(nullptr);
  winapi::HBITMAP bitmap = winapi::CreateBitmap(100, 100, 1, 32, nullptr);
  winapi::SelectObject(dc, bitmap);
  const winapi::RECT into{0, 0, 100, 100};
  for (auto _ : state) {
    for (int play = 0; play < 100; ++play) {
      benchmark::DoNotOptimize(winapi::PlayEnhMetaFileBits(dc, bytes.data(), static_cast<unsigned>(bytes.size()), &into));
    }
  }
  state.counters["resident_MB"] = StatusKilobytes("VmRSS") / 1024;
  state.counters["peak_resident_MB"] = StatusKilobytes("VmHWM") / 1024;
  state.counters["font_cache_MB"] = static_cast<double>(winapi::FontFaceCacheNow().bytes) / (1 << 20);
  winapi::DeleteDC(dc);
  winapi::DeleteObject(bitmap);
}
BENCHMARK(BM_PlayPictureOfEightLargeFontsAHundredTimes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
