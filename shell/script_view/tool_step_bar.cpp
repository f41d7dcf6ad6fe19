#include "shell/script_view/tool_step_bar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <vector>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/core_messages.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/tools/custom_tools/script_view.h"
#include "platform/winapi/qt_text.h"
#include "shell/framework/printing.h"
#include "shell/view/script_print.h"

namespace {

constexpr int kCommentHeight = 54;
// The selection is matched to the givens this often while the bar is shown.
constexpr int kMatchingInterval = 50;
const QColor kDoneShade(153, 204, 255);
const QColor kCurrentMark(255, 128, 128);

ToolStepBar* Bar = nullptr;

QString FromCore(const std::string& text) {
  return winapi::QStringFromCp1252(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ToolStepBar* ToolStepBar::Instance() { return Bar; }

ToolStepBar::ToolStepBar(QWidget* parent) : QDockWidget(parent) {
  setObjectName(QStringLiteral("ScriptView"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  comment_ = new QPlainTextEdit(body);
  comment_->setMaximumHeight(kCommentHeight);
  list_ = new QListWidget(body);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Givens are dragged to another place among the givens; the other rows stay.
  list_->setDragDropMode(QAbstractItemView::InternalMove);
  list_->setDefaultDropAction(Qt::MoveAction);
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
  layout->addWidget(comment_);
  layout->addWidget(list_, 1);
  layout->addWidget(prompt_);
  layout->addLayout(buttons);
  layout->addWidget(hint_);
  setWidget(body);
  QObject::connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
                   [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                     GivenDropped(start, row > start ? row - 1 : row);
                   });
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
  int current = -1;
  for (std::int32_t row = 1; row <= rows; ++row) {
    ScriptViewRow described;
    (void)DescribeScriptViewRow(row, &described);  // rows in range always describe
    auto* item = new QListWidgetItem(FromCore(described.text), list_);
    const bool given = ScriptViewGivenOfRow(row) >= 0;
    item->setFlags(given && ScriptViewGivenCount() > 1 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                                                       : Qt::ItemIsEnabled);
    if (described.state == kRowDone) item->setBackground(kDoneShade);
    if (described.state == kRowCurrent) {
      item->setForeground(kCurrentMark.darker(160));
      QFont font = item->font();
      font.setBold(true);
      item->setFont(font);
      current = row - 1;
    }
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
  comment_->setVisible(shown);
  list_->setVisible(shown);
  hint_->setVisible(!shown);
  refreshing_ = false;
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
      (void)DescribeScriptViewRow(row, &described);  // rows in range always describe
      printed.rows.push_back(described.text.empty() ? nullptr
                                                    : MarkupFromPlainText(described.text.c_str(),
                                                                          static_cast<std::int32_t>(described.text.size()),
                                                                          false));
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
