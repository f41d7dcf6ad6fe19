// Scroll and link buttons pressed in the running program: the press goes through the core's
// button actions to the active view and to the platform's link opener (whose desktop side is a
// recording double here).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUrl>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/foundation/memory.h"
#include "core/model/graph/object_creation.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/deadlines.h"
#include "core/tools/buttons/button_actions.h"
#include "platform/services/links.h"
#include "shell/document/document_view.h"
#include "shell/document/scribble_doc.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/test_constructions.h"

namespace {

// The openers are plain functions with no context argument, so they reach the test's list through
// this pointer. It must point to a live vector for as long as kRecording is installed, since the
// recorders use it without a null check.
std::vector<std::string>* Opened = nullptr;
// Each recorder puts its own prefix before the text, so a comparison checks which opener was
// called as well as what it was given. Returning true reports that the link was opened.
bool RecordUrl(const char* url) {
  Opened->push_back(std::string("url ") + url);
  return true;
}
bool RecordDocument(const char* path) {
  Opened->push_back(std::string("document ") + path);
  return true;
}
bool RecordOwn(const char* address) {
  Opened->push_back(std::string("own ") + address);
  return true;
}
// The three functions have the same signature, so swapping two of them would still compile and
// only show up as wrong prefixes.
constexpr LinkOpeners kRecording{RecordUrl, RecordDocument, RecordOwn};

class ButtonServices : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(program_.Start(), CFGTApp::StartResult::kStarted);
    document_ = OpenScribbleDocs().at(0);
    // ConstructObject is given no sketch and the tests read CurrentSketch, so the document's
    // sketch is made current before any test body runs.
    SetCurrentSketch(document_->GetSketch(), nullptr);
    view_ = document_->GetActiveView();
    ASSERT_NE(view_, nullptr);
  }
  // Runs before program_ is destroyed with the fixture, so the current sketch is let go while the
  // program still exists.
  void TearDown() override { SetCurrentSketch(nullptr, nullptr); }

  // Builds a button in the current sketch. A null target leaves the target list empty, as for link
  // buttons, and a null address leaves linkAddress zeroed.
  static ObjectRecord* Button(std::int32_t action, std::uint16_t parameter, ObjectRecord* target,
                              const char* address = nullptr) {
    ButtonAttributes attributes{};
    attributes.action = action;
    attributes.parameter = parameter;
    attributes.faceLeft = 10;
    attributes.faceTop = 10;
    if (address != nullptr) {
      // The copy is made in core memory, with one byte beyond strlen for the terminator.
      attributes.linkAddress = static_cast<char*>(AllocCoreMemory(std::strlen(address) + 1, 0));
      std::strcpy(attributes.linkAddress, address);
    }
    PointerList targets = 0;
    if (target != nullptr) PointerListAppend(&targets, target);
    CreationOptions options;
    // Some tests build several buttons in one sketch, two of them with the same link address, and
    // each call is meant to give an object of its own.
    options.allowReuse = false;
    return ConstructObject(ActionButtonConstruction, &attributes, targets, 0, options).object;
  }

  RunningProgram program_;
  CScribbleDoc* document_ = nullptr;
  DocumentView* view_ = nullptr;
};

TEST_F(ButtonServices, AScrollButtonMovesTheActiveViewToItsTarget) {
  const ShortRect before = view_->VisibleSketchArea();
  // The size is taken before any scrolling and used again for the centred case, which relies on
  // scrolling to move the area without resizing it.
  const std::int32_t width = before.right - before.left;
  const std::int32_t height = before.bottom - before.top;
  ObjectRecord* target = FreePoint(before.left + 900, before.top + 700);
  // With parameter 0 the target ends up at the top left corner of the visible area. The checks
  // follow directly, so the whole scroll must be finished when RunActionButton returns.
  ASSERT_EQ(RunActionButton(Button(kButtonScroll, 0, target)), kResultSuccess);
  ShortRect after = view_->VisibleSketchArea();
  EXPECT_EQ(after.left, before.left + 900);
  EXPECT_EQ(after.top, before.top + 700);
  // The sketch keeps its own copy of the visible area, which has to agree with the view's.
  EXPECT_EQ(CurrentSketch->visibleArea.left, after.left);

  // Centring puts the target in the middle of the window.
  ObjectRecord* centre = FreePoint(after.left - 400, after.top - 300);
  ASSERT_EQ(RunActionButton(Button(kButtonScroll, 1, centre)), kResultSuccess);
  after = view_->VisibleSketchArea();
  // The target is at before.left + 900 - 400, and half the window lies to its left. With a width
  // of 600 the new left edge is before.left + 500 - 300 = before.left + 200.
  EXPECT_EQ(after.left, before.left + 900 - 400 - width / 2);
  EXPECT_EQ(after.top, before.top + 700 - 300 - height / 2);
}

