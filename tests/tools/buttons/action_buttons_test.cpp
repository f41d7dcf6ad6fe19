// Action buttons built with the program's tables: their stream record and its odd forms, the
// animate settings in both stored forms, default labels, creation defaults, running actions and
// the timed queue of presentations.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/text/descriptions/text_templates.h"
#include "core/tools/buttons/button_actions.h"
#include "core/tools/buttons/button_creation.h"
#include "tests/support/settable_clock.h"
#include "tests/support/sketch_invariants_check.h"
#include "tests/support/test_constructions.h"

namespace {

// A stream record written the way the sketch writer does: a size query, then the copy.
[[nodiscard]] ResultCode WriteThrough(ClassTransferRoutine routine, ObjectRecord* object, std::int32_t version,
                                      std::vector<std::uint8_t>* bytes) {
  TransferSide source{};
  source.kind = kTransferSideObject;
  source.object = object;
  TransferSide destination{};
  destination.kind = kTransferSideStream;
  // A length that no record can have, so an answer from the size query is told apart from a field
  // left as it was.
  destination.length = -1;
  destination.sectionVersion = version;
  // The block holds copies of both sides, so the size comes back in query.destination and not in
  // the local destination.
  TransferBlock query{kTransferSizeQuery, 0, source, destination};
  const ResultCode sized = routine(&query);
  if (sized != kResultSuccess) return sized;
  // The filler is neither zero nor a likely field value, so a byte the copy skips, such as
  // padding, shows up in the comparisons.
  bytes->assign(static_cast<std::size_t>(query.destination.length), 0xEE);
  destination.cursor = bytes->data();
  destination.length = static_cast<std::int32_t>(bytes->size());
  TransferBlock copy{kTransferCopy, 0, source, destination};
  return routine(&copy);
}

// Each test of this fixture gets a fresh document with one page. Buttons are made by the
// construction tables and then looked at through their data, their record or the effect of running
// them.
class ActionButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    InitDisplayMetrics();
    std::tie(document_, page_) = NewDocumentWithPage();
  }
  void TearDown() override {
    // The current sketch is let go before the document that owns the page is freed; otherwise the
    // global would point into freed memory.
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
  }

  // Builds a button on the current sketch from a copy of the attributes. An address in them goes
  // over to the button, so callers do not free it. The optional data list carries animation
  // settings.
  static ObjectRecord* Button(ButtonAttributes attributes, std::initializer_list<ObjectRecord*> targets,
                              PointerList data = 0) {
    PointerList list = 0;
    for (ObjectRecord* target : targets) PointerListAppend(&list, target);
    CreationOptions options;
    // Several tests want two buttons with equal action and targets, such as a toggling and a plain
    // Hide over the same points. With reuse off each call makes an object of its own.
    options.allowReuse = false;
    return ConstructObject(ActionButtonConstruction, &attributes, list, data, options).object;
  }

  // The face position of 40, 50 is relied on elsewhere: it appears in the expected record bytes
  // and is the origin of the hit test's offsets.
  static ButtonAttributes Action(std::int32_t action, std::uint16_t parameter = 0, std::uint16_t second = 0) {
    ButtonAttributes attributes{};
    attributes.action = action;
    attributes.parameter = parameter;
    attributes.secondParameter = second;
    attributes.faceLeft = 40;
    attributes.faceTop = 50;
    return attributes;
  }

  static std::vector<std::uint8_t> WriteRecord(ObjectRecord* button, ResultCode* result) {
    std::vector<std::uint8_t> bytes;
    *result = WriteThrough(TransferButtonRecord, button, 4, &bytes);
    return bytes;
  }

  // Reads a stored record exactly as long as the bytes given (a copy on the heap, so that the
  // sanitizer sees any read past it).
  [[nodiscard]] static ResultCode ReadRecord(const std::vector<std::uint8_t>& stored, ButtonAttributes* attributes) {
    auto* record = new std::uint8_t[stored.size() + 1];
    // An empty vector may give a null data pointer, which memcpy must not be handed even for zero
    // bytes.
    if (!stored.empty()) std::memcpy(record, stored.data(), stored.size());
    TransferSide source{};
    source.kind = kTransferSideStream;
    source.cursor = record;
    source.length = static_cast<std::int32_t>(stored.size());
    source.sectionVersion = 4;
    TransferSide destination{};
    // Reading goes straight into the caller's attributes, given as plain memory with their size,
    // so no button is needed to test a damaged record.
    destination.kind = kTransferSideMemory;
    destination.cursor = reinterpret_cast<std::uint8_t*>(attributes);
    destination.length = sizeof *attributes;
    TransferBlock block{kTransferCopy, 0, source, destination};
    const ResultCode result = TransferButtonRecord(&block);
    // The record is freed before the caller looks at the attributes, so an address read from it
    // has to be a copy. The caller frees that copy.
    delete[] record;
    return result;
  }

  // The 12 bytes that open a button's record body, without the header: action at 0, parameter at
  // 2, second parameter at 4, reserved word at 6, face left at 8 and face top at 10, each 16 bits
  // with the low byte first.
  static std::vector<std::uint8_t> FixedPart(std::uint16_t action, std::uint16_t parameter) {
    std::vector<std::uint8_t> bytes(12, 0);
    PutLittleU16(bytes.data(), action);
    PutLittleU16(bytes.data() + 2, parameter);
    PutLittleU16(bytes.data() + 8, 7);
    PutLittleU16(bytes.data() + 10, 9);
    return bytes;
  }

  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
};

