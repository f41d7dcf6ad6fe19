// A button whose face displays styled text (from a markup tree it owns), shrunk step by step to fit
// inside it and centred; without a sample it shows nothing but its face.
#pragma once

#include <QPushButton>

#include "core/foundation/text_style.h"

struct MarkupNode;

class StyleSampleButton : public QPushButton {
 public:
  StyleSampleButton(int controlId, QWidget* parent);
  ~StyleSampleButton() override;
  StyleSampleButton(const StyleSampleButton&) = delete;
  StyleSampleButton& operator=(const StyleSampleButton&) = delete;

  // Frees the sample shown before and keeps this one (null: none); true when a sample is set.
  bool SetSample(MarkupNode* markup);
  const MarkupNode* Sample() const { return sample_; }
  // The style the sample was drawn in last: its script level tells how far it was shrunk.
  const TextStyle& DrawnStyle() const { return drawn_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MarkupNode* sample_ = nullptr;
  TextStyle drawn_{};
};
