#include "core/model/sketch/core_messages.h"

#include <iterator>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/idle_task.h"
#include "core/foundation/memory.h"
#include "core/services/alerts.h"
#include "core/strings/indexed_strings.h"

// CoreMessageTable, searched in row order; no code has two rows. Titles and texts are items of
// string group 9; each row notes its title and how its text begins.
//    code  title  text  help  notice
constexpr CoreMessage CoreMessageTable[] = {
    {    1,     0,    1,    0,      1},  // "Imported Document": "This document was created by a previous..."
    // A stored record shorter than this program's form, read from what there was: the document
    // comes from an older form and opens as a copy, like the other document notices.
    {    3,     2,    5,    0,      1},  // "Document Notice": "This document comes from an older version of..."
    {    4,     2,    3,    0,      1},  // "Document Notice": "This document contains some supplemental..."
    {    6,     2,    4,    0,      1},  // "Document Notice": "Another document is already open with this..."
    {    7,     2,    5,    0,      1},  // "Document Notice": "This document comes from an older version of..."
    {    8,     2,    9,    0,      1},  // "Document Notice": "This document may contain contents that will..."
    {    9,     2,   10,    0,      1},  // "Document Notice": "This document was created by a different..."
    {   10,     2,   11,    0,      1},  // "Document Notice": "Not all of the objects in this document could..."
    {   11,     2,   12,    0,      1},  // "Document Notice": "Some portions of this document could not be..."
    {   12,     2,   13,    0,      1},  // "Document Notice": "This document contains components (tools,..."
    {   13,    14,   15,    0,      1},  // "Figurlet": "Your sketch has been successfully converted to..."
    {   14,    14,   16,   46,      1},  // "Figurlet": "Some objects in this sketch are not supported by..."
    {   15,    14,   17,   45,      1},  // "Figurlet": "Be sure to move your HTML document to a folder..."
    {   16,    14,   18,   45,      1},  // "Figurlet": "Some objects in this sketch are not supported by..."
    {   19,    19,   20,    0,      0},  // "Document Problem": "Changes cannot be saved to that document..."
    {   29,    19,   21,    0,      0},  // "Document Problem": "The document name is invalid. Please make..."
    {   33,    19,   22,    0,      0},  // "Document Problem": "That document is not a Figurette document."
    {   34,    19,   23,    0,      0},  // "Document Problem": "That document comes from a different version..."
    {   35,    19,   24,    0,      0},  // "Document Problem": "That document appears to be damaged, and..."
    {   37,    19,   25,    0,      0},  // "Document Problem": "That document was created by Version 1 or..."
    {   38,    19,   26,    0,      0},  // "Document Problem": "Scripts from earlier versions of Figurette..."
    {   40,    19,   28,    0,      0},  // "Document Problem": "That document contains no sketches."
    // A text, a document or a stream past what the document file's lengths and counts hold:
    // nothing is written, and the person is told which limit it met.
    {   41,   136,  137,    0,      0},  // "Text Too Long": "A text in this sketch is longer than a document..."
    {   43,   138,  139,    0,      0},  // "Document Full": "This document holds more pages, tools or kept..."
    // More distinct text styles than a stream's style index reaches: a copy or a tool of the
    // selection is refused in these words (a save says so in the shell's own words).
    {   44,   134,  135,    0,      0},  // "Too Many Text Styles": "The selected texts have more different..."
    {   45,   140,  141,    0,      0},  // "Document Too Large": "This document is too large for a document..."
    {  100,    29,   30,    0,      0},  // "Memory": "There's not enough memory available to complete that..."
    {  102,     8,   31,    0,      0},  // "Motion": "This animation's path does not currently exist...."
    {  103,     8,   32,    0,      0},  // "Motion": "One of this animation's parameters has changed to a..."
    {  105,    33,   34,    0,      0},  // "Reflect": "You must construct and mark a mirror (line, ray, or..."
    {  106,     8,   35,    0,      0},  // "Motion": "This movement's destination does not currently exist...."
    {  107,     8,   36,    0,      0},  // "Motion": "Nothing will move now, because this button's points..."
    {  109,    37,   38,    0,      0},  // "Locus": "That selection does not define a locus."
    {  110,    39,   40,    0,      0},  // "Split/Merge": "The children of that point cannot be split apart."
    {  111,    41,   42,    0,      0},  // "Cannot Rotate": "Rotation by a zero angle has no effect. Please..."
    {  112,    43,   44,    0,      0},  // "Cannot Dilate": "Dilation by a zero ratio dilates all objects to..."
    {  113,    43,   45,    0,      0},  // "Cannot Dilate": "Dilation by an infinite ratio cannot be done...."
    {  114,    46,   47,    0,      0},  // "Undefined Angle": "The marked angle is currently undefined. Do..."
    {  115,    48,   49,    0,      0},  // "Undefined Scale Factor": "The marked scale factor is currently..."
    {  116,    50,   51,    3,      0},  // "Center Doesn't Exist": "The marked center point does not..."
    {  117,    52,   53,    0,      0},  // "Undefined Distance": "The marked distance measurement does not..."
    {  118,    54,   55,    0,      0},  // "Undefined Vector": "The marked vector does not currently exist...."
    {  119,    56,   57,    0,      0},  // "Mirror Doesn't Exist": "The mirror does not currently exist. Do..."
    {  120,    59,   60,    0,      0},  // "Transforming Center Only": "Only the marked center point is..."
    {  121,    61,   62,    0,      0},  // "Reflecting Mirror Only": "Only the marked mirror is selected...."
    {  122,    63,   64,    0,      0},  // "Merged Text": "You cannot edit merged text..."
    {  123,    63,   65,    0,      0},  // "Merged Text": "You cannot edit text while it's merged to a..."
    {  124,    63,   66,    0,      0},  // "Merged Text": "This merged text was created with a custom..."
    {  125,    63,   67,    0,      0},  // "Merged Text": "This merged text was created with a custom..."
    {  126,    68,   69,    0,      1},  // "Units Warning": "Changing a calculation's dimension may affect..."
    {  127,    70,   71,    0,      0},  // "New Coordinate System": "You already have a coordinate system...."
    {  128,    70,   72,    0,      0},  // "New Coordinate System": "You already have a coordinate system...."
    {  129,    73,   74,    0,      0},  // "Text Tool": "Coordinate and equation text is determined by the..."
    {  132,    75,   76,    0,      1},  // "Derivatives": "One or more of your derivatives are too complex..."
    {  133,    75,   77,    0,      1},  // "Derivatives": "One or more of your derivatives appears to be..."
    {  134,    75,   78,    0,      1},  // "Derivatives": "Differentiation was interrupted. One or more of..."
    {  135,    75,   79,    0,      0},  // "Derivatives": "That function is the derivative of another..."
    {  136,     6,   80,    0,      0},  // "Error": "The selected objects cannot be dragged."
    {  137,    81,   82,    0,      1},  // "Restart Needed": "You must quit and restart Figurette for your..."
    {  138,    81,   83,    0,      1},  // "Restart Needed": "You must quit and restart Figurette for your..."
    {  139,     6,   84,    0,      1},  // "Error": "Figurette requires a math symbol font, but the..."
    {  140,     6,   85,    0,      1},  // "Error": "The math symbol font specified in preferences doesn't..."
    {  142,    86,   87,    0,      0},  // "Fixed Unit Length": "You cannot rescale that axis because its..."
    {  143,    88,   89,    0,      1},  // "Trigonometric Functions": "Trig function angles repeat every 2pi..."
    {  144,    90,   91,    0,      0},  // "Missing Destination Images": "Before iterating, construct..."
    {  145,    90,   92,    0,      0},  // "Missing Destination Images": "Before iterating, calculate..."
    {  146,    90,   93,    0,      0},  // "Missing Destination Images": "Before iterating, create..."
    {  147,    94,   95,    0,      1},  // "Conflicting Pre-Images": "You cannot iterate points constructed..."
    {  148,    96,   97,    0,      0},  // "Presentation": "Link action buttons can only be presented at the..."
    {  149,    96,   98,    0,      0},  // "Presentation": "Links to URLs cannot be presented by a..."
    {  150,    99,  100,    0,      1},  // "Custom Tools": "Changes to Tool Folder tools will not be saved..."
    {  200,   101,  102,    0,      0},  // "Custom Tool": "Your selection does not define a tool. Select the..."
    {  201,   101,  103,    0,      0},  // "Custom Tool": "Your selection defines one or more objects that..."
    {  202,   124,  104,    0,      0},  // "Step-By-Step Warning": "This step cannot be constructed, because..."
    {  204,   101,  105,    0,      0},  // "Custom Tool": "That tool is not available (its file is missing)."
    {  205,    27,  106,    0,      0},  // "Duplicate Name": "That name is already used by another custom..."
    {  400,   107,  108,    0,      0},  // "Broken Link": "This button links to a page..."
    {  403,   109,  110,    0,      0},  // "Link Failed": "That URL cannot be opened in a browser."
    {  404,   107,  111,    0,      0},  // "Broken Link": "Your changes will remove a page referred to by..."
    {  405,   112,  113,    0,      0},  // "Pages Removed": "Your changes will permanently remove one or..."
    {  406,   109,  114,    0,      0},  // "Link Failed": "A sketchdoc:// URL cannot be opened until after..."
    {  408,   115,  116,    0,      0},  // "Help Not Found": "Please locate or reinstall your help directory..."
    {  413,   117,  118,    0,      0},  // "Plot Table Data": "That table's columns do not contain plottable..."
    {  414,   119,  120,    0,      0},  // "Printing Problem": "Figurette was unable to print this document."
    {  415,   119,  121,    0,      0},  // "Printing Problem": "This sketch contains no printable objects."
    // A value table holding as many rows as its stored record counts takes no entry more.
    {  416,   132,  133,    0,      0},  // "Table Full": "That table already holds as many entries as..."
    // A calculation names its values in a count of 12 bits: one past that is refused.
    {  417,   142,  143,    0,      0},  // "Calculation Full": "No more values can be named in one calculation."
};
static_assert(std::size(CoreMessageTable) == kCoreMessageRows);

