/*
 * Builds a property page for each page record that is present and ties its controls to the
 * record's values through a table of control ids. A load fills the combos, lets the base class
 * move the values, then brings swatches and scope boxes up to date; a save takes the scope from
 * the boxes before the base class runs. The pages share one sheet record, which holds the apply
 * scope and the page last shown. A click on a scope box writes that record and has every page show
 * it again, while a picked colour goes straight into its page's values.
 */
#include "shell/dialogs/preferences_sheet.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>
#include <iterator>

#include "core/strings/indexed_strings.h"
#include "platform/strings_fonts_colours/font_table.h"
#include "shell/dialogs/colour_picker.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/smart_edit.h"

namespace {

// Unit names come from string group 7, three in a row for each kind: items 3 to 5 for lengths and
// 6 to 8 for angles.
constexpr int kUnitNamesGroup = 7;
constexpr int kFirstLengthUnitName = 3;
constexpr int kFirstAngleUnitName = 6;
constexpr int kUnitNameCount = 3;
constexpr int kSwatchSize = 24;
constexpr int kEditColourMenuHelpTopic = 48;

// PreferenceControlIds, one row per page kind, a column per value (0: no control).
constexpr int kControlIds[kPreferencesPageCount][12] = {
    /* 0 Units    */ {kPrefDistanceUnit, kPrefDistancePrecision, kPrefAngleUnit, kPrefAnglePrecision, kPrefOtherPrecision},
    /* 1 Color    */ {kPrefFirstCheck, kPrefFadeSpeed, kPrefColourDefaults, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 0},
    /* 2 Text     */ {kPrefLabelsMeasured, kPrefLabelsPoints, kPrefFirstCheck},
    /* 3 Export   */ {kPrefFirstCheck, kPrefExportQuality, kPrefImageScale},
    /* 4 Sampling */ {kPrefNewLociSamples, kPrefNewPlotSamples, kPrefMostSamples, kPrefMostIterationSamples},
    /* 5 System   */ {kPrefSpeed, kPrefSpeedUnit, kPrefResolution, kPrefResolutionUnit, kPrefSymbolFont, 0, kPrefSmoothing},
};

// Pages in the order the sheet shows them; a page's id is its help topic.
struct PageRow {
  const char* title;
  int pageId;
};
// Indexed by page kind, like the record's pages and the rows of control ids, so the three must
// keep the same order. The assertion below catches a kind added without a row here, but not two
// rows swapped.
constexpr PageRow kPages[] = {
    /* 0 */ {"Units", 21},
    /* 1 */ {"Color", 22},
    /* 2 */ {"Text", 23},
    /* 3 */ {"Export", 24},
    /* 4 */ {"Sampling", 25},
    /* 5 */ {"System", 26},
};
static_assert(std::size(kPages) == kPreferencesPageCount);

const QStringList kPrecisionNames = {"units", "tenths", "hundredths", "thousandths", "ten thousandths",
                                     "hundred thousandths"};
const QStringList kExportQualityNames = {"1x", "5x", "10x"};
const QStringList kImageScaleNames = {"100%", "200%", "400%", "800%"};
const QStringList kSmoothingNames = {"Never", "When Speed Permits", "Always"};

QString IndexedText(int group, int item) {
  char text[256];
  // A result of zero or less counts as no text, and the buffer is then not read.
  if (GetIndexedString(group, item, text, sizeof text) <= 0) return QString();
  return CoreText(text);
}

QStringList UnitNames(int first) {
  QStringList names;
  for (int i = 0; i < kUnitNameCount; ++i) names << IndexedText(kUnitNamesGroup, first + i);
  return names;
}

// Hands back the control with its own type, so that it can be made, given its id and added to a
// layout in one expression.
template <typename Control>
Control* WithId(Control* control, int id) {
  SetControlId(control, id);
  return control;
}

QComboBox* NewCombo(QWidget* page, int id) { return WithId(new QComboBox(page), id); }
QCheckBox* NewCheck(QWidget* page, int id, const char* caption) { return WithId(new QCheckBox(caption, page), id); }

// A combo is filled once, while it is empty.
void FillOnce(QWidget* page, int id, const QStringList& items) {
  auto* combo = qobject_cast<QComboBox*>(FindDialogControl(page, id));
  // The pages fill their combos before every load, and a reset loads again; without the test for
  // an empty combo the items would be added a second time.
  if (combo != nullptr && combo->count() == 0) combo->addItems(items);
}

// Null while the page's window is not a Preferences sheet, so callers test the result.
PreferencesSheet* SheetOf(const QWidget* page) { return dynamic_cast<PreferencesSheet*>(page->window()); }

// A colour swatch of the Color page: a rectangle of its value's colour in a black frame.
class ColourSwatch : public QPushButton {
 public:
  ColourSwatch(int id, QWidget* parent) : QPushButton(parent) {
    SetControlId(this, id);
    setAutoDefault(false);
    setMinimumSize(kSwatchSize * 2, kSwatchSize);
  }
  void SetColour(PackedColor colour) {
    colour_ = colour;
    update();
  }
  PackedColor Colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    // The frame is drawn one pixel wider and taller than the filled area, hence 5 at the right and
    // bottom against 4 at the left and top. On a 48 by 24 button the fill covers x 4 to 42 and the
    // frame ends at 43, which leaves a margin of 4 on both sides.
    const QRect inside = rect().adjusted(4, 4, -5, -5);
    // Red is in the low byte, then green, then blue: 0x0000FF is pure red and 0xFF0000 pure blue.
    painter.fillRect(inside, QColor(static_cast<int>(colour_ & 0xFF), static_cast<int>((colour_ >> 8) & 0xFF),
                                    static_cast<int>((colour_ >> 16) & 0xFF)));
    painter.setPen(Qt::black);
    painter.drawRect(inside);
  }

