/*
 * Writes a sketch page as an HTML page with a Java applet, whose Construction parameter lists the
 * objects as numbered entries that refer to their parents by number. Run walks the object list
 * once; Object finds the row of the name table that fits an object, lets the row's argument
 * writers fill the parentheses and adds the attributes. The list must hold parents before their
 * children, since an object gets its number when it is written, and leaving one out also leaves
 * out what depends on it. Output goes through one buffer, and the first stream error stops it.
 */
#include "core/files/web_page_export.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "core/expr/calculation_objects.h"
#include "core/files/safe_save.h"
#include "core/foundation/memory.h"
#include "core/geometry/packed_real.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/foundation/colours.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"

namespace {

// Export marks of the object header's export number: 0 not looked at yet, 1 left out; the k-th
// object written holds k + 1.
constexpr std::uint32_t kLeftOut = 1;

// Any class, in the class column of the applet rows.
constexpr std::int32_t kAnyClass = 18;

// What a row asks of an object beyond its construction and class.
enum RowCondition : std::uint8_t {
  kNoCondition,
  kParentCount,        // exactly value parents
  kButtonKind,         // the action button's action is value
  kAxisNotHorizontal,  // true exactly when the axis is not the horizontal one
  kCategoryIs,         // the category descends from value
  kCategoryIsNot,      // it does not
  kNotMovable,
};

// Argument writers.
enum ArgumentWriter : std::uint8_t {
  kNoArgument = 0,
  kPosition = 1,
  kParents = 2,
  kParentsReversed = 3,
  kParentsFirstLast = 4,  // from the second, the first last
  kLocusParents = 5,      // parents 0, 2 and 1
  kNewGroup = 6,
  kStoredReal = 7,
  kMoveMode = 8,
  kStoredRealSkipTwo = 9,
  kStoredAngle = 10,
  kLabel = 11,
  kTextPrefix = 12,
  kWholeText = 13,
  kValue = 14,
  kCalculation = 15,
  kButtonPosition = 16,
  kPathParameter = 17,
  kPolarOffset = 18,
  kSampleCount = 19,
  kAnimationTargets = 20,
};

// Attribute bits.
constexpr std::uint8_t kAttributeHidden = 0x01;
constexpr std::uint8_t kAttributeColour = 0x02;
constexpr std::uint8_t kAttributeThick = 0x08;
constexpr std::uint8_t kAttributeTraced = 0x10;
constexpr std::uint8_t kPointAttributes = kAttributeHidden | kAttributeTraced;
constexpr std::uint8_t kOtherAttributes = kAttributeHidden | kAttributeColour | kAttributeThick | kAttributeTraced;

// AppletNameTable: searched in order, the first row that matches names the object's entry.
//          construction, class, condition and its value, applet word, argument writers, attributes
struct AppletRow {
  // Compared with the object's construction index; 0 is shared by free points, parameters and free
  // texts, which the class column tells apart.
  std::int32_t construction;
  std::int32_t objectClass;
  RowCondition condition;
  std::int32_t value;
  const char* word;
  // Run from left to right. Places a row does not fill are zero, which is kNoArgument, and Object
  // passes over them.
  std::uint8_t writers[5];
  std::uint8_t attributes;
};

// Order matters where rows share a construction and class: FixedPoint has to stand before Point,
// whose row would otherwise take the points that cannot be moved as well. Buttons are told apart
// by their action and ratios by their number of parents, so a button with another action, or a
// ratio with four parents, fits no row and is left out.
constexpr AppletRow kAppletNameTable[] = {
    /* row  0 */ {0, kPointClass, kNotMovable, 0, "FixedPoint", {kPosition}, kPointAttributes},
    /* row  1 */ {0, kPointClass, kNoCondition, 0, "Point", {kPosition}, kPointAttributes},
    /* row  2 */ {1, kAnyClass, kNoCondition, 0, "Midpoint", {kParents}, kOtherAttributes},
    /* row  3 */ {2, kAnyClass, kNoCondition, 0, "Segment", {kParentsReversed}, kOtherAttributes},
    /* row  4 */ {68, kAnyClass, kNoCondition, 0, "Ray", {kParentsReversed}, kOtherAttributes},
    /* row  5 */ {67, kAnyClass, kNoCondition, 0, "Line", {kParentsReversed}, kOtherAttributes},
    /* row  6 */ {3, kAnyClass, kNoCondition, 0, "Circle", {kParents}, kOtherAttributes},
    /* row  7 */ {4, kAnyClass, kNoCondition, 0, "Circle by radius", {kParents}, kOtherAttributes},
    /* row  8 */ {5, kAnyClass, kNoCondition, 0, "Perpendicular", {kParentsReversed}, kOtherAttributes},
    /* row  9 */ {6, kAnyClass, kNoCondition, 0, "Parallel", {kParentsReversed}, kOtherAttributes},
    /* row 10 */ {8, kAnyClass, kNoCondition, 0, "Polygon", {kParents}, kOtherAttributes},
    /* row 11 */ {9, kAnyClass, kNoCondition, 0, "Intersect", {kParents}, kOtherAttributes},
    /* row 12 */ {10, kAnyClass, kNoCondition, 0, "Circle interior", {kParents}, kOtherAttributes},
    /* row 13 */ {11, kAnyClass, kNoCondition, 0, "Intersect1", {kParents}, kOtherAttributes},
    /* row 14 */ {12, kAnyClass, kNoCondition, 0, "Intersect2", {kParents}, kOtherAttributes},
    /* row 15 */ {13, kAnyClass, kNoCondition, 0, "Intersect1", {kParents}, kOtherAttributes},
    /* row 16 */ {14, kAnyClass, kNoCondition, 0, "Intersect2", {kParents}, kOtherAttributes},
    /* row 17 */ {15, kAnyClass, kNoCondition, 0, "Point on object", {kParents, kPathParameter}, kOtherAttributes},
    /* row 18 */ {38, kAnyClass, kNoCondition, 0, "Reflection", {kParents}, kOtherAttributes},
    /* row 19 */ {20, kAnyClass, kNoCondition, 0, "VectorTranslation", {kParents}, kOtherAttributes},
    /* row 20 */ {33, kAnyClass, kNoCondition, 0, "Rotation/MeasuredAngle", {kParents}, kOtherAttributes},
    /* row 21 */
    {21,
     kAnyClass,
     kNoCondition,
     0,
     "Translation",
     {kParents, kStoredRealSkipTwo, kStoredRealSkipTwo},
     kOtherAttributes},
    /* row 22 */
    {27,
     kAnyClass,
     kNoCondition,
     0,
     "Translation/MarkedAngle/FixedDistance",
     {kParents, kStoredRealSkipTwo},
     kOtherAttributes},
    /* row 23 */
    {30, kAnyClass, kNoCondition, 0, "Translation/MarkedAngle/MarkedDistance", {kParents}, kOtherAttributes},
    /* row 24 */
    {28,
     kAnyClass,
     kNoCondition,
     0,
     "Translation/FixedAngle/MarkedDistance",
     {kParents, kStoredAngle},
     kOtherAttributes},
    /* row 25 */ {25, kAnyClass, kNoCondition, 0, "Translation", {kParents, kPolarOffset}, kOtherAttributes},
    /* row 26 */ {56, kAnyClass, kNoCondition, 0, "UnitPoint", {kParents, kStoredReal}, kOtherAttributes},
    /* row 27 */ {58, kAnyClass, kNoCondition, 0, "SquareUnitPoint", {kParents}, kOtherAttributes},
    /* row 28 */ {62, kAnyClass, kAxisNotHorizontal, 0, "HorizontalAxis", {kParents}, kOtherAttributes},
    /* row 29 */ {62, kAnyClass, kAxisNotHorizontal, 1, "VerticalAxis", {kParents}, kOtherAttributes},
    /* row 30 */ {65, kAnyClass, kNoCondition, 0, "CoordSysByAxes", {kParents}, kOtherAttributes},
    /* row 31 */ {59, kAnyClass, kNoCondition, 0, "RectangularUnitPoint", {kParents, kStoredReal}, kOtherAttributes},
    /* row 32 */ {73, kAnyClass, kNoCondition, 0, "PlotXY", {kParentsFirstLast}, kOtherAttributes},
    /* row 33 */ {53, kAnyClass, kNoCondition, 0, "Coordinates", {kParents, kPosition, kTextPrefix}, kOtherAttributes},
    /* row 34 */ {31, kAnyClass, kNoCondition, 0, "Rotation", {kParents, kStoredAngle}, kOtherAttributes},
    /* row 35 */ {32, kAnyClass, kNoCondition, 0, "Rotation/MarkedAngle", {kParents}, kOtherAttributes},
    /* row 36 */ {34, kAnyClass, kNoCondition, 0, "Dilation", {kParents, kStoredReal}, kOtherAttributes},
    /* row 37 */ {35, kAnyClass, kNoCondition, 0, "Dilation/SegmentRatio", {kParents}, kOtherAttributes},
    /* row 38 */ {36, kAnyClass, kNoCondition, 0, "Dilation/3PtRatio", {kParents}, kOtherAttributes},
    /* row 39 */ {37, kAnyClass, kNoCondition, 0, "Dilation/MarkedRatio", {kParents}, kOtherAttributes},
    /* row 40 */ {40, kAnyClass, kNoCondition, 0, "Length", {kParents, kPosition, kTextPrefix}, kOtherAttributes},
    /* row 41 */ {45, kAnyClass, kNoCondition, 0, "Angle", {kParents, kPosition, kTextPrefix}, kOtherAttributes},
    /* row 42 */ {43, kAnyClass, kNoCondition, 0, "Perimeter", {kParents, kPosition, kTextPrefix}, kOtherAttributes},
    /* row 43 */
    {44, kAnyClass, kNoCondition, 0, "Circumference", {kParents, kPosition, kTextPrefix}, kOtherAttributes},
    /* row 44 */ {50, kAnyClass, kNoCondition, 0, "Radius", {kParents, kPosition, kTextPrefix}, kOtherAttributes},
    /* row 45 */ {46, kAnyClass, kNoCondition, 0, "Area", {kParents, kPosition, kTextPrefix}, kOtherAttributes},
    /* row 46 */ {49, kAnyClass, kNoCondition, 0, "Slope", {kParents, kPosition, kTextPrefix}, kOtherAttributes},
    /* row 47 */
    {41, kAnyClass, kNoCondition, 0, "Distance", {kParentsReversed, kPosition, kTextPrefix}, kOtherAttributes},
    /* row 48 */
    {42, kAnyClass, kNoCondition, 0, "Distance", {kParentsReversed, kPosition, kTextPrefix}, kOtherAttributes},
    /* row 49 */
    {0,
     kCalculationClass,
     kCategoryIsNot,
     kFunctionCategory,
     "Parameter",
     {kValue, kPosition, kTextPrefix},
     kOtherAttributes},
    /* row 50 */ {0, kTextObjectClass, kNoCondition, 0, "FixedText", {kPosition, kWholeText}, kOtherAttributes},
    /* row 51 */
    {52,
     kAnyClass,
     kNoCondition,
     0,
     "Calculate",
     {kPosition, kTextPrefix, kCalculation, kNewGroup, kParents},
     kOtherAttributes},
    /* row 52 */
    {51, kAnyClass, kParentCount, 2, "Ratio/Segments", {kParents, kPosition, kTextPrefix}, kOtherAttributes},
    /* row 53 */ {51, kAnyClass, kParentCount, 3, "Ratio/Points", {kParents, kPosition, kTextPrefix}, kOtherAttributes},
    /* row 54 */
    {66,
     kAnyClass,
     kButtonKind,
     kButtonHide,
     "HideButton",
     {kButtonPosition, kLabel, kNewGroup, kParents},
     kOtherAttributes},
    /* row 55 */
    {66,
     kAnyClass,
     kButtonKind,
     kButtonShow,
     "ShowButton",
     {kButtonPosition, kLabel, kNewGroup, kParents},
     kOtherAttributes},
    /* row 56 */
    {66,
     kAnyClass,
     kButtonKind,
     kButtonMove,
     "MoveButton",
     {kButtonPosition, kMoveMode, kLabel, kNewGroup, kParentsReversed},
     kOtherAttributes},
    /* row 57 */
    {66,
     kAnyClass,
     kButtonKind,
     kButtonAnimate,
     "AnimateButton",
     {kButtonPosition, kLabel, kNewGroup, kAnimationTargets},
     kOtherAttributes},
    /* row 58 */ {39, kAnyClass, kNoCondition, 0, "Locus", {kLocusParents, kSampleCount}, kOtherAttributes},
    /* row 59 */ {90, kAnyClass, kNoCondition, 0, "PeggedText", {kParents}, kOtherAttributes},
};
static_assert(std::size(kAppletNameTable) == 60);

// AppletColorNames: a colour the applet knows by name.
struct AppletColour {
  // Written in place of the numbers only when all three components are equal; a blue of 254 is not
  // "blue".
  const char* name;
  std::uint8_t red, green, blue;
};
constexpr AppletColour kAppletColorNames[] = {
    {"black", 0, 0, 0},       {"red", 255, 0, 0},       {"yellow", 255, 255, 0}, {"blue", 0, 0, 255},
    {"white", 255, 255, 255}, {"magenta", 255, 0, 255}, {"cyan", 0, 255, 255},   {"green", 0, 255, 0},
};

// AppletOperatorNames: the calculation tokens the applet reads by name.
struct OperatorName {
  ExpressionToken token;
  const char* text;
};
// The function words are all five characters long, some filled up with underscores, and
// CalculationTokens writes no separator after them; a new word should keep that width.
constexpr OperatorName kAppletOperatorNames[] = {
    {0x1000, "+"},     {0x1001, "-"},     {0x1002, "*"},     {0x1003, "/"},     {0x1004, "^"},
    {0x1005, "!"},     {0x2000, "@sin_"}, {0x2001, "@cos_"}, {0x2002, "@tan_"}, {0x2003, "@asin"},
    {0x2004, "@acos"}, {0x2005, "@atan"}, {0x2006, "@abs_"}, {0x2007, "@sqrt"}, {0x2008, "@ln__"},
    {0x2009, "@log_"}, {0x200A, "@sgn_"}, {0x200B, "@rond"}, {0x200C, "@trnc"},
};

// The top four bits of a token give its class; for literals the lower twelve are an index, for
// parent values the lowest eight.
constexpr ExpressionToken kTokenClassMask = 0xF000;

// The colour group of a page's background.
constexpr int kBackgroundColourGroup = 7;

// The page is put together in a buffer of this size and handed to the stream whenever it fills.
constexpr std::uint32_t kPageBufferSize = 16384;

// One export: the stream, the page's numbering and the object being written.
class Export {
 public:
  // The sketch and the file name are borrowed and must outlive the export; fileName may be null.
  // The page buffer is not initialised, as only its first used_ bytes are ever written out.
  Export(StreamHandle stream, SketchRecord* sketch, const char* fileName)
      : stream_(stream), sketch_(sketch), fileName_(fileName) {}

