#include "shell/bars/toolbox_bar.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "core/foundation/memory.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/tools/custom_tools/custom_tool_commands.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "resources/string_groups.h"
#include "shell/bars/tool_glyphs.h"
#include "shell/bars/tool_variant_popup.h"
#include "shell/framework/frames.h"
#include "shell/script_view/custom_tool_seams.h"
#include "shell/view/fgt_view.h"

namespace {

// The menu states of this command group follow the toolbox's visibility.
constexpr std::int32_t kToolboxCommandGroup = 9;
ToolboxBar* Toolbox = nullptr;

// Texts by tool number: the tool's name and its prompt.
constexpr std::uint16_t kToolNameTexts = 1430;
constexpr std::uint16_t kToolPromptTexts = 1450;
constexpr std::uint16_t kVariantsHintText = 1429;

QString ResourceText(std::int32_t id) {
  const char* text = FindResourceString(static_cast<std::uint16_t>(id));
  return text != nullptr ? QString::fromLatin1(text) : QString();
}

// How long a group's button is held before its variants open.
constexpr int kHoldForVariants = 400;

// A group's button opens its variants when it is held down, at once when the group's tool is
// the current one, or on a right click; a quick click chooses the group's current variant.
class ToolboxButton : public QToolButton {
 public:
  explicit ToolboxButton(QWidget* parent) : QToolButton(parent) {
    hold_.setSingleShot(true);
    // Never early: a coarse timer may fire a little before its time.
    hold_.setTimerType(Qt::PreciseTimer);
    hold_.setInterval(kHoldForVariants);
    QObject::connect(&hold_, &QTimer::timeout, this, [this] { OpenHeldVariants(); });
  }
  std::function<void()> openVariants;
  // Whether a press opens the variants at once.
  std::function<bool()> opensAtOnce;
  std::function<bool()> hasVariants;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (openVariants) openVariants();
    event->accept();
  }
  void mousePressEvent(QMouseEvent* event) override {
    QToolButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !hasVariants || !hasVariants()) return;
    if (opensAtOnce && opensAtOnce()) {
      QTimer::singleShot(0, this, [this] { OpenHeldVariants(); });
    } else {
      hold_.start();
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    hold_.stop();
    QToolButton::mouseReleaseEvent(event);
  }

 private:
  // Opens the variants while the button is still held (a press that left the button, or was
  // let go, opens nothing); the release that ends the popup is not a click.
  void OpenHeldVariants() {
    if (!isDown() || !openVariants) return;
    setDown(false);
    openVariants();
  }

  QTimer hold_;
};

}  // namespace

namespace {

struct EntryFacts {
  std::int32_t toolId = 0;
  bool current = false;
  bool choices = false;
};

EntryFacts EntryState(int entry) {
  EntryFacts facts;
  std::int32_t custom = 0;
  if (!GetToolboxEntry(0, entry, &facts.toolId, &facts.current, &facts.choices, &custom)) return EntryFacts{};
  return facts;
}

bool IsCustomEntry(int entry) {
  const std::int32_t toolId = EntryState(entry).toolId;
  return toolId == kToolCustomEntry || toolId == kToolCustomInUse;
}

}  // namespace

bool ToolboxBar::IsToolboxVisible() { return Toolbox != nullptr && Toolbox->isVisible(); }

ToolboxBar::ToolboxBar(QWidget* parent) : QToolBar(QStringLiteral("Toolbox"), parent) {
  setObjectName(QStringLiteral("Toolbox"));
  setOrientation(Qt::Vertical);
  setMovable(true);
  setIconSize(QSize(20, 19));
  if (ToolboxGroupEntryCount(0) == 0) {
    // No layout from the tool folder: the default one, owned here.
    ToolboxRecord* previous = nullptr;
    ownLayout_ = CopyDefaultToolboxLayout();
    if (ownLayout_ != nullptr && SetToolboxLayout(ownLayout_, &previous, nullptr) == kResultSuccess) {
      FreeCoreMemory(previous);
      SelectDefaultTool();
    } else {
      FreeCoreMemory(ownLayout_);
      ownLayout_ = nullptr;
    }
  }
  Toolbox = this;
  CFGTView::SetToolboxVisibleQuery(&ToolboxBar::IsToolboxVisible);
  Rebuild();
}

ToolboxBar::~ToolboxBar() {
  if (Toolbox == this) {
    Toolbox = nullptr;
    CFGTView::SetToolboxVisibleQuery(nullptr);
  }
  if (ownLayout_ != nullptr) {
    ToolboxRecord* previous = nullptr;
    // Uninstalling checks no layout and cannot fail.
    (void)SetToolboxLayout(nullptr, &previous, nullptr);
    FreeCoreMemory(ownLayout_);
  }
}