 private:
  PackedColor colour_ = 0;
};

// The common part of the six pages: it puts the hooks around the base class's exchange and owns
// the handling of the scope boxes. A page has a scope only if its constructor calls NewScopeBoxes;
// for the others the scope steps do nothing.
class PreferencesPageBase : public FGTPropPage {
 public:
  PreferencesPageBase(PreferencesSheetRecord* record, int kind)
      : FGTPropPage(record->pages[kind], PreferencesPageControlCount(kind), kind, PreferenceControlId),
        record_(record) {}

  bool ExchangeValues(bool save) override {
    // The hook must run before the exchange, since a combo that is still empty has no item to
    // select.
    if (!save) BeforeLoad();
    if (save && HasScope()) record_->scope = ScopeOfBoxes();
    const bool ok = FGTPropPage::ExchangeValues(save);
    if (!save) AfterLoad();
    return ok;
  }

  // Kept apart from loading so that the sheet can refresh the boxes on every page without touching
  // the other values. A scope of both checks the two boxes, and either of the others checks just
  // one. Setting a box from code does not emit clicked, so this does not set off the handler that
  // called it.
  void ShowScope() {
    if (!HasScope()) return;
    thisSketch_->setChecked(record_->scope != kScopeNewSketches);
    newSketches_->setChecked(record_->scope != kScopeThisSketch);
  }

 protected:
  virtual void BeforeLoad() {}
  virtual void AfterLoad() { ShowScope(); }
  // The index is the value's place in the page record, the same index that PreferenceControlId
  // takes.
  DialogValue* Value(int index) const { return Values() + index; }