  ResultCode Run();

 private:
  // The small writers. Each keeps the first stream error; later writes then do nothing.
  void Text(const char* text) { Bytes(text, static_cast<std::uint32_t>(std::strlen(text))); }
  void Bytes(const char* bytes, std::uint32_t length);
  void Char(char c) { Bytes(&c, 1); }
  void Int(std::int32_t value);
  void Number(double value);
  void EscapedText(const char* text, std::int32_t length);
  void QuotedText(const char* text, std::int32_t length);
  void Flush();

  void PageHead();
  void PageTail();
  void Title();
  ResultCode Object(ObjectRecord* object);
  void Separator();
  void NewGroup();
  ResultCode Argument(std::uint8_t writer);
  void Attributes();
  void Colour();
  void Position(bool forButton);
  // Turns the mark back into the number in braces: the third object written holds 4 and is
  // referred to as 3. The object must already have been written, for a mark of 0 or 1 gives no
  // valid number.
  void Reference(const ObjectRecord* object) { Int(static_cast<std::int32_t>(object->exportNumber) - 1); }
  void ParentArgument(std::uint32_t index);
  double NextReal();
  ResultCode DisplayText(char** text, std::int32_t* length);
  void CalculationTokens();
  void AnimationTargets();

  StreamHandle stream_;
  SketchRecord* sketch_;
  const char* fileName_;
  // The first stream failure. Once it is set, Bytes drops its input, so the writers in between
  // need not check it.
  ResultCode error_ = kResultSuccess;
  char buffer_[kPageBufferSize];
  std::uint32_t used_ = 0;