constexpr CoreMessage GenericErrorMessage = {0, 6, 7, 0, 0};

namespace {

constexpr std::int32_t kTextBufferSize = 256;

bool IsSilent(ResultCode code) { return code == kResultSuccess || code == kResultAbandoned; }

std::uint32_t MessagesShown = 0;
CORE_STATE(MessagesShown);

struct MessageTexts {
  char title[kTextBufferSize];
  char text[kTextBufferSize];
};

void LoadMessageTexts(const CoreMessage& message, MessageTexts* texts) {
  GetIndexedString(kCoreMessageStringGroup, message.title, texts->title, kTextBufferSize);
  GetIndexedString(kCoreMessageStringGroup, message.text, texts->text, kTextBufferSize);
}

}  // namespace

const CoreMessage& FindCoreMessage(ResultCode code) {
  for (const CoreMessage& message : CoreMessageTable) {
    if (message.code == code) return message;
  }
  return GenericErrorMessage;
}

namespace {

struct IdleAlert {
  IdleTask task;
  ResultCode code;
};
IdleAlert PendingAlert{};
CORE_STATE(PendingAlert);

int ShowPendingAlert(IdleTask* task, int) {
  const ResultCode code = PendingAlert.code;
  PendingAlert.code = kResultSuccess;
  // Off the list before the alert, whose own event loop may run idle passes.
  RemoveIdleTask(task);
  (void)AlertByCode(code, false);  // a notice of what already happened: OK is the only answer
  return 0;
}

}  // namespace

