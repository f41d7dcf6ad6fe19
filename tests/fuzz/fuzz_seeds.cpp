// Writes the seed inputs of every fuzz target, each made by the program's own writers: documents
// and copies of a sample with every object class, previous-format files, the preferences file,
// markup and number texts as the program writes them, metafiles recorded by the stand-in, and
// pictures as a copy offers them. Usage: figurette_fuzz_seeds FOLDER (one folder a target).
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/files/preferences_file.h"
#include "core/foundation/memory.h"
#include "core/model/graph/selection.h"
#include "core/model/documents/document_record.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/text/descriptions/number_text.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/tools/constructions/clipboard_commands.h"
#include "core/tools/constructions/construction_copy.h"
#include "platform/clipboard/picture_forms.h"
#include "platform/winapi/gdi.h"
#include "platform/winapi/metafiles.h"
#include "platform/winapi/text_out.h"
#include "tests/fuzz/platform_start.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/previous_format_bytes.h"
#include "tests/support/sample_documents.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Root of all the target folders. It must be set before any seed function runs, since Put and
// PreferencesSeeds build their paths from it.
std::filesystem::path gFolder;

// Writes one seed as target/name under gFolder, creating the folder when needed and replacing a
// file of the same name. Binary mode keeps newline bytes as they are.
void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
  const std::filesystem::path folder = gFolder / target;
  std::filesystem::create_directories(folder);
  std::ofstream file(folder / name, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The result carries no terminating NUL; the expression target supplies one by copying its input
// into a std::string.
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }
Bytes BytesOf(const QByteArray& bytes) { return Bytes(bytes.begin(), bytes.end()); }

void DocumentSeeds() {
  SampleDocument every;
  every.BuildEveryClass();
  SampleDocument chain;
  chain.BuildMidpointChain(6);
  ResultCode result = kResultSuccess;
  Put("document", "every_class.fgt", DocumentBytes(every.document, false, &result));
  Put("document", "every_class_handheld.fgt", DocumentBytes(every.document, true, &result));
  Put("document", "midpoints.fgt", DocumentBytes(chain.document, false, &result));

  // The construction clipboard: the whole sample copied, behind its header.
  SetCurrentSketch(every.page, nullptr);
  // Starts from an empty selection, so that the copy takes just what the loop below selects on the
  // page made current above.
  DeselectAll();
  for (ObjectRecord* object : PageObjects(every.page)) (void)SelectObject(object);
  CopiedConstruction copy;
  if (CopySelectionConstruction(false, &copy) == kResultSuccess && copy.bytes != nullptr) {
    // The layout the clipboard target reads back: kConstructionHeaderLength bytes made from the
    // copied extent, then the copied bytes with nothing between them.
    Bytes clipboard(kConstructionHeaderLength);
    PutConstructionHeader(copy.extent, clipboard.data());
    clipboard.insert(clipboard.end(), copy.bytes, copy.bytes + copy.size);
    Put("construction_clipboard", "every_class.bin", clipboard);
  }
  FreeCopiedConstruction(&copy);
  DeselectAll();

  // Definitions as stored: the form, then the infix tokens; and a document holding them.
  CalculationSketch values;
  ObjectRecord* a = values.Parameter(3);
  (void)values.Calculation({0x6000, 0x1002, 2}, {a});
  (void)values.Calculation({0x6000, 0x1002, 0x6000}, {a});
  // From here on the globals are read, which relies on values having made its own document and
  // sketch current.
  Put("document", "calculations.fgt", DocumentBytes(CurrentDocument, false, &result));
  int index = 0;
  for (ObjectRecord* object : PageObjects(CurrentSketch)) {
    if (!IsCalculationObject(object)) continue;
    const ExpressionDefinition& definition = Calculation(object)->definition;
    // The form goes first, where the expression target looks for it, then each token as two bytes,
    // low byte first: 0x1002 becomes 02 10.
    Bytes tokens{static_cast<std::uint8_t>(definition.form)};
    for (std::int32_t i = 0; i < definition.tokenCount; ++i) {
      tokens.push_back(static_cast<std::uint8_t>(definition.tokens[i]));
      tokens.push_back(static_cast<std::uint8_t>(definition.tokens[i] >> 8));
    }
    // The index advances only for calculation objects, so the file names are numbered without
    // gaps.
    Put("expression", "definition" + std::to_string(index++) + ".bin", tokens);
  }
  SetCurrentSketch(nullptr, nullptr);
}

