#include "shell/dialogs/style_sample_button.h"

#include <QPainter>

#include "core/services/fonts.h"
#include "core/text/markup/markup_node.h"
#include "platform/winapi/qt_text.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/markup_canvas.h"

namespace {

constexpr int kInset = 2;
constexpr int kShrinkAttempts = 5;

// The button's own font as a style: its face's font number (the first font when the table has
// no such face) and its height.
TextStyle StyleOfFont(const QFont& font, const QFontMetrics& metrics) {
  TextStyle style{};
  TextStyleInit(&style, 1);
  const std::int32_t row = FindFontEntry(winapi::Cp1252FromQString(font.family()).constData());
  style.fields[kStyleFont] = static_cast<std::int16_t>(row > 0 ? row + 1 : 1);
  style.fields[kStyleSize] = static_cast<std::int16_t>(metrics.height());
  style.fields[kStyleScriptLevel] = 0;
  // No colour of its own: the text takes the control's.
  style.fields[kStyleRed] = style.fields[kStyleGreen] = style.fields[kStyleBlue] = 0;
  return style;
}

}  // namespace

StyleSampleButton::StyleSampleButton(int controlId, QWidget* parent) : QPushButton(parent) {
  SetControlId(this, controlId);
  setAutoDefault(false);
}

StyleSampleButton::~StyleSampleButton() { MarkupNodeFree(sample_); }

bool StyleSampleButton::SetSample(MarkupNode* markup) {
  if (markup != sample_) MarkupNodeFree(sample_);
  sample_ = markup;
  update();
  return sample_ != nullptr;
}

void StyleSampleButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  if (sample_ == nullptr) return;
  const QRect inside = rect().adjusted(kInset, kInset, -kInset, -kInset);
  if (inside.isEmpty()) return;
  MarkupCanvas canvas(inside.size(), palette().color(QPalette::Button),
                      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  if (!canvas.Ready()) return;
  TextStyle style = StyleOfFont(font(), fontMetrics());
  // Each attempt draws one script level smaller; the fifth is drawn even when it does not fit.
  for (int attempt = 1; attempt <= kShrinkAttempts; ++attempt) {
    canvas.LayOut(sample_, style);
    const MarkupMetrics& metrics = sample_->metrics;
    const bool fits = metrics.width <= inside.width() && metrics.ascent + metrics.descent <= inside.height();
    if (fits || attempt == kShrinkAttempts) break;
    ++style.fields[kStyleScriptLevel];
  }
  const MarkupMetrics& metrics = sample_->metrics;
  const int left = (inside.width() - metrics.width) / 2;
  const int baseline = metrics.ascent + (inside.height() - metrics.ascent - metrics.descent) / 2;
  canvas.Draw(sample_, style, left, baseline);
  drawn_ = style;
  QPainter painter(this);
  painter.drawImage(inside.topLeft(), canvas.Image());
}