void TellRefusal(std::uint64_t memoryFailuresBefore, bool beep) {
  if (CoreMemoryFailures() != memoryFailuresBefore) {
    (void)AlertByCode(kResultOutOfMemory, false);  // one button, nothing to read back
  } else if (beep) {
    SystemBeep();
  }
}

std::int32_t AlertByCode(ResultCode code, bool nested) {
  if (IsSilent(code)) return 0;
  // The same news waiting for the next idle pass (a label a refused command could not make, say)
  // would tell the person twice: this alert tells it.
  if (PendingAlert.code == code && PendingAlert.task.active != 0) {
    PendingAlert.code = kResultSuccess;
    RemoveIdleTask(&PendingAlert.task);
  }
  const CoreMessage& message = FindCoreMessage(code);
  MessageTexts texts;
  LoadMessageTexts(message, &texts);
  ++MessagesShown;
  return ShowCoreAlert(texts.title, texts.text, code, message.helpTopic, nested, message.notice != 0);
}

std::int32_t AskByCode(ResultCode code, bool offerCancel, bool nested) {
  if (code == kResultSuccess) return 1;
  if (code == kResultAbandoned) return 0;
  MessageTexts texts;
  LoadMessageTexts(FindCoreMessage(code), &texts);
  ++MessagesShown;
  const std::uint32_t buttons = offerCancel ? kQuestionOkCancel : kQuestionYesNo;
  return AskCoreQuestion(texts.title, texts.text, buttons, code, nested) ? 1 : 0;
}

std::uint32_t CoreMessagesShown() { return MessagesShown; }

void AlertByCodeAtIdle(ResultCode code) {
  if (IsSilent(code)) return;
  (void)RaiseResult(&PendingAlert.code, code);  // the one alert tells the largest
  if (PendingAlert.task.active == 0) InsertIdleTask(&PendingAlert.task, ShowPendingAlert, kIdlePriorityStatusText);
}

bool WarnIfMemoryLow() {
  const bool low = RestoreMemoryCushion();
  if (low) AlertByCode(kResultOutOfMemory, false);
  return low;
}