  std::uint32_t written_ = 0;  // objects written so far
  // This and row_ are set by Object before any argument writer or Attributes runs; both rely on
  // them being non-null.
  ObjectRecord* object_ = nullptr;
  const AppletRow* row_ = nullptr;
  // False for an object written as hidden: its label and text arguments become empty, and of the
  // attributes only "hidden" can remain.
  bool shown_ = true;
  // Arguments written since the last opening parenthesis; it decides whether a comma is due.
  std::int32_t groupArguments_ = 0;
  std::uint32_t realCursor_ = 0;  // index of the next stored real of the object's data block
};

// Fills the buffer in pieces and flushes when more bytes come while it is full. With 16380 bytes
// used and 10 to add, 4 are copied, the full buffer is flushed, and the other 6 start the next
// one.
void Export::Bytes(const char* bytes, std::uint32_t length) {
  while (length > 0 && error_ == kResultSuccess) {
    if (used_ == kPageBufferSize) Flush();
    const std::uint32_t room = kPageBufferSize - used_;
    const std::uint32_t part = length < room ? length : room;
    std::memcpy(buffer_ + used_, bytes, part);
    used_ += part;
    bytes += part;
    length -= part;
  }
}

void Export::Flush() {
  if (error_ == kResultSuccess && used_ > 0) error_ = StreamWrite(stream_, buffer_, used_);
  // Emptied after a failed write too, so that Bytes still finds room when it goes on from here and
  // then leaves its loop through error_.
  used_ = 0;
}

void Export::Int(std::int32_t value) {
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%d", value);
  Bytes(text, static_cast<std::uint32_t>(length));
}

// "%g", with the decimal character of any locale written as a point.
void Export::Number(double value) {
  // "%g" keeps six significant digits: 123.4567 is written as 123.457 and 1234567 as 1.23457e+06.
  char text[40];
  const int length = std::snprintf(text, sizeof text, "%g", value);
  const char decimal = *std::localeconv()->decimal_point;
  for (int i = 0; i < length; ++i) {
    if (text[i] == decimal) text[i] = '.';
  }
  Bytes(text, static_cast<std::uint32_t>(length));
}

// Texts inside the construction keep its quoting intact: apostrophes are doubled, double quotes
// become two doubled apostrophes and semicolons colons. And, since the construction stands inside an attribute
// of the page, the characters that would start markup or a character reference as references
// of their own: the applet receives exactly the escaped text.
void Export::EscapedText(const char* text, std::int32_t length) {
  // Works byte by byte, so the output can be longer than the input. The text A"<1; becomes
  // A''''&lt;1: and can then end neither the quoted argument, nor the entry, nor the VALUE
  // attribute around it.
  for (std::int32_t i = 0; i < length; ++i) {
    switch (text[i]) {
      case '\'': Text("''"); break;
      case '"': Text("''''"); break;
      // A semicolon ends an entry of the construction. Those in the references below do no harm,
      // as the browser resolves the references before the applet gets the value.
      case ';': Char(':'); break;
      case '&': Text("&amp;"); break;
      case '<': Text("&lt;"); break;
      case '>': Text("&gt;"); break;
      default: Char(text[i]); break;
    }
  }
}

void Export::QuotedText(const char* text, std::int32_t length) {
  Char('\'');
  EscapedText(text, length);
  Char('\'');
}

// The title: the sketch's name, or the file's name without its extension, or a fixed title when
// neither exists; quotes, ampersands and angle brackets are dropped so it stays plain text.
void Export::Title() {
  const char* title = "Java Sketch";
  std::size_t length = std::strlen(title);
  if (sketch_->name != nullptr && sketch_->name[0] != '\0') {
    title = sketch_->name;
    length = std::strlen(title);
  } else if (fileName_ != nullptr && fileName_[0] != '\0') {
    title = fileName_;
    // Cuts at the last dot only: "drawing.v2.html" gives "drawing.v2", and a name without a dot is
    // used whole.
    const char* dot = std::strrchr(title, '.');
    length = dot != nullptr ? static_cast<std::size_t>(dot - title) : std::strlen(title);
  }
  for (std::size_t i = 0; i < length; ++i) {
    const char c = title[i];
    if (c != '"' && c != '&' && c != '<' && c != '>') Char(c);
  }
}

// Leaves BODY, H4 and APPLET open. Run has to add the Construction parameter next, and PageTail
// closes the elements.
void Export::PageHead() {
  Text("<!--This file created by Figurette 4.05-->\r\n");
  // The head is opened as well as closed, so that the page is well formed.
  Text("<HTML>\r\n<HEAD><TITLE>");
  Title();
  Text("</TITLE></HEAD><BODY>\r\n");
  Text("<P><HR SIZE=\"4\">This construction was made with Figurette.<HR SIZE=\"4\"></P>\r\n");
  Text("<H4 ALIGN=CENTER><APPLET CODE=\"FGT.class\"  ARCHIVE=\"fgl4.jar\" CODEBASE=\"fgl\" WIDTH=");
  // The applet gets the size of the visible area, and Position measures from the same area's
  // top-left corner, so objects keep their places within it.
  const ShortRect& window = sketch_->visibleArea;
  Int(window.right - window.left);
  Text(" HEIGHT=");
  Int(window.bottom - window.top);
  Text(" ALIGN=CENTER>");
  // Plain degrees need both parameters, directed degrees only the first; for other angle units
  // neither is written.
  if (sketch_->preferences.angleUnit == kAngleDegrees) {
    Text("<PARAM NAME=MeasureInDegrees VALUE=1><PARAM NAME=DirectedAngles VALUE=0>\r\n");
  } else if (sketch_->preferences.angleUnit == kAngleDirectedDegrees) {
    Text("<PARAM NAME=MeasureInDegrees VALUE=1>\r\n");
  }
  // Red is in the lowest byte: 0x00FF8040 gives red 64, green 128 and blue 255.
  const PackedColor background = sketch_->preferences.colours[kBackgroundColourGroup];
  Text("<PARAM NAME=BackRed VALUE=");
  Int(static_cast<std::int32_t>(background & 0xFF));
  Text(">\r\n<PARAM NAME=BackGreen VALUE=");
  Int(static_cast<std::int32_t>((background >> 8) & 0xFF));
  Text(">\r\n<PARAM NAME=BackBlue VALUE=");
  Int(static_cast<std::int32_t>((background >> 16) & 0xFF));
  Text(">\r\n");
}

void Export::PageTail() {
  // Inside the applet element, so a browser that cannot run applets shows this sentence in its
  // place.
  Text("Sorry, this page requires a Java-compatible web browser.</APPLET>\r\n");
  Text("<P ALIGN=CENTER>");
  Title();
  Text("</P></H4>\r\n");
  Text("</BODY>\r\n</HTML>\r\n");
}

// Looks only one level up, which is enough: a parent left out for its own parent's sake is already
// marked when its children are reached. It holds only while parents come first in the list.
bool AnyParentLeftOut(const ObjectRecord* object) {
  for (std::uint32_t i = 0, n = PointerListLength(object->parents); i < n; ++i) {
    if (ObjectParent(object, i)->exportNumber == kLeftOut) return true;
  }
  return false;
}

bool IsPointClass(const ObjectRecord* object) { return object != nullptr && object->objectClass == kPointClass; }

// Decides before any output whether the applet can show the object; a row in the name table is
// still needed as well. The tests that follow cover cases which the rows cannot express.
bool IsObjectExportable(const ObjectRecord* object) {
  if (AnyParentLeftOut(object)) return false;
  double value = 0;
  // A measurement without a construction has nothing to be computed from, so it must be defined
  // and have a value now.
  if (object->constructionIndex == IndependentObjectConstruction && object->objectClass == kMeasurementClass &&
      (object->defined == 0 || !GetObjectValue(object, &value))) {
    return false;
  }
  // The parents are the traced object, the path and the driving point, in that order. Only points
  // and straight objects can be traced, and the path has to be of one of the classes listed here.
  if (object->constructionIndex == LocusConstruction) {
    const ObjectRecord* traced = ObjectParent(object, 0);
    const ObjectRecord* path = ObjectParent(object, 1);
    const ObjectRecord* driver = ObjectParent(object, 2);
    if (traced == nullptr || path == nullptr || driver == nullptr) return false;
    const std::int32_t pathClass = path->objectClass;
    return (IsPointClass(traced) || traced->objectClass == kStraightObjectClass) && IsPointClass(driver) &&
           (pathClass == kStraightObjectClass || pathClass == kCircleClass || pathClass == kPolygonInteriorClass ||
            pathClass == kCircleInteriorClass || pathClass == kAxisClass);
  }
  // AnimationTargets takes the first parent of each target as its path, so one target that is not
  // a point on an object rules out the whole button.
  if (object->constructionIndex == ActionButtonConstruction && ButtonData(object)->action == kButtonAnimate) {
    for (std::uint32_t i = 0, n = PointerListLength(object->parents); i < n; ++i) {
      if (ObjectParent(object, i)->constructionIndex != PointOnObjectConstruction) return false;
    }
  }
  return true;
}

bool IsHideOrShowButton(const ObjectRecord* object) {
  if (object->constructionIndex != ActionButtonConstruction) return false;
  const std::int32_t action = ButtonData(object)->action;
  return action == kButtonHide || action == kButtonShow;
}

// A hidden object is written as hidden, unless something shown needs it: a merged text, a text
// pinned to it, or a button that hides or shows it.
bool ExportsAsHidden(const ObjectRecord* object) {
  // False means that the object is written with its texts and attributes, not that it is visible:
  // a hidden point with a show button gives false here and still gets the "hidden" attribute.
  if (object->hidden == kShown) return false;
  for (std::uint32_t i = 0, n = PointerListLength(object->children); i < n; ++i) {
    const auto* child = static_cast<const ObjectRecord*>(PointerListAt(object->children, i));
    if (child->constructionIndex == MergedTextConstruction ||
        child->constructionIndex == TextMergedToPointConstruction || IsHideOrShowButton(child)) {
      return false;
    }
  }
  return true;
}

// Construction and class are compared first, so the condition is evaluated only for objects of the
// row's kind.
bool RowMatches(const AppletRow& row, const ObjectRecord* object) {
  if (row.construction != object->constructionIndex) return false;
  if (row.objectClass != kAnyClass && row.objectClass != object->objectClass) return false;
  switch (row.condition) {
    case kNoCondition: return true;
    case kParentCount: return PointerListLength(object->parents) == static_cast<std::uint32_t>(row.value);
    // The class is tested before the button data is read, because a row for any class does not
    // guarantee that the object has such data. The axis case does the same.
    case kButtonKind: return object->objectClass == kActionButtonClass && ButtonData(object)->action == row.value;
    case kAxisNotHorizontal:
      return object->objectClass == kAxisClass &&
             row.value == (ObjectClassData<AxisData>(object)->horizontal != 0 ? 0 : 1);
    case kCategoryIs: return CategoryIsA(object->category, row.value);
    case kCategoryIsNot: return !CategoryIsA(object->category, row.value);
    // A free point the person cannot select cannot be dragged either.
    case kNotMovable: return object->selectable == 0;
  }
  return false;
}

// The result points into the constant table and stays valid. Null means that the applet has no
// word for the object, and Object then reports it as left out.
const AppletRow* FindAppletRow(const ObjectRecord* object) {
  for (const AppletRow& row : kAppletNameTable) {
    if (RowMatches(row, object)) return &row;
  }
  return nullptr;
}

void Export::Separator() {
  // The counter goes up with every argument, and the first of a group gets no comma. Call this
  // just before writing an argument, and not for one that is dropped.
  if (groupArguments_++ > 0) Char(',');
}

void Export::NewGroup() {
  // Ends one parenthesis and opens the next, as in Calculate(10,20,'a + b = ','AB+')(4,5), where
  // the second group holds the parents. Object writes the outermost pair.
  Text(")(");
  groupArguments_ = 0;
}

void Export::ParentArgument(std::uint32_t index) {
  const ObjectRecord* parent = ObjectParent(object_, index);
  // A missing parent leaves no empty place: neither a comma nor a number is written, and the
  // arguments after it move up.
  if (parent == nullptr) return;
  Separator();
  Reference(parent);
}

// The next real of the object's data block; 0 past its end.
double Export::NextReal() {
  // The cursor advances even when there is no real to read, so writers that use several reals stay
  // in step. Object sets it back to 0 for each object.
  const std::uint32_t index = realCursor_++;
  if (object_->data == 0) return 0;
  // The block's length counts pool words; a rest too short for a whole double is not read.
  const std::uint32_t reals = PointerListLength(object_->data) * sizeof(PoolWord) / sizeof(double);
  if (index >= reals) return 0;
  double value = 0;
  // Copied as bytes, so the block need not be aligned for a double.
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(PointerListData(object_->data)) + index * sizeof(double),
              sizeof value);
  return value;
}