// Builds the same small figure in both byte orders. Objects refer to each other by their position
// in the order of Add, counted from 1: the segment joins points 1 and 2, and the measurement
// belongs to segment 3. Adding an object ahead of these would shift the numbers.
void PreviousFormatSeeds() {
  for (const bool bigEndian : {false, true}) {
    PreviousFile file(bigEndian);
    file.Add(PreviousPoint(file, 10, 20, "A"));
    file.Add(PreviousPoint(file, 110, 20, "B"));
    file.Add(PreviousSegment(file, 1, 2));
    PreviousObject length = PreviousMeasurement(file, 0, "Length AB = ", {3});
    length.box[0] = 50;
    length.box[1] = 350;
    file.Add(length);
    PreviousObject text;
    text.oldClass = 0;
    text.kind = 13;
    text.box[2] = 200;
    text.box[3] = 30;
    text.block = file.TextBlock("Old figure");
    file.Add(text);
    Put("previous_format", bigEndian ? "figure_big_endian.gsp" : "figure.gsp", file.Bytes());
  }
}

void PreferencesSeeds() {
  const std::filesystem::path folder = gFolder / "preferences";
  // The preferences writer opens its own file, so Put is not there to create this folder.
  std::filesystem::create_directories(folder);
  // The writer takes its content from the global Preferences and its destination from the last
  // path set, so both must be in place before each write.
  SetDefaultPreferences(&Preferences, 1);
  SetPreferencesFilePath((folder / "defaults.dat").c_str());
  (void)WritePreferencesFile();
  Preferences.document.angleUnit = 1;
  Preferences.document.precisions[0] = 4;
  SetPreferencesFilePath((folder / "changed.dat").c_str());
  (void)WritePreferencesFile();
  // Puts the defaults back, so that the seeds made after this do not depend on the changed angle
  // unit and precision.
  SetDefaultPreferences(&Preferences, 1);
}

void MarkupSeeds() {
  const MarkupWriteOptions options{nullptr, nullptr, 0};
  const char* const texts[] = {
      "<SU2W2<T'Pre-Image'>>", "<SW2<T'...'>>", "<(<H<%1><T', '><%2>>>", "<H<T'Length AB = '><!DE>>",
      "<SW2U2<H<T'Map #'><T'3'>>>", "<T'?'>",
  };
  int index = 0;
  // Stores the tree as the serializer spells it, which need not be the literal that was parsed.
  // The first call has no buffer and only measures; the second fills a string of that length. A
  // length of zero or less produces no file and uses up no number.
  const auto put = [&](const MarkupNode* root) {
    const std::int32_t length = MarkupSerialize(root, nullptr, &options);
    if (length <= 0) return;
    std::string written(static_cast<std::size_t>(length), '\0');
    MarkupSerialize(root, written.data(), &options);
    Put("markup", "markup" + std::to_string(index++) + ".txt", BytesOf(written));
  };
  for (const char* text : texts) {
    MarkupNode* root = nullptr;
    // A parse that ends with no more than a warning still gives a tree worth writing. A root left
    // by a worse result is not written, but it is freed all the same.
    if (MarkupParse(&root, text, nullptr) <= kMarkupParseWarning && root != nullptr) put(root);
    if (root != nullptr) MarkupNodeFree(root);
  }
  // 28 is the length of this literal, with the newline counted as one character, and must change
  // with it. The quotes and angle brackets are also the markup's own syntax, so the writer has to
  // tell them apart.
  MarkupNode* plain = MarkupFromPlainText("Two lines\nof 'quoted' <text>", 28, true);
  if (plain != nullptr) {
    put(plain);
    MarkupNodeFree(plain);
  }
}

// Six values, each written with the flag off and on, give twelve files. The last value is pi / 6,
// a simple fraction of pi. They share the expression folder with the stored definitions because
// that target reads every input both as text and as tokens.
void NumberSeeds() {
  int index = 0;
  for (const double value : {0.0, -2.5, 3.14159265358979, 1e-7, 12345678.9, 0.5235987755982988}) {
    for (const bool pi : {false, true}) {
      char text[64];
      FormatNumberText(text, sizeof text, value, pi);
      Put("expression", "number" + std::to_string(index++) + ".txt", BytesOf(std::string(text)));
    }
  }
}

