// Cut, Copy, Paste and Clear in the running program, through the system clipboard: copies of a
// labelled construction pasted into the same window and into another document, a cut and its
// paste, Undo after Paste, and clipboard contents that are not a sound construction refused
// with the sketch as it was.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>
#include <vector>

#include "core/files/sketch_stream.h"
#include "core/files/streams.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/motion_state.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_record.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/editor/text_editor.h"
#include "core/text/objects/caption_editing.h"
#include "core/tools/constructions/clipboard_commands.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/undo/undo_command.h"
#include "shell/app/shell_rows.h"
#include "shell/app/main_frame.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/program_constructions.h"
#include "tests/support/sample_documents.h"

namespace {

const QString kConstructionType = QStringLiteral("application/x-figurette-construction");

struct Program {
  RunningProgram program;
  Program() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    PumpUntil([] { return FrontSketch != nullptr; });
    QGuiApplication::clipboard()->clear();
  }
  void NewDocument() {
    SketchRecord* before = FrontSketch;
    RunShellRow(kShellNewRow);
    PumpUntil([&] { return FrontSketch != before; });
  }
};

// Two labelled points, their segment, its midpoint and a circle, all selected.
void BuildAndSelect() {
  CurrentSketchScope scope(FrontSketch);
  ObjectRecord* a = ProgramFreePoint(100, 120);
  ObjectRecord* b = ProgramFreePoint(260, 140);
  SampleDocument::Label(a, "A");
  SampleDocument::Label(b, "Base");
  ObjectRecord* ab = ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* m = ProgramConstruct(MidpointConstruction, {ab});
  SampleDocument::Label(m, "M[1]");
  ProgramConstruct(CircleByCentreAndPointConstruction, {m, b});
  for (ObjectRecord* each : PageObjects(FrontSketch)) SelectObject(each);
}

std::vector<std::uint8_t> PageBytes(SketchRecord* page) {
  StreamHandle stream = 0;
  EXPECT_EQ(StreamOpenMemory(0, &stream), kResultSuccess);
  EXPECT_EQ(SaveSketchStream(stream, page, false, false, nullptr), kResultSuccess);
  std::uint32_t size = 0;
  auto* block = static_cast<std::uint8_t*>(StreamTakeContents(stream, &size));
  std::vector<std::uint8_t> bytes(block, block + size);
  FreeCoreMemory(block);
  return bytes;
}

std::vector<std::string> Labels(SketchRecord* page) {
  std::vector<std::string> labels;
  for (ObjectRecord* each : PageObjects(page)) {
    if (ObjectLabel(each)->level == kLabelTyped) labels.emplace_back(ObjectLabelText(each));
  }
  return labels;
}

void Hold(const QByteArray& block) {
  auto* data = new QMimeData;
  data->setData(kConstructionType, block);
  QGuiApplication::clipboard()->setMimeData(data);
}

TEST(ClipboardCommands, CopyAndPasteThroughTheClipboardIntoTheSameAndAnotherDocument) {
  Program t;
  EXPECT_FALSE(CanPaste());
  EXPECT_EQ(PasteCommand(0), 0);
  BuildAndSelect();
  SketchRecord* first = FrontSketch;
  const std::size_t count = PageObjects(first).size();
  ASSERT_EQ(CopyCommand(0), 1);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasFormat(kConstructionType));
  const QByteArray block = data->data(kConstructionType);
  ASSERT_GT(block.size(), 12);
  // The header: its length, then the copied area.
  EXPECT_EQ(GetLittleU32(reinterpret_cast<const std::uint8_t*>(block.constData())), kConstructionHeaderLength);
  EXPECT_TRUE(CanPaste());

  const std::vector<std::uint8_t> beforePaste = PageBytes(first);
  ASSERT_EQ(PasteCommand(0), 1);
  EXPECT_EQ(PageObjects(first).size(), 2 * count);
  const std::vector<std::string> twice{"A", "Base", "M[1]", "A", "Base", "M[1]"};
  EXPECT_EQ(Labels(first), twice);
  {
    CurrentSketchScope scope(first);
    EXPECT_EQ(SelectionCount(), count);
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
  }
  EXPECT_EQ(PageObjects(first).size(), count);
  EXPECT_EQ(PageBytes(first), beforePaste);

  t.NewDocument();
  SketchRecord* second = FrontSketch;
  ASSERT_NE(second, first);
  ASSERT_EQ(PasteCommand(0), 1);
  EXPECT_EQ(PageObjects(second).size(), count);
  const std::vector<std::string> once{"A", "Base", "M[1]"};
  EXPECT_EQ(Labels(second), once);
  // The midpoint follows its pasted segment's ends.
  CurrentSketchScope scope(second);
  const auto objects = PageObjects(second);
  const RealPoint a = PointPosition(objects[0]);
  const RealPoint b = PointPosition(objects[1]);
  const RealPoint m = PointPosition(objects[3]);
  EXPECT_DOUBLE_EQ(m.h, (a.h + b.h) / 2);
  EXPECT_DOUBLE_EQ(m.v, (a.v + b.v) / 2);
  EXPECT_DOUBLE_EQ(b.h - a.h, 160);
}

