// The pages of an action button's own settings (Hide/Show, Move, Scroll, Link, Presentation), and, for
// the Properties sheet, its Iteration and Parameter pages.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>

#include "core/model/graph/object_labels.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/sketch_record.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/popup_menu_button.h"
#include "shell/dialogs/properties_page_classes.h"
#include "shell/dialogs/smart_edit.h"

namespace {

// A missing control, or one that is not a button, counts as unchecked. Check boxes and radio
// buttons both work, since both derive from QAbstractButton.
bool IsChecked(const QWidget* page, int id) {
  const auto* button = qobject_cast<const QAbstractButton*>(FindDialogControl(page, id));
  return button != nullptr && button->isChecked();
}

// An id the page does not have is skipped, so callers need not know which controls were built.
void ShowControl(const QWidget* page, int id, bool shown) {
  if (QWidget* control = FindDialogControl(page, id)) control->setVisible(shown);
}

// The page is the connection's context object, so Qt drops the connection when the page is
// destroyed and an action that captured the page cannot run afterwards. The control must already
// exist when this is called, or nothing is connected.
void OnClick(QWidget* page, int id, const std::function<void()>& action) {
  if (auto* button = qobject_cast<QAbstractButton*>(FindDialogControl(page, id))) {
    QObject::connect(button, &QAbstractButton::clicked, page, action);
  }
}

// Hide/Show page: what the button does, and whether shown objects are selected or fade in.
class PropHideShowButtonPage : public PropertiesPage {
 public:
  PropHideShowButtonPage(DialogValue* values, CPropDlg* sheet) : PropertiesPage(kHideShowPage, values, sheet) {
    auto* layout = new QVBoxLayout(this);
    constexpr const char* kActions[] = {"Always &Show Objects", "Always &Hide Objects",
                                        "&Toggle Between Hide and Show"};
    layout->addWidget(RadioRun("Action", 1266, kActions, 3));
    layout->addWidget(Check("Select &Objects After Showing", 1129));
    layout->addWidget(Check("&Fade Objects In or Out", 1159));
    layout->addStretch();
    // Any of the three actions can change whether selecting makes sense, so each click evaluates
    // it again.
    for (int id = 1266; id <= 1268; ++id) OnClick(this, id, [this] { FollowAction(); });
  }

  bool ExchangeValues(bool save) override {
    const bool ok = PropertiesPage::ExchangeValues(save);
    // Checking a button from code sends no clicked signal, so loading has to bring the check box
    // up to date itself.
    FollowAction();
    return ok;
  }

 private:
  // Selecting after showing needs a button that shows.
  void FollowAction() {
    if (QWidget* select = FindDialogControl(this, 1129)) {
      // Buttons 1266 and 1268 show objects, always or in turn. With 1267, always hide, the check
      // box is grayed but its check mark is left as it was.
      select->setEnabled(IsChecked(this, 1266) || IsChecked(this, 1268));
    }
  }
};

// Move page: the speed, and what happens when the destination moves after starting.
class PropMoveButtonPage : public PropertiesPage {
 public:
  PropMoveButtonPage(DialogValue* values, CPropDlg* sheet) : PropertiesPage(kMovePage, values, sheet) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    speed_ = new QComboBox(this);
    // The order is fixed: FollowSpeed recognizes "instant" by its index, 3.
    speed_->addItems({"slow", "medium", "fast", "instant"});
    SetControlId(speed_, 1130);
    form->addRow("&Speed:", speed_);
    layout->addLayout(form);
    constexpr const char* kDestinations[] = {"&Follow Moving Destination", "&Move Toward Initial Destination"};
    layout->addWidget(RadioRun("If the destination moves after starting", 1266, kDestinations, 2));
    layout->addStretch();
    connect(speed_, &QComboBox::currentIndexChanged, this, [this] { FollowSpeed(); });
  }

  bool ExchangeValues(bool save) override {
    const bool ok = PropertiesPage::ExchangeValues(save);
    // Qt sends currentIndexChanged for changes made by code too, but not when the index stays the
    // same. The explicit call covers a load that leaves the speed where it was.
    FollowSpeed();
    return ok;
  }

