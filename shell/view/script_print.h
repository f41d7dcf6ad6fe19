// Prints the script of a custom tool as pages of text: the title on every page (larger on the first),
// the comment on the first page only, then the steps as styled rows, with one-inch margins. The
// pages are laid out from the start of the script each time and only the page being printed is
// drawn, so the job runs on while steps remain without knowing its page count beforehand.
#pragma once

#include <QString>
#include <cstdint>

#include "core/model/sketch/print_layout.h"
#include "shell/framework/printing.h"

struct MarkupNode;

// The text of a step's row (steps counted from 1), or null for a row without text. The tree is
// the caller's and stays alive until the next call.
using ScriptRowText = MarkupNode* (*)(void* user, std::int32_t step);

class ScriptPrint : public PrintingView {
 public:
  ScriptPrint(QString title, QString comment, std::int32_t stepCount, ScriptRowText rowText, void* user);

  bool OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(winapi::HDC dc, CPrintInfo* info) override;
  void OnPrepareDC(winapi::HDC dc, CPrintInfo* info) override;
  void OnPrint(winapi::HDC dc, CPrintInfo* info) override;
  void OnEndPrinting(winapi::HDC dc, CPrintInfo* info) override;

  // The pages the last job printed.
  int PagesPrinted() const { return pagesPrinted_; }

 private:
  void OnDraw(winapi::HDC dc);

  QString title_;
  QString comment_;
  std::int32_t stepCount_;
  ScriptRowText rowText_;
  void* user_;
  PrintLayout layout_{};
  bool morePages_ = true;
  int nextPage_ = 1;
  std::int32_t firstStep_ = 1;
  int printingPage_ = 1;
  int pagesPrinted_ = 0;
};