// Where the object sits in the window: a point's exact place; else the top-left corner of its
// bounds, a text's top moved down to its first baseline, a value's moved by its margins too.
void Export::Position(bool forButton) {
  const ShortRect& window = sketch_->visibleArea;
  double h = 0;
  double v = 0;
  if (!forButton && object_->objectClass == kPointClass) {
    const RealPoint at = PointPosition(object_);
    h = at.h - window.left;
    v = at.v - window.top;
  } else {
    h = object_->bounds.left - window.left;
    v = object_->bounds.top - window.top;
    const std::int32_t objectClass = object_->objectClass;
    if (HasTextPart(object_) && TextData(object_)->markup != nullptr) {
      MarkupNode* markup = TextData(object_)->markup;
      // The ascent used below belongs to the last measurement, so markup that has changed since is
      // measured again first. The width and height are not needed.
      if (markup->dirty != kMarkupClean && TextMarkup().measure != nullptr) {
        std::int32_t width = 0;
        std::int32_t height = 0;
        TextMarkup().measure(markup, &TextData(object_)->style, nullptr, &width, &height);
      }
      // With bounds starting at 60, the window at 10 and an ascent of 12, a text is placed at 62;
      // a value with a top margin of 3 goes to 65.
      v += markup->metrics.ascent;
    }
    if (objectClass == kMeasurementClass || objectClass == kCalculationClass) {
      h += DisplayMetrics.valueTextMargins[0];
      v += DisplayMetrics.valueTextMargins[1];
    }
  }
  // Writes two arguments, horizontal before vertical, as offsets from the window's corner.
  Separator();
  Number(h);
  Separator();
  Number(v);
}

