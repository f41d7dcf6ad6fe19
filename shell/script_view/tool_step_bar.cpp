#include "shell/script_view/tool_step_bar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/motion_state.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/core_messages.h"
#include "core/text/markup/markup_node.h"
#include "core/tools/commands/shell_command_actions.h"
#include "core/tools/custom_tools/script_view.h"
#include "core/tools/dialogs/properties_dialog.h"
#include "platform/winapi/qt_text.h"
#include "shell/framework/printing.h"
#include "shell/script_view/script_row_delegate.h"
#include "shell/script_view/script_row_menu.h"
#include "shell/script_view/script_step_list.h"
#include "shell/view/script_print.h"

namespace {

constexpr int kCommentHeight = 54;
constexpr int kCommentLeast = 18;
constexpr int kListLeast = 36;
// The selection is matched to the givens this often while the bar is shown.
constexpr int kMatchingInterval = 50;

ToolStepBar* Bar = nullptr;

QString FromCore(const std::string& text) {
  return winapi::QStringFromCp1252(text.data(), static_cast<qsizetype>(text.size()));
}

// The bar's title strip: its title and a close box, with no docking button. A double click on
// it does nothing (the docking title would dock the bar); a press on it goes on to the bar, so
// that a drag moves it.
class TitleStrip : public QWidget {
 public:
  explicit TitleStrip(QDockWidget* bar) : QWidget(bar) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 2, 2);
    auto* title = new QLabel(bar->windowTitle(), this);
    auto* close = new QToolButton(this);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setAutoRaise(true);
    row->addWidget(title, 1);
    row->addWidget(close);
    QObject::connect(close, &QToolButton::clicked, bar, &QWidget::close);
    QObject::connect(bar, &QWidget::windowTitleChanged, title, &QLabel::setText);
  }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

ToolStepBar* ToolStepBar::Instance() { return Bar; }

ToolStepBar::ToolStepBar(QWidget* parent) : QDockWidget(parent) {
  setObjectName(QStringLiteral("ScriptView"));
  // It floats on its own and docks nowhere.
  setAllowedAreas(Qt::NoDockWidgetArea);
  setTitleBarWidget(new TitleStrip(this));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  // The band between the comment and the list moves, neither getting smaller than its least.
  band_ = new QSplitter(Qt::Vertical, body);
  band_->setChildrenCollapsible(false);
  comment_ = new QPlainTextEdit(band_);
  comment_->setMinimumHeight(kCommentLeast);
  list_ = new ScriptStepList(band_, &rows_);
  list_->setMinimumHeight(kListLeast);
  band_->addWidget(comment_);
  band_->addWidget(list_);
  band_->setStretchFactor(1, 1);
  band_->setSizes({kCommentHeight, kCommentHeight * 4});
  prompt_ = new QLabel(body);
  prompt_->setWordWrap(true);
  auto* buttons = new QHBoxLayout();
  applyLabel_ = new QLabel(QStringLiteral("Apply:"), body);
  nextStep_ = new QPushButton(QStringLiteral("Next Step"), body);
  allSteps_ = new QPushButton(QStringLiteral("All Steps"), body);
  buttons->addWidget(applyLabel_);
  buttons->addWidget(nextStep_);
  buttons->addWidget(allSteps_);
  buttons->addStretch();
  print_ = new QPushButton(QStringLiteral("Print..."), body);
  buttons->addWidget(print_);
  hint_ = new QLabel(QStringLiteral("Choose or create a custom tool to see its script here."), body);
  hint_->setWordWrap(true);
  layout->addWidget(band_, 1);
  layout->addWidget(prompt_);
  layout->addLayout(buttons);
  layout->addWidget(hint_);
  setWidget(body);
  QObject::connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
                   [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                     GivenDropped(start, row > start ? row - 1 : row);
                   });
  QObject::connect(list_, &QListWidget::itemDoubleClicked, this,
                   [this](QListWidgetItem* item) { RowProperties(list_->row(item)); });
  QObject::connect(list_, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { RowMenu(list_->indexAt(at).row(), list_->viewport()->mapToGlobal(at)); });
  QObject::connect(nextStep_, &QPushButton::clicked, this, [this] { Apply(false); });
  QObject::connect(allSteps_, &QPushButton::clicked, this, [this] { Apply(true); });
  QObject::connect(print_, &QPushButton::clicked, this, [this] { PrintScript(); });
  QObject::connect(comment_, &QPlainTextEdit::textChanged, this, [this] { CommentEdited(); });
  QObject::connect(&matching_, &QTimer::timeout, this, [this] {
    if (FrontSketch == nullptr || !isVisible()) return;
    {
      CurrentSketchScope scope(FrontSketch);
      (void)UpdateScriptViewMatching();  // a change refreshes the bar through its hook
    }
    // Another window came to the front: its selection decides what the bar says.
    if (FrontSketch != shownFront_) Refresh();
  });
  matching_.start(kMatchingInterval);
  Bar = this;
  Refresh();
}

