// The rows of the Script View drawn as the styled text the core gives for each (headers, givens
// with their labels, steps with their references and symbols) in the bar's step font: a
// finished row shaded light blue, the current row edged in red on its top, bottom and left, the
// highlighted row (while its menu is open or it is dragged) in the selection colours, and the
// blank row as a dotted rule.
#pragma once

#include <QStyledItemDelegate>
#include <cstdint>
#include <vector>

#include "platform/winapi/gdi_handles.h"

struct MarkupNode;

struct ScriptRowPicture {
  MarkupNode* markup = nullptr;  // owned by the delegate once handed over
  std::int32_t kind = 0;
  std::int32_t state = 0;
};

class ScriptRowDelegate : public QStyledItemDelegate {
 public:
  explicit ScriptRowDelegate(QObject* parent);
  ~ScriptRowDelegate() override;
  ScriptRowDelegate(const ScriptRowDelegate&) = delete;
  ScriptRowDelegate& operator=(const ScriptRowDelegate&) = delete;

  // Takes the rows (the delegate frees their markup) and lays each out in the step font.
  void SetRows(std::vector<ScriptRowPicture> rows);
  // The row (from 0) drawn highlighted; -1 none.
  void SetHighlightedRow(int row) { highlighted_ = row; }
  int HighlightedRow() const { return highlighted_; }
  // The widest row's text, for the list's horizontal extent.
  int WidestRow() const { return widest_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  void FreeRows();

  winapi::HFONT font_ = nullptr;
  std::vector<ScriptRowPicture> rows_;
  std::vector<QSize> sizes_;
  int widest_ = 0;
  int highlighted_ = -1;
};