 private:
  // A move at once has no destination to follow.
  void FollowSpeed() {
    const bool instant = speed_->currentIndex() == 3;
    // The two destination buttons are only disabled, so the choice made earlier is still there
    // when a slower speed is picked.
    for (int id : {1266, 1267}) {
      if (QWidget* control = FindDialogControl(this, id)) control->setEnabled(!instant);
    }
  }

  QComboBox* speed_;
};

// Scroll page: where the point is scrolled to.
class PropButtonPage : public PropertiesPage {
 public:
  PropButtonPage(DialogValue* values, CPropDlg* sheet) : PropertiesPage(kScrollPage, values, sheet) {
    auto* layout = new QVBoxLayout(this);
    constexpr const char* kPlaces[] = {"&Top Left of Window", "&Center of Window"};
    // The two places take ids 1145 and 1146. Neither affects another control, so the page needs no
    // ExchangeValues of its own.
    layout->addWidget(RadioRun("Scroll the point to", 1145, kPlaces, 2));
    layout->addStretch();
  }
};

// "(None)" needs data of its own, because an item without data is treated like a dismissed menu.
// ChooseButton turns this number into 0, so real button numbers must stay below it.
constexpr int kNoChoice = 9999;
constexpr int kPageCaptionBytes = 40;

// Qt reads a single ampersand in a menu or button text as a mnemonic mark, so Q&A has to be passed
// as Q&&A to appear as written.
QString Ampersands(QString text) { return text.replace('&', "&&"); }

// A page's name as its menu item and button show it: its own name, else its number.
QString PageCaption(SketchRecord* page, int number) {
  // The number is used only for a page without a name: page 3 then shows as "Page 3". A null page,
  // which is what a failed lookup gives, shows as missing.
  if (page == nullptr) return "(Missing)";
  if (page->name == nullptr || page->name[0] == '\0') return QString("Page %1").arg(number);
  // The name is cut before its ampersands are doubled, so the doubling neither uses up the 40
  // bytes nor gets split by the cut.
  return Ampersands(CoreText(QByteArray(page->name).left(kPageCaptionBytes).constData()));
}