TEST_F(ActionButtons, StreamRecordRoundTripsFieldByField) {
  ObjectRecord* target = FreePoint(10, 10);
  ButtonAttributes attributes = Action(kButtonHide, 7, 3);
  // Two different bytes, so that a swapped order would show: 0x1234 has to be stored as 0x34,
  // 0x12.
  attributes.reservedWord = 0x1234;
  ObjectRecord* button = Button(attributes, {target});
  ASSERT_NE(button, nullptr);
  ResultCode result = -1;
  const std::vector<std::uint8_t> bytes = WriteRecord(button, &result);
  EXPECT_EQ(result, kResultSuccess);
  const std::vector<std::uint8_t> fixed = {0, 0, 7, 0, 3, 0, 0x34, 0x12, 40, 0, 50, 0};
  // 0x06, 0x09 is 0x0906 = 2310. The total of 24 is the 12-byte header and the 12-byte fixed part;
  // the button's target adds nothing to this record.
  std::vector<std::uint8_t> expected = {0x06, 0x09, 0, 0, 24, 0, 0, 0, 12, 0, 0, 0};  // tag 2310, total, fixed part
  expected.insert(expected.end(), fixed.begin(), fixed.end());
  EXPECT_EQ(bytes, expected);
  // The record as this program first wrote it, without the header, reads the same.
  for (const std::vector<std::uint8_t>& stored : {bytes, fixed}) {
    // Zeroed for each form, so no value from the first reading can make the second one pass.
    ButtonAttributes read{};
    EXPECT_EQ(ReadRecord(stored, &read), kResultSuccess) << stored.size();
    EXPECT_EQ(read.action, kButtonHide);
    EXPECT_EQ(read.parameter, 7);
    EXPECT_EQ(read.secondParameter, 3);
    EXPECT_EQ(read.reservedWord, 0x1234);
    EXPECT_EQ(read.faceLeft, 40);
    EXPECT_EQ(read.faceTop, 50);
  }
}

TEST_F(ActionButtons, AddressIsStoredTerminatedAndPaddedAndReadBack) {
  ButtonAttributes attributes = Action(kButtonLinkToAddress);
  const char* address = "https://example.org/x";  // 21 bytes, a NUL, padded to 24
  // The address comes from the core allocator because the button takes it over, and the copy read
  // back below is released with FreeCoreMemory.
  attributes.linkAddress = static_cast<char*>(AllocCoreMemory(std::strlen(address) + 1, 0));
  std::strcpy(attributes.linkAddress, address);
  ObjectRecord* button = Button(attributes, {});
  ASSERT_NE(button, nullptr);
  ResultCode result = -1;
  const std::vector<std::uint8_t> bytes = WriteRecord(button, &result);
  // Header, fixed part, then the address. Its 21 bytes fill 24 to 44, the NUL is at 45, and 46 and
  // 47 pad the record to 48.
  ASSERT_EQ(bytes.size(), 12u + 12u + 24u);
  EXPECT_EQ(GetLittleU32(bytes.data() + 4), 48u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 24)), address);
  EXPECT_EQ(bytes[45], 0);
  EXPECT_EQ(bytes[47], 0);
  ButtonAttributes read{};
  EXPECT_EQ(ReadRecord(bytes, &read), kResultSuccess);
  ASSERT_NE(read.linkAddress, nullptr);
  EXPECT_STREQ(read.linkAddress, address);
  FreeCoreMemory(read.linkAddress);
}

TEST_F(ActionButtons, OddStoredRecordsGiveTheirCodesWithoutReadingPastTheirEnd) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    ResultCode expected;
  };
  std::vector<std::uint8_t> longer = FixedPart(kButtonShow, 1);
  // Four bytes more than the 12 that a Show button has. This gives a code of its own and not the
  // one for damage, so a caller can tell the two apart.
  longer.resize(16, 0);
  std::vector<std::uint8_t> unterminated = FixedPart(kButtonLinkToAddress, 0);
  // The 13 characters run up to the last byte of the record. The reader has to stop at the
  // record's end and add the NUL itself, which is why this case succeeds.
  for (char c : std::string("https://a.b/c")) unterminated.push_back(static_cast<std::uint8_t>(c));
  const Case cases[] = {
      {"shorter than the fixed part", std::vector<std::uint8_t>(11, 0), kStoredRecordDamaged},
      {"empty", {}, kStoredRecordDamaged},
      {"longer than understood", longer, kStoredRecordLonger},
      {"unknown action", FixedPart(8, 0), kObjectsNotRecognised},
      {"address without its NUL", unterminated, kResultSuccess},
  };
  for (const Case& c : cases) {
    ButtonAttributes read{};
    EXPECT_EQ(ReadRecord(c.bytes, &read), c.expected) << c.what;
    // Of these cases just the unterminated address fills this field; the copy then belongs to the
    // test.
    if (read.linkAddress != nullptr) {
      EXPECT_STREQ(read.linkAddress, "https://a.b/c") << c.what;
      FreeCoreMemory(read.linkAddress);
    }
  }
}