  // The two boxes of where the page's changes go; one of them stays checked.
  QGroupBox* NewScopeBoxes() {
    auto* group = new QGroupBox("Apply To", this);
    auto* row = new QHBoxLayout(group);
    thisSketch_ = NewCheck(group, kPrefThisSketch, "This Sketch");
    newSketches_ = NewCheck(group, kPrefNewSketches, "New Sketches");
    row->addWidget(thisSketch_);
    row->addWidget(newSketches_);
    for (QCheckBox* box : {thisSketch_, newSketches_}) {
      QCheckBox* other = box == thisSketch_ ? newSketches_ : thisSketch_;
      connect(box, &QCheckBox::clicked, this, [this, other] {
        // Clearing the last checked box checks the other one: with only This Sketch on, a click on
        // it turns New Sketches on and the scope becomes kScopeNewSketches. This has to come
        // before the scope is read from the boxes.
        if (!thisSketch_->isChecked() && !newSketches_->isChecked()) other->setChecked(true);
        record_->scope = ScopeOfBoxes();
        // The other pages have boxes of their own for the same scope and would go on showing the
        // old one.
        if (PreferencesSheet* sheet = SheetOf(this)) sheet->ShowScope();
      });
    }
    return group;
  }

  PreferencesSheetRecord* record_;

 private:
  bool HasScope() const { return thisSketch_ != nullptr; }
  // Relies on at least one box being checked: with This Sketch off it answers New Sketches without
  // looking at the other box.
  std::int32_t ScopeOfBoxes() const {
    if (!thisSketch_->isChecked()) return kScopeNewSketches;
    return newSketches_->isChecked() ? kScopeBoth : kScopeThisSketch;
  }

  QCheckBox* thisSketch_ = nullptr;
  QCheckBox* newSketches_ = nullptr;
};