// Link page: a page of the document (and a button on it) or an address.
class PropLinkButtonPage : public PropertiesPage {
 public:
  PropLinkButtonPage(DialogValue* values, CPropDlg* sheet) : PropertiesPage(kLinkPage, values, sheet) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    toPage_ = Radio("&Page:", 1203);
    toAddress_ = Radio("&URL", 1204);
    pageButton_ = new PopupMenuButton(QString(), 1213, this);
    pageButton_->SetChoiceHandler([this](int command) { OnPopupChoice(command); });
    targetButton_ = new PopupMenuButton(QString(), 1214, this);
    targetButton_->SetChoiceHandler([this](int command) { OnPopupChoice(command); });
    address_ = new QLineEdit(this);
    SetControlId(address_, 1153);
    grid->addWidget(toPage_, 0, 0);
    grid->addWidget(pageButton_, 0, 1);
    grid->addWidget(Static("Button:", 1364), 1, 0, Qt::AlignRight);
    grid->addWidget(targetButton_, 1, 1);
    grid->addWidget(toAddress_, 2, 0);
    grid->addWidget(address_, 2, 1);
    layout->addLayout(grid);
    layout->addWidget(Static("This document has only one page.", 1212));
    layout->addStretch();
    connect(toPage_, &QRadioButton::clicked, this, [this] { FollowKind(false); });
    connect(toAddress_, &QRadioButton::clicked, this, [this] { FollowKind(true); });
    // In a one-page document the address field is open even while the URL button is unchecked. The
    // first character typed then selects the URL button; later ones return at once.
    connect(address_, &QLineEdit::textEdited, this, [this] {
      if (toAddress_->isChecked()) return;
      toAddress_->setChecked(true);
      // Calling setChecked sends no clicked signal, so the handler connected to the button does
      // not run and the fields must be switched here.
      FollowKind(true);
      (void)ExchangeValues(true);  // the text is taken when the sheet closes
    });
    ShowPageCount();
  }

  bool ExchangeValues(bool save) override {
    if (save) {
      // The menu choices live in page_ and button_ rather than in an edit field, so they are put
      // into the record before the base class saves.
      Values()[kLinkPagePage].value.integer = page_;
      Values()[kLinkPageButton].value.integer = button_;
    }
    const bool ok = PropertiesPage::ExchangeValues(save);
    if (!save) {
      // The page must be set first, because ShowLinkTarget looks the button up on page_. The other
      // order would search the previously shown page.
      page_ = static_cast<int>(Values()[kLinkPagePage].value.integer);
      pageButton_->setText(PageCaption(LinkablePage(page_), page_));
      ShowLinkTarget(static_cast<int>(Values()[kLinkPageButton].value.integer));
    }
    // The address field is opened for an address link, and also in a one-page document whatever
    // kind the record holds, as nothing else could be chosen there.
    FollowKind(Values()[kLinkPageKind].value.integer == 1 || SinglePage());
    ShowPageCount();
    return ok;
  }

  void OnPopupChoice(int command) {
    if (command == kPopupButtonCommandBase + 1213) ChoosePage();
    if (command == kPopupButtonCommandBase + 1214) ChooseButton();
  }

 private:
  // Pages are numbered from 1, so having no page 2 means that the document has one page.
  bool SinglePage() const { return LinkablePage(2) == nullptr; }

  // A one-page document links only to addresses.
  void ShowPageCount() {
    const bool single = SinglePage();
    for (int id : {1213, 1214, 1364}) {
      if (QWidget* control = FindDialogControl(this, id)) control->setVisible(!single);
    }
    ShowControl(this, 1212, single);
    // The page choice is only disabled here. No code in this class enables it again.
    if (single) toPage_->setEnabled(false);
  }

  void FollowKind(bool toAddress) {
    address_->setEnabled(toAddress);
    pageButton_->setEnabled(!toAddress);
    targetButton_->setEnabled(!toAddress);
  }

  // When the number finds no button on the page, button_ becomes 0 and the caption "(None)". The
  // next save then writes 0, so a stale number is not kept.
  void ShowLinkTarget(int number) {
    ObjectRecord* target = LinkableButton(LinkablePage(page_), number);
    button_ = target != nullptr ? number : 0;
    targetButton_->setText(target != nullptr ? Ampersands(CoreText(GetLabelText(target, kLabelOnShow, nullptr)))
                                             : "(None)");
  }

  // Every page but the one being edited.
  void ChoosePage() {
    QMenu menu(this);
    // The grayed entry tells why the button reads "(Missing)". It has no data, so it could not
    // count as a choice.
    if (page_ == 0) menu.addAction("(Missing)")->setEnabled(false);
    for (int number = 1; SketchRecord* page = LinkablePage(number); ++number) {
      // Skipping the page still advances the number, so items keep real page numbers: while page 2
      // of 3 is edited, the menu offers 1 and 3.
      if (page == CurrentSketch) continue;
      menu.addAction(PageCaption(page, number))->setData(number);
    }
    QAction* chosen = menu.exec(QCursor::pos());
    // Choosing the page already linked to returns here, which keeps its target button.
    if (chosen == nullptr || !chosen->data().isValid() || chosen->data().toInt() == page_) return;
    page_ = chosen->data().toInt();
    pageButton_->setText(PageCaption(LinkablePage(page_), page_));
    // The old button number belonged to the previous page and could name an unrelated button on
    // this one, so the target goes back to none.
    ShowLinkTarget(0);
  }

  void ChooseButton() {
    SketchRecord* page = LinkablePage(page_);
    QMenu menu(this);
    menu.addAction("(None)")->setData(kNoChoice);
    // Buttons count from 1, which leaves 0 free to mean no target.
    for (int number = 1; number <= LinkableButtonCount(page); ++number) {
      menu.addAction(Ampersands(CoreText(GetLabelText(LinkableButton(page, number), kLabelOnShow, nullptr))))
          ->setData(number);
    }
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == nullptr || !chosen->data().isValid()) return;
    // Unlike page choices, "(None)" is a real choice and carries kNoChoice. It is mapped to 0
    // here, while a dismissed menu has already returned and left the target alone.
    ShowLinkTarget(chosen->data().toInt() == kNoChoice ? 0 : chosen->data().toInt());
  }

  QRadioButton* toPage_;
  QRadioButton* toAddress_;
  PopupMenuButton* pageButton_;
  PopupMenuButton* targetButton_;
  QLineEdit* address_;
  // Zero in either field means nothing is chosen. The first load replaces both.
  int page_ = 0;
  int button_ = 0;
};

