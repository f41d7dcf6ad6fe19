/*
 * Prints scripts of different lengths into a PDF held in memory and checks how many pages they
 * take. Rows supplies the step texts through a callback, ScriptPrint lays them out, and PrintToPdf
 * runs the print job and answers its page count. The Rows object must outlive each ScriptPrint
 * that was given its address.
 */
#include "shell/view/script_print.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPdfWriter>
#include <string>
#include <vector>

#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "shell/framework/printing.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Rows of the steps "Step 1." ... with every seventh step without text.
struct Rows {
  std::vector<MarkupNode*> trees;
  explicit Rows(int count) {
    for (int i = 1; i <= count; ++i) {
      const std::string text = "Step " + std::to_string(i) + ": construct the next point of the figure.";
      // A null tree stands for a step without text, so 120 steps hold 17 nulls and 103 trees.
      trees.push_back(i % 7 == 0 ? nullptr
                                 : MarkupFromPlainText(text.c_str(), static_cast<std::int32_t>(text.size()), false));
    }
  }
  // Rows owns its trees; the printing code only borrows them through Row.
  ~Rows() {
    for (MarkupNode* tree : trees) {
      if (tree != nullptr) MarkupNodeFree(tree);
    }
  }
  // Steps count from 1 and the vector from 0, so step 1 reads trees[0]. The user pointer is the
  // Rows passed to ScriptPrint.
  static MarkupNode* Row(void* user, std::int32_t step) {
    return static_cast<Rows*>(user)->trees[static_cast<std::size_t>(step - 1)];
  }
};

// Answers -1 when preparation is refused, which fails the lower page bound in the table of cases.
// The buffer is declared before the writer so that it is destroyed after it.
int PrintToPdf(ScriptPrint* script) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  pdf.setResolution(300);
  CPrintInfo info;
  if (!script->OnPreparePrinting(&info)) return -1;
  return RunPrintJob(script, &pdf, QStringLiteral("script"), &info);
}

TEST(ScriptPrinting, AScriptPrintsOnAsManyPagesAsItsStepsNeed) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  const struct {
    int steps;
    bool comment;
    int fewestPages;
    int mostPages;
  } cases[] = {
      {3, true, 1, 1},
      {0, true, 1, 1},
      {120, true, 3, 8},
      {120, false, 3, 8},
  };
  // Even a script without steps must fill one page. The long ones are held to a range, and the
  // job's answer must agree with the script's own count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    Rows rows(c.steps);
    ScriptPrint script(QStringLiteral("Perpendicular Bisector"),
                       c.comment ? QStringLiteral("Select two points. The tool constructs the line of points that are "
                                                  "as far from one as from the other.")
                                 : QString(),
                       c.steps, &Rows::Row, &rows);
    const int pages = PrintToPdf(&script);
    EXPECT_GE(pages, c.fewestPages);
    EXPECT_LE(pages, c.mostPages);
    EXPECT_EQ(script.PagesPrinted(), pages);
  }
  // The comment takes room on page 1 only, so the same steps never need more pages without it.
  Rows rows(120);
  ScriptPrint with(QStringLiteral("T"), QString(200, QChar('w')), 120, &Rows::Row, &rows);
  ScriptPrint without(QStringLiteral("T"), QString(), 120, &Rows::Row, &rows);
  EXPECT_GE(PrintToPdf(&with), PrintToPdf(&without));
}

}  // namespace