// The object's text as plain text, or an empty one for an object written as hidden. The caller
// frees the text; 100 when it cannot be copied.
ResultCode Export::DisplayText(char** text, std::int32_t* length) {
  *text = nullptr;
  *length = 0;
  if (!shown_ || !HasTextPart(object_)) return kResultSuccess;
  const MarkupWriteOptions plain{nullptr, nullptr, kMarkupWritePlainText};
  // The first call has no buffer and only gives the size; the second one below fills the memory
  // allocated for it, with one byte to spare.
  const std::int32_t size = TextObjectRoutineTable.markupText(object_, &plain, nullptr);
  if (size <= 0) return kResultSuccess;
  *text = static_cast<char*>(AllocCoreMemory(static_cast<std::uint32_t>(size) + 1, 0));
  if (*text == nullptr) return kResultOutOfMemory;
  const std::int32_t copied = TextObjectRoutineTable.markupText(object_, &plain, *text);
  *length = copied > 0 && copied <= size ? copied : 0;
  return kResultSuccess;
}

// The calculation's postfix tokens: operators by name, constants as numbers, parent values as
// letters from A.
void Export::CalculationTokens() {
  // Writes the tokens in stored order. For a parent value plus 2 the result is "A2 +": the letter,
  // the number with its closing space, then the operator.
  const CompiledExpression& code = Calculation(object_)->code;
  for (std::int32_t i = 0; i < code.codeLength; ++i) {
    const ExpressionToken token = code.code[i];
    const ExpressionToken tokenClass = token & kTokenClassMask;
    if (tokenClass == kClassLiteral || tokenClass == kClassAngleLiteral || tokenClass == kClassLengthLiteral) {
      const std::int32_t index = token & 0x0FFF;
      // The space keeps the digits of neighbouring literals apart; an index past the literals
      // writes nothing.
      if (index < code.literalCount) {
        Number(code.literals[index]);
        Char(' ');
      }
      continue;
    }
    if (tokenClass == kClassParentValue) {
      // The low byte counts from 0, so 0 is A and 1 is B. The letters stand for the parents that
      // the Calculate row lists in its second group.
      Char(static_cast<char>('A' + (token & 0xFF)));
      continue;
    }
    // Only an exact match writes something; a token that is not in the table leaves no trace in
    // the output.
    for (const OperatorName& name : kAppletOperatorNames) {
      if (name.token == token) EscapedText(name.text, static_cast<std::int32_t>(std::strlen(name.text)));
    }
  }
}