// Presentation page: together or one after another, what happens before starting, and when a
// presentation of actions together stops.
class PropPresentButtonPage : public PropertiesPage {
 public:
  PropPresentButtonPage(DialogValue* values, CPropDlg* sheet) : PropertiesPage(kPresentationPage, values, sheet) {
    auto* layout = new QVBoxLayout(this);
    constexpr const char* kWays[] = {"Simultaneously", "Sequentially"};
    layout->addWidget(RadioRun("Present Actions", 1305, kWays, 2));
    auto* before = new QGroupBox("Before Starting", this);
    auto* beforeColumn = new QVBoxLayout(before);
    beforeColumn->addWidget(Check("Deselect All Objects", 1160));
    beforeColumn->addWidget(Check("Stop Any Motions", 1159));
    beforeColumn->addWidget(Check("Erase Any Traces", 1161));
    layout->addWidget(before);

    auto* stop = new QGroupBox("Stop After", this);
    SetControlId(stop, 1335);
    auto* stopGrid = new QGridLayout(stop);
    constexpr const char* kStops[] = {"Last Action Stops", "First Action Stops", "Elapsed Time"};
    // These buttons go into a grid instead of through RadioRun so that the third row can also hold
    // the time field and its unit. They share the stop box as parent, which makes them exclusive
    // among themselves.
    for (int i = 0; i < 3; ++i) {
      auto* button = new QRadioButton(kStops[i], stop);
      SetControlId(button, 1266 + i);
      stopGrid->addWidget(button, i, 0);
    }
    // This repeats the steps of NumberEdit with the box as the field's parent instead of the page.
    auto* elapsed = new SmartEdit(nullptr, false, stop);
    elapsed->SetSymbolFont(true);
    SetControlId(elapsed, 1252);
    stopGrid->addWidget(elapsed, 2, 1);
    auto* seconds = new QLabel("seconds", stop);
    SetControlId(seconds, 1336);
    stopGrid->addWidget(seconds, 2, 2);
    layout->addWidget(stop);

    auto* pause = new QGroupBox("Pause Between Actions", this);
    SetControlId(pause, 1333);
    auto* pauseRow = new QHBoxLayout(pause);
    auto* pauseEdit = new SmartEdit(nullptr, false, pause);
    pauseEdit->SetSymbolFont(true);
    SetControlId(pauseEdit, 1253);
    pauseRow->addWidget(pauseEdit);
    auto* pauseUnit = new QLabel("seconds", pause);
    SetControlId(pauseUnit, 1334);
    pauseRow->addWidget(pauseUnit);
    layout->addWidget(pause);
    layout->addWidget(Static("This button presents a single action.", 1337));
    layout->addStretch();
    for (int id : {1305, 1306, 1266, 1267, 1268}) {
      OnClick(this, id, [this] {
        // UpdateEnabling reads the record, not the buttons, so a click has to be saved before the
        // page can follow it. Loading after a refused save would overwrite what the user typed, so
        // it is skipped.
        if (ExchangeValues(true)) (void)ExchangeValues(false);  // a refused value keeps the page as it is
      });
    }
  }

  bool ExchangeValues(bool save) override {
    const bool ok = PropertiesPage::ExchangeValues(save);
    UpdateEnabling();
    return ok;
  }

