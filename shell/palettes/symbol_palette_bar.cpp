#include "shell/palettes/symbol_palette_bar.h"

#include <QAction>
#include <QMoveEvent>
#include <QTimer>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"
#include "core/text/editor/text_editor.h"
#include "core/text/objects/caption_editing.h"

namespace {

// Buttons of the palette: label, tip, the editor's structure key.
struct NotationButton {
  const char* label;
  const char* tip;
  std::int32_t key;
};
constexpr NotationButton kNotationButtons[] = {
    /* 0 */ {"a/b", "Fraction", kEditorKeyFraction},
    /* 1 */ {"x\xc2\xb2", "Superscript", kEditorKeySuperscript},
    /* 2 */ {"x\xe2\x82\x82", "Subscript", kEditorKeySubscript},
    /* 3 */ {"\xe2\x88\x9a", "Radical", kEditorKeyRadical},
    /* 4 */ {"( )", "Parentheses", kEditorKeyParentheses},
    /* 5 */ {"[ ]", "Brackets", kEditorKeyBrackets},
    /* 6 */ {"{ }", "Braces", kEditorKeyBraces},
    /* 7 */ {"| |", "Bars", kEditorKeyBars},
};
constexpr int kRefreshMilliseconds = 100;

TextEditorRecord* FrontEditor() { return FrontSketch != nullptr ? FrontSketch->editor : nullptr; }

}  // namespace

SymbolPaletteBar::SymbolPaletteBar(QWidget* parent) : QToolBar(parent) {
  setWindowTitle("Symbolic Notation");
  setObjectName("SymbolicNotation");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  for (const NotationButton& button : kNotationButtons) {
    QAction* action = addAction(QString::fromUtf8(button.label), this, [this, key = button.key] { (void)Insert(key); });  // greyed when it cannot insert
    action->setToolTip(button.tip);
    action->setData(button.key);
  }
  refresh_ = new QTimer(this);
  refresh_->setInterval(kRefreshMilliseconds);
  connect(refresh_, &QTimer::timeout, this, [this] { Refresh(); });
}

bool SymbolPaletteBar::Insert(int structureKey) {
  TextEditorRecord* editor = FrontEditor();
  if (editor == nullptr) return false;
  {
    CurrentSketchScope scope(FrontSketch);
    EditorKey(editor, structureKey, false);
    (void)ScrollCaretIntoView();  // whether the sketch scrolled is of no use here
  }
  UpdateSketchViews(false);
  return true;
}

void SymbolPaletteBar::Refresh() {
  const bool editing = FrontEditor() != nullptr;
  for (QAction* action : actions()) action->setEnabled(editing);
}

void SymbolPaletteBar::PlaceBeside(const QWidget* palette) {
  constexpr int kGap = 4;
  const QRect frame = palette->frameGeometry();
  move(frame.right() + 1 + kGap, frame.top());
  placed_ = true;
}

void SymbolPaletteBar::moveEvent(QMoveEvent* event) {
  QToolBar::moveEvent(event);
  // Moved by the person, it stays where they put it.
  if (event->spontaneous() && isVisible()) placed_ = true;
}

void SymbolPaletteBar::showEvent(QShowEvent* event) {
  QToolBar::showEvent(event);
  Refresh();
  refresh_->start();
}

void SymbolPaletteBar::hideEvent(QHideEvent* event) {
  refresh_->stop();
  QToolBar::hideEvent(event);
}