// The system allocator's requests for blocks of one size, counted while it is installed: a copy of
// the clipboard's construction takes a block of its length.
std::size_t CountedSize = 0;
int CountedRequests = 0;
void* CountingAllocate(std::size_t size) {
  if (size == CountedSize) ++CountedRequests;
  return std::malloc(size);
}
void* CountingReallocate(void* block, std::size_t size) {
  if (size == CountedSize) ++CountedRequests;
  return std::realloc(block, size);
}
constexpr SystemAllocator kCountingAllocator{CountingAllocate, CountingReallocate, std::free, nullptr};

// Paste from the Edit menu takes the construction's bytes from the clipboard into one block of
// core memory, which it reads where it lies: no second copy of them is made.
TEST(ClipboardCommands, PasteCopiesTheClipboardBytesOnce) {
  Program t;
  {
    CurrentSketchScope scope(FrontSketch);
    for (int i = 0; i < 200; ++i) {
      ObjectRecord* a = ProgramFreePoint(10 + i % 20 * 12, 10 + i / 20 * 12);
      ObjectRecord* b = ProgramFreePoint(16 + i % 20 * 12, 15 + i / 20 * 12);
      ASSERT_NE(ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b}), nullptr);
    }
  }
  ASSERT_GE(ChooseCoreCommand(kSelectAllRow), 0);
  ASSERT_GE(ChooseCoreCommand(kCopyRow), 0);
  const QByteArray block = QGuiApplication::clipboard()->mimeData()->data(kConstructionType);
  const std::size_t script = static_cast<std::size_t>(block.size()) - 4 - kConstructionHeaderLength;
  ASSERT_GT(script, 4096u);
  const std::size_t before = PageObjects(FrontSketch).size();
  CountedSize = script;
  CountedRequests = 0;
  const SystemAllocator* previous = SetSystemAllocator(&kCountingAllocator);
  const int pasted = ChooseCoreCommand(kPasteRow);
  SetSystemAllocator(previous);
  ASSERT_GE(pasted, 0);
  EXPECT_EQ(PageObjects(FrontSketch).size(), 2 * before);
  EXPECT_EQ(CountedRequests, 1);
}

TEST(ClipboardCommands, CutTakesTheSelectionToTheClipboardAndClearOnlyDeletes) {
  Program t;
  BuildAndSelect();
  SketchRecord* page = FrontSketch;
  const std::size_t count = PageObjects(page).size();
  ASSERT_EQ(CutCommand(0), 1);
  EXPECT_TRUE(PageObjects(page).empty());
  ASSERT_EQ(PasteCommand(0), 1);
  EXPECT_EQ(PageObjects(page).size(), count);
  const QByteArray held = QGuiApplication::clipboard()->mimeData()->data(kConstructionType);
  ASSERT_EQ(ClearCommand(0), 1);
  EXPECT_TRUE(PageObjects(page).empty());
  // Clear leaves the clipboard alone.
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(kConstructionType), held);
  EXPECT_EQ(ClearCommand(0), 0);
  EXPECT_EQ(CopyCommand(0), 0);
}

