/*
 * Paints the rows of a list view, each either marked-up text or a dotted rule, on an off-screen
 * canvas that is then copied to the Qt painter. SetRows comes first: it lays out the texts and
 * records a size for each row, and sizeHint and paint then look rows up by index. The rows and
 * their sizes are filled and cleared together, so one index serves both. The delegate owns the
 * markup trees and the font and frees them.
 */
#include "shell/script_view/script_row_delegate.h"

#include <QPainter>
#include <algorithm>

#include "core/text/markup/markup_node.h"
#include "core/tools/custom_tools/script_view.h"
#include "platform/winapi/gdi.h"
#include "shell/dialogs/markup_canvas.h"

namespace {

// The step font: 9 points, a variable-pitch sans-serif face of the outline kind, no face named.
constexpr int kStepFontPoints = 9;
constexpr std::uint8_t kDefaultCharacterSet = 1;
constexpr std::uint8_t kOutlineFontsOnly = 7;
constexpr std::uint8_t kVariablePitchSansSerif = 0x02 | 0x20;

constexpr int kTextLeft = 10;
constexpr int kBaselineAboveBottom = 6;
constexpr int kMinimumTextRowHeight = 22;
constexpr int kRuleRowHeight = 4;
constexpr int kRuleBelowTop = 2;
// Added to the text width in sizeHint; with the text starting at 10, it leaves 10 pixels free on
// the right.
constexpr int kExtentMargin = 20;
constexpr int kCurrentEdge = 3;
// Finished rows: the light blue ANDed over the row keeps the text black and tints the ground.
constexpr winapi::DWORD kPatternAnd = 0x00A000C9;
constexpr winapi::COLORREF kDoneShade = winapi::RGB(153, 204, 255);
constexpr winapi::COLORREF kCurrentEdgeColour = winapi::RGB(255, 128, 128);
constexpr winapi::COLORREF kRuleColour = winapi::RGB(128, 128, 128);

// The right and bottom edges of the band are exclusive, as in any RECT passed to FillRect.
void FillBand(winapi::HDC dc, const winapi::RECT& band, winapi::COLORREF colour) {
  if (winapi::HBRUSH brush = winapi::CreateSolidBrush(colour)) {
    winapi::FillRect(dc, &band, brush);
    winapi::DeleteObject(brush);
  }
}

}  // namespace

ScriptRowDelegate::ScriptRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {
  MarkupCanvas measure(QSize(1, 1), Qt::white, Qt::black);
  const int pixelsPerInch = measure.Ready() ? winapi::GetDeviceCaps(measure.Dc(), winapi::LOGPIXELSY) : 96;
  winapi::LOGFONT font{};
  // Adding 36 before dividing by 72 rounds to the nearest pixel: at 96 per inch, (864 + 36) / 72
  // gives 12. The minus sign asks for character height rather than cell height.
  font.lfHeight = -(kStepFontPoints * pixelsPerInch + 36) / 72;
  font.lfCharSet = kDefaultCharacterSet;
  font.lfOutPrecision = kOutlineFontsOnly;
  font.lfPitchAndFamily = kVariablePitchSansSerif;
  font_ = winapi::CreateFontIndirect(&font);
}

ScriptRowDelegate::~ScriptRowDelegate() {
  FreeRows();
  if (font_ != nullptr) winapi::DeleteObject(font_);
}

void ScriptRowDelegate::FreeRows() {
  for (ScriptRowPicture& row : rows_) MarkupNodeFree(row.markup);
  rows_.clear();
  sizes_.clear();
}