void LinkSeeds() {
  // The last link stops after the slash, giving a folder without a file name.
  const char* const links[] = {"sketchdoc://more/b.fgt", "sketchapp://samples/c.fg4", "help://index.html",
                               "https://example.org/a?b=c", "file:///home/ann/d.fgt", "sketchdoc://more/"};
  int index = 0;
  for (const char* link : links) Put("link", "link" + std::to_string(index++) + ".txt", BytesOf(std::string(link)));
}

// A metafile recorded by the stand-in: lines, shapes, a text and objects selected and deleted.
Bytes RecordedMetafile() {
  using namespace winapi;
  // The frame of an enhanced metafile is measured in hundredths of a millimetre, so this one is 20
  // by 15 mm.
  const RECT frame{0, 0, 2000, 1500};
  // The description is two NUL-terminated strings closed by one more NUL, which the literal's own
  // terminator provides.
  HDC dc = CreateEnhMetaFile(nullptr, nullptr, &frame, "Figurette\0Seed\0");
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(200, 0, 0));
  HPEN oldPen = SelectObject(dc, pen);
  MoveToEx(dc, 5, 5, nullptr);
  LineTo(dc, 60, 40);
  Rectangle(dc, 10, 10, 50, 30);
  Ellipse(dc, 20, 5, 70, 45);
  const POINT triangle[3] = {{5, 40}, {30, 10}, {55, 40}};
  Polygon(dc, triangle, 3);
  TextOut(dc, 8, 8, "AB", 2);
  // GDI requires a pen to be out of the device context before it is deleted, so the earlier pen
  // goes back first.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  // Without a buffer the call returns the size in bytes. The parentheses make a vector of that
  // many bytes, which the next call fills.
  Bytes bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<unsigned>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(metafile);
  return bytes;
}

void PictureSeeds() {
  const Bytes metafile = RecordedMetafile();
  Put("metafile", "shapes.emf", metafile);
  QImage image(12, 8, QImage::Format_RGB32);
  image.fill(qRgb(250, 240, 10));
  // The blue pixels run down a diagonal that wraps round: column 8 is back at row 0.
  for (int x = 0; x < 12; ++x) image.setPixel(x, x % 8, qRgb(0, 0, 200));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // A packed bitmap of 32 bits a pixel, bottom-up, as the picture keeps it.
  QByteArray packed(40 + 12 * 8 * 4, '\0');
  auto* header = reinterpret_cast<std::uint8_t*>(packed.data());
  // These are the little-endian fields of a BITMAPINFOHEADER: its size 40, width 12, height 8, one
  // plane and 32 bits a pixel. Each value fits in its lowest byte and the other bytes stay zero
  // from the fill; a width or height above 255 would need a second byte written.
  header[0] = 40;
  header[4] = 12;
  header[8] = 8;
  header[12] = 1;
  header[14] = 32;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 12; ++x) {
      // Stored row 0 is image row 7, since the rows go bottom-up. A row takes 12 * 4 = 48 bytes, a
      // multiple of four, so no padding enters the offset: y = 1, x = 2 lands at 40 + 14 * 4 = 96.
      const QRgb pixel = image.pixel(x, 7 - y);
      std::uint8_t* out = header + 40 + (y * 12 + x) * 4;
      // Pixels are stored blue, green, red; the fourth byte keeps its zero.
      out[0] = static_cast<std::uint8_t>(qBlue(pixel));
      out[1] = static_cast<std::uint8_t>(qGreen(pixel));
      out[2] = static_cast<std::uint8_t>(qRed(pixel));
    }
  }
  const QByteArray bmp = BitmapFileOf(packed);
  // The leading byte tells the form of what follows: 0 for PNG, 1 for a bitmap file, 2 for a
  // metafile. The two parts are joined with no length between them, and second is empty in all
  // three calls.
  const auto put = [](const char* name, std::uint8_t form, const Bytes& first, const Bytes& second) {
    Bytes bytes{form};
    bytes.insert(bytes.end(), first.begin(), first.end());
    bytes.insert(bytes.end(), second.begin(), second.end());
    Put("picture_paste", name, bytes);
  };
  put("png.bin", 0, BytesOf(png), {});
  put("bmp.bin", 1, BytesOf(bmp), {});
  put("emf.bin", 2, metafile, {});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  gFolder = argv[1];
  // Comes before the seed functions, which use the core, Qt images and the metafile calls.
  StartFuzzedPlatform();
  DocumentSeeds();
  PreviousFormatSeeds();
  PreferencesSeeds();
  MarkupSeeds();
  NumberSeeds();
  LinkSeeds();
  PictureSeeds();
  return 0;
}
