/*
 * Lays out a title, a comment and a run of steps as text and prints one page for each OnPrint
 * call. OnPreparePrinting resets the position, OnPrepareDC lets the job go on while steps remain,
 * and OnPrint reads the page size from the printer and hands over to OnDraw. OnDraw stores the
 * step and page to resume from, so pages asked for in order need no repeated layout; any other
 * page is reached by laying out from page 1 without drawing.
 */
#include "shell/view/script_print.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/text_style.h"
#include "core/model/drawing/print_scaling.h"
#include "core/services/fonts.h"
#include "core/services/text_drawing.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_node.h"
#include "platform/ports/drawing_port.h"
#include "platform/winapi/gdi.h"
#include "platform/winapi/qt_text.h"
#include "platform/winapi/text_out.h"

namespace {

constexpr int kTitlePointsFirstPage = 12;
constexpr int kTitlePointsLaterPages = 10;
constexpr int kCommentPoints = 10;
constexpr std::int16_t kRowTextSize = 14;
constexpr int kBoldWeight = 700;
constexpr char kTitleFace[] = "Arial";

// Points are 1/72 inch and the division drops the fraction: 10 points at 600 dots per inch give
// 6000 / 72 = 83 dots.
int PointsToDots(int points, int resolution) { return points * resolution / 72; }

// The negative height makes GDI match the character height instead of the cell height. The caller
// owns the font and must delete it.
winapi::HFONT NewFont(const char* face, int height, int weight) {
  winapi::LOGFONT font{};
  font.lfHeight = -height;
  font.lfWeight = weight;
  // One place is kept back so that the zeroed structure still ends the copied name with a null.
  const std::size_t length = std::min(std::strlen(face), static_cast<std::size_t>(winapi::LF_FACESIZE - 1));
  std::memcpy(font.lfFaceName, face, length);
  return winapi::CreateFontIndirect(&font);
}

// The text broken into lines that fit the width, at spaces where it can.
std::vector<std::string> WrapLines(winapi::HDC dc, const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  auto fits = [&](const std::string& candidate) {
    winapi::SIZE size{};
    winapi::GetTextExtentPoint32(dc, candidate.c_str(), static_cast<int>(candidate.size()), &size);
    return size.cx <= width;
  };
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t space = text.find_first_of(" \n", at);
    const std::size_t end = space == std::string::npos ? text.size() : space;
    const std::string word = text.substr(at, end - at);
    const std::string candidate = line.empty() ? word : line + " " + word;
    // A word wider than the line is not split: with nothing gathered yet it is taken as it is and
    // overruns the width.
    if (!line.empty() && !fits(candidate)) {
      lines.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
    // A line break ends the line even when it is empty, so blank lines in the text survive.
    if (space != std::string::npos && text[space] == '\n') {
      lines.push_back(line);
      line.clear();
    }
    if (space == std::string::npos) break;
    at = space + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

ScriptPrint::ScriptPrint(QString title, QString comment, std::int32_t stepCount, ScriptRowText rowText, void* user)
    : title_(std::move(title)), comment_(std::move(comment)), stepCount_(stepCount), rowText_(rowText), user_(user) {}

bool ScriptPrint::OnPreparePrinting(CPrintInfo* info) {
  info->previewPages = 2;
  // Set before the first page because OnPrepareDC reads it: a script without steps still gets one
  // page.
  morePages_ = true;
  nextPage_ = 1;
  firstStep_ = 1;
  pagesPrinted_ = 0;
  return true;
}

void ScriptPrint::OnBeginPrinting(winapi::HDC, CPrintInfo*) {}

void ScriptPrint::OnPrepareDC(winapi::HDC, CPrintInfo* info) { info->continuePrinting = morePages_; }

void ScriptPrint::OnPrint(winapi::HDC dc, CPrintInfo* info) {
  InitPrintLayout(&layout_);
  layout_.percent = 100.0;
  layout_.fitToPage = 0;
  layout_.resolution = winapi::GetDeviceCaps(dc, winapi::LOGPIXELSX);
  layout_.pageWidth = static_cast<std::int16_t>(winapi::GetDeviceCaps(dc, winapi::HORZRES));
  layout_.pageHeight = static_cast<std::int16_t>(winapi::GetDeviceCaps(dc, winapi::VERTRES));
  (void)ApplyPrintScale(&layout_);  // the text is drawn at the printer's resolution either way
  printingPage_ = info->curPage;
  // firstStep_ holds only for nextPage_; for a page out of order the layout starts over at step 1
  // of page 1.
  if (printingPage_ != nextPage_) {
    nextPage_ = 1;
    firstStep_ = 1;
  }
  OnDraw(dc);
  (void)ApplyPrintScale(nullptr);
  ++pagesPrinted_;
}

void ScriptPrint::OnEndPrinting(winapi::HDC, CPrintInfo*) {}

void ScriptPrint::OnDraw(winapi::HDC dc) {
  // The resolution doubles as the one-inch margin on all sides, and as the base for the gaps given
  // in points below.
  const int r = std::max(1, layout_.resolution);
  const int columnLeft = r;
  const int columnRight = layout_.pageWidth - r;
  const int bottom = layout_.pageHeight - r;
  char defaultFace[winapi::LF_FACESIZE] = {};
  winapi::GetTextFace(dc, winapi::LF_FACESIZE, defaultFace);
  const std::int32_t fontNumber = FindFontEntry(defaultFace) + 1;
  DrawingPort port{};
  port.targetDc = dc;
  port.windowDc = dc;
  const int saved = winapi::SaveDC(dc);
  winapi::SetBkMode(dc, winapi::TRANSPARENT);
  std::int32_t step = firstStep_;
  // Pages before the one being printed go through the same layout with drawing off, which moves
  // step on to where the printed page begins.
  for (int page = nextPage_; page <= printingPage_; ++page) {
    const bool drawing = page == printingPage_;
    int c = r;
    if (!title_.isEmpty()) {
      const winapi::HFONT font =
          NewFont(kTitleFace, PointsToDots(page == 1 ? kTitlePointsFirstPage : kTitlePointsLaterPages, r), kBoldWeight);
      const winapi::HFONT old = winapi::SelectObject(dc, font);
      const QByteArray title = winapi::Cp1252FromQString(title_);
      winapi::RECT box{columnLeft, c, columnRight, c + r};
      // DT_CALCRECT only measures; either way DrawText returns the height, so skipped and drawn
      // pages break at the same rows.
      const int height =
          winapi::DrawText(dc, title.constData(), static_cast<int>(title.size()), &box,
                           winapi::DT_SINGLELINE | winapi::DT_NOPREFIX | (drawing ? 0u : winapi::DT_CALCRECT));
      c += height;
      winapi::SelectObject(dc, old);
      winapi::DeleteObject(font);
    }
    if (page == 1 && !comment_.isEmpty()) {
      c += r * 10 / 72;
      const winapi::HFONT font = NewFont(defaultFace, PointsToDots(kCommentPoints, r), 400);
      const winapi::HFONT old = winapi::SelectObject(dc, font);
      winapi::TEXTMETRIC metrics{};
      winapi::GetTextMetrics(dc, &metrics);
      for (const std::string& line :
           WrapLines(dc, winapi::Cp1252FromQString(comment_).toStdString(), columnRight - columnLeft)) {
        if (drawing) winapi::TextOut(dc, columnLeft, c, line.c_str(), static_cast<int>(line.size()));
        c += metrics.tmHeight;
      }
      winapi::SelectObject(dc, old);
      winapi::DeleteObject(font);
    }
    c += r * 12 / 72;
    for (; step <= stepCount_; ++step) {
      MarkupNode* row = rowText_ != nullptr ? rowText_(user_, step) : nullptr;
      // A step without a row leaves a gap of six points.
      if (row == nullptr) {
        c += r * 6 / 72;
        continue;
      }
      TextStyle style;
      TextStyleInit(&style, 0);
      style.fields[kStyleFont] = static_cast<std::int16_t>(fontNumber > 0 ? fontNumber : 0);
      style.fields[kStyleSize] = kRowTextSize;
      // The baseline stays 0 here because it depends on the ascent, which is known only after
      // MarkupLayout.
      TextDrawContext context{&port, style, static_cast<std::int16_t>(columnLeft), 0};
      MarkupLayout(row, &context);
      const int next = c + row->metrics.ascent + row->metrics.descent + r * 3 / 72;
      // Leaving the loop before the increment keeps step on the row that did not fit, so it opens
      // the next page.
      if (next > bottom) break;
      if (drawing) {
        context.baselineV = static_cast<std::int16_t>(c + row->metrics.ascent);
        MarkupDraw(row, &context);
      }
      c = next;
    }
  }
  winapi::RestoreDC(dc, saved);
  firstStep_ = step;
  morePages_ = step <= stepCount_;
  if (morePages_) nextPage_ = printingPage_ + 1;
}