ToolStepBar::~ToolStepBar() {
  if (Bar == this) Bar = nullptr;
}

void ToolStepBar::Refresh() {
  refreshing_ = true;
  shownFront_ = FrontSketch;
  CurrentSketchScope scope(FrontSketch);
  setWindowTitle(FromCore(ScriptViewTitle()));
  const std::int32_t rows = ScriptViewRowCount();
  const bool shown = rows > 0;
  const QString comment = FromCore(ScriptViewComment());
  if (comment_->toPlainText() != comment) comment_->setPlainText(comment);
  list_->clear();
  // The painter measures the rows before the list asks their sizes.
  std::vector<ScriptRowPicture> pictures;
  std::vector<ScriptViewRow> described(static_cast<std::size_t>(rows));
  for (std::int32_t row = 1; row <= rows; ++row) {
    ScriptViewRow& each = described[static_cast<std::size_t>(row - 1)];
    (void)DescribeScriptViewRow(row, &each);  // rows in range always describe
    ScriptViewRow drawn;
    pictures.push_back({ScriptViewRowMarkup(row, &drawn), each.kind, each.state});
  }
  rows_->SetRows(std::move(pictures));
  int current = -1;
  for (std::int32_t row = 1; row <= rows; ++row) {
    const ScriptViewRow& each = described[static_cast<std::size_t>(row - 1)];
    auto* item = new QListWidgetItem(FromCore(each.text), list_);
    item->setFlags(ScriptStepList::RowMovable(row - 1) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                                                      : Qt::ItemIsEnabled);
    if (each.state == kRowCurrent) current = row - 1;
  }
  if (current >= 0) list_->scrollToItem(list_->item(current));
  std::string prompt;
  const bool canApply = ScriptViewPromptText(&prompt);
  prompt_->setText(FromCore(prompt));
  prompt_->setVisible(shown && !canApply);
  applyLabel_->setVisible(shown && canApply);
  nextStep_->setVisible(shown && canApply);
  allSteps_->setVisible(shown && canApply);
  print_->setVisible(shown);
  band_->setVisible(shown);
  hint_->setVisible(!shown);
  refreshing_ = false;
  // A bar whose tool went away hides; one opened with no tool shows its hint.
  const bool lostRows = showedRows_ && !shown;
  showedRows_ = shown;
  if (lostRows) hide();
}

void ToolStepBar::Apply(bool all) {
  if (FrontSketch == nullptr) return;
  {
    CurrentSketchScope scope(FrontSketch);
    (void)ApplyToolSteps(all);  // a failed step was alerted by the core
  }
  Refresh();
}