TEST(ClipboardCommands, ClipboardBlocksThatAreNoSoundConstructionChangeNothing) {
  Program t;
  BuildAndSelect();
  SketchRecord* page = FrontSketch;
  ASSERT_EQ(CopyCommand(0), 1);
  const QByteArray good = QGuiApplication::clipboard()->mimeData()->data(kConstructionType);
  {
    CurrentSketchScope scope(page);
    DeselectAll();
  }
  const std::vector<std::uint8_t> before = PageBytes(page);

  QByteArray otherHeader = good;
  otherHeader[0] = 7;  // a header of another length
  QByteArray cutShort = good.left(good.size() / 2);
  QByteArray flipped = good;
  flipped[12] = static_cast<char>(flipped[12] ^ 0x40);  // the first chunk's length
  struct Case {
    const char* what;
    QByteArray block;
    bool alert;
  };
  const std::vector<Case> cases = {
      {"empty", QByteArray(), false},
      {"no room for the header", good.left(6), false},
      {"only the header", good.left(12), false},
      {"a header of another length", otherHeader, false},
      {"cut short", cutShort, true},
      {"a flipped chunk length", flipped, true},
  };
  for (const Case& c : cases) {
    t.program.alerts.Clear();
    Hold(c.block);
    EXPECT_EQ(PasteCommand(0), 0) << c.what;
    EXPECT_EQ(PageBytes(page), before) << c.what;
    EXPECT_EQ(t.program.alerts.Alerts().size(), c.alert ? 1u : 0u) << c.what;
  }
}

TEST(ClipboardCommands, PlainTextPastesAsANewCaptionOpenForEditing) {
  Program t;
  SketchRecord* page = FrontSketch;
  QGuiApplication::clipboard()->setText(QStringLiteral("just words"));
  EXPECT_TRUE(CanPaste());
  ASSERT_EQ(PasteCommand(0), 1);
  ASSERT_NE(page->editor, nullptr);
  const auto objects = PageObjects(page);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->objectClass, kTextObjectClass);
  // Copying from the open caption puts its text back on the clipboard.
  {
    CurrentSketchScope scope(page);
    EditorSelectAll(page->editor);
  }
  QGuiApplication::clipboard()->clear();
  ASSERT_EQ(CopyCommand(0), 1);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("just words"));
  // Pasting into the open caption replaces its selected text and makes no other object.
  QGuiApplication::clipboard()->setText(QStringLiteral(" and more"));
  ASSERT_EQ(PasteCommand(0), 1);
  EXPECT_EQ(PageObjects(page).size(), 1u);
  {
    CurrentSketchScope scope(page);
    EditorSelectAll(page->editor);
  }
  ASSERT_EQ(CopyCommand(0), 1);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral(" and more"));
  // Finished as a click elsewhere would finish it: the caption stays.
  CurrentSketchScope scope(page);
  EndMode(kModeTextEditing);
  EXPECT_EQ(page->editor, nullptr);
  EXPECT_EQ(PageObjects(page).size(), 1u);
}

// The editor belongs to the page it edits: closing the document under it ends the editing, and the
// program goes on with no editor left behind, with another document open or none.
TEST(ClipboardCommands, ClosingADocumentWhileItsCaptionIsBeingEditedEndsTheEditing) {
  for (const bool secondDocument : {false, true}) {
    SCOPED_TRACE(secondDocument ? "another document stays open" : "the last document closes");
    Program t;
    if (secondDocument) t.NewDocument();
    SketchRecord* page = FrontSketch;
    QGuiApplication::clipboard()->setText(QStringLiteral("left open"));
    ASSERT_EQ(PasteCommand(0), 1);
    ASSERT_NE(page->editor, nullptr);
    ASSERT_NE(OpenCaptionEditor(), nullptr);
    t.program.saveAnswers.push_back(SaveAnswer::kNo);
    ASSERT_TRUE(RunShellRow(kShellCloseRow));
    PumpEvents(50);
    EXPECT_EQ(OpenCaptionEditor(), nullptr);
    EXPECT_EQ(CaptionBeingEdited(), nullptr);
    EXPECT_EQ(ActiveModes & kModeTextEditing, 0);
    // The program still takes a new document and a new caption.
    t.NewDocument();
    QGuiApplication::clipboard()->setText(QStringLiteral("again"));
    ASSERT_EQ(PasteCommand(0), 1);
    EXPECT_NE(OpenCaptionEditor(), nullptr);
    EndMode(kModeTextEditing);
  }
}

}  // namespace