void ToolboxBar::Rebuild() {
  clear();
  buttons_.clear();
  const std::int32_t count = ToolboxGroupEntryCount(0);
  for (std::int32_t entry = 1; entry <= count; ++entry) {
    auto* button = new ToolboxButton(this);
    button->setCheckable(true);
    button->setAutoRaise(true);
    QObject::connect(button, &QToolButton::clicked, this, [this, entry] { Choose(entry); });
    button->openVariants = [this, entry] { OpenVariants(entry); };
    // The Custom Tool button's menu opens like a group's variants: held 400 ms, or at once while
    // no custom tool has been chosen, when a click has nothing else to give.
    button->hasVariants = [entry] { return EntryState(entry).choices || IsCustomEntry(entry); };
    button->opensAtOnce = [entry] {
      return IsCustomEntry(entry) ? CurrentTool.list == nullptr : EntryState(entry).current;
    };
    addWidget(button);
    buttons_.push_back(button);
  }
  SyncButtons();
}

QToolButton* ToolboxBar::ButtonOf(int entry) const {
  return entry >= 1 && entry <= static_cast<int>(buttons_.size()) ? buttons_[entry - 1] : nullptr;
}

void ToolboxBar::SyncIfChanged() {
  std::int32_t group = 0;
  std::int32_t entry = 0;
  GetCurrentToolboxEntry(&group, &entry);
  if (group != shownGroup_ || entry != shownEntry_ || ToolId != shownTool_) SyncButtons();
}

void ToolboxBar::SyncButtons() {
  GetCurrentToolboxEntry(&shownGroup_, &shownEntry_);
  shownTool_ = ToolId;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    std::int32_t toolId = 0;
    bool current = false;
    bool choices = false;
    std::int32_t custom = 0;
    GetToolboxEntry(0, static_cast<std::int32_t>(i + 1), &toolId, &current, &choices, &custom);
    // While a custom tool is in use, its button is the one pressed in.
    const bool customEntry = toolId == kToolCustomEntry || toolId == kToolCustomInUse;
    if (ToolId == kToolCustomInUse) current = customEntry;
    buttons_[i]->setIcon(ToolGlyphIcon(toolId));
    buttons_[i]->setChecked(current);
    // The tip names the tool the button shows; the prompt says what it does.
    QString tip = ResourceText(kToolNameTexts + toolId);
    if (choices) tip += QLatin1Char('\n') + ResourceText(kVariantsHintText);
    buttons_[i]->setToolTip(tip);
    buttons_[i]->setStatusTip(ResourceText(kToolPromptTexts + toolId));
  }
}

void ToolboxBar::Choose(int entry) {
  if (IsCustomEntry(entry)) {
    // A quick click keeps a custom tool in use, takes up again the one chosen last, or, with
    // none chosen yet, opens the menu; a hold opens the menu.
    if (ToolId != kToolCustomInUse && CurrentTool.list != nullptr) {
      CurrentSketchScope scope(FrontSketch);
      (void)SelectToolFromList(CurrentTool.list, CurrentTool.index);  // a tool gone missing was alerted
    } else if (ToolId != kToolCustomInUse) {
      OpenCustomTools(entry);
    }
    SyncButtons();
    return;
  }
  {
    CurrentSketchScope scope(FrontSketch);
    ChooseToolboxEntry(0, entry);
  }
  SyncButtons();
}

void ToolboxBar::OpenCustomTools(int entry) {
  QToolButton* button = ButtonOf(entry);
  SyncButtons();
  OpenCustomToolDropDown(button->mapToGlobal(QPoint(button->width(), 0)));
  SyncButtons();
}

void ToolboxBar::OpenVariants(int entry) {
  if (IsCustomEntry(entry)) {
    OpenCustomTools(entry);
    return;
  }
  std::int32_t toolId = 0;
  bool current = false;
  bool choices = false;
  std::int32_t custom = 0;
  if (!GetToolboxEntry(0, entry, &toolId, &current, &choices, &custom) || !choices) return;
  QToolButton* button = ButtonOf(entry);
  const bool vertical = orientation() == Qt::Vertical;
  const QPoint anchor = button->mapToGlobal(vertical ? QPoint(button->width(), 0) : QPoint(0, button->height()));
  ToolVariantPopup popup(entry, anchor, vertical ? VariantOrientation::kRight : VariantOrientation::kDown, window());
  const int chosen = popup.Run();
  if (chosen > 0) {
    CurrentSketchScope scope(FrontSketch);
    ChooseToolboxEntry(entry, chosen);
  } else if (chosen == 0) {
    Choose(entry);
  }
  SyncButtons();
}

bool ToolboxBar::event(QEvent* event) {
  // A button's prompt goes to the main window's status line whether the toolbox is docked or
  // floats in a window of its own.
  if (event->type() == QEvent::StatusTip) {
    if (MdiMainFrame* frame = TheMainFrame()) frame->SetStatusText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QToolBar::event(event);
}

void ToolboxBar::showEvent(QShowEvent* event) {
  QToolBar::showEvent(event);
  MarkCommandGroupDirty(kToolboxCommandGroup);
}

void ToolboxBar::hideEvent(QHideEvent* event) {
  QToolBar::hideEvent(event);
  MarkCommandGroupDirty(kToolboxCommandGroup);
}