namespace {

// The rows of the shown script as markup, for the script printer.
struct PrintedRows {
  std::vector<MarkupNode*> rows;
  ~PrintedRows() {
    for (MarkupNode* row : rows) {
      if (row != nullptr) MarkupNodeFree(row);
    }
  }
  static MarkupNode* Row(void* user, std::int32_t step) {
    const auto& rows = static_cast<PrintedRows*>(user)->rows;
    return step >= 1 && step <= static_cast<std::int32_t>(rows.size()) ? rows[static_cast<std::size_t>(step - 1)]
                                                                         : nullptr;
  }
};

}  // namespace

void ToolStepBar::PrintScript() {
  PrintedRows printed;
  QString title;
  QString comment;
  {
    CurrentSketchScope scope(FrontSketch);
    title = FromCore(ScriptViewTitle());
    comment = FromCore(ScriptViewComment());
    for (std::int32_t row = 1; row <= ScriptViewRowCount(); ++row) {
      ScriptViewRow described;
      printed.rows.push_back(ScriptViewRowMarkup(row, &described));
    }
  }
  ScriptPrint script(title, comment, static_cast<std::int32_t>(printed.rows.size()), &PrintedRows::Row, &printed);
  if (DoFilePrint(&script, title) == PrintOutcome::kFailed) (void)AlertByCode(kFirstFatalResult, false);  // one button
}

void ToolStepBar::GivenDropped(int fromRow, int toRow) {
  // The list moved the row itself; the core decides, and the rows are read again either way.
  const std::int32_t from = ScriptViewGivenOfRow(fromRow + 1);
  std::int32_t to = ScriptViewGivenOfRow(toRow + 1);
  if (to < 0 && from >= 0) to = toRow + 1 < ScriptViewRowOfGiven(0) ? 0 : ScriptViewGivenCount() - 1;
  if (from >= 0) {
    CurrentSketchScope scope(FrontSketch);
    (void)MoveScriptViewGiven(from, to);  // refused moves leave the order as it was
  }
  QTimer::singleShot(0, this, [this] { Refresh(); });
}

void ToolStepBar::CommentEdited() {
  if (refreshing_) return;
  SetScriptViewComment(winapi::Cp1252FromQString(comment_->toPlainText()).constData());
}

void ToolStepBar::hideEvent(QHideEvent* event) {
  QDockWidget::hideEvent(event);
  if (FrontSketch == nullptr) return;
  CurrentSketchScope scope(FrontSketch);
  StopToolStepping();
}

ObjectRecord* ToolStepBar::RowObject(int row) const {
  ScriptViewRow described;
  if (!DescribeScriptViewRow(row + 1, &described)) return nullptr;
  return described.object;
}

void ToolStepBar::RowProperties(int row) {
  ObjectRecord* object = RowObject(row);
  if (object == nullptr) return;
  // A use of the tool by clicks ends first (what it has not finished goes): the sheet may change
  // the tool the use is building from.
  EndMode(kModeToolInUse);
  bool changed = false;
  {
    // The sheet works in the tool's own sketch; OK there is an edit of the tool.
    CurrentSketchScope scope(GetScriptViewTool(nullptr));
    changed = RunPropertiesDialog(object, LastPropertiesPage(), nullptr);
    DeselectAll();
  }
  if (changed) ScriptViewToolEdited();
  Refresh();
}

void ToolStepBar::RowMenu(int row, QPoint at) {
  ObjectRecord* object = row >= 0 ? RowObject(row) : nullptr;
  if (object == nullptr) return;
  rows_->SetHighlightedRow(row);
  list_->viewport()->repaint();
  const ScriptRowChoice choice = RunScriptRowMenu(object, at);
  rows_->SetHighlightedRow(-1);
  list_->viewport()->update();
  switch (choice) {
    case ScriptRowChoice::kProperties:
      RowProperties(row);
      break;
    case ScriptRowChoice::kPageSetup:
      (void)PrintSetupCommand(0);  // the dialog's answer concerns the printer only
      break;
    case ScriptRowChoice::kPrint:
      PrintScript();
      break;
    case ScriptRowChoice::kChanged:
      Refresh();
      break;
    case ScriptRowChoice::kNone:
      break;
  }
}