TEST_F(ActionButtons, AStoredAddressIsBoundedInLength) {
  std::vector<std::uint8_t> huge = FixedPart(kButtonLinkToAddress, 0);
  // 10000 letters and no NUL. The reading still succeeds, but the address is cut to 4096
  // characters instead of growing with the record.
  huge.resize(12 + 10000, 'a');
  ButtonAttributes read{};
  EXPECT_EQ(ReadRecord(huge, &read), kResultSuccess);
  ASSERT_NE(read.linkAddress, nullptr);
  EXPECT_EQ(std::strlen(read.linkAddress), 4096u);
  FreeCoreMemory(read.linkAddress);
}

TEST_F(ActionButtons, ALinkToAPageCarriesItsPageInTheParameterSlot) {
  ButtonAttributes attributes = Action(kButtonLinkToPage);
  // The high bit is set, so the value would come back changed if it passed through a signed 16-bit
  // number on the way.
  attributes.linkPage = 0x8003;
  ObjectRecord* button = Button(attributes, {});
  ResultCode result = -1;
  const std::vector<std::uint8_t> bytes = WriteRecord(button, &result);
  // Past the 12-byte header, offset 2 is the slot where other actions keep their parameter. The
  // action decides which field the slot belongs to, so on reading linkPage is filled and parameter
  // stays 0.
  EXPECT_EQ(GetLittleU16(bytes.data() + 12 + 2), 0x8003);
  // The function gives the address of the button's own field and not a copy, so a caller can
  // change the link in place.
  EXPECT_EQ(ButtonPageLinkTarget(button), &ButtonData(button)->linkPage);
  ButtonAttributes read{};
  EXPECT_EQ(ReadRecord(bytes, &read), kResultSuccess);
  EXPECT_EQ(read.linkPage, 0x8003);
  EXPECT_EQ(read.parameter, 0);
}

// The animate settings: defaults, compact words and the construction record in both forms.
TEST_F(ActionButtons, AnimateButtonsGetOneSettingsRecordPerTarget) {
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* b = FreePoint(5, 5);
  ObjectRecord* button = Button(Action(kButtonAnimate), {a, b});
  ASSERT_NE(button, nullptr);
  // The settings lie one after another in the button's data list, in the order of the targets; the
  // index given to AnimationSettingsOf is the target's position.
  EXPECT_EQ(PointerListLength(button->data), 2 * kAnimationSettingsWords);
  const AnimationSettingsRecord* first = AnimationSettingsOf(button, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->flags, 0u);
  EXPECT_DOUBLE_EQ(DecodePackedReal(first->speed), 3);
  EXPECT_DOUBLE_EQ(DecodePackedReal(first->rangeHigh), 100);
}

TEST_F(ActionButtons, CompactWordsExpandAndPackByNearestSpeed) {
  // A compact word holds flags in its high bits and a speed index in its low ones: 0x90000002
  // splits into the flags 0x90000000 and index 2, which stands for speed 5.
  const AnimationSettingsRecord fast = ExpandCompactAnimationSettings(0x90000002u);
  EXPECT_EQ(fast.flags, 0x90000000u);
  EXPECT_DOUBLE_EQ(DecodePackedReal(fast.speed), 5);
  // The step is compared loosely, because 0.01 has no exact binary form and the packed real keeps
  // fewer digits than a double.
  EXPECT_NEAR(DecodePackedReal(fast.step), 0.01, 1e-6);
  struct Case {
    double speed;
    // The compact speeds are 1, 3 and 5, so the borders lie at 2 and 4: 1.9 goes to index 0, 2.1
    // to index 1 and 4.2 to index 2. A speed above the range, such as 40, takes the last index.
    std::uint32_t index;
  } const cases[] = {{1, 0}, {1.9, 0}, {2.1, 1}, {3, 1}, {4.2, 2}, {40, 2}};
  for (const Case& c : cases) {
    AnimationSettingsRecord record = DefaultAnimationSettings();
    // The custom speed flag is set here but missing from the expected word: packing replaces an
    // exact speed by an index and drops the flag that announced it.
    record.flags = kAnimateOnceOnly | kAnimateCustomSpeed;
    record.speed = EncodePackedReal(c.speed);
    EXPECT_EQ(CompactAnimationSettings(record), kAnimateOnceOnly | c.index) << c.speed;
  }
}

TEST_F(ActionButtons, CompactDataIsExpandedWhenTheButtonIsBuilt) {
  ObjectRecord* a = FreePoint(0, 0);
  PointerList data = 0;
  PointerListNew(1, 1, &data);
  const std::uint32_t word = 0x20000002u;  // bidirectional, fast
  // A pool word may be wider than the 32 bits copied into it, so the whole slot is cleared first;
  // otherwise the rest would hold stray bytes.
  std::memset(PointerListData(data), 0, sizeof(PoolWord));
  std::memcpy(PointerListData(data), &word, sizeof word);
  // One word for one target marks the data as compact. Construction puts the full record in its
  // place, so the lookups after it need to know one form only.
  ObjectRecord* button = Button(Action(kButtonAnimate), {a}, data);
  ASSERT_NE(button, nullptr);
  const AnimationSettingsRecord* record = AnimationSettingsOf(button, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->flags, 0x20000000u);
  EXPECT_DOUBLE_EQ(DecodePackedReal(record->speed), 5);
}

[[nodiscard]] ResultCode WriteSettings(ObjectRecord* button, std::int32_t version, std::vector<std::uint8_t>* bytes) {
  return WriteThrough(TransferAnimationSettingsRecord, button, version, bytes);
}

