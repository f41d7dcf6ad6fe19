// Action buttons and pictures under the arrow in the running program: a press on a button's face
// runs it on the release (only while the mouse is still on the face), a press on its strip drags
// it, and a selected picture's corner handle resizes the picture.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/foundation/memory.h"
#include "core/foundation/result_code.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/pictures.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/status_prompt.h"
#include "core/tools/buttons/button_actions.h"
#include "core/tools/commands/key_entry.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "platform/services/links.h"
#include "shell/framework/frames.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/sample_files.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/program_constructions.h"

namespace {

// The midpoint in whole units, with the sums done in int and only the result narrowed to 16 bits.
// An odd sum is cut toward zero: edges at 100 and 181 give 140.
ShortPoint Centre(const ShortRect& r) {
  return ShortPoint{static_cast<std::int16_t>((r.left + r.right) / 2), static_cast<std::int16_t>((r.top + r.bottom) / 2)};
}

// A started program showing a sketch file that holds a button and a point. The view is declared
// after the program, so it is destroyed first. Both object pointers stay null when the page has no
// such object, so tests check them before use.
struct ButtonPage {
  RunningProgram program;
  std::unique_ptr<SketchViewDriver> view;
  ObjectRecord* point = nullptr;
  ObjectRecord* button = nullptr;

  // Tests that pass no address count on a Hide button whose point is shown; those that pass one
  // count on a link button. A constructor cannot use the ASSERT macros, so a failed start is only
  // recorded here.
  explicit ButtonPage(const char* address = nullptr) {
    // The file has to be written before Start, which is given its path.
    const std::string path = program.folder.PathOf("button.fgt");
    WriteButtonSketchFile(path, address);
    EXPECT_EQ(program.Start({path}), CFGTApp::StartResult::kStarted);
    view = std::make_unique<SketchViewDriver>(program);
    // With several buttons or points on the page the last of each would be kept.
    for (ObjectRecord* object : view->PageObjects()) {
      if (IsActionButton(object)) button = object;
      if (object->objectClass == kPointClass) point = object;
    }
    view->ChooseTool(kToolTranslateArrow);
  }