 private:
  void UpdateEnabling() {
    // Value 0 is 1 for a sequence. A sequence shows the pause group and hides the stop group;
    // acting together does the reverse.
    const bool sequential = Values()[0].value.integer == 1;
    ShowControl(this, 1333, sequential);
    ShowControl(this, 1253, sequential);
    ShowControl(this, 1334, sequential);
    ShowControl(this, 1335, !sequential);
    for (int id = 1266; id <= 1268; ++id) ShowControl(this, id, !sequential);
    // The time field needs both conditions. With stop choice 2 it shows for actions together and
    // hides for a sequence. The choice itself is not changed here, so the field returns when the
    // user switches back.
    const bool elapsed = !sequential && Values()[4].value.integer == 2;
    ShowControl(this, 1252, elapsed);
    ShowControl(this, 1336, elapsed);
    // The enabled flag of the first value tells whether there are several actions. Without it,
    // "Last Action Stops" is grayed and the line about a single action appears.
    const bool several = (Values()[0].flags & kDialogValueEnabled) != 0;
    if (QWidget* last = FindDialogControl(this, 1266)) last->setEnabled(several);
    ShowControl(this, 1337, !several);
  }
};

// Iteration page: how many iterations, whether all show, and where iterated points on paths go;
// every change shows in the sketch at once.
class PropIterationPage : public PropertiesPage {
 public:
  PropIterationPage(DialogValue* values, CPropDlg* sheet) : PropertiesPage(kIterationPage, values, sheet) {
    auto* layout = new QVBoxLayout(this);
    auto* depthRow = new QFormLayout;
    depth_ = new QLineEdit(this);
    SetControlId(depth_, 1281);
    depthRow->addRow("&Number of Iterations:", depth_);
    layout->addLayout(depthRow);
    constexpr const char* kDisplays[] = {"Full &Orbit (All Iterations)", "&Final Iteration Only"};
    layout->addWidget(RadioRun("Display", 1266, kDisplays, 2));
    places_ = new QGroupBox("Iterated Points on Paths Go", this);
    SetControlId(places_, 1296);
    auto* column = new QVBoxLayout(places_);
    constexpr const char* kPlaces[] = {"To Same Locations Relative to Original",
                                       "To Random Locations on Iterated Paths"};
    for (int i = 0; i < 2; ++i) {
      auto* button = new QRadioButton(kPlaces[i], places_);
      SetControlId(button, 1294 + i);
      column->addWidget(button);
    }
    randomize_ = new QPushButton("Randomize Now", places_);
    SetControlId(randomize_, 1297);
    column->addWidget(randomize_);
    layout->addWidget(places_);
    layout->addStretch();
    // A count is applied as soon as it is one the rule can take; the rest waits for OK to be told.
    connect(depth_, &QLineEdit::textEdited, this, [this] {
      bool number = false;
      // Text that is not a whole number, an empty field included, clears the flag and applies
      // nothing. With a range of 3 to 50, typing 12 passes through 1, which is not applied, and
      // then 12, which is.
      const int depth = depth_->text().toInt(&number);
      const DialogValue& value = Values()[kIterationPageDepth];
      if (number && depth >= value.minimum && depth <= value.limit) SaveAndApply();
    });
    OnClick(this, 1266, [this] { SaveAndApply(); });
    OnClick(this, 1267, [this] { SaveAndApply(); });
    OnClick(this, 1294, [this] { ChoosePlaces(0); });
    OnClick(this, 1295, [this] { ChoosePlaces(1); });
    connect(randomize_, &QPushButton::clicked, this, [this] {
      // The request has to be in the record before SaveAndApply, which passes the values on as
      // they stand at that moment.
      Values()[kIterationPageRandomize].value.integer = 1;
      SaveAndApply();
    });
  }