TEST_F(ActionButtons, OlderStreamsGetCompactSettingsAndOnlyPointTargets) {
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* button = Button(Action(kButtonAnimate), {a});
  // AnimationSettingsOf points into the button's own data, so these assignments change what the
  // writer will find.
  AnimationSettingsOf(button, 0)->flags = kAnimateOnceOnly;
  AnimationSettingsOf(button, 0)->speed = EncodePackedReal(5);
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(WriteSettings(button, 3, &bytes), kResultSuccess);
  ASSERT_EQ(bytes.size(), 4u + 4u);
  // Speed 5 packs to index 2, which joins the flags in the single word that follows the first four
  // bytes. The full record has no place at version 3.
  EXPECT_EQ(GetLittleU32(bytes.data() + 4), kAnimateOnceOnly | 2u);
  // A target that is no point cannot be held by the compact form.
  ObjectRecord* other = Button(Action(kButtonAnimate), {button});
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(WriteSettings(other, 3, &bytes), kObjectsLeftOut);
}

TEST_F(ActionButtons, CurrentStreamsKeepTheSettingsOfTargetsThatAreNoPoints) {
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* inner = Button(Action(kButtonAnimate), {a});
  ObjectRecord* button = Button(Action(kButtonAnimate), {inner});
  ASSERT_NE(button, nullptr);
  // The high end of the range has no place in the compact word, so finding the 7 again proves that
  // the full record was written.
  AnimationSettingsOf(button, 0)->rangeHigh = EncodePackedReal(7);
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(WriteSettings(button, 4, &bytes), kResultSuccess);
  ASSERT_EQ(bytes.size(), 4u + kAnimationSettingsBytes);
  // The settings begin after four bytes, and rangeHigh lies 16 bytes into them.
  EXPECT_EQ(GetLittleU32(bytes.data() + 4 + 16), EncodePackedReal(7));
}

// Default labels, with category names and labels from a fixed table.
void FixedCategoryName(std::int32_t category, std::int32_t form, std::int32_t, char* buffer, std::int32_t size) {
  // Form 1 is the plural here. Two words for points and two for the rest are enough to tell from a
  // label which category and number were asked for.
  const char* name = category == kPointCategory ? (form == 1 ? "points" : "point")
                     : form == 1                ? "objects"
                                                : "object";
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", name);
}
std::int32_t FixedCategoryAndLabel(ObjectRecord* object, std::int32_t, std::int32_t, char* buffer, std::int32_t size,
                                   bool) {
  return std::snprintf(buffer, static_cast<std::size_t>(size), "point %s", ObjectLabelText(object));
}
const char* FixedLabel(ObjectRecord* object, std::int32_t, std::int32_t* length) {
  const char* text = ObjectLabelText(object);
  *length = static_cast<std::int32_t>(std::strlen(text));
  // The text is the object's own label and not a copy, and its length goes out separately. An
  // unlabelled object gives length 0.
  return text;
}
constexpr ObjectTemplateTexts kFixedTexts{FixedCategoryName, FixedCategoryAndLabel, FixedLabel};

TEST_F(ActionButtons, DefaultLabelsNameTheActionAndItsTargets) {
  // The texts are shared by the whole program, so the former ones are kept and put back at the
  // end; otherwise later tests would get these fixed names.
  const ObjectTemplateTexts* previous = SetObjectTemplateTexts(&kFixedTexts);
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* b = FreePoint(1, 1);
  ObjectRecord* plain = FreePoint(2, 2);
  ASSERT_EQ(SetButtonLabel(a, "A", 7), kResultSuccess);
  ASSERT_EQ(SetButtonLabel(b, "B", 7), kResultSuccess);
  ButtonAttributes address = Action(kButtonLinkToAddress);
  // The 13 characters and the NUL need 14 of the 16 bytes.
  address.linkAddress = static_cast<char*>(AllocCoreMemory(16, 0));
  std::strcpy(address.linkAddress, "https://x.org");
  struct Case {
    const char* what;
    ObjectRecord* button;
    const char* label;
    // The value ButtonDefaultLabel returns besides the text. It is 4 where the label names one
    // target or a labelled pair, and 6 for the others.
    std::int32_t level;
  } const cases[] = {
      {"hide, no target", Button(Action(kButtonHide), {}), "", 6},
      {"hide, one unlabelled", Button(Action(kButtonHide), {plain}), "Hide point", 4},
      {"show, one labelled", Button(Action(kButtonShow), {a}), "Show point A", 4},
      {"hide, several", Button(Action(kButtonHide), {a, b, plain}), "Hide points", 6},
      {"move, two labelled", Button(Action(kButtonMove), {a, b}), "Move A -> B", 4},
      {"move, two not both labelled", Button(Action(kButtonMove), {a, plain}), "Move point", 4},
      {"move, one", Button(Action(kButtonMove), {a}), "Move point A", 4},
      {"animate", Button(Action(kButtonAnimate), {a}), "Animate", 6},
      {"scroll", Button(Action(kButtonScroll), {a}), "Scroll", 6},
      {"address", Button(address, {}), "https://x.org", 6},
      {"no address", Button(Action(kButtonLinkToAddress), {}), "Link", 6},
      {"page without a name", Button(Action(kButtonLinkToPage), {}), "Link", 6},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.button, nullptr) << c.what;
    // Filled beforehand, so the empty label of a button without targets has to be written and
    // cannot come from an untouched buffer.
    char label[128] = "junk";
    EXPECT_EQ(ButtonDefaultLabel(c.button, label, sizeof label), c.level) << c.what;
    EXPECT_STREQ(label, c.label) << c.what;
  }
  // These indexes depend on the order of the table above: 1 is the Hide button over the unlabelled
  // point and 2 the Show button over A. Rows put in before them would change what is presented.
  ObjectRecord* hide = cases[1].button;
  ObjectRecord* show = cases[2].button;
  struct Presentation {
    std::initializer_list<ObjectRecord*> targets;
    std::uint16_t parameter;
    const char* label;
  } const presentations[] = {
      {{hide}, 0, "Present Action"},
      {{hide, show}, 0, "Present 2 Actions"},
      {{hide, show}, kPresentSequence, "Sequence 2 Actions"},
  };
  for (const Presentation& p : presentations) {
    char label[128];
    // A single target is presented without a number, and two are counted. The sequence parameter
    // changes the verb and leaves the count alone.
    ButtonDefaultLabel(Button(Action(kButtonPresent, p.parameter), p.targets), label, sizeof label);
    EXPECT_STREQ(label, p.label);
  }
  SetObjectTemplateTexts(previous);
}