  // Reads the bounds at each call, so it follows a button that has moved. Tests that need a fixed
  // spot keep the result in a local.
  ShortPoint FaceCentre() const { return Centre(button->bounds); }
};

TEST(ButtonsInTheView, AClickOnAHideShowButtonHidesThenShowsItsTarget) {
  ButtonPage page;
  ASSERT_NE(page.button, nullptr);
  ASSERT_NE(page.point, nullptr);
  // Bounds that are still empty would give a centre that is not on any face, and the presses below
  // would miss without saying why.
  ASSERT_GT(page.button->bounds.right - page.button->bounds.left, 10) << "the face was laid out";
  const ShortPoint face = page.FaceCentre();

  // The press and the release are sent apart so that the state between them can be checked: the
  // button is held and pressed, but its target is untouched.
  page.view->Press(face);
  EXPECT_EQ(GetDragState(nullptr), kDragStateButton);
  EXPECT_TRUE(IsButtonPressed(page.button)) << "the face shows pressed while held";
  EXPECT_EQ(page.point->hidden, kShown) << "nothing runs before the release";
  page.view->Release(face);
  EXPECT_FALSE(IsButtonPressed(page.button));
  EXPECT_NE(page.point->hidden, kShown);
  EXPECT_EQ(ButtonData(page.button)->action, kButtonShow) << "the toggle turned it into a Show button";

  // The second click reuses the spot measured before the first, so the face has to cover it still
  // after turning from Hide to Show. The run then turns it back to Hide.
  page.view->Click(face);
  PumpEvents(20);
  EXPECT_EQ(page.point->hidden, kShown);
  EXPECT_EQ(ButtonData(page.button)->action, kButtonHide);
  EXPECT_TRUE(page.program.alerts.Alerts().empty());
}

TEST(ButtonsInTheView, TheStatusLineSaysWhatAPressOnTheFaceDoes) {
  ButtonPage page;
  ASSERT_NE(page.button, nullptr);
  // The pointer starts as null and null becomes an empty text, because a std::string may not be
  // built from a null pointer. No prompt therefore compares equal to "".
  const auto prompt = [] {
    const char* text = nullptr;
    GetStatusPromptText(&text);
    return std::string(text != nullptr ? text : "");
  };
  page.view->Move(page.FaceCentre());
  EXPECT_EQ(prompt(), "Press to perform this action");
  EXPECT_EQ(CursorKind, kCursorActionButton);
  // Leaving the button must undo both effects of entering it: the prompt is emptied and the cursor
  // returns to the pointer.
  page.view->Move({20, 20});
  EXPECT_EQ(prompt(), "");
  EXPECT_EQ(CursorKind, kCursorPointer);
}

TEST(ButtonsInTheView, AButtonReleasedOffItsFaceDoesNotRun) {
  ButtonPage page;
  ASSERT_NE(page.button, nullptr);
  const ShortPoint face = page.FaceCentre();
  page.view->Press(face);
  // Forty units past the right edge at the same height, so a right edge at 200 gives 240 and only
  // the horizontal position takes the mouse off the face.
  const ShortPoint away{static_cast<std::int16_t>(page.button->bounds.right + 40), face.v};
  page.view->Move(away);
  EXPECT_FALSE(IsButtonPressed(page.button)) << "off the face it no longer shows pressed";
  page.view->Move(face);
  EXPECT_TRUE(IsButtonPressed(page.button)) << "back on the face it does again";
  // The mouse goes off, on and off again before the release, so having come back to the face once
  // must not be enough to run the button.
  page.view->Move(away);
  page.view->Release(away);
  // A run changes both the point's visibility and the button's action, so both are checked to be
  // as they were.
  EXPECT_EQ(page.point->hidden, kShown);
  EXPECT_EQ(ButtonData(page.button)->action, kButtonHide);
}

TEST(ButtonsInTheView, ADragOnTheButtonsStripMovesTheButtonAndNothingRuns) {
  ButtonPage page;
  ASSERT_NE(page.button, nullptr);
  // A copy, because the drag changes the button's bounds in place.
  const ShortRect before = page.button->bounds;
  // The press below is one unit inside the left edge, so the face has to start further in than
  // that; otherwise the press would land on the face and run the button.
  ASSERT_GT(ButtonData(page.button)->faceOffsets[0], 1) << "the strip lies outside the face";
  const ShortPoint strip{static_cast<std::int16_t>(before.left + 1), static_cast<std::int16_t>((before.top + before.bottom) / 2)};
  page.view->Drag(strip, ShortPoint{static_cast<std::int16_t>(strip.h + 60), static_cast<std::int16_t>(strip.v + 30)});
  // Waiting for the left edge lets the following checks read the bounds after the move. Left grows
  // by 60 and top by 30, as the mouse did, and the unchanged width shows that the button was
  // moved, not stretched.
  EXPECT_TRUE(PumpUntil([&] { return page.button->bounds.left == before.left + 60; }));
  EXPECT_EQ(page.button->bounds.top, before.top + 30);
  EXPECT_EQ(page.button->bounds.right - page.button->bounds.left, before.right - before.left);
  EXPECT_EQ(page.point->hidden, kShown);
  EXPECT_TRUE(page.view->document->NeedsSave());
}

// An object that leaves the sketch while the mouse holds it (an undo, a presentation) ends the
// press: the moves and the release that follow act on nothing.
TEST(ButtonsInTheView, AButtonThatLeavesTheSketchWhileHeldEndsThePress) {
  ButtonPage page;
  ASSERT_NE(page.button, nullptr);
  const ShortPoint face = page.FaceCentre();
  page.view->Press(face);
  ASSERT_EQ(GetDragState(nullptr), kDragStateButton);
  {
    // The removal takes no sketch argument and works on the current one, so the scope makes the
    // page's sketch current for just this call.
    CurrentSketchScope scope(page.view->sketch);
    RemoveObjectFromSketch(page.button);
  }
  // The removal itself must end the drag, before any further mouse event arrives.
  EXPECT_EQ(GetDragState(nullptr), kDragStateNone);
  page.view->Move({static_cast<std::int16_t>(face.h + 3), face.v});
  page.view->Release(face);
  EXPECT_EQ(page.point->hidden, kShown);
  {
    // The removal left the record alive, and it goes back into the sketch so that the page owns it
    // again when the program closes.
    CurrentSketchScope scope(page.view->sketch);
    InsertObjectInSketch(page.button, kInsertAtEnd);
  }
}

TEST(PicturesInTheView, DraggingASelectedPicturesCornerResizesIt) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  ObjectRecord* picture = nullptr;
  {
    CurrentSketchScope scope(view.sketch);
    // Zeroed first, so whatever is not set below goes to the construction as zero.
    ObjectTemplate shape{};
    shape.objectClass = kPictureClass;
    shape.category = kPictureCategory;
    shape.style = 1;
    PictureSizes sizes{80, 40, 80, 40};
    picture = ConstructObjectFromTemplate(&shape, &sizes, 0, 0, nullptr, false).object;
    ASSERT_NE(picture, nullptr);
    // The bounds are set by hand and agree with the sizes above: 180 - 100 = 80 wide and 140 - 100
    // = 40 high. The picture is also marked selectable and defined before it is selected.
    picture->bounds = ShortRect{100, 100, 180, 140};
    picture->selectable = 1;
    picture->defined = 1;
    SelectObject(picture);
  }
  view.ChooseTool(kToolTranslateArrow);
  // The handle belongs to a selected picture, so it is asked for only after the selection above.
  ShortRect handle{};
  ASSERT_TRUE(PictureBottomRightHandle(picture, &handle));
  const ShortPoint corner{handle.left, handle.top};
  // Only the distance dragged counts, not where in the handle the press falls. Moving by 40 and 10
  // takes the right edge from 180 to 220 and the bottom from 140 to 150, while the top left corner
  // stays. The proportions are free to change, from 80 by 40 to 120 by 50.
  view.Drag(corner, ShortPoint{static_cast<std::int16_t>(corner.h + 40), static_cast<std::int16_t>(corner.v + 10)});
  EXPECT_EQ(picture->bounds.left, 100);
  EXPECT_EQ(picture->bounds.top, 100);
  EXPECT_EQ(picture->bounds.right, 220);
  EXPECT_EQ(picture->bounds.bottom, 150);
  EXPECT_EQ(GetDragState(nullptr), kDragStateNone);
}

