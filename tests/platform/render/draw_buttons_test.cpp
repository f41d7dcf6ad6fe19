// Action button faces on pixels: the strip, the grey face with its bevel, pressed and raised,
// the label, the selection and tool-target frames, and the face laid out from its label and
// drawn at its scaled place in a scaled pass.
#include <gtest/gtest.h>

#include <cstring>

#include "core/foundation/memory.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/button_face.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/buttons/button_actions.h"
#include "core/tools/buttons/button_creation.h"
#include "platform/render/draw_routines.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/platform/drawn_sketch.h"

namespace {

// Each test gets a fresh button linked to an address, laid out with a fixed font and drawn on an
// in-memory canvas, whose pixels are then compared with the expected colours. SetUp creates the
// button, changes its text style and lays the face out last, since the bounds that the tests probe
// come from the measured label. Probe positions are taken mostly from those bounds, so they follow
// the label's width. Draw flags, running count and the global scaling state are set directly to
// choose what a draw shows.
constexpr winapi::COLORREF kBlack = winapi::RGB(0, 0, 0);
constexpr winapi::COLORREF kWhite = winapi::RGB(255, 255, 255);
constexpr winapi::COLORREF kRaised = winapi::RGB(0xC0, 0xC0, 0xC0);
constexpr winapi::COLORREF kPressed = winapi::RGB(0x80, 0x80, 0x80);
// Matches the button's colour 0xFF0000: a COLORREF keeps blue in its high byte, so both are pure
// blue.
constexpr winapi::COLORREF kStrip = winapi::RGB(0, 0, 255);

class ButtonFace : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to precede Make, because the button takes its default label from the link address when
    // it is made. TearDown switches the labels off again, and googletest runs it even when the
    // assertion in SetUp fails.
    InstallButtonDefaultLabels(true);
    ButtonAttributes attributes{};
    attributes.action = kButtonLinkToAddress;
    attributes.faceLeft = 20;
    attributes.faceTop = 20;
    const char address[] = "http://example.org";
    // The size of the array counts the terminating zero, so the copy is a complete C string.
    attributes.linkAddress = static_cast<char*>(AllocCoreMemory(sizeof address, 0));
    std::memcpy(attributes.linkAddress, address, sizeof address);
    button = sketch.Make(ActionButtonConstruction, {}, &attributes);
    ASSERT_NE(button, nullptr);
    button->colour = 0xFF0000;  // blue
    MutableObjectTextStyle(button)->style = InstalledStyle("DejaVu Sans", 12);
    // The style was changed after creation, so the face is measured again here; otherwise the
    // bounds would not match the 12-point label.
    LayoutButtonFace(button, nullptr);
  }

  void TearDown() override { InstallButtonDefaultLabels(false); }

  // The face's inside, clear of the label, the bevel and the frame.
  winapi::COLORREF FaceColour() { return sketch.canvas.At(button->bounds.right - 4, button->bounds.top + 3); }

  // Members are constructed in declaration order, so the fonts are in place before the sketch is
  // built.
  InstalledFontsFirst fonts;
  DrawnSketch sketch{300, 120};
  ObjectRecord* button = nullptr;
};

TEST_F(ButtonFace, TheFaceFitsItsLabelAndHitsOnlyInside) {
  EXPECT_STREQ(ObjectLabelText(button), "http://example.org") << "the address is the default label";
  const ActionButtonData* data = ButtonData(button);
  const std::int32_t text = ObjectTextStyle(button)->labelBoxWidth;
  // A label 100 pixels wide gives a face 114 wide.
  EXPECT_GT(text, 60);
  // The strip (5), the inset (3) before and after the text, a pixel of gap and the two frame lines.
  EXPECT_EQ(data->faceOffsets[2], text + 5 + 3 + 1 + 3 + 2);
  EXPECT_EQ(button->bounds.right - button->bounds.left, data->faceOffsets[2]);
  EXPECT_EQ(button->bounds.bottom - button->bounds.top, data->faceOffsets[3]);
  EXPECT_TRUE(ButtonFaceContainsPoint(ShortPoint{25, 25}, button));
  EXPECT_FALSE(ButtonFaceContainsPoint(ShortPoint{19, 25}, button));
  EXPECT_FALSE(ButtonFaceContainsPoint(ShortPoint{static_cast<std::int16_t>(button->bounds.right + 1), 25}, button));
}

TEST_F(ButtonFace, ANewLabelLaysTheFaceOutAgainAndRedrawsBothFaces) {
  const ShortRect before = button->bounds;
  // Emptied so that the area found below comes from the label changes alone.
  sketch.sketch->updateRect = kEmptyShortRect;
  ASSERT_EQ(SetButtonLabel(button, "http://example.org/a/much/longer/address", kLabelTyped), kResultSuccess);
  EXPECT_GT(button->bounds.right, before.right + 40);
  EXPECT_EQ(button->bounds.right - button->bounds.left, ButtonData(button)->faceOffsets[2]);
  EXPECT_TRUE(ShortRectContainsPoint(ShortPoint{static_cast<std::int16_t>(button->bounds.right - 1), 25},
                                     &sketch.sketch->updateRect));
  ASSERT_EQ(SetButtonLabel(button, "Go", kLabelTyped), kResultSuccess);
  EXPECT_LT(button->bounds.right, before.right);
  // This point lies inside the long face, which grew by more than 40, but beyond the short one,
  // which ends left of the original edge.
  EXPECT_TRUE(ShortRectContainsPoint(ShortPoint{static_cast<std::int16_t>(before.right + 30), 25},
                                     &sketch.sketch->updateRect))
      << "the larger old face is redrawn too";
}