TEST_F(ActionButtons, APageLinkIsLabelledWithThePageName) {
  SketchRecord* second = nullptr;
  ASSERT_EQ(DocumentCreateEntry(document_, &second, kEntryPages, nullptr), kResultSuccess);
  EXPECT_EQ(SetSketchName(second, "Intro"), kResultSuccess);
  // Whichever page is current once the new one has been made, the button is to stand on the first
  // page and link to the second.
  SetCurrentSketch(page_, nullptr);
  ButtonAttributes attributes = Action(kButtonLinkToPage);
  attributes.linkPage = second->pageId;
  char label[64];
  ButtonDefaultLabel(Button(attributes, {}), label, sizeof label);
  EXPECT_STREQ(label, "Link to Intro");
}

TEST_F(ActionButtons, NewButtonsStartWithTheirActionsDefaults) {
  EXPECT_EQ(NewButtonAttributes(kButtonHide, 0, document_, page_).parameter, 7);
  EXPECT_EQ(NewButtonAttributes(kButtonMove, 0, document_, page_).parameter, 1);
  EXPECT_EQ(NewButtonAttributes(kButtonPresent, 0, document_, page_).secondParameter, 600);
  // A one-page document has no page to link to.
  EXPECT_EQ(NewButtonAttributes(kButtonLinkToPage, 0, document_, page_).action, kButtonLinkToAddress);
  SketchRecord* second = nullptr;
  EXPECT_EQ(DocumentCreateEntry(document_, &second, kEntryPages, nullptr), kResultSuccess);
  SetCurrentSketch(page_, nullptr);
  const ButtonAttributes fromFirst = NewButtonAttributes(kButtonLinkToPage, 0, document_, page_);
  EXPECT_EQ(fromFirst.action, kButtonLinkToPage);
  EXPECT_EQ(fromFirst.linkPage, second->pageId);
  // Seen from the second page the suggestion is the first: the default is another page than the
  // one the button stands on.
  EXPECT_EQ(NewButtonAttributes(kButtonLinkToPage, 0, document_, second).linkPage, page_->pageId);
  // A presentation that ends with a page link runs one after another without a pause.
  ButtonAttributes link = Action(kButtonLinkToPage);
  link.linkPage = second->pageId;
  PointerList targets = 0;
  PointerListAppend(&targets, Button(link, {}));
  const ButtonAttributes present = NewButtonAttributes(kButtonPresent, targets, document_, page_);
  EXPECT_EQ(present.parameter, kPresentSequence);
  // The usual pause for a presentation is 600, as checked above; a page link at the end takes it
  // down to 0.
  EXPECT_EQ(present.secondParameter, 0);
  // NewButtonAttributes only looks at the targets, so the list still belongs to the test.
  PointerListFree(&targets);
}

TEST_F(ActionButtons, CreatingALinkToAPageInAOnePageDocumentMakesAnAddressLink) {
  // The same change to an address link as in the attributes, here through the call that also
  // builds the button.
  ObjectRecord* button = CreateActionButton(kButtonLinkToPage, 0, 0, false);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(ButtonData(button)->action, kButtonLinkToAddress);
}

TEST(ButtonScroll, StepsInterpolateTruncatingTowardZero) {
  struct Case {
    std::int32_t target, start, step, expected;
  } const cases[] = {
      {100, 0, 1, 12}, {-100, 0, 1, -12}, {-100, 0, 3, -37}, {100, 0, 8, 100},
      {0, 35, 1, 30},  {-7, 7, 4, 0},     {30000, -30000, 5, 7500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScrollStepCoordinate(c.target, c.start, c.step), c.expected)
        << c.target << " from " << c.start << " step " << c.step;
  }
}

