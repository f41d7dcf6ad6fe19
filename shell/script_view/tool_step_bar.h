// The Script View bar: a floating window, docking nowhere, that shows the custom tool the core's
// Script View holds, with its comment, its rows as styled text (the current row marked, finished
// rows shaded; a double click opens a row's Properties, a right click its menu), the prompt of
// what to select, and Next Step and All Steps while the selection matches the givens. It only
// shows and forwards: the core's Script View decides. The main window makes it when it is first
// shown.
#pragma once

#include <QDockWidget>
#include <QTimer>

#include "shell/script_view/script_step_list.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class ScriptRowDelegate;
struct ObjectRecord;
struct SketchRecord;

class ToolStepBar : public QDockWidget {
 public:
  explicit ToolStepBar(QWidget* parent);
  ~ToolStepBar() override;

  // Reads the rows, the comment, the title and the prompt again.
  void Refresh();
  ScriptStepList* StepList() const { return list_; }
  // The band between the comment and the list.
  QSplitter* Band() const { return band_; }
  QPushButton* NextStepButton() const { return nextStep_; }
  QPushButton* AllStepsButton() const { return allSteps_; }
  QPushButton* PrintButton() const { return print_; }
  QLabel* PromptLine() const { return prompt_; }
  ScriptRowDelegate* RowPainter() const { return rows_; }
  QPlainTextEdit* CommentEdit() const { return comment_; }

  static ToolStepBar* Instance();

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void Apply(bool all);
  // Prints the script: its title, comment and rows.
  void PrintScript();
  void CommentEdited();
  void GivenDropped(int fromRow, int toRow);
  // The tool object of a list row (from 0); null for headers and the blank row.
  ObjectRecord* RowObject(int row) const;
  // A double click: the Properties sheet of the row's object.
  void RowProperties(int row);
  // A right click: the row's menu at the point (global coordinates).
  void RowMenu(int row, QPoint at);

  QPlainTextEdit* comment_ = nullptr;
  QSplitter* band_ = nullptr;
  ScriptStepList* list_ = nullptr;
  ScriptRowDelegate* rows_ = nullptr;
  QLabel* prompt_ = nullptr;
  QLabel* applyLabel_ = nullptr;
  QPushButton* nextStep_ = nullptr;
  QPushButton* allSteps_ = nullptr;
  QPushButton* print_ = nullptr;
  QLabel* hint_ = nullptr;
  QTimer matching_;
  const SketchRecord* shownFront_ = nullptr;
  bool showedRows_ = false;
  bool refreshing_ = false;
};