class PrefUnitPage : public PreferencesPageBase {
 public:
  explicit PrefUnitPage(PreferencesSheetRecord* record) : PreferencesPageBase(record, kPreferencesUnits) {
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Units", this), 0, 1);
    grid->addWidget(new QLabel("Precision", this), 0, 2);
    grid->addWidget(new QLabel("Distance:", this), 1, 0);
    grid->addWidget(NewCombo(this, kPrefDistanceUnit), 1, 1);
    grid->addWidget(NewCombo(this, kPrefDistancePrecision), 1, 2);
    grid->addWidget(new QLabel("Angle:", this), 2, 0);
    grid->addWidget(NewCombo(this, kPrefAngleUnit), 2, 1);
    grid->addWidget(NewCombo(this, kPrefAnglePrecision), 2, 2);
    grid->addWidget(new QLabel("Other (Slope, Ratio, ...):", this), 3, 0, 1, 2);
    grid->addWidget(NewCombo(this, kPrefOtherPrecision), 3, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(NewScopeBoxes());
  }

 protected:
  // The three precision combos share one list, while the unit names are read from the string
  // table.
  void BeforeLoad() override {
    for (const int id : {kPrefDistancePrecision, kPrefAnglePrecision, kPrefOtherPrecision}) {
      FillOnce(this, id, kPrecisionNames);
    }
    FillOnce(this, kPrefDistanceUnit, UnitNames(kFirstLengthUnitName));
    FillOnce(this, kPrefAngleUnit, UnitNames(kFirstAngleUnitName));
  }
};

// The swatches are buttons that hold a colour, so this page loads them itself after the exchange
// and writes a picked colour back at once.
class PrefColorPage : public PreferencesPageBase {
 public:
  explicit PrefColorPage(PreferencesSheetRecord* record) : PreferencesPageBase(record, kPreferencesColor) {
    auto* fading = new QHBoxLayout;
    fading->addWidget(NewCheck(this, kPrefFirstCheck, "Fade Traces Over Time:"));
    fading->addWidget(new QLabel("Fast", this));
    auto* speed = WithId(new QSlider(Qt::Horizontal, this), kPrefFadeSpeed);
    fading->addWidget(speed);
    fading->addWidget(new QLabel("Slow", this));
    // One fewer than kColorSwatchCount, here and in the loops below: the last swatch value has no
    // button, and its entry in the control id table is 0.
    const char* names[kColorSwatchCount - 1] = {"Points:", "Lines:",    "Circles:",   "Interiors:",
                                                "Plots:",  "Loci:",     "Selection:", "Background:"};
    auto* swatches = new QGridLayout;
    for (int i = 0; i < kColorSwatchCount - 1; ++i) {
      auto* swatch = new ColourSwatch(kPrefFirstSwatch + i, this);
      swatches_[i] = swatch;
      // Four rows, filled downwards, with a label and a swatch in each pair of columns. Swatch 5,
      // "Loci:", lands in row 5 % 4 = 1 with its label in column 2 and its button in column 3.
      swatches->addWidget(new QLabel(names[i], this), i % 4, (i / 4) * 2);
      swatches->addWidget(swatch, i % 4, (i / 4) * 2 + 1);
      connect(swatch, &QPushButton::clicked, this, [this, i] { PickSwatch(i); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fading);
    layout->addLayout(swatches);
    layout->addWidget(NewCheck(this, kPrefColourDefaults, "Update Automatically When Applying New Colors"));
    layout->addStretch();
    layout->addWidget(NewScopeBoxes());
  }

 protected:
  void AfterLoad() override {
    for (int i = 0; i < kColorSwatchCount - 1; ++i) {
      swatches_[i]->SetColour(static_cast<PackedColor>(Value(kColorFirstSwatch + i)->value.integer));
    }
    // The override replaces the base version, which is what shows the scope boxes, so it has to be
    // called from here.
    PreferencesPageBase::AfterLoad();
  }

 private:
  void PickSwatch(int index) {
    PackedColor colour = swatches_[index]->Colour();
    // Cancel returns before anything is written, so the value and the button keep the old colour
    // together.
    if (!PickColour(window(), "Color Picker", &colour, CustomColours::kShown, 0)) return;
    Value(kColorFirstSwatch + index)->value.integer = colour;
    swatches_[index]->SetColour(colour);
  }

  ColourSwatch* swatches_[kColorSwatchCount - 1] = {};
};

class PrefTextPage : public PreferencesPageBase {
 public:
  explicit PrefTextPage(PreferencesSheetRecord* record) : PreferencesPageBase(record, kPreferencesText) {
    auto* labels = new QGroupBox("Show Labels Automatically", this);
    auto* column = new QVBoxLayout(labels);
    column->addWidget(NewCheck(labels, kPrefLabelsMeasured, "As Objects Are Measured"));
    column->addWidget(NewCheck(labels, kPrefLabelsPoints, "For All New Points"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labels);
    // The Color and Export pages use this id as well; it identifies a control only together with
    // its page.
    layout->addWidget(NewCheck(this, kPrefFirstCheck, "Show Text Palette When Editing Captions"));
    layout->addStretch();
    layout->addWidget(NewScopeBoxes());
  }
};

// No scope boxes here, nor on the Sampling and System pages, so saving them leaves the record's
// scope alone.
class PrefExportPage : public PreferencesPageBase {
 public:
  explicit PrefExportPage(PreferencesSheetRecord* record) : PreferencesPageBase(record, kPreferencesExport) {
    auto* form = new QFormLayout;
    form->addRow("Locus/Plot Export Quality:", NewCombo(this, kPrefExportQuality));
    form->addRow("Clipboard Image Scale:", NewCombo(this, kPrefImageScale));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewCheck(this, kPrefFirstCheck, "Include Arrowheads On Lines, Rays, ..."));
    layout->addLayout(form);
    layout->addStretch();
  }

 protected:
  void BeforeLoad() override {
    FillOnce(this, kPrefExportQuality, kExportQualityNames);
    // This combo has the same id, 1280, as the symbol font combo of the System page. The search
    // starts from the page, so the two are not mixed up.
    FillOnce(this, kPrefImageScale, kImageScaleNames);
  }
};

class PrefSamplePage : public PreferencesPageBase {
 public:
  explicit PrefSamplePage(PreferencesSheetRecord* record) : PreferencesPageBase(record, kPreferencesSampling) {
    auto* form = new QFormLayout;
    form->addRow("Number of Samples for New Point Loci:", WithId(new QLineEdit(this), kPrefNewLociSamples));
    form->addRow("Number of Samples for New Function Plots:", WithId(new QLineEdit(this), kPrefNewPlotSamples));
    auto* most = WithId(new QLineEdit(this), kPrefMostSamples);
    form->addRow("Maximum Number of Locus/Plot Samples:", most);
    form->addRow("Maximum Number of Iteration Samples:", WithId(new QLineEdit(this), kPrefMostIterationSamples));
    // The counts for new curves are held to the maximum once it has been typed.
    connect(most, &QLineEdit::editingFinished, this, [this] {
      if (auto* sheet = dynamic_cast<CFGTDialog*>(window()); sheet != nullptr && !sheet->SkipsValidation()) {
        (void)sheet->UpdateAndApply(true);  // a refused count has been told and keeps the focus
      }
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
  }
};

// Besides its plain values this page holds two commands that act on more than its own controls:
// resetting all preferences and editing the colour menu.
class PrefSystemPage : public PreferencesPageBase {
 public:
  explicit PrefSystemPage(PreferencesSheetRecord* record) : PreferencesPageBase(record, kPreferencesSystem) {
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Ideal Normal (1.0) Speed:", this), 0, 0);
    grid->addWidget(WithId(new SmartEdit(nullptr, false, this), kPrefSpeed), 0, 1);
    grid->addWidget(WithId(new QLabel(this), kPrefSpeedUnit), 0, 2);
    grid->addWidget(new QLabel("Screen Resolution:", this), 1, 0);
    grid->addWidget(WithId(new SmartEdit(nullptr, false, this), kPrefResolution), 1, 1);
    grid->addWidget(WithId(new QLabel(this), kPrefResolutionUnit), 1, 2);
    grid->addWidget(new QLabel("Math Symbol Font:", this), 2, 0);
    grid->addWidget(NewCombo(this, kPrefSymbolFont), 2, 1, 1, 2);
    grid->addWidget(new QLabel("Anti-aliased Graphics:", this), 3, 0);
    grid->addWidget(NewCombo(this, kPrefSmoothing), 3, 1, 1, 2);
    auto* reset = WithId(new QPushButton("Reset All Preferences", this), kPrefResetAll);
    auto* colours = WithId(new QPushButton("Edit Color Menu...", this), kPrefEditColourMenu);
    // An auto-default button can become the dialog's default, and Enter would then reset every
    // preference.
    for (QPushButton* button : {reset, colours}) button->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, this, [this] { ResetAll(); });
    connect(colours, &QPushButton::clicked, this, [this] {
      (void)EditColourList(window(), "Edit Color Menu",  // Cancel leaves the list as it was
                           static_cast<ColorMenuList*>(Value(kSystemColorMenu)->value.pointer), kEditColourMenuHelpTopic);
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addWidget(colours);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
  }

 protected:
  void BeforeLoad() override {
    FillOnce(this, kPrefSmoothing, kSmoothingNames);
    auto* fonts = qobject_cast<QComboBox*>(FindDialogControl(this, kPrefSymbolFont));
    if (fonts->count() == 0) {
      // Row 0 of the font table is not offered, and rows without an entry are skipped. A combo
      // index is therefore not a table row, which is why the row is stored with each item.
      for (std::int32_t row = 1; row < FontTableCount(); ++row) {
        if (const FontEntry* entry = FontTableEntry(row)) fonts->addItem(CoreText(entry->faceName), row);
      }
    }
    // Chosen again on every load, also after a reset, although the list itself is filled only
    // once.
    fonts->setCurrentIndex(ChosenFont(fonts));
  }

 private:
  // The stored font, else the symbol font "Symbol", else the first symbol font, else the first.
  int ChosenFont(const QComboBox* fonts) const {
    const auto* stored = static_cast<const char*>(Value(kSystemSymbolFont)->value.pointer);
    // MatchFixedString compares whole names without regard to case. A null stored name skips the
    // search and goes on to the symbol fonts.
    const int exact = stored != nullptr ? fonts->findText(CoreText(stored), Qt::MatchFixedString) : -1;
    if (exact >= 0) return exact;
    int firstSymbol = -1;
    // "Symbol" wins wherever it stands: with symbol fonts at 3 and 7, the result is 7 if that one
    // is named Symbol and otherwise 3. The first match is only remembered, because a later item
    // may still be the better one.
    for (int i = 0; i < fonts->count(); ++i) {
      const FontEntry* entry = FontTableEntry(fonts->itemData(i).toInt());
      if (entry == nullptr || entry->charSet != kSymbolCharSet) continue;
      if (fonts->itemText(i).compare("Symbol", Qt::CaseInsensitive) == 0) return i;
      if (firstSymbol < 0) firstSymbol = i;
    }
    if (firstSymbol >= 0) return firstSymbol;
    // With an empty list the result is -1, which leaves the combo without a selection.
    return fonts->count() > 0 ? 0 : -1;
  }

  // The record is reset first and then loaded into the controls. In the other order they would go
  // on showing the old values, and a later save would put those back.
  void ResetAll() {
    ResetAllPreferences(record_);
    if (auto* sheet = dynamic_cast<CFGTDialog*>(window())) (void)sheet->UpdateAndApply(false);  // loading refuses nothing
  }
};

// The default case stands for the System page; the only caller passes kinds from 0 up to
// kPreferencesPageCount - 1.
FGTPropPage* NewPage(PreferencesSheetRecord* record, int kind) {
  switch (kind) {
    case kPreferencesUnits: return new PrefUnitPage(record);
    case kPreferencesColor: return new PrefColorPage(record);
    case kPreferencesText: return new PrefTextPage(record);
    case kPreferencesExport: return new PrefExportPage(record);
    case kPreferencesSampling: return new PrefSamplePage(record);
    default: return new PrefSystemPage(record);
  }
}

}  // namespace

// The pages hand this function to their base class as the map from values to controls. An index in
// range can still give 0, as System's value 5 does. The table has 12 columns, so no page kind may
// count more values than that.
int PreferenceControlId(int pageKind, int valueIndex) {
  if (pageKind < 0 || pageKind >= kPreferencesPageCount || valueIndex < 0 ||
      valueIndex >= PreferencesPageControlCount(pageKind)) {
    return 0;
  }
  return kControlIds[pageKind][valueIndex];
}

PreferencesSheet::PreferencesSheet(PreferencesSheetRecord* record, DialogApply<PreferencesSheetRecord> apply)
    : CFGTPropSheet("Preferences", BindDialogApply(record, apply), false), record_(record) {
  for (int kind = 0; kind < kPreferencesPageCount; ++kind) {
    // A page without a record is left out and later ones move up, so a position in the sheet
    // equals the page kind only if no earlier page is missing.
    if (record->pages[kind] == nullptr) continue;
    AddPageWithHelp(NewPage(record, kind), kPages[kind].title, kPages[kind].pageId);
  }
  // Must follow the loop, since the page to show has to exist. The number is a position in the
  // sheet, the same thing RememberPage stores.
  SetCurrentPage(record->page);
}

void PreferencesSheet::ShowScope() {
  for (int i = 0; i < PageCount(); ++i) {
    if (auto* page = dynamic_cast<PreferencesPageBase*>(Page(i))) page->ShowScope();
  }
}

void PreferencesSheet::RememberPage() { record_->page = CurrentPageIndex(); }

// The page is noted before the base class ends the dialog. Cancel does the same, so the page shown
// last is kept even when the changes are not.
void PreferencesSheet::accept() {
  RememberPage();
  CFGTPropSheet::accept();
}

void PreferencesSheet::reject() {
  RememberPage();
  CFGTPropSheet::reject();
}