// A presentation that runs its buttons one after another, deleted while it waits between them,
// runs nothing more: a deleted button leaves the queue of waiting buttons.
TEST(ButtonsInTheView, ADeletedPresentationWaitingForItsNextButtonRunsNothingMore) {
  // The run that is left alone shows that the second button does run within the wait; without it,
  // the silence after the deletion would prove nothing.
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted while waiting" : "left alone");
    RunningProgram program;
    ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    SketchViewDriver view(program);
    ObjectRecord* first = nullptr;
    ObjectRecord* second = nullptr;
    ObjectRecord* presentation = nullptr;
    {
      CurrentSketchScope scope(view.sketch);
      first = ProgramFreePoint(100, 100);
      second = ProgramFreePoint(200, 100);
      ButtonAttributes hide{kButtonHide, 0, 0, 0, nullptr, 300, 100, 0};
      ObjectRecord* hideFirst = ProgramConstruct(ActionButtonConstruction, {first}, 0, &hide);
      // One attribute record serves both Hide buttons. Only the top of the face changes between
      // them, so the second face does not lie on the first.
      hide.faceTop = 140;
      ObjectRecord* hideSecond = ProgramConstruct(ActionButtonConstruction, {second}, 0, &hide);
      ButtonAttributes present{kButtonPresent, 0, kPresentSequence, 2, nullptr, 300, 180, 0};
      // The order of the parents is the order of running: hideFirst acts on the first point at
      // once, hideSecond on the second after the pause.
      presentation = ProgramConstruct(ActionButtonConstruction, {hideFirst, hideSecond}, 0, &present);
      ASSERT_NE(presentation, nullptr);
    }
    view.ChooseTool(kToolTranslateArrow);
    view.Click(Centre(presentation->bounds));
    // These two checks place the test inside the pause. Had both buttons run already, the deletion
    // would have nothing left to stop.
    EXPECT_NE(first->hidden, kShown) << "the first button ran at once";
    EXPECT_EQ(second->hidden, kShown) << "the second waits for the pause";
    if (deleted) {
      {
        CurrentSketchScope scope(view.sketch);
        // Anything else still selected would be deleted along with the presentation, and the
        // second point is read again below.
        DeselectAll();
        SelectObject(presentation);
      }
      ASSERT_TRUE(HandleSpecialKey(kKeyDelete, false));
    }
    // The result is not checked here because the deleted run is expected to wait the full time in
    // vain. The next line compares the outcome with the case: hidden when left alone, still shown
    // when deleted.
    PumpUntil([&] { return second->hidden != kShown; }, 600);
    EXPECT_EQ(second->hidden != kShown, !deleted);
    EXPECT_TRUE(program.alerts.Alerts().empty());
  }
}