// An animate button's targets: each with its path, their speeds, their once-only flags, and
// whether each runs one way along its path.
void Export::AnimationTargets() {
  // Writes four groups with the targets in the same order in each. One target 5 going forward on
  // circle 3 at speed 1, not once only, gives (5,3)(1)(0)(1). The first opening and the last
  // closing parenthesis come from the table row and from Object.
  const std::uint32_t count = PointerListLength(object_->parents);
  for (std::uint32_t i = 0; i < count; ++i) {
    const ObjectRecord* target = ObjectParent(object_, i);
    Separator();
    Reference(target);
    if (const ObjectRecord* path = ObjectParent(target, 0)) {
      Separator();
      Reference(path);
    }
  }
  NewGroup();
  for (std::uint32_t i = 0; i < count; ++i) {
    const AnimationSettingsRecord* settings = AnimationSettingsOf(object_, i);
    // A target without settings counts as speed 1, repeated and forward. Speeds below 1 are raised
    // to 1, so 0.5 is written as 1.
    const double speed = settings != nullptr ? DecodePackedReal(settings->speed) : 1;
    Separator();
    Number(speed >= 1 ? speed : 1);
  }
  NewGroup();
  for (std::uint32_t i = 0; i < count; ++i) {
    const AnimationSettingsRecord* settings = AnimationSettingsOf(object_, i);
    Separator();
    Int(settings != nullptr && (settings->flags & kAnimateOnceOnly) != 0 ? 1 : 0);
  }
  NewGroup();
  for (std::uint32_t i = 0; i < count; ++i) {
    const AnimationSettingsRecord* settings = AnimationSettingsOf(object_, i);
    const ObjectRecord* path = ObjectParent(ObjectParent(object_, i), 0);
    const std::uint32_t direction =
        settings != nullptr ? (settings->flags & kAnimateDirectionMask) >> kAnimateDirectionShift : kAnimateForward;
    const std::int32_t pathClass = path != nullptr ? path->objectClass : -1;
    // On a straight path either single direction counts as one way, since only going back and
    // forth differs. On a circle or around an interior only forward does: backward is written as
    // 0, like both ways.
    const bool straight = pathClass == kStraightObjectClass && direction != kAnimateBidirectional;
    const bool around =
        direction == kAnimateForward &&
        (pathClass == kCircleClass || pathClass == kPolygonInteriorClass || pathClass == kCircleInteriorClass);
    Separator();
    Int(straight || around ? 1 : 0);
  }
}