TEST_F(ActionButtons, HideButtonsHideTheirTargetsAndToggleToShow) {
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* button = Button(Action(kButtonHide, kHideShowSelect | kHideShowToggle), {a});
  // A label given by hand, to show that the toggle changes its first word and keeps the rest.
  ASSERT_EQ(SetButtonLabel(button, "Hide the point", 7), kResultSuccess);
  EXPECT_EQ(RunActionButton(button), kResultSuccess);
  EXPECT_NE(a->hidden, kShown);
  // The button's stored action has changed with the run, so the next run does the opposite.
  EXPECT_EQ(ButtonData(button)->action, kButtonShow);
  EXPECT_STREQ(ObjectLabelText(button), "Show the point");
  // The button asks for selection, but a hidden target must not be selected; the wish takes effect
  // when the second run shows the point.
  EXPECT_FALSE(IsSelected(a));
  EXPECT_EQ(RunActionButton(button), kResultSuccess);
  EXPECT_EQ(a->hidden, kShown);
  EXPECT_EQ(ButtonData(button)->action, kButtonHide);
  EXPECT_TRUE(IsSelected(a)) << "shown targets end up selected";
  EXPECT_TRUE(SketchInvariantsHold());
}

// A Show button, flashing its targets or not, shows them through the sketch's own setter: its
// count of hidden objects comes back to where it was, and the targets it showed are selected.
TEST_F(ActionButtons, AShowButtonFlashingOrNotKeepsTheHiddenCountAndSelectsWhatItShowed) {
  for (const std::uint32_t flash : {0u, static_cast<std::uint32_t>(kHideShowFlash)}) {
    SCOPED_TRACE(flash != 0 ? "flashing" : "not flashing");
    ObjectRecord* a = FreePoint(0, 0);
    ObjectRecord* b = FreePoint(5, 5);
    // Taken anew in each round, because the sketch keeps the objects of the round before.
    const std::int32_t before = CurrentSketch->hiddenCount;
    // Hidden through the setter and not by writing the field, since the setter is what raises the
    // sketch's count.
    SetObjectHidden(a, kHiddenByUser);
    SetObjectHidden(b, kHiddenByUser);
    ASSERT_EQ(CurrentSketch->hiddenCount, before + 2);
    ObjectRecord* button = Button(Action(kButtonShow, kHideShowSelect | flash), {a, b});
    EXPECT_EQ(RunActionButton(button), kResultSuccess);
    EXPECT_EQ(a->hidden, kShown);
    EXPECT_EQ(b->hidden, kShown);
    // A flash that switched the field without the setter would leave the count at before + 2
    // although both points are visible.
    EXPECT_EQ(CurrentSketch->hiddenCount, before) << "the shown targets leave the count";
    EXPECT_TRUE(IsSelected(a) && IsSelected(b)) << "shown targets end up selected";
    EXPECT_TRUE(SketchInvariantsHold());
  }
}

TEST_F(ActionButtons, AToggleFollowsItsTargetsHiddenByOtherMeansWithItsDefaultLabel) {
  // Installed before the buttons are built, so that construction gives them their default labels.
  InstallButtonDefaultLabels(true);
  // From here on a change of an object's hidden state is passed to the buttons, which lets the
  // toggle follow without being run.
  SetHiddenStateWatcher(SyncButtonsOfObject, SettleButtonModes);
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* b = FreePoint(5, 5);
  ObjectRecord* toggle = Button(Action(kButtonHide, kHideShowToggle), {a, b});
  ObjectRecord* plain = Button(Action(kButtonHide), {a, b});
  const std::string hideLabel = ObjectLabelText(toggle);
  EXPECT_EQ(hideLabel.rfind("Hide", 0), 0u) << hideLabel;
  // The toggle turns to Show when the last of its targets is hidden, and back to Hide as soon as
  // one of them is shown again.
  SetObjectHidden(a, kHiddenByUser);
  EXPECT_EQ(ButtonData(toggle)->action, kButtonHide) << "one target is still shown";
  SetObjectHidden(b, kHiddenByUser);
  EXPECT_EQ(ButtonData(toggle)->action, kButtonShow);
  const std::string showLabel = ObjectLabelText(toggle);
  EXPECT_EQ(showLabel.rfind("Show", 0), 0u) << showLabel;
  EXPECT_EQ(ButtonData(plain)->action, kButtonHide) << "a button that does not toggle stays";
  SetObjectHidden(a, kShown);
  EXPECT_EQ(ButtonData(toggle)->action, kButtonHide);
  EXPECT_EQ(ObjectLabelText(toggle), hideLabel);
  // The watcher and the label setting are global, so both are taken back; a later test would
  // otherwise see its buttons change by themselves.
  SetHiddenStateWatcher(nullptr, nullptr);
  InstallButtonDefaultLabels(false);
}

TEST_F(ActionButtons, ASequenceWithAPauseOfTenWaitsOneSecond) {
  // The queue's time comes from this clock, which moves only when told to, so the test neither
  // sleeps nor depends on the machine's speed.
  SettableClock clock(5000);
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* b = FreePoint(1, 1);
  ObjectRecord* hideA = Button(Action(kButtonHide), {a});
  ObjectRecord* hideB = Button(Action(kButtonHide), {b});
  ObjectRecord* present = Button(Action(kButtonPresent, kPresentSequence, 10), {hideA, hideB});
  // The first step runs within the call and only the second one waits. Until then the presentation
  // stands in the page's queue.
  EXPECT_EQ(RunActionButton(present), kResultSuccess);
  EXPECT_NE(a->hidden, kShown);
  EXPECT_EQ(b->hidden, kShown);
  EXPECT_TRUE(IsButtonRunning(present));
  EXPECT_EQ(page_->buttonQueue, present);
  // The pause is counted in tenths of a second: 10 makes 1000 ticks of the clock. At 999 the step
  // is not yet due, and one tick later it is.
  clock.Advance(999);
  ServiceButtonQueue();
  EXPECT_EQ(b->hidden, kShown) << "not before one second";
  clock.Advance(1);
  ServiceButtonQueue();
  EXPECT_NE(b->hidden, kShown);
  // No pause follows the last step: the same service call that runs it also takes the presentation
  // off the queue.
  EXPECT_FALSE(IsButtonRunning(present));
  EXPECT_EQ(page_->buttonQueue, nullptr);
}