// The face looks pressed when exactly one of the two holds: a running count or the pressed flag.
// The canvas is cleared for each case so that no pixel survives from the one before.
TEST_F(ButtonFace, RaisedOrPressedByRunningCountAndPressedFlag) {
  struct Case {
    std::int32_t running;
    bool held;
    winapi::COLORREF face;
    winapi::COLORREF topBevel;
  } const cases[] = {
      {0, false, kRaised, kWhite},
      {1, false, kPressed, kBlack},
      {0, true, kPressed, kBlack},
      {1, true, kRaised, kWhite},  // a running button pressed again looks raised
  };
  for (const Case& c : cases) {
    sketch.canvas.Fill(kWhite);
    ButtonData(button)->runningCount = c.running;
    button->drawFlags = c.held ? kDrawPressedButton : 0;
    sketch.Draw(button);
    const ShortRect& b = button->bounds;
    // The message prints both inputs without a gap, so "10" means running and not held.
    EXPECT_EQ(FaceColour(), c.face) << c.running << c.held;
    EXPECT_EQ(sketch.canvas.At(b.right - 10, b.top + 1), c.topBevel) << c.running << c.held;
    EXPECT_EQ(sketch.canvas.At(b.left + 3, b.top + 5), kStrip);
    EXPECT_EQ(sketch.canvas.At(b.left, b.top + 5), kBlack) << "the frame around the strip";
    EXPECT_EQ(sketch.canvas.At(b.left - 2, b.top + 5), kWhite) << "no frame outside";
  }
  ButtonData(button)->runningCount = 0;
}

TEST_F(ButtonFace, TheLabelIsDrawnOnTheFace) {
  sketch.Draw(button);
  const ShortRect& b = button->bounds;
  int ink = 0;
  // Starts nine pixels in, past the frame and the blue strip, and stops short of the other edges,
  // so that only the label can differ from the grey. Smoothed letter edges count as ink too.
  for (int x = b.left + 9; x < b.right - 3; ++x) {
    for (int y = b.top + 2; y < b.bottom - 2; ++y) ink += sketch.canvas.At(x, y) != kRaised ? 1 : 0;
  }
  EXPECT_GT(ink, 40);
}

TEST_F(ButtonFace, SelectionAndToolTargetFramesLieOutsideTheBounds) {
  const ShortRect b = button->bounds;
  const int middle = (b.top + b.bottom) / 2;
  sketch.Highlight(button);
  EXPECT_EQ(sketch.canvas.At(b.left - 2, middle), kSketchSelection);
  EXPECT_EQ(sketch.canvas.At(b.right + 2, middle), kSketchSelection) << "the frame reaches a pixel further right";
  // Nothing but Highlight has drawn so far, so the grey shows that it paints the face as well as
  // the frame.
  EXPECT_EQ(FaceColour(), kRaised);
  EXPECT_EQ(button->drawFlags & kDrawHighlighting, 0) << "the highlight bit is cleared afterwards";
  sketch.canvas.Fill(kWhite);
  // Assigned rather than ORed in, so the target frame is tested without any other flag.
  button->drawFlags = kDrawToolTarget;
  sketch.Draw(button);
  EXPECT_EQ(sketch.canvas.At(b.left - 2, middle), kSketchToolTarget);
  EXPECT_EQ(sketch.canvas.At(b.right + 1, middle), kSketchToolTarget);
  button->drawFlags = 0;
}

TEST_F(ButtonFace, AScaledPassDrawsAtTheScaledPlaceAndRestoresTheButton) {
  const ShortRect before = button->bounds;
  const ActionButtonData data = *ButtonData(button);
  // The state is global, so it is put back right after the draw, before the checks. At scale 2 a
  // face at (20, 20) starts at (40, 40): the strip is looked for at (43, 45), while (23, 25) must
  // stay white.
  ScaledDrawing = ScaledDrawState{1, 0, 2.0, {0, 0}};
  ScaledDrawButton(&sketch.port, button);
  ScaledDrawing = ScaledDrawState{0, 0, 1.0, {0, 0}};
  EXPECT_EQ(std::memcmp(&button->bounds, &before, sizeof before), 0);
  EXPECT_EQ(std::memcmp(ButtonData(button)->faceOffsets, data.faceOffsets, sizeof data.faceOffsets), 0);
  EXPECT_EQ(sketch.canvas.At(before.left + 3, before.top + 5), kWhite) << "nothing at the unscaled place";
  EXPECT_EQ(sketch.canvas.At(2 * before.left + 3, 2 * before.top + 5), kStrip);
}

}  // namespace