// Writes what one writer code stands for, which may be several arguments or none. The result
// reports only a text that could not be copied; stream errors stay in error_ and are returned by
// Object at the end of the entry.
ResultCode Export::Argument(std::uint8_t writer) {
  const std::uint32_t parents = PointerListLength(object_->parents);
  switch (writer) {
    case kPosition: Position(false); break;
    case kButtonPosition: Position(true); break;
    case kParents:
      for (std::uint32_t i = 0; i < parents; ++i) ParentArgument(i);
      break;
    case kParentsReversed:
      for (std::uint32_t i = parents; i > 0; --i) ParentArgument(i - 1);
      break;
    case kParentsFirstLast:
      // Parents p0, p1, p2 are written as p1, p2, p0; a single parent is written once.
      for (std::uint32_t i = 1; i < parents; ++i) ParentArgument(i);
      if (parents > 0) ParentArgument(0);
      break;
    case kLocusParents:
      // Puts the driving point before the path: traced object, driver, path.
      for (std::uint32_t i : {0u, 2u, 1u}) ParentArgument(i);
      break;
    case kNewGroup: NewGroup(); break;
    case kStoredReal:
      Separator();
      Number(NextReal());
      break;
    case kMoveMode: {
      const std::uint16_t mode = ButtonData(object_)->parameter;
      Separator();
      // Modes 0, 1 and 2 become 1, 3 and 5; any other becomes 0.
      Int(mode == 0 ? 1 : mode == 1 ? 3 : mode == 2 ? 5 : 0);
      break;
    }
    case kStoredRealSkipTwo:
      Separator();
      Number(NextReal());
      // Reals lie three apart for this writer. The Translation row uses it twice and so writes
      // reals 0 and 3.
      realCursor_ += 2;
      break;
    case kStoredAngle: {
      // The first real is the sine part and the second the cosine part of the angle, which is
      // written in radians with its sign turned: 0.5 and 0.866 give about -0.5236. The two reals
      // after them are passed over.
      const double a = NextReal();
      const double b = NextReal();
      realCursor_ += 2;
      Separator();
      Number(-std::atan2(a, b));
      break;
    }
    case kLabel:
      Separator();
      if (shown_) {
        QuotedText(ObjectLabelText(object_), ObjectLabelTextLength(object_));
      } else {
        // An empty text still takes its place, so the arguments that follow keep their positions.
        QuotedText("", 0);
      }
      break;
    case kTextPrefix:
    case kWholeText: {
      char* text = nullptr;
      std::int32_t length = 0;
      const ResultCode copied = DisplayText(&text, &length);
      if (copied != kResultSuccess) return copied;
      std::int32_t kept = length;
      if (writer == kTextPrefix) {
        // Only the text up to the last mark is kept, with one space after it. "m AB = 3.5 cm" has
        // its mark at index 5, so 7 characters remain: "m AB = ". Coordinates are cut at the colon
        // instead, and a text without the mark gives an empty argument.
        const char mark = object_->constructionIndex == MeasureCoordinatesConstruction ? ':' : '=';
        kept = 0;
        for (std::int32_t i = length; i > 0; --i) {
          if (text[i - 1] == mark) {
            kept = i < length && text[i] == ' ' ? i + 1 : i;
            break;
          }
        }
      }
      Separator();
      QuotedText(text != nullptr ? text : "", kept);
      FreeCoreMemory(text);
      break;
    }
    case kValue: {
      double value = 0;
      // An object without a value at the moment is written as 0, so that the argument is never
      // absent.
      if (!GetObjectValue(object_, &value)) value = 0;
      Separator();
      Number(value);
      break;
    }
    case kCalculation:
      Separator();
      Char('\'');
      if (object_->objectClass == kCalculationClass) CalculationTokens();
      Char('\'');
      break;
    case kPathParameter: {
      const ObjectRecord* path = ObjectParent(object_, 0);
      double value = 0;
      // On a circle the place is stored as two reals, horizontal part first, and becomes an angle
      // in radians: 0 and 1 give about -1.5708. Note that the order is the reverse of
      // kStoredAngle's. On other paths one real is the parameter itself.
      if (path != nullptr && path->objectClass == kCircleClass) {
        const double a = NextReal();
        const double b = NextReal();
        value = -std::atan2(b, a);
      } else {
        value = NextReal();
      }
      Separator();
      Number(value);
      break;
    }
    case kPolarOffset: {
      // Reals 0 and 1 are the sine and cosine parts of the direction and real 4 is the distance; 2
      // and 3 are read only to move the cursor on. With 0.5, 0.866 and 10 the offsets are 8.66 and
      // -5.
      const double r0 = NextReal();
      const double r1 = NextReal();
      NextReal();
      NextReal();
      const double r4 = NextReal();
      Separator();
      Number(r4 * r1);
      Separator();
      Number(-(r4 * r0));
      break;
    }
    case kSampleCount:
      Separator();
      Int(object_->objectClass == kCurveClass ? CurveData(object_)->domain.sampleCount : 0);
      break;
    case kAnimationTargets:
      if (object_->objectClass == kActionButtonClass) AnimationTargets();
      break;
    default: break;
  }
  return kResultSuccess;
}

void Export::Colour() {
  const PackedColor colour = object_->colour;
  // Takes the bytes from the lowest up, so 0x00C86432 is written as color(50,100,200). The highest
  // byte plays no part.
  const std::uint8_t red = colour & 0xFF;
  const std::uint8_t green = (colour >> 8) & 0xFF;
  const std::uint8_t blue = (colour >> 16) & 0xFF;
  for (const AppletColour& named : kAppletColorNames) {
    if (named.red == red && named.green == green && named.blue == blue) {
      Text(named.name);
      return;
    }
  }
  Text("color(");
  Int(red);
  Char(',');
  Int(green);
  Char(',');
  Int(blue);
  Char(')');
}