// Catches what the program hands to the desktop for the schemes given, in a browser that never
// leaves the process.
struct DesktopCatcher {
  // A widget, which needs the Qt application to exist, so the tests construct this after the
  // program.
  QTextBrowser browser;
  // Holds the pointers, not copies of the texts; they must outlive this object, as the string
  // literals passed by the tests do.
  std::vector<const char*> schemes;
  explicit DesktopCatcher(std::vector<const char*> caught) : schemes(std::move(caught)) {
    // Qt calls the named slot on the browser with each address of that scheme, and the browser
    // keeps the address as its source.
    for (const char* scheme : schemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser, "setSource");
  }
  // The handlers hold for the whole process, so they are taken away here, before the browser goes,
  // and later tests start without them.
  ~DesktopCatcher() {
    for (const char* scheme : schemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  // Empty until something is handed over, then the latest address only; it is not cleared between
  // clicks.
  QUrl Caught() const { return browser.source(); }
};

TEST(LinkButtonsInTheView, AClickOnALinkToAWebPageHandsThatPageToTheDesktop) {
  ButtonPage page("https://example.org/figures/page.html?x=1");
  ASSERT_NE(page.button, nullptr);
  DesktopCatcher desktop({"https", "http"});
  page.view->Click(page.FaceCentre());
  EXPECT_EQ(desktop.Caught(), QUrl("https://example.org/figures/page.html?x=1"));
  EXPECT_TRUE(page.program.alerts.Alerts().empty());
}

TEST(LinkButtonsInTheView, AClickOnALinkToADocumentBesideThisOneOpensItInTheProgram) {
  ButtonPage page("sketchdoc://other%20sketch.fgt");
  ASSERT_NE(page.button, nullptr);
  // The link's %20 has to be decoded to find this name, which has a real space. The file is in the
  // same folder as the button's document and is written before the click that looks for it.
  const std::string other = page.program.folder.PathOf("other sketch.fgt");
  WriteSketchFile(other);
  DesktopCatcher desktop({"file"});
  page.view->Click(page.FaceCentre());
  // Two counts the button's own document and the one opened.
  EXPECT_TRUE(PumpUntil([] { return OpenScribbleDocs().size() == 2; }));
  bool opened = false;
  for (CScribbleDoc* document : OpenScribbleDocs()) {
    // QFileInfo compares the files meant, so two spellings of one path count as equal.
    opened = opened || QFileInfo(document->PathName()) == QFileInfo(QString::fromStdString(other));
  }
  EXPECT_TRUE(opened);
  EXPECT_TRUE(desktop.Caught().isEmpty()) << "a document never goes to the desktop";
  EXPECT_TRUE(page.program.alerts.Alerts().empty());
}

TEST(LinkButtonsInTheView, AClickOnALinkToAPageShowsThatPage) {
  // Declared before the program, so the folder outlives the program that has the file open.
  TemporaryFolder samples;
  const std::string path = samples.PathOf("pages.fgt");
  WritePageLinkSketchFile(path);
  RunningProgram program;
  ASSERT_EQ(program.Start({path}), CFGTApp::StartResult::kStarted);
  SketchViewDriver view(program);
  SketchRecord* first = view.sketch;
  ObjectRecord* button = nullptr;
  for (ObjectRecord* object : view.PageObjects()) {
    if (IsActionButton(object)) button = object;
  }
  ASSERT_NE(button, nullptr);
  view.ChooseTool(kToolTranslateArrow);
  view.Click(Centre(button->bounds));
  // The page shown is recognised as new by its record differing from the first one. The button is
  // read after the change, so the first page has to stay in memory while another is shown.
  EXPECT_TRUE(PumpUntil([&] { return view.document->GetSketch() != first; }));
  ASSERT_NE(view.document->GetSketch(), nullptr);
  EXPECT_EQ(view.document->GetSketch()->pageId, ButtonData(button)->linkPage);
  EXPECT_TRUE(program.alerts.Alerts().empty());
}

// Every text a link could carry that would run something, reach outside its folder or open a
// file that is not a document is refused, and nothing reaches the desktop or the program.
TEST(LinkButtonsInTheView, HostileLinkTextsAreRefusedAndNothingOpens) {
  ButtonPage page;
  ASSERT_NE(page.button, nullptr);
  const std::string folder = page.program.folder.Path().string();
  // These two files exist, so their refusal is due to what they are and not to a failed lookup.
  // The missing-page.html and missing.fgt rows cover files that are not there.
  WriteBytes(page.program.folder.PathOf("tool.sh"), {'#', '!'});
  WriteBytes(page.program.folder.PathOf("notes.txt"), {'x'});
  // An address of one of these schemes that did get through would end up in the browser, where the
  // check in the loop sees it.
  DesktopCatcher desktop({"https", "http", "file", "help", "mailto", "javascript"});
  const struct {
    std::string text;
    ResultCode result;
  } cases[] = {
      {"file:///bin/sh", kLinkCannotBeOpened},
      {"file://" + folder + "/tool.sh", kLinkCannotBeOpened},
      {"file://" + folder + "/notes.txt", kLinkCannotBeOpened},
      {"file://" + folder + "/../../etc/passwd", kLinkCannotBeOpened},
      {"sketchdoc://tool.sh", kLinkCannotBeOpened},
      {"sketchdoc://../../../bin/sh", kLinkCannotBeOpened},
      {"sketchapp://../../../../usr/bin/env", kLinkCannotBeOpened},
      {"help://../../../etc/passwd", kLinkCannotBeOpened},
      {"help://missing-page.html", kLinkCannotBeOpened},
      {"javascript:alert(1)", kLinkCannotBeOpened},
      {"ms-its:C:/help.chm::/page.htm", kLinkCannotBeOpened},
      {"mailto:someone@example.org", kLinkCannotBeOpened},
      {"https://example.org/a b", kLinkCannotBeOpened},
      {"https://example.org/\"; sh", kLinkCannotBeOpened},
      {"http://", kLinkCannotBeOpened},
      {"/bin/sh", kLinkCannotBeOpened},
      {"sketchdoc://missing.fgt", kLinkCannotBeOpened},
  };
  // Kept to the end of the test because the button is run by a direct call below, not by way of
  // the view.
  CurrentSketchScope scope(page.view->sketch);
  ActionButtonData* data = ButtonData(page.button);
  data->action = kButtonLinkToAddress;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    FreeCoreMemory(data->linkAddress);
    // The button owns its link text in core memory, so the old text is freed and the new one
    // allocated by the same pair of functions. The extra byte holds the closing zero: "/bin/sh"
    // has 7 characters and takes 8 bytes.
    data->linkAddress = static_cast<char*>(AllocCoreMemory(test.text.size() + 1, 0));
    std::memcpy(data->linkAddress, test.text.c_str(), test.text.size() + 1);
    // Run directly rather than clicked, because the result code is what tells a refusal apart.
    EXPECT_EQ(RunActionButton(page.button), test.result);
    // Gives anything that was queued the time to show up before the checks that nothing opened.
    // The one document is the button's own.
    PumpEvents(10);
    EXPECT_TRUE(desktop.Caught().isEmpty());
    EXPECT_EQ(OpenScribbleDocs().size(), 1u);
  }
}

// Link texts of every kind against what they open: web addresses go to the desktop as written
// (scheme and host in lower case), the program's own schemes resolve against the document's,
// the program's and the help folder, relative and absolute file addresses of documents open in
// the program and those of folders go to the desktop, percent-escaped characters included.
TEST(LinkButtonsInTheView, EachLinkTextOpensTheAddressItResolvesTo) {
  // The address only makes this a link button; the loop replaces it before the first click.
  ButtonPage page("https://example.org/");
  ASSERT_NE(page.button, nullptr);
  const std::filesystem::path folder = page.program.folder.Path();
  std::filesystem::create_directories(folder / "sub");
  std::filesystem::create_directories(folder / "help" / "topics");
  WriteSketchFile((folder / "other sketch.fgt").string());
  WriteSketchFile((folder / "sub" / "deeper.fgt").string());
  // The bytes C3 A9 and C3 A8 are é and è in UTF-8. The link spells the same name with %C3%A9,
  // %C3%A8, %20 for the spaces and %26 for the ampersand.
  WriteSketchFile((folder / "caf\xC3\xA9 & cr\xC3\xA8me.fgt").string());
  WriteBytes((folder / "help" / "topics" / "page one.html").string(), {'<', 'p', '>'});
  SetHelpFolder((folder / "help").c_str());
  const QString applicationFolder = QFileInfo(QCoreApplication::applicationDirPath()).absoluteFilePath() + "/";
  const auto fileUrl = [](const std::filesystem::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); };
  DesktopCatcher desktop({"https", "http", "file"});
  const struct {
    std::string text;
    QUrl desktopUrl;                // what the desktop is handed, or
    std::filesystem::path document;  // the document opened in the program
  } cases[] = {
      {"https://example.org/a%20b/page.html?x=1&y=two#top", QUrl("https://example.org/a%20b/page.html?x=1&y=two#top"), {}},
      {"HTTP://Example.ORG/Mixed/Case", QUrl("http://example.org/Mixed/Case"), {}},
      {"sketchdoc://other%20sketch.fgt", {}, folder / "other sketch.fgt"},
      {"SketchDoc://sub/deeper.fgt", {}, folder / "sub" / "deeper.fgt"},
      {"sketchdoc://sub/", fileUrl(folder / "sub"), {}},
      {"file://" + (folder / "sub" / "deeper.fgt").string(), {}, folder / "sub" / "deeper.fgt"},
      {"file://" + folder.string() + "/caf%C3%A9%20%26%20cr%C3%A8me.fgt", {}, folder / "caf\xC3\xA9 & cr\xC3\xA8me.fgt"},
      {"sketchapp://", QUrl::fromLocalFile(applicationFolder), {}},
      {"help://topics/page%20one.html", fileUrl(folder / "help" / "topics" / "page one.html"), {}},
  };
  ActionButtonData* data = ButtonData(page.button);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    {
      // The scope covers only the change of the text and closes before the click, which then runs
      // as it would for a user.
      CurrentSketchScope scope(page.view->sketch);
      FreeCoreMemory(data->linkAddress);
      data->linkAddress = static_cast<char*>(AllocCoreMemory(test.text.size() + 1, 0));
      std::memcpy(data->linkAddress, test.text.c_str(), test.text.size() + 1);
    }
    const std::size_t documents = OpenScribbleDocs().size();
    page.view->Click(page.FaceCentre());
    // A row with no document is one for the desktop. The browser still holds the address of an
    // earlier row, but no two rows expect the same one, so a click that hands over nothing fails
    // here.
    if (test.document.empty()) {
      EXPECT_EQ(desktop.Caught().adjusted(QUrl::StripTrailingSlash), test.desktopUrl.adjusted(QUrl::StripTrailingSlash));
      PumpEvents(20);
      EXPECT_EQ(OpenScribbleDocs().size(), documents);
    } else {
      ASSERT_TRUE(PumpUntil([&] { return OpenScribbleDocs().size() == documents + 1; }));
      // The document just opened is the last in the list.
      EXPECT_EQ(QFileInfo(OpenScribbleDocs().back()->PathName()),
                QFileInfo(QString::fromStdString(test.document.string())));
      // The document opened in front: the next click is on the button's page again.
      page.view->document->Frames().front()->ActivateFrame();
      ASSERT_TRUE(PumpUntil([&] { return FrontSketch == page.view->sketch; }));
      // A document already open is brought forward rather than opened twice: close this one.
      OpenScribbleDocs().back()->OnCloseDocument();
      // Two rows open deeper.fgt, so it has to be gone before the second of them, or the count
      // would not grow.
      ASSERT_TRUE(PumpUntil([&] { return OpenScribbleDocs().size() == documents; }));
    }
    EXPECT_TRUE(page.program.alerts.Alerts().empty());
  }
  // The help folder is set outside the page and names a place inside its temporary folder, so it
  // is reset before that folder goes.
  SetHelpFolder(nullptr);
}

}  // namespace