// Each step of a scroll runs the sketch's tick only when it is due: while a motion runs and its
// tick waits, the view moves all the same, every step of the way.
TEST_F(ButtonServices, AScrollButtonMovesTheViewWhileTheTickOfARunningMotionWaits) {
  const ShortRect before = view_->VisibleSketchArea();
  ObjectRecord* wanderer = FreePoint(before.left + 50, before.top + 50);
  ASSERT_EQ(RunActionButton(Button(kButtonAnimate, 0, wanderer)), kResultSuccess);
  SketchTickTask& tick = CurrentSketch->tick;
  ASSERT_NE(tick.task.active, 0);
  // Moves the next tick far ahead, so that no step of the scroll can find it due. The count is
  // read afterwards, which makes an unchanged count proof that the scroll did not force a tick.
  DeadlineStart(&tick.stepDeadline, 60000);
  const std::uint32_t ticks = tick.tickCount;
  ObjectRecord* target = FreePoint(before.left + 900, before.top + 700);
  ASSERT_EQ(RunActionButton(Button(kButtonScroll, 0, target)), kResultSuccess);
  EXPECT_EQ(tick.tickCount, ticks) << "no step found the tick due";
  const ShortRect after = view_->VisibleSketchArea();
  EXPECT_EQ(after.left, before.left + 900);
  EXPECT_EQ(after.top, before.top + 700);
  EXPECT_EQ(CurrentSketch->visibleArea.left, after.left);
  // Ends the artificial wait by making the tick due now.
  tick.stepDeadline = CurrentTickCount();
}

TEST_F(ButtonServices, ALinkButtonReachesTheLinkOpenerOnlyWhenThePolicyAllows) {
  TemporaryFolder folder;
  // The space in the folder name makes the expected URLs depend on percent-encoding: it must
  // appear as %20 in a URL but stay a space in a document path.
  const std::filesystem::path place = folder.Path() / "with space";
  std::filesystem::create_directories(place / "help");
  std::ofstream(place / "help" / "page.html") << "<p>help</p>";
  std::ofstream(place / "other.fgt") << "x";
  SetHelpFolder((place / "help").string().c_str());
  std::vector<std::string> opened;
  Opened = &opened;
  const LinkOpeners* previous = SetLinkOpeners(&kRecording);
  const std::string placeUrl = "file://" + QUrl::toPercentEncoding(QString::fromStdString(place.string()), "/").toStdString();
  const std::string applicationFolder =
      "url file://" + QUrl::toPercentEncoding(QCoreApplication::applicationDirPath(), "/").toStdString() + "/";

  const struct {
    const char* address;
    bool saved;
    ResultCode result;
    std::string opened;  // empty: nothing reaches the opener
  } cases[] = {
      {"https://example.org/page?a=1", false, kResultSuccess, "url https://example.org/page?a=1"},
      {"help://page.html", false, kResultSuccess, "url " + placeUrl + "/help/page.html"},
      {"sketchapp://", false, kResultSuccess, applicationFolder},
      {"sketchdoc://other.fgt", false, kLinkDocumentUnsaved, ""},
      {"sketchdoc://other.fgt", true, kResultSuccess, "document " + (place / "other.fgt").string()},
      {"help://../other.fgt", false, kLinkCannotBeOpened, ""},
      {"file:///bin/sh", false, kLinkCannotBeOpened, ""},
      {"javascript:alert(1)", false, kLinkCannotBeOpened, ""},
      {"https://x.org/\" & calc", false, kLinkCannotBeOpened, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.address);
    // A sketchdoc address is resolved against the folder of the document's path. Only the name
    // this.fgt is set, no such file is written, and an empty path makes the document count as
    // unsaved.
    document_->SetPathName(test.saved ? QString::fromStdString((place / "this.fgt").string()) : QString(), false);
    opened.clear();
    EXPECT_EQ(RunActionButton(Button(kButtonLinkToAddress, 0, nullptr, test.address)), test.result);
    if (test.opened.empty()) {
      EXPECT_TRUE(opened.empty());
    } else {
      // Comparing with a one-element list also fails if a link is opened twice.
      EXPECT_EQ(opened, std::vector<std::string>{test.opened});
    }
  }
  // The openers and the help folder outlive this test, so they are put back before the local
  // vector goes. The loop uses EXPECT rather than ASSERT, so a failing case still reaches these
  // lines.
  document_->SetPathName(QString(), false);
  SetLinkOpeners(previous);
  SetHelpFolder(nullptr);
  Opened = nullptr;
}

}  // namespace