// The queue keeps the order buttons were queued in while buttons leave it from its head, its
// middle and its end and come back at the end; the links both ways and the tail stay whole.
TEST_F(ActionButtons, TheQueueKeepsItsOrderAsButtonsLeaveAndComeBackAnywhere) {
  SettableClock clock(5000);
  std::vector<ObjectRecord*> buttons;
  for (int i = 0; i < 6; ++i) buttons.push_back(Button(Action(kButtonPresent, kPresentSequence, 10), {}));
  // Walks the queue from its head and returns the order found. On the way it checks that each
  // button points back to the one before and, at the end, that the tail is the last button met, or
  // null for an empty queue.
  const auto queued = [this] {
    std::vector<ObjectRecord*> order;
    ObjectRecord* previous = nullptr;
    for (ObjectRecord* each = page_->buttonQueue; each != nullptr; each = ButtonData(each)->queueLink) {
      EXPECT_EQ(ButtonData(each)->queuePrevious, previous);
      order.push_back(each);
      previous = each;
    }
    EXPECT_EQ(page_->buttonQueueTail, previous);
    return order;
  };
  for (ObjectRecord* button : buttons) QueueButton(button, 10);
  EXPECT_EQ(queued(), buttons);
  ForgetButtonRun(buttons[0]);  // the head
  ForgetButtonRun(buttons[3]);  // the middle
  ForgetButtonRun(buttons[5]);  // the end
  ForgetButtonRun(buttons[5]);  // not queued: nothing changes
  // A button outside the queue holds a marker of its own, not null, because null is the link of
  // the last button in it. Without the difference the last button would look as if it were not
  // queued.
  EXPECT_EQ(ButtonData(buttons[3])->queueLink, kButtonNotQueued);
  EXPECT_EQ(queued(), (std::vector<ObjectRecord*>{buttons[1], buttons[2], buttons[4]}));
  QueueButton(buttons[0], 10);
  QueueButton(buttons[2], 10);  // queued again: it moves to the end
  EXPECT_EQ(queued(), (std::vector<ObjectRecord*>{buttons[1], buttons[4], buttons[0], buttons[2]}));
  // The order of removal follows the queue, so each one takes the head, and the final removal has
  // to clear both head and tail.
  for (ObjectRecord* button : {buttons[1], buttons[4], buttons[0], buttons[2]}) ForgetButtonRun(button);
  EXPECT_EQ(queued(), std::vector<ObjectRecord*>{});
  EXPECT_EQ(page_->buttonQueue, nullptr);
  // Queueing into an emptied queue sets head and tail anew; a stale tail would show here.
  QueueButton(buttons[3], 10);
  EXPECT_EQ(queued(), std::vector<ObjectRecord*>{buttons[3]});
  ForgetButtonRun(buttons[3]);
}

TEST_F(ActionButtons, LinksRefuseTheirPlaceInPresentations) {
  SketchRecord* second = nullptr;
  EXPECT_EQ(DocumentCreateEntry(document_, &second, kEntryPages, nullptr), kResultSuccess);
  SetCurrentSketch(page_, nullptr);
  ButtonAttributes link = Action(kButtonLinkToPage);
  link.linkPage = second->pageId;
  ObjectRecord* pageLink = Button(link, {});
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* hide = Button(Action(kButtonHide), {a});
  ObjectRecord* together = Button(Action(kButtonPresent), {pageLink});
  // Refused although the link is the last target: this presentation runs its targets together, and
  // a page link may only end a sequence.
  EXPECT_EQ(PerformButtonAction(pageLink, together), kButtonPageLinkNotLast);
  ObjectRecord* sequence = Button(Action(kButtonPresent, kPresentSequence), {pageLink, hide});
  // Here it is a sequence, but the Hide button still follows the link.
  EXPECT_EQ(PerformButtonAction(pageLink, sequence), kButtonPageLinkNotLast);
  // An address link is refused in a presentation with a code of its own; the same button run by
  // itself fails because it has no address.
  EXPECT_EQ(PerformButtonAction(Button(Action(kButtonLinkToAddress), {}), sequence), kButtonAddressPresented);
  EXPECT_EQ(RunActionButton(Button(Action(kButtonLinkToAddress), {})), kLinkCannotBeOpened);
  ButtonAttributes gone = Action(kButtonLinkToPage);
  // No page of the document has this id, so the button can be built and the missing page is
  // noticed when it runs.
  gone.linkPage = 0x8FFF;
  EXPECT_EQ(RunActionButton(Button(gone, {})), kButtonLinkPageMissing);
}