// Takes over the markup of the new rows. The old trees are freed first, so the new rows must not
// share any with them.
void ScriptRowDelegate::SetRows(std::vector<ScriptRowPicture> rows) {
  FreeRows();
  rows_ = std::move(rows);
  widest_ = 0;
  MarkupCanvas measure(QSize(1, 1), Qt::white, Qt::black);
  const TextStyle style = measure.UseDcFont(font_);
  for (ScriptRowPicture& row : rows_) {
    if (row.kind != kRowText) {
      // Width 0 keeps a rule from counting towards the widest row.
      sizes_.push_back(QSize(0, kRuleRowHeight));
      continue;
    }
    if (row.markup == nullptr) {
      sizes_.push_back(QSize(0, kMinimumTextRowHeight));
      continue;
    }
    measure.LayOut(row.markup, style);
    const MarkupMetrics& metrics = row.markup->metrics;
    // An ascent of 14 and a descent of 4 still give a row of 22; 20 and 8 give 28.
    sizes_.push_back(QSize(metrics.width, std::max(kMinimumTextRowHeight, metrics.ascent + metrics.descent)));
    widest_ = std::max(widest_, static_cast<int>(metrics.width));
  }
}

QSize ScriptRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const auto row = static_cast<std::size_t>(index.row());
  // An index beyond the recorded rows gets a height of one pixel instead of a read past the end.
  if (row >= sizes_.size()) return QSize(0, 1);
  return QSize(sizes_[row].width() + kExtentMargin, sizes_[row].height());
}

void ScriptRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto at = static_cast<std::size_t>(index.row());
  if (at >= rows_.size() || option.rect.isEmpty()) return;
  const ScriptRowPicture& row = rows_[at];
  // The highlight follows the delegate's own highlighted_ index, not the selected state that the
  // view passes in option.
  const bool highlighted = index.row() == highlighted_;
  const QPalette& palette = option.palette;
  const QColor ground = palette.color(highlighted ? QPalette::Highlight : QPalette::Base);
  const QColor ink = palette.color(highlighted ? QPalette::HighlightedText : QPalette::Text);
  MarkupCanvas canvas(option.rect.size(), ground, ink);
  if (!canvas.Ready()) return;
  const int width = option.rect.width();
  const int height = option.rect.height();
  if (row.kind == kRowText) {
    if (row.markup != nullptr) {
      const TextStyle style = canvas.UseDcFont(font_);
      canvas.LayOut(row.markup, style);
      // The baseline is measured from the row's bottom: in a row 22 high it lies at 16.
      canvas.Draw(row.markup, style, kTextLeft, height - kBaselineAboveBottom);
    }
    if (row.state == kRowDone) {
      if (winapi::HBRUSH shade = winapi::CreateSolidBrush(kDoneShade)) {
        const winapi::HBRUSH previous = winapi::SelectObject(canvas.Dc(), shade);
        // Goes over the finished text: on a white ground the AND leaves 153, 204, 255, and black
        // ink stays 0.
        winapi::PatBlt(canvas.Dc(), 0, 0, width, height, kPatternAnd);
        // The earlier brush goes back first, because GDI does not delete a brush properly while it
        // is selected into a device context.
        winapi::SelectObject(canvas.Dc(), previous);
        winapi::DeleteObject(shade);
      }
    } else if (row.state == kRowCurrent) {
      // Top, bottom and left edges only; the right side stays open.
      FillBand(canvas.Dc(), {0, 0, width, kCurrentEdge}, kCurrentEdgeColour);
      FillBand(canvas.Dc(), {0, height - kCurrentEdge, width, height}, kCurrentEdgeColour);
      FillBand(canvas.Dc(), {0, 0, kCurrentEdge, height}, kCurrentEdgeColour);
    }
  } else {
    // The blank row between the givens and the steps: a dotted rule.
    if (winapi::HBRUSH rule = winapi::CreateSolidBrush(kRuleColour)) {
      // One pixel in two is filled, so a width of 5 gets dots at 0, 2 and 4.
      for (int x = 0; x < width; x += 2) {
        const winapi::RECT dot{x, kRuleBelowTop, x + 1, kRuleBelowTop + 1};
        winapi::FillRect(canvas.Dc(), &dot, rule);
      }
      winapi::DeleteObject(rule);
    }
  }
  // The canvas has its origin at the row's own corner, so the image is placed at the row's
  // position in the view.
  painter->drawImage(option.rect.topLeft(), canvas.Image());
}
