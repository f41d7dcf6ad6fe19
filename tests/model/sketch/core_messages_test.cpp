/*
 * Pins what the user sees for each result code, and when memory runs low. A literal copy of the
 * messages is compared with what AlertByCode shows, while other tests check the order of the real
 * table, the codes that have no row, and the two codes that show nothing. RecordingAlerts stands
 * in for the dialogs: a test creates one, may queue a button with Press, makes the call and then
 * inspects Calls(). AskByCode uses the same titles but picks its buttons from its arguments. The
 * low-memory tests start from a full memory cushion and check that a warning appears only once it
 * cannot be restored.
 */
#include "core/model/sketch/core_messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/foundation/memory.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/full_cushion.h"
#include "tests/support/recording_alerts.h"

namespace {

// One expected alert. The strings are written out here rather than taken from CoreMessageTable, so
// a change of wording there fails the test until the same change is made here.
struct Expected {
  // Codes rise but have gaps: 2, 5, 17 and 18 are among those without a row, and they are used
  // below to reach the generic error.
  ResultCode code;
  const char* title;
  const char* text;
  // Must reach the alert unchanged. It is 0 except for codes 14 (46), 15 and 16 (both 45) and 116
  // (3).
  std::int32_t helpTopic;
  // Decides the single button of the alert: true gives OK, false gives Cancel. Code 147 is a
  // notice and shows OK, while its neighbour 148 is an error and shows Cancel.
  bool notice;
};

// Every message as the user sees it.
const Expected kMessages[] = {
      {1, "Imported Document",
       "This document was created by a previous version of Figurette and will open as a copy.", 0, true},
      {3, "Document Notice",
       "This document comes from an older version of Figurette that cannot read documents created by this version. It will open as a copy.", 0, true},
      {4, "Document Notice",
       "This document contains some supplemental information that cannot be read by this version of Figurette. It will open as a copy.", 0, true},
      {6, "Document Notice",
       "Another document is already open with this title. This document will open as a copy.", 0, true},
      {7, "Document Notice",
       "This document comes from an older version of Figurette that cannot read documents created by this version. It will open as a copy.", 0, true},
      {8, "Document Notice",
       "This document may contain contents that will be lost on conversion to Minitabula format. Be sure to also save as a Figurette document in order to avoid losing these contents.", 0, true},
      {9, "Document Notice",
       "This document was created by a different version of Figurette, and contains objects that are not recognized by this version. The document will open as a copy, without these objects.", 0, true},
      {10, "Document Notice",
       "Not all of the objects in this document could be saved to that file format. To avoid losing work, please resave this document normally as well.", 0, true},
      {11, "Document Notice",
       "Some portions of this document could not be opened. The document was probably created with a later version of Figurette. The document will open as a copy.", 0, true},
      {12, "Document Notice",
       "This document contains components (tools, pages, etc.) that cannot be saved to this file format. These components will not be available when this file is reopened.", 0, true},
      {13, "Figurlet",
       "Your sketch has been successfully converted to Figurlet format.\n\nDo you want to preview the result in your browser?", 0, true},
      {14, "Figurlet",
       "Some objects in this sketch are not supported by this version of Figurlet, and will not appear in your applet. (These objects have been selected.)\n\nDo you want to preview the result in your browser?", 46, true},
      {15, "Figurlet",
       "Be sure to move your HTML document to a folder containing a valid fgl folder before testing it in your browser.", 45, true},
      {16, "Figurlet",
       "Some objects in this sketch are not supported by this version of Figurlet, and will not appear in your applet. Also, be sure to move your HTML document to a folder containing the fgl folder before testing it in a browser.", 45, true},
      {19, "Document Problem",
       "Changes cannot be saved to that document because the document or disk is locked. Please unlock it, or choose Save As to save changes to a different location.", 0, false},
      {29, "Document Problem",
       "The document name is invalid. Please make sure the document exists and has a valid name.", 0, false},
      {33, "Document Problem",
       "That document is not a Figurette document.", 0, false},
      {34, "Document Problem",
       "That document comes from a different version of Figurette and cannot be read.", 0, false},
      {35, "Document Problem",
       "That document appears to be damaged, and cannot be opened.", 0, false},
      {37, "Document Problem",
       "That document was created by Version 1 or Version 2 of Figurette. Please open and re-save it with Figurette Version 3 before opening it with this version of Figurette.", 0, false},
      {38, "Document Problem",
       "Scripts from earlier versions of Figurette cannot be opened in this version. Please re-save the script as a sketch in the earlier version and open the sketch instead.", 0, false},
      {40, "Document Problem",
       "That document contains no sketches.", 0, false},
      {41, "Text Too Long",
       "A text in this sketch is longer than a document can hold. Shorten the text and try again.", 0, false},
      {43, "Document Full",
       "This document holds more pages, tools or kept blocks than a document file can count.", 0, false},
      {44, "Too Many Text Styles",
       "The selected texts have more different styles than the clipboard or a tool can hold. Give some of them the same style, or select fewer of them.", 0, false},
      {45, "Document Too Large",
       "This document is too large for a document file to hold.", 0, false},
      {100, "Memory",
       "There's not enough memory available to complete that operation.", 0, false},
      {102, "Motion",
       "This animation's path does not currently exist. Restore it by dragging objects or undoing steps before animating.", 0, false},
      {103, "Motion",
       "One of this animation's parameters has changed to a calculation that cannot be animated. Restore it by editing the calculation or undoing steps before animating.", 0, false},
      {105, "Reflect",
       "You must construct and mark a mirror (line, ray, or segment) before reflecting objects.", 0, false},
      {106, "Motion",
       "This movement's destination does not currently exist. Restore it by dragging objects or undoing steps before moving.", 0, false},
      {107, "Motion",
       "Nothing will move now, because this button's points are already at their destinations.", 0, false},
      {109, "Locus",
       "That selection does not define a locus.", 0, false},
      {110, "Split/Merge",
       "The children of that point cannot be split apart.", 0, false},
      {111, "Cannot Rotate",
       "Rotation by a zero angle has no effect. Please use a different angle.", 0, false},
      {112, "Cannot Dilate",
       "Dilation by a zero ratio dilates all objects to a point. Please use a different ratio.", 0, false},
      {113, "Cannot Dilate",
       "Dilation by an infinite ratio cannot be done. Please use a different ratio.", 0, false},
      {114, "Undefined Angle",
       "The marked angle is currently undefined. Do you want to construct the image anyway, in case it exists in the future?", 0, false},
      {115, "Undefined Scale Factor",
       "The marked scale factor is currently undefined. Do you want to construct the dilated image anyway, in case it exists in the future?", 0, false},
      {116, "Center Doesn't Exist",
       "The marked center point does not currently exist. Do you want to construct the image anyway, in case it exists in the future?", 3, false},
      {117, "Undefined Distance",
       "The marked distance measurement does not currently exist. Do you want to construct the translated image anyway, in case it exists in the future?", 0, false},
      {118, "Undefined Vector",
       "The marked vector does not currently exist. Do you want to construct the translated image anyway, in case it exists in the future?", 0, false},
      {119, "Mirror Doesn't Exist",
       "The mirror does not currently exist. Do you want to construct the reflected image anyway, in case it exists in the future?", 0, false},
      {120, "Transforming Center Only",
       "Only the marked center point is selected. The center cannot be rotated or dilated about itself.", 0, false},
      {121, "Reflecting Mirror Only",
       "Only the marked mirror is selected. The mirror cannot be reflected across itself.", 0, false},
      {122, "Merged Text",
       "You cannot edit merged text. Do you want to split this merged text into the parts which make it up?", 0, false},
      {123, "Merged Text",
       "You cannot edit text while it's merged to a point. Do you want to split this text from its point?", 0, false},
      {124, "Merged Text",
       "This merged text was created with a custom template. You can edit its parts by splitting them apart, but splitting into parts will lose the custom template. Do you want to split this text into the parts which make it up?", 0, false},
      {125, "Merged Text",
       "This merged text was created with a custom template, which will be lost when split apart. Do you want to split this text anyway?", 0, false},
      {126, "Units Warning",
       "Changing a calculation's dimension may affect existing objects that depend on the dimension of the result.", 0, true},
      {127, "New Coordinate System",
       "You already have a coordinate system. Do you really want to construct a new one?", 0, false},
      {128, "New Coordinate System",
       "You already have a coordinate system. Do you really want to construct a new one? Click Yes to create a new coordinate system, or No to show the existing one.", 0, false},
      {129, "Text Tool",
       "Coordinate and equation text is determined by the measured object, and cannot be edited.", 0, false},
      {132, "Derivatives",
       "One or more of your derivatives are too complex to differentiate exactly. Such functions will be defined as approximate derivatives, instead.", 0, true},
      {133, "Derivatives",
       "One or more of your derivatives appears to be undefined. Such functions will be defined as approximate derivatives, instead.", 0, true},
      {134, "Derivatives",
       "Differentiation was interrupted. One or more of your derivatives will be defined as approximate derivatives, instead.", 0, true},
      {135, "Derivatives",
       "That function is the derivative of another function and cannot be edited directly. To change it, edit the function it differentiates.", 0, false},
      {136, "Error",
       "The selected objects cannot be dragged.", 0, false},
      {137, "Restart Needed",
       "You must quit and restart Figurette for your changed screen resolution to take effect.", 0, true},
      {138, "Restart Needed",
       "You must quit and restart Figurette for your changed math symbol font to take effect.", 0, true},
      {139, "Error",
       "Figurette requires a math symbol font, but the specified symbol font was not found on this computer. Please identify a font to use as the math symbol font.", 0, true},
      {140, "Error",
       "The math symbol font specified in preferences doesn't appear to be a valid symbol font. Do you want to use Preferences to identify a different font to use as the math symbol font?", 0, true},
      {142, "Fixed Unit Length",
       "You cannot rescale that axis because its was defined by a specific unit length. Change the objects that define the coordinate system to change its unit length.", 0, false},
      {143, "Trigonometric Functions",
       "Trig function angles repeat every 2pi units in radians, or every 360 units in degrees. Would you like to switch your preferred angle units from degrees to radians?\n\n(You can also switch units yourself using Preferences.)", 0, true},
      {144, "Missing Destination Images",
       "Before iterating, construct destination points that depend on selected points to define their first iterated images.", 0, false},
      {145, "Missing Destination Images",
       "Before iterating, calculate destination values that depend on selected values to define their first iterated images.", 0, false},
      {146, "Missing Destination Images",
       "Before iterating, create destination points and values that depend on selected pre-images to define their first iterated images.", 0, false},
      {147, "Conflicting Pre-Images",
       "You cannot iterate points constructed on objects while also iterating those objects. (These points will not appear as pre-images.)", 0, true},
      {148, "Presentation",
       "Link action buttons can only be presented at the end of a sequential presentation.", 0, false},
      {149, "Presentation",
       "Links to URLs cannot be presented by a presentation button.", 0, false},
      {150, "Custom Tools",
       "Changes to Tool Folder tools will not be saved when you exit Figurette. \r\n\r\nTo save such changes, open the document and edit it directly; or copy the edited tool into an open document using Document Options.", 0, true},
      {200, "Custom Tool",
       "Your selection does not define a tool. Select the tool's initial objects and objects constructed by them.", 0, false},
      {201, "Custom Tool",
       "Your selection defines one or more objects that do not presently exist. Do you want to include these objects' definition in your custom tool?", 0, false},
      {202, "Step-By-Step Warning",
       "This step cannot be constructed, because the objects on which it depends are not distinct. (Applying the tool to selections that do not depend on each other will produce distinct objects.)", 0, false},
      {204, "Custom Tool",
       "That tool is not available (its file is missing).", 0, false},
      {205, "Duplicate Name",
       "That name is already used by another custom tool. Please choose a unique name.", 0, false},
      {400, "Broken Link",
       "This button links to a page that is missing from this document.", 0, false},
      {403, "Link Failed",
       "That URL cannot be opened in a browser.", 0, false},
      {404, "Broken Link",
       "Your changes will remove a page referred to by one or more Link buttons. These buttons will no longer work. Do you really want to make the changes?", 0, false},
      {405, "Pages Removed",
       "Your changes will permanently remove one or more pages from this document. Removed pages cannot be retrieved. Do you want really want to make this change?", 0, false},
      {406, "Link Failed",
       "A sketchdoc:// URL cannot be opened until after the document has been saved to establish a base location.", 0, false},
      {408, "Help Not Found",
       "Please locate or reinstall your help directory (from the Figurette CD) before accessing help.", 0, false},
      {413, "Plot Table Data",
       "That table's columns do not contain plottable numeric data.", 0, false},
      {414, "Printing Problem",
       "Figurette was unable to print this document.", 0, false},
      {415, "Printing Problem",
       "This sketch contains no printable objects.", 0, false},
      {416, "Table Full",
       "That table already holds as many entries as a table can. Remove some of its entries before adding more.", 0, false},
      {417, "Calculation Full",
       "No more values can be named in one calculation.", 0, false},
};

// Rows 136, 139 and 140 carry this same title, so the title alone does not prove that a code had
// no row; the text has to be compared as well.
constexpr const char* kGenericTitle = "Error";
// Shown for a code without a row. No row of the table uses this text, so it identifies the
// fallback.
constexpr const char* kGenericText = "That operation could not complete because an error occurred.";

// Runs each expected row through AlertByCode and compares all that the alert was given. The code
// is streamed into most checks, since a failure inside the loop would not otherwise tell which row
// it belongs to.
TEST(CoreMessagesTest, EveryCodeShowsItsTitleTextHelpTopicAndForm) {
  // Ties the two tables together at compile time: a row added to or removed from one of them alone
  // stops the build, so no new message can go unchecked.
  static_assert(std::size(kMessages) == kCoreMessageRows);
  for (const Expected& e : kMessages) {
    // A new recorder for each row keeps the earlier alerts out of Calls(), so index 0 is the alert
    // of this row.
    RecordingAlerts alerts;
    // Queues the one button the alert will offer, so that the call has an answer to return: OK for
    // code 3, Cancel for code 33.
    alerts.Press(e.notice ? kAlertButtonOk : kAlertButtonCancel);
    EXPECT_EQ(AlertByCode(e.code, false), e.notice ? kAlertButtonOk : kAlertButtonCancel);
    // An ASSERT, because Calls()[0] below would read past the end if no alert had been shown.
    ASSERT_EQ(alerts.Calls().size(), 1u) << e.code;
    const AlertCall& call = alerts.Calls()[0];
    // Several texts end in a question, such as that of code 127. Through AlertByCode they are
    // still plain alerts with one button; only AskByCode turns them into questions.
    EXPECT_EQ(call.kind, AlertCall::Kind::kAlert) << e.code;
    EXPECT_EQ(call.caption, e.title) << e.code;
    EXPECT_EQ(call.text, e.text) << e.code;
    EXPECT_EQ(call.code, e.code);
    EXPECT_EQ(call.helpTopic, e.helpTopic) << e.code;
    EXPECT_EQ(call.buttons, e.notice ? kAlertButtonOk : kAlertButtonCancel) << e.code;
    // The second argument of AlertByCode comes out as keepIdle: false here, true in the test of
    // codes without a row.
    EXPECT_FALSE(call.keepIdle);
  }
}

// Looks at CoreMessageTable itself, where the test above goes through the alerts. Rows must be
// added at the place their code calls for, not at the end.
TEST(CoreMessagesTest, TableRowsAreInCodeOrderWithoutDuplicates) {
  std::set<ResultCode> codes;
  ResultCode previous = 0;
  for (const CoreMessage& message : CoreMessageTable) {
    // Strictly greater, starting from 0, so one comparison covers three rules: codes are positive,
    // rise from row to row and do not repeat. With rows 3, 4, 4 the second 4 would fail against
    // previous = 4.
    EXPECT_GT(message.code, previous);
    previous = message.code;
    codes.insert(message.code);
  }
  // A set drops duplicates, so each repeated code would leave its size one short of the number of
  // rows.
  EXPECT_EQ(codes.size(), kCoreMessageRows);
  // Success and the silent abandon must not get a row, since neither AlertByCode nor AskByCode
  // shows anything for them, as a later test checks.
  EXPECT_EQ(codes.count(0), 0u);
  EXPECT_EQ(codes.count(kResultAbandoned), 0u);
}

TEST(CoreMessagesTest, CodesWithoutARowShowTheGenericError) {
  // The codes cover gaps near the start (2, 5, 17, 18), single gaps further on (101 between 100
  // and 102, 402 between 400 and 403), and values outside the table: 999 is above the last code,
  // 417, -1 is below the first, and 0x7FFFFFFF is the largest 32-bit signed value.
  for (ResultCode code : {2, 5, 17, 18, 101, 402, 999, -1, 0x7FFFFFFF}) {
    RecordingAlerts alerts;
    AlertByCode(code, true);
    ASSERT_EQ(alerts.Calls().size(), 1u) << code;
    const AlertCall& call = alerts.Calls()[0];
    EXPECT_EQ(call.caption, kGenericTitle) << code;
    EXPECT_EQ(call.text, kGenericText) << code;
    // The alert keeps the code it was asked for although the words are generic, so an unknown code
    // can still be told from the alert.
    EXPECT_EQ(call.code, code);
    EXPECT_EQ(call.helpTopic, 0);
    EXPECT_EQ(call.buttons, kAlertButtonCancel);  // an error, not a notice
    EXPECT_TRUE(call.keepIdle);
  }
}

// Code 3 sits in the second row, just after the missing code 2, so its row has to be found by its
// code and not by its position. The generic error would show Cancel where this notice shows OK.
TEST(CoreMessagesTest, NoticeThreeIsANoticeNotTheGenericError) {
  RecordingAlerts alerts;
  AlertByCode(3, false);
  ASSERT_EQ(alerts.Calls().size(), 1u);
  EXPECT_NE(alerts.Calls()[0].caption, kGenericTitle);
  EXPECT_EQ(alerts.Calls()[0].buttons, kAlertButtonOk);
}

// One recorder spans all six calls, so the last check proves that none of them opened a dialog.
TEST(CoreMessagesTest, SuccessAndSilentAbandonShowNothing) {
  RecordingAlerts alerts;
  // With no alert shown there is no button to return, and the result is 0 for both silent codes.
  EXPECT_EQ(AlertByCode(0, false), 0);
  EXPECT_EQ(AlertByCode(kResultAbandoned, true), 0);
  // Success counts as a yes without asking, so a caller that goes on when the answer is 1 goes on.
  // The offered buttons make no difference.
  EXPECT_EQ(AskByCode(0, true, false), 1);
  EXPECT_EQ(AskByCode(0, false, false), 1);
  // An abandoned operation counts as a no, again without asking, so the same caller stops.
  EXPECT_EQ(AskByCode(kResultAbandoned, true, false), 0);
  EXPECT_EQ(AskByCode(kResultAbandoned, false, false), 0);
  EXPECT_TRUE(alerts.Calls().empty());
}

// The buttons of a question come from the call and not from the notice flag of the row. The same
// dialog record is checked for the buttons offered, the answer returned and the code shown.
TEST(CoreMessagesTest, QuestionsAskWithTheButtonsOfTheCall) {
  struct Case {
    ResultCode code;
    // Chooses the pair of buttons: true asks with OK and Cancel, false with Yes and No.
    bool offerCancel;
    // The button queued before the call. It has to belong to the pair that offerCancel selects.
    std::int32_t press;
    // What AskByCode makes of the button: 1 for Yes or OK, 0 for No or Cancel. Pressing OK on code
    // 404 gives 1, and Cancel gives 0.
    std::int32_t answer;
    std::uint32_t flags;
    const char* title;
  };
  // Codes 127 and 404 are each answered both ways, one with each pair of buttons. Code 402 has no
  // row, which shows that the generic title is used for questions too and that the answer still
  // counts.
  const Case cases[] = {
      {127, false, kAlertButtonYes, 1, kQuestionYesNo, "New Coordinate System"},
      {127, false, kAlertButtonNo, 0, kQuestionYesNo, "New Coordinate System"},
      {404, true, kAlertButtonOk, 1, kQuestionOkCancel, "Broken Link"},
      {404, true, kAlertButtonCancel, 0, kQuestionOkCancel, "Broken Link"},
      {402, false, kAlertButtonYes, 1, kQuestionYesNo, kGenericTitle},
  };
  for (const Case& c : cases) {
    RecordingAlerts alerts;
    alerts.Press(c.press);
    EXPECT_EQ(AskByCode(c.code, c.offerCancel, true), c.answer) << c.code;
    ASSERT_EQ(alerts.Calls().size(), 1u);
    const AlertCall& call = alerts.Calls()[0];
    EXPECT_EQ(call.kind, AlertCall::Kind::kQuestion);
    EXPECT_EQ(call.flags, c.flags);
    EXPECT_EQ(call.caption, c.title);
    EXPECT_EQ(call.code, c.code);
    // Comes from the third argument of AskByCode, which is true for these cases.
    EXPECT_TRUE(call.keepIdle);
    // The queued press has been used up, so the answer came from the dialog. A 0 could otherwise
    // also mean that nothing was asked.
    EXPECT_EQ(alerts.PendingPresses(), 0u);
  }
}

using LowMemoryWarningTest = FullCushionTest;

// Covers the two states that must stay quiet: a full cushion, and one whose large reserve was
// given up but can be taken back. The order matters, as the reserve has to be lost before the
// second call can restore it.
TEST_F(LowMemoryWarningTest, AFullOrRestoredCushionWarnsOfNothing) {
  RecordingAlerts alerts;
  EXPECT_FALSE(WarnIfMemoryLow());
  FailingAllocator allocator(FailingAllocator::Cushion::kFull);
  // Only one failure is queued. The request is met after the reserve has been released, so the
  // failure counts as absorbed and not as a failure seen by the caller.
  allocator.FailNext(1);
  FreeCoreMemory(AllocCoreMemory(8, 0));  // gives up the large reserve
  EXPECT_EQ(allocator.AbsorbedFailures(), 1);
  EXPECT_EQ(allocator.Failures(), 0);
  // Confirms that the reserve is really gone; without this the next call would only repeat the
  // full-cushion case.
  EXPECT_FALSE(LargeReserveHeld());
  // The call tries to refill the cushion before it judges memory low. The allocator has no
  // failures left, so the refill works, the result is false and the reserve is held again.
  EXPECT_FALSE(WarnIfMemoryLow());
  EXPECT_TRUE(LargeReserveHeld());
  EXPECT_TRUE(alerts.Calls().empty());
}

TEST_F(LowMemoryWarningTest, LowMemoryShowsTheOutOfMemoryAlert) {
  RecordingAlerts alerts;
  // Gives up the cushion, the state in which the warning is due. The test queues no button, since
  // it looks only at the result and at the alert.
  FreeMemoryCushion();
  EXPECT_TRUE(WarnIfMemoryLow());
  ASSERT_EQ(alerts.Calls().size(), 1u);
  // The warning goes through the ordinary message table: its title and text are those of row 100.
  EXPECT_EQ(alerts.Calls()[0].code, kResultOutOfMemory);
  EXPECT_EQ(alerts.Calls()[0].caption, "Memory");
  EXPECT_EQ(alerts.Calls()[0].text, "There's not enough memory available to complete that operation.");
}

}  // namespace