  bool ExchangeValues(bool save) override {
    const bool ok = PropertiesPage::ExchangeValues(save);
    // The group about points on paths shows only when both the choice and the randomize request
    // are marked as shown. If either is not, the whole box is hidden, button included.
    const bool places = (Values()[kIterationPageRandom].flags & kDialogValueShown) != 0 &&
                        (Values()[kIterationPageRandomize].flags & kDialogValueShown) != 0;
    places_->setVisible(places);
    randomize_->setEnabled(Values()[kIterationPageRandom].value.integer == 1);
    return ok;
  }

 private:
  // The choice is written straight into the record, and the button is enabled at once instead of
  // waiting for the next exchange. Randomizing is offered only for random locations, value 1.
  void ChoosePlaces(int random) {
    Values()[kIterationPageRandom].value.integer = random;
    randomize_->setEnabled(random == 1);
    SaveAndApply();
  }

  QLineEdit* depth_;
  QGroupBox* places_;
  QPushButton* randomize_;
};

// Parameter page: the domain, the pace of its animation, its keyboard step, and whether new
// animations change it continuously or in steps.
class PropParameterPage : public PropertiesPage {
 public:
  PropParameterPage(DialogValue* values, CPropDlg* sheet) : PropertiesPage(kParameterPage, values, sheet) {
    auto* layout = new QVBoxLayout(this);
    auto* domain = new QHBoxLayout;
    // The fixed words are plain labels without ids. Only the words between the two pace fields
    // change, so that label is kept in per_.
    domain->addWidget(new QLabel("Domain:", this));
    domain->addWidget(NumberEdit(1253));
    domain->addWidget(new QLabel("to", this));
    domain->addWidget(NumberEdit(1254));
    layout->addLayout(domain);
    constexpr const char* kWays[] = {"Continuously", "Discretely"};
    layout->addWidget(RadioRun("Animate", 1266, kWays, 2));
    auto* pace = new QHBoxLayout;
    pace->addWidget(new QLabel("By:", this));
    pace->addWidget(NumberEdit(1307));
    per_ = Static("units per", 1308);
    pace->addWidget(per_);
    pace->addWidget(NumberEdit(1257));
    pace->addWidget(new QLabel("sec", this));
    layout->addLayout(pace);
    auto* keys = new QFormLayout;
    keys->addRow("Keyboard (+/-) Adjustments:", NumberEdit(1258));
    layout->addLayout(keys);
    layout->addStretch();
    // The wording follows the way of animating: the row reads "units per ... sec" for continuous
    // change and "units each ... sec" for steps.
    OnClick(this, 1266, [this] { per_->setText("units per"); });
    OnClick(this, 1267, [this] { per_->setText("units each"); });
  }

  bool ExchangeValues(bool save) override {
    const bool ok = PropertiesPage::ExchangeValues(save);
    // Loading sets the button without a click, so the wording is taken from the record. When
    // saving, the click handlers have already set it.
    if (!save) per_->setText(Values()[5].value.integer == 0 ? "units per" : "units each");
    return ok;
  }

 private:
  QLabel* per_;
};

}  // namespace

// Like the makers for the other pages, these hand a new object to the caller and keep nothing.
// They are reached by position in kPageMakers, so what matters there is the function's place, not
// its class's name: the scroll page, for one, is PropButtonPage.
FGTPropPage* NewHideShowPage(DialogValue* values, CPropDlg* sheet) { return new PropHideShowButtonPage(values, sheet); }
FGTPropPage* NewMovePage(DialogValue* values, CPropDlg* sheet) { return new PropMoveButtonPage(values, sheet); }
FGTPropPage* NewScrollPage(DialogValue* values, CPropDlg* sheet) { return new PropButtonPage(values, sheet); }
FGTPropPage* NewLinkPage(DialogValue* values, CPropDlg* sheet) { return new PropLinkButtonPage(values, sheet); }
FGTPropPage* NewPresentationPage(DialogValue* values, CPropDlg* sheet) {
  return new PropPresentButtonPage(values, sheet);
}
FGTPropPage* NewIterationPage(DialogValue* values, CPropDlg* sheet) { return new PropIterationPage(values, sheet); }
FGTPropPage* NewParameterPage(DialogValue* values, CPropDlg* sheet) { return new PropParameterPage(values, sheet); }
