// Action buttons: a clickable face that hides, shows, animates, moves, scrolls to, links or
// presents its targets (its parents). This file holds the button's class data and its class
// routines (init, destroy, stream record, face hit test, parent categories); running the actions
// and the presentation queue live in the documents layer, default labels in the text layer.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/model/sketch/object_record.h"
#include "core/services/deadlines.h"

struct TransferBlock;

// Action types.
enum ButtonAction : std::int32_t {
  kButtonHide = 0,
  kButtonShow = 1,
  kButtonAnimate = 2,
  kButtonMove = 3,
  kButtonScroll = 4,
  kButtonLinkToPage = 5,
  kButtonLinkToAddress = 6,
  kButtonPresent = 7,
};
inline constexpr std::int32_t kLastButtonAction = kButtonPresent;

// Hide and Show parameter bits.
inline constexpr std::uint16_t kHideShowSelect = 1;
inline constexpr std::uint16_t kHideShowFlash = 2;
inline constexpr std::uint16_t kHideShowToggle = 4;
// Move speed indexes; kMoveInstant completes at once.
inline constexpr std::uint16_t kMoveInstant = 3;
// Present parameter bits; the end mode sits in bits 4-5.
inline constexpr std::uint16_t kPresentSequence = 1;
inline constexpr std::uint16_t kPresentDeselect = 2;
inline constexpr std::uint16_t kPresentStopMotions = 4;
inline constexpr std::uint16_t kPresentEraseTraces = 8;
inline constexpr int kPresentEndShift = 4;
inline constexpr std::uint16_t kPresentEndMask = 0x30;

// Not in the sketch's button queue.
inline ObjectRecord* const kButtonNotQueued = reinterpret_cast<ObjectRecord*>(~std::uintptr_t{0});

struct ActionButtonData {
  std::int32_t action;            // ButtonAction
  std::int32_t reservedWord;      // names the button for links from other pages; kept in the stream
  std::uint16_t parameter;        // by action: the bits and indexes above
  std::uint16_t secondParameter;  // Present: pause in 100 ms; page link: switch flag; Move: option bit 0
  char* linkAddress;              // owned; Link to an address only
  std::int32_t faceLeft;          // the top-left corner given at creation
  std::int32_t faceTop;
  std::int32_t runningCount;      // above 0 while the action runs
  std::int16_t faceOffsets[4];    // l, t, r, b from the bounds' top-left corner
  std::uint16_t linkPage;         // page links: unique id of the target page
  std::int32_t nextTarget;        // one-after-another presentation: the next target's index
  ObjectRecord* presenter;        // the presentation that started this run, or null
  ObjectRecord* queueLink;        // next in the sketch's queue, kButtonNotQueued when not queued
  ObjectRecord* queuePrevious;    // the one before in the queue, null at its head or when not queued
  Deadline queueDeadline;
  // Toggles waiting to follow their targets: the next one, the button itself at the end; null
  // when it is not waiting.
  ObjectRecord* modeSyncLink;
};

// The attribute record of the init routine; the button takes over linkAddress.
struct ButtonAttributes {
  std::int32_t action;
  std::int32_t reservedWord;
  std::uint16_t parameter;
  std::uint16_t secondParameter;
  char* linkAddress;
  std::int32_t faceLeft;
  std::int32_t faceTop;
  std::uint16_t linkPage;
};

inline ActionButtonData* ButtonData(ObjectRecord* button) { return ObjectClassData<ActionButtonData>(button); }
inline const ActionButtonData* ButtonData(const ObjectRecord* button) {
  return ObjectClassData<ActionButtonData>(button);
}

bool IsActionButton(const ObjectRecord* object);

// Class routines.
bool InitActionButton(ObjectRecord* button, void* attributes);
void DestroyActionButton(ObjectRecord* button);
// The stream record: a class-data header (tag 2310, a fixed part of 12 bytes), six u16 (action,
// parameter, second parameter, reserved word, face left and top), then for a link to an address
// its text, NUL-terminated and padded to 4 bytes. A link to a page carries its page in the
// parameter slot. Records without the header, as this program first wrote them, are read too.
// Reading: 35 below the fixed part or for a damaged header, 4 beyond what was understood, 9 for
// an unknown action.
[[nodiscard]] ResultCode TransferButtonRecord(TransferBlock* block);
bool ButtonFaceContainsPoint(ShortPoint probe, ObjectRecord* button);
// The category each parent slot of a button takes.
std::int32_t ButtonParentCategory(const ObjectRecord* button, std::int32_t slot);
// For the document files: the page a link-to-page button names, null for any other object.
std::uint16_t* ButtonPageLinkTarget(ObjectRecord* object);

// The running state.
void ButtonEnterRunning(ObjectRecord* button);
bool IsButtonRunning(const ObjectRecord* button);