TEST_F(ActionButtons, ALinkToAPageRunsTheButtonItsSecondParameterNamesThere) {
  struct NamedRun {
    const char* what;
    std::uint16_t named;  // the link's second parameter
    bool hides;           // the second page's Hide button (reserved word 7) runs
    bool back;            // the second page's link back (reserved word 11) runs
  };
  const NamedRun cases[] = {
      {"the button named by its reserved word", 7, true, false},
      {"no button of that name: the page is reached all the same", 8, false, false},
      {"no name", 0, false, false},
      {"a link back naming the first link, which is not run again", 11, false, true},
  };
  for (const NamedRun& test : cases) {
    SCOPED_TRACE(test.what);
    SketchRecord* second = nullptr;
    ASSERT_EQ(DocumentCreateEntry(document_, &second, kEntryPages, nullptr), kResultSuccess);
    ObjectRecord* target = nullptr;
    ObjectRecord* linkBack = nullptr;
    {
      // The second page is current inside this block only, so that the point and both buttons are
      // built there and not on the first page.
      const CurrentSketchScope there(second);
      target = FreePoint(5, 5);
      ButtonAttributes hide = Action(kButtonHide);
      hide.reservedWord = 7;
      ASSERT_NE(Button(hide, {target}), nullptr);
      // A link back that names the first page's link: it is not run from there again.
      ButtonAttributes back = Action(kButtonLinkToPage, 0, 9);
      back.linkPage = page_->pageId;
      back.reservedWord = 11;
      linkBack = Button(back, {});
    }
    SetCurrentSketch(page_, nullptr);
    // Each round adds a page and may end on another one, so the first page is made active again
    // before the link is built and run.
    ASSERT_EQ(SwitchDocumentPage(document_, 0), kResultSuccess);
    ButtonAttributes link = Action(kButtonLinkToPage, 0, test.named);
    link.linkPage = second->pageId;
    link.reservedWord = 9;
    ObjectRecord* pageLink = Button(link, {});
    EXPECT_EQ(RunActionButton(pageLink), kResultSuccess);
    // In the last case the link leads to the second page and the button named 11 leads straight
    // back, so the first page is active at the end.
    EXPECT_EQ(document_->activePage, test.back ? page_ : second);
    EXPECT_EQ(target->hidden != kShown, test.hides);
    EXPECT_EQ(CurrentSketch, page_) << "the current sketch is given back";
    ASSERT_NE(linkBack, nullptr);
  }
}

// A hostile address never reaches the opener.
std::vector<std::string> Opened;
// Takes the place of the real opener: it notes what would have been opened and reports success, so
// a refusal in the results must come from the code before it.
[[nodiscard]] ResultCode RecordOpen(const char* address, LinkDestination) {
  Opened.emplace_back(address);
  return kResultSuccess;
}

TEST_F(ActionButtons, AddressLinksGoThroughTheLinkPolicy) {
  ButtonActionServices services{};
  services.openAddress = RecordOpen;
  const ButtonActionServices* previous = SetButtonActionServices(&services);
  // The list is global and keeps its entries between tests or repeated runs.
  Opened.clear();
  const char* addresses[] = {"https://example.org/page", "file:///bin/sh", "javascript:alert(1)",
                             "https://x.org/\" & calc"};
  std::vector<ResultCode> results;
  for (const char* text : addresses) {
    ButtonAttributes attributes = Action(kButtonLinkToAddress);
    attributes.linkAddress = static_cast<char*>(AllocCoreMemory(std::strlen(text) + 1, 0));
    std::strcpy(attributes.linkAddress, text);
    // One result for each address, in the same order, which the comparison below depends on.
    results.push_back(RunActionButton(Button(attributes, {})));
  }
  EXPECT_EQ(results, (std::vector<ResultCode>{kResultSuccess, kLinkCannotBeOpened, kLinkCannotBeOpened,
                                              kLinkCannotBeOpened}));
  // The codes alone would not show whether a refused address had been passed on first; the list
  // proves that the opener was called once.
  EXPECT_EQ(Opened, std::vector<std::string>{"https://example.org/page"});
  SetButtonActionServices(previous);
}

TEST_F(ActionButtons, AButtonIsHitOnlyOnItsFace) {
  ObjectRecord* button = Button(Action(kButtonScroll), {});
  ActionButtonData* data = ButtonData(button);
  // The offsets are left, top, right and bottom from the face position 40, 50, so the face runs
  // from 42, 53 to 70, 70. The point 42, 53 is on it, 41, 60 is one too far left and 50, 71 lies
  // below.
  data->faceOffsets[0] = 2;
  data->faceOffsets[1] = 3;
  data->faceOffsets[2] = 30;
  data->faceOffsets[3] = 20;
  EXPECT_TRUE(ButtonFaceContainsPoint(ShortPoint{42, 53}, button));
  EXPECT_TRUE(ButtonFaceContainsPoint(ShortPoint{69, 69}, button));
  EXPECT_FALSE(ButtonFaceContainsPoint(ShortPoint{41, 60}, button));
  EXPECT_FALSE(ButtonFaceContainsPoint(ShortPoint{50, 71}, button));
}

TEST_F(ActionButtons, AnimateWithoutMotionDriversAnswersOutOfMemory) {
  ObjectRecord* a = FreePoint(0, 0);
  // The fixture installs no motion driver, and the point and its default settings are complete, so
  // the run has to answer with a code instead of starting a motion.
  EXPECT_EQ(RunActionButton(Button(Action(kButtonAnimate), {a})), kResultOutOfMemory);
}

}  // namespace