void Export::Attributes() {
  bool any = false;
  // Opens the bracket with the first attribute and puts commas before later ones. An object
  // without attributes therefore gets no brackets at all.
  const auto next = [&] {
    Char(any ? ',' : '[');
    any = true;
  };
  const std::uint8_t mask = row_->attributes;
  // Labels are written for points alone and do not depend on the row's mask.
  if (shown_ && object_->objectClass == kPointClass && ObjectLabelShown(object_) != 0) {
    next();
    Text("label(");
    QuotedText(ObjectLabelText(object_), ObjectLabelTextLength(object_));
    Char(')');
  }
  if (shown_ && (mask & kAttributeColour) != 0) {
    next();
    Colour();
  }
  // Asks the object's own flag and not shown_, so a hidden point that a button can show is written
  // in full and hidden, as in [label('A'),hidden].
  if ((mask & kAttributeHidden) != 0 && object_->hidden != kShown) {
    next();
    Text("hidden");
  }
  if (shown_ && (mask & kAttributeTraced) != 0 && object_->traceFlag != 0) {
    next();
    Text("traced");
  }
  if (shown_ && (mask & kAttributeThick) != 0 && ObjectClassTable[object_->objectClass].usesLineStyle != 0 &&
      object_->style == 2) {
    next();
    Text("thick");
  }
  if (any) Char(']');
}

ResultCode Export::Object(ObjectRecord* object) {
  // Settled before the first character is written, so an object that is left out leaves no part of
  // an entry in the page.
  const AppletRow* row = IsObjectExportable(object) ? FindAppletRow(object) : nullptr;
  if (row == nullptr) return kResultWebPageIncomplete;
  object_ = object;
  row_ = row;
  shown_ = !ExportsAsHidden(object);
  groupArguments_ = 0;
  realCursor_ = 0;
  Char('{');
  // The number the entry will have if it succeeds; Run counts it only afterwards. A segment
  // written third, with parents 1 and 2, comes out as {3} Segment(2,1)[black];
  Int(static_cast<std::int32_t>(written_ + 1));
  Text("} ");
  Text(row->word);
  Char('(');
  for (std::uint8_t writer : row->writers) {
    if (writer == kNoArgument) continue;
    const ResultCode result = Argument(writer);
    if (result != kResultSuccess) return result;
  }
  Char(')');
  Attributes();
  Text(";\r\n");
  return error_;
}

ResultCode Export::Run() {
  PageHead();
  Text("<PARAM NAME=Construction VALUE=\"\r\n");
  // Clears the marks of an earlier export; otherwise objects would be passed over and parents
  // referred to by old numbers.
  for (ObjectRecord* object = sketch_->firstObject; object != nullptr; object = object->next) object->exportNumber = 0;
  bool leftOut = false;
  for (ObjectRecord* object = sketch_->firstObject; object != nullptr && error_ == kResultSuccess;
       object = object->next) {
    if (object->exportNumber != 0) continue;
    const ResultCode result = Object(object);
    if (result == kResultWebPageIncomplete) {
      // Marked at once, because the children further down the list look for this mark.
      object->exportNumber = kLeftOut;
      leftOut = true;
    } else if (result != kResultSuccess) {
      // Running out of memory or a stream error ends the export here, with the page unfinished and
      // the selection as it was.
      return result;
    } else {
      // One more than the number in the entry, since 0 and 1 are taken: the first object written
      // has number 1 and holds 2.
      object->exportNumber = written_ + 2;
      ++written_;
    }
  }
  Text("\">\r\n");
  PageTail();
  // Hands over the last, partly filled buffer. The error is looked at only after this, because a
  // write can fail here for the first time.
  Flush();
  if (error_ != kResultSuccess) return error_;
  if (leftOut) {
    // Selects exactly the objects missing from the page, so the person can see them. When nothing
    // was left out the selection is not touched.
    DeselectAll();
    for (ObjectRecord* object = sketch_->firstObject; object != nullptr; object = object->next) {
      if (object->exportNumber == kLeftOut) (void)SelectObject(object);  // the count of selected kinds is not needed
    }
  }
  return leftOut ? kResultWebPageIncomplete : kResultWebPageWritten;
}

}  // namespace

ResultCode ExportAppletHtml(StreamHandle stream, DocumentRecord* document, const char* fileName) {
  // Without a document, or without an active page in it, the current sketch is exported.
  SketchRecord* page = document != nullptr ? DocumentPageAt(document, DocumentActivePageIndex(document)) : nullptr;
  if (page == nullptr) page = CurrentSketch;
  if (page == nullptr) return kObjectsNotRecognised;  // a document without pages
  // Held until the function returns, because DeselectAll and other routines used by the export are
  // not told which sketch they work on.
  CurrentSketchScope scope(page);
  // The object contains the whole 16 KB page buffer, so it is kept in core memory and not on the
  // stack. It is built in place and therefore needs its destructor called before the memory is
  // freed.
  auto* run = static_cast<Export*>(AllocCoreMemory(sizeof(Export), 0));
  if (run == nullptr) return kResultOutOfMemory;
  new (run) Export(stream, page, fileName);
  const ResultCode result = run->Run();
  run->~Export();
  FreeCoreMemory(run);
  return result;
}

ResultCode SaveWebPageFile(const char* path, DocumentRecord* document) {
  char tempPath[kTempPathSize];
  StreamHandle stream = 0;
  // The page first goes to a temporary file, whose path is put in tempPath; when that cannot be
  // opened nothing else has been done.
  const ResultCode opened = StreamOpenTempWrite(path, tempPath, &stream);
  if (opened != kResultSuccess) return opened;
  const char* slash = std::strrchr(path, '/');
  // Only the part after the last slash serves as a title: "/maps/circle.html" gives "circle.html",
  // from which Title makes "circle".
  const char* name = slash != nullptr ? slash + 1 : path;
  // The export runs first, as an argument of this call, and its result goes to FinishSafeSave
  // together with the stream and both paths.
  return FinishSafeSave(stream, tempPath, path, ExportAppletHtml(stream, document, name));
}
