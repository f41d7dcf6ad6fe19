// Label Multiple Objects: the first label of a sequence for the selected objects, an example of
// the labels it gives that follows every key, and whether the labels are to be shown.
#pragma once

#include <QCheckBox>
#include <QLineEdit>

#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/markup_surface.h"

struct LabelSequenceRecord;
struct MarkupNode;
struct SketchRecord;

inline constexpr int kLabelFirstField = 1252;
inline constexpr int kLabelShowBox = 1159;
inline constexpr int kLabelExample = 1379;

class LabelMultipleDialog : public CFGTDialog {
 public:
  LabelMultipleDialog(LabelSequenceRecord* record, DialogApply<LabelSequenceRecord> apply);
  ~LabelMultipleDialog() override;

  MarkupSurface* Example() const { return example_; }
  const MarkupNode* ExampleNode() const { return exampleNode_; }

 protected:
  bool DoDataExchange(bool save) override;
  RememberedDialogPosition& RememberedPosition() override;

 private:
  void DrawExample(TextDrawContext* context);

  LabelSequenceRecord* record_;
  QLineEdit* label_ = nullptr;
  QCheckBox* show_ = nullptr;
  MarkupSurface* example_ = nullptr;
  MarkupNode* exampleNode_ = nullptr;
  SketchRecord* sketch_;  // current around the example's making and drawing
};
