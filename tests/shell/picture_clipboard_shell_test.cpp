// Pictures through the system clipboard in the running program: a copy of points, segments,
// circles, arcs, interiors and a caption offers a well-formed enhanced metafile, a placeable
// Windows metafile and a PNG whose ink lies where the view shows the objects; the picture
// scale doubles them all; images other programs offer become picture objects, and damaged or
// hostile ones are refused with a message, the sketch unchanged. Save As writes the picture
// files and leaves the document as it was.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/model/drawing/sketch_extents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/picture_images.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/construction_clipboard.h"
#include "core/services/views.h"
#include "core/text/markup/markup_text.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/constructions/clipboard_commands.h"
#include "platform/menus/menu_manager.h"
#include "platform/ports/drawing_port.h"
#include "platform/ports/drawing_ports.h"
#include "platform/clipboard/sketch_pictures.h"
#include "shell/app/main_frame.h"
#include "shell/document/scribble_doc.h"
#include "shell/app/shell_rows.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/metafile_reader.h"
#include "tests/support/program_constructions.h"
#include "tests/support/sample_documents.h"

namespace {

const QString kEmf = QStringLiteral("image/x-emf");
const QString kWmf = QStringLiteral("image/x-wmf");
const QString kPng = QStringLiteral("image/png");
const QString kBmp = QStringLiteral("image/bmp");
const QString kConstruction = QStringLiteral("application/x-figurette-construction");
constexpr char kUnreadable[] = "The picture on the clipboard cannot be read.";

struct Program {
  RunningProgram program;
  Program() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    PumpUntil([] { return FrontSketch != nullptr; });
    QGuiApplication::clipboard()->clear();
  }
};

std::uint32_t GetLittle(const QByteArray& b, int at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(b[at + i]);
  return value;
}

std::vector<std::uint8_t> Bytes(const QByteArray& data) {
  return std::vector<std::uint8_t>(data.begin(), data.end());
}

QByteArray Offered(const QString& type) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr ? data->data(type) : QByteArray();
}

void Hold(const QString& type, const QByteArray& bytes) {
  auto* data = new QMimeData;
  data->setData(type, bytes);
  QGuiApplication::clipboard()->setMimeData(data);
}

struct Figure {
  std::vector<ObjectRecord*> points;
};

// Points, a segment, a circle with its interior, an arc, a triangle's interior and a caption,
// all selected.
Figure BuildAndSelect() {
  CurrentSketchScope scope(FrontSketch);
  Figure f;
  ObjectRecord* a = ProgramFreePoint(100, 100);
  ObjectRecord* b = ProgramFreePoint(220, 120);
  ObjectRecord* c = ProgramFreePoint(150, 200);
  f.points = {a, b, c};
  ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* circle = ProgramConstruct(CircleByCentreAndPointConstruction, {c, a});
  ProgramConstruct(CircleInteriorConstruction, {circle});
  ProgramConstruct(ArcThroughThreePointsConstruction, {a, c, b});
  ProgramConstruct(PolygonInteriorConstruction, {a, b, c});
  // The caption as a person makes one: text pasted from elsewhere, then its editing ended.
  QGuiApplication::clipboard()->setText(QStringLiteral("Figure"));
  EXPECT_EQ(PasteCommand(0), 1);
  EndMode(kModeTextEditing);
  EXPECT_EQ(FrontSketch->editor, nullptr);
  for (ObjectRecord* each : PageObjects(FrontSketch)) SelectObject(each);
  return f;
}

// The area a copy of the selection pictures, as the copy works it out.
ShortRect CopiedArea() {
  CurrentSketchScope scope(FrontSketch);
  ShortRect area{};
  GetSelectionExtent(&area, true, true);
  ShortRectInset(&area, -10, -10);
  EXPECT_TRUE(RefreshVisibleSketchArea(FrontSketch));
  ShortRectIntersect(&FrontSketch->visibleArea, &area);
  return area;
}

bool Ink(QRgb pixel) { return qRed(pixel) < 200 || qGreen(pixel) < 200 || qBlue(pixel) < 200; }

TEST(PictureClipboard, ACopyOffersWellFormedMetafilesAndAPngOfWhatTheViewShows) {
  Program t;
  const Figure figure = BuildAndSelect();
  const std::size_t objects = PageObjects(FrontSketch).size();
  const ShortRect area = CopiedArea();
  ASSERT_EQ(CopyCommand(0), 1);
  EXPECT_FALSE(Offered(kConstruction).isEmpty());

  const EnhancedMetafileReading emf = ReadEnhancedMetafile(Bytes(Offered(kEmf)));
  ASSERT_TRUE(emf.problem.empty()) << emf.problem;
  EXPECT_EQ(emf.description, std::u16string(u"Figurette\0\0", 11));
  // Each selected object is drawn between its two picture comments.
  EXPECT_EQ(static_cast<std::size_t>(emf.Count(kEmrGdiComment)), 2 * objects);
  EXPECT_GE(emf.Count(kEmrExtTextOutW), 1);  // the caption
  EXPECT_GE(emf.Count(kEmrPolygon16) + emf.Count(kEmrEllipse), 3);  // the interiors and the circle
  EXPECT_GE(emf.Count(kEmrPolyline16) + emf.Count(kEmrLineTo) + emf.Count(kEmrArc), 2);
  const std::int32_t width = area.right - area.left;
  const std::int32_t height = area.bottom - area.top;
  const std::int32_t resolution = Preferences.screenResolution;
  EXPECT_NEAR(emf.frame.right, width * 2540 / resolution, 3 * 2540 / resolution);
  EXPECT_NEAR(emf.frame.bottom, height * 2540 / resolution, 3 * 2540 / resolution);

  const WindowsMetafileReading wmf = ReadWindowsMetafile(Bytes(Offered(kWmf)));
  ASSERT_TRUE(wmf.problem.empty()) << wmf.problem;
  ASSERT_TRUE(wmf.placeable);
  EXPECT_EQ(wmf.placeableBox.right, width);
  EXPECT_EQ(wmf.placeableBox.bottom, height);
  EXPECT_EQ(wmf.Count(kMetaEscape), static_cast<int>(2 * objects));
  EXPECT_GE(wmf.Count(kMetaExtTextOut), 1);

  // The PNG has the area's size; each point shows where the view shows it, and the view's ink
  // is the picture's ink.
  QImage png;
  ASSERT_TRUE(png.loadFromData(Offered(kPng), "PNG"));
  ASSERT_EQ(png.width(), width);
  ASSERT_EQ(png.height(), height);
  DrawingPort* port = RegisteredSketchPort(FrontSketch);
  ASSERT_NE(port, nullptr);
  InvalidateFrontSketchViews(0);
  PumpEvents(100);
  int viewWidth = 0;
  int viewHeight = 0;
  std::ptrdiff_t rowStep = 0;
  const std::uint32_t* view = winapi::WindowSurfacePixels(port->window, &viewWidth, &viewHeight, &rowStep);
  ASSERT_NE(view, nullptr);
  const auto viewAt = [&](int x, int y) {
    const int vx = x - port->scrollOrigin.h;
    const int vy = y - port->scrollOrigin.v;
    return vx >= 0 && vy >= 0 && vx < viewWidth && vy < viewHeight ? view[vy * rowStep + vx] : 0xFFFFFFFFu;
  };
  for (ObjectRecord* point : figure.points) {
    const int x = (point->bounds.left + point->bounds.right) / 2;
    const int y = (point->bounds.top + point->bounds.bottom) / 2;
    EXPECT_TRUE(Ink(viewAt(x, y))) << x << "," << y;
    EXPECT_TRUE(Ink(png.pixel(x - area.left, y - area.top))) << x << "," << y;
  }
  int inked = 0;
  int agreed = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!Ink(png.pixel(x, y))) continue;
      ++inked;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        for (int dx = -1; dx <= 1 && !near; ++dx) near = Ink(viewAt(area.left + x + dx, area.top + y + dy));
      }
      agreed += near ? 1 : 0;
    }
  }
  ASSERT_GT(inked, 500);
  EXPECT_GT(agreed, inked * 9 / 10) << agreed << " of " << inked;
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
}

// The Windows metafile read by a converter that is not this program's: where it is installed,
// its picture has ink at each point of the copy and none far from the objects.
// The three pictures of the area drawn straight from the current state of the front sketch:
// the enhanced metafile's bytes, the placeable metafile's bytes and the bitmap's pixels.
struct DrawnPictures {
  QByteArray emf;
  QByteArray wmf;
  QImage bitmap;
};

DrawnPictures DrawPicturesNow(const ShortRect& area, const std::string& wmfPath) {
  CurrentSketchScope scope(FrontSketch);
  DrawnPictures drawn;
  const winapi::HENHMETAFILE metafile = CreateSketchEnhMetafile(area, nullptr);
  EXPECT_NE(metafile, nullptr);
  drawn.emf = QByteArray(static_cast<qsizetype>(winapi::GetEnhMetaFileBits(metafile, 0, nullptr)), '\0');
  winapi::GetEnhMetaFileBits(metafile, static_cast<unsigned>(drawn.emf.size()), reinterpret_cast<std::uint8_t*>(drawn.emf.data()));
  winapi::DeleteEnhMetaFile(metafile);
  EXPECT_EQ(WritePlaceableMetafile(area, wmfPath.c_str()), 0);
  QFile file(QString::fromStdString(wmfPath));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  drawn.wmf = file.readAll();
  const winapi::HBITMAP bitmap = SketchToBitmap(area);
  winapi::BITMAP info{};
  winapi::GetObject(bitmap, sizeof info, &info);
  drawn.bitmap = QImage(info.bmWidth, info.bmHeight, QImage::Format_RGB32);
  winapi::GetBitmapBits(bitmap, static_cast<long>(drawn.bitmap.sizeInBytes()), drawn.bitmap.bits());
  winapi::DeleteObject(bitmap);
  return drawn;
}

QStringList OfferedTypes() { return QGuiApplication::clipboard()->mimeData()->formats(); }

bool SamePixels(const QByteArray& png, const QImage& bitmap) {
  QImage image;
  return image.loadFromData(png, "PNG") && image.convertToFormat(QImage::Format_RGB32) == bitmap;
}

// Each picture form is drawn when a program first asks for it, and has the bytes that drawing
// the picture at the time of the copy gives; asked again, it is the same.
TEST(PictureClipboard, EachPictureFormIsDrawnWhenAskedAsTheCopiedSketchStood) {
  Program t;
  BuildAndSelect();
  const ShortRect area = CopiedArea();
  const DrawnPictures drawn = DrawPicturesNow(area, t.program.folder.PathOf("drawn.wmf"));
  ASSERT_EQ(CopyCommand(0), 1);
  EXPECT_EQ(OfferedTypes().mid(0, 4), (QStringList{kEmf, kWmf, kPng, kConstruction}));
  for (int asked = 0; asked < 2; ++asked) {
    SCOPED_TRACE(asked);
    EXPECT_EQ(Offered(kWmf), drawn.wmf);
    EXPECT_TRUE(SamePixels(Offered(kPng), drawn.bitmap));
    EXPECT_EQ(Offered(kEmf), drawn.emf);
  }
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
}

// A copy draws no picture: a change to the sketch before any program asks withdraws the forms
// not yet drawn, and those drawn stay as they were; the construction stays on the clipboard.
// Closing the copied document draws the forms first, while it is as it was copied.
TEST(PictureClipboard, ACopyDrawsNoPictureUntilAskedAndAChangedSketchOffersOnlyThoseDrawn) {
  struct Case {
    const char* what;
    std::function<void(RunningProgram&)> change;
    bool keptForms;
  };
  const Case cases[] = {
      {"deselecting", [](RunningProgram&) { CurrentSketchScope scope(FrontSketch); DeselectAll(); }, false},
      {"a new point", [](RunningProgram&) { CurrentSketchScope scope(FrontSketch); ProgramFreePoint(20, 20); }, false},
      {"a larger picture scale", [](RunningProgram&) { Preferences.clipboardImageScale = 2; }, false},
      {"closing the document", [](RunningProgram& program) {
         program.saveAnswers.push_back(SaveAnswer::kNo);
         ASSERT_TRUE(RunShellRow(kShellCloseRow));
         PumpEvents(50);
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program t;
    const std::int32_t scale = Preferences.clipboardImageScale;
    BuildAndSelect();
    const ShortRect area = CopiedArea();
    const DrawnPictures drawn = DrawPicturesNow(area, t.program.folder.PathOf("drawn.wmf"));
    ASSERT_EQ(CopyCommand(0), 1);
    const QByteArray construction = Offered(kConstruction);
    EXPECT_EQ(Offered(kEmf), drawn.emf);  // asked before the change
    c.change(t.program);
    EXPECT_EQ(Offered(kConstruction), construction);
    EXPECT_EQ(Offered(kEmf), drawn.emf);
    EXPECT_TRUE(OfferedTypes().contains(kEmf));
    EXPECT_EQ(OfferedTypes().contains(kWmf), c.keptForms);
    EXPECT_EQ(OfferedTypes().contains(kPng), c.keptForms);
    EXPECT_EQ(Offered(kWmf), c.keptForms ? drawn.wmf : QByteArray());
    EXPECT_EQ(SamePixels(Offered(kPng), drawn.bitmap), c.keptForms);
    Preferences.clipboardImageScale = scale;
  }
}

TEST(PictureClipboard, AnotherReaderFindsTheInkWhereTheObjectsAre) {
  const QString converter = QStandardPaths::findExecutable(QStringLiteral("wmf2gd"));
  if (converter.isEmpty()) GTEST_SKIP() << "wmf2gd is not installed";
  Program t;
  const Figure figure = BuildAndSelect();
  const ShortRect area = CopiedArea();
  ASSERT_EQ(CopyCommand(0), 1);
  const QString wmfPath = QString::fromStdString(t.program.folder.PathOf("copy.wmf"));
  const QString pngPath = QString::fromStdString(t.program.folder.PathOf("copy.png"));
  QFile wmf(wmfPath);
  ASSERT_TRUE(wmf.open(QIODevice::WriteOnly));
  wmf.write(Offered(kWmf));
  wmf.close();
  QProcess process;
  process.start(converter, {QStringLiteral("-o"), pngPath, wmfPath});
  ASSERT_TRUE(process.waitForFinished(20000));
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  QImage converted;
  ASSERT_TRUE(converted.load(pngPath));
  ASSERT_GT(converted.width(), 10);
  const double sx = static_cast<double>(converted.width()) / (area.right - area.left);
  const double sy = static_cast<double>(converted.height()) / (area.bottom - area.top);
  const auto inkNear = [&](double x, double y) {
    const int cx = static_cast<int>((x - area.left) * sx), cy = static_cast<int>((y - area.top) * sy);
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const QPoint p(cx + dx, cy + dy);
        if (converted.rect().contains(p) && Ink(converted.pixel(p))) return true;
      }
    }
    return false;
  };
  for (ObjectRecord* point : figure.points) {
    EXPECT_TRUE(inkNear((point->bounds.left + point->bounds.right) / 2.0, (point->bounds.top + point->bounds.bottom) / 2.0));
  }
  // The area's bottom-left corner lies outside every object.
  EXPECT_FALSE(inkNear(area.left + 3, area.bottom - 3));
}

TEST(PictureClipboard, ThePictureScaleDoublesEveryPictureForm) {
  Program t;
  BuildAndSelect();
  const ShortRect area = CopiedArea();
  ASSERT_EQ(CopyCommand(0), 1);
  const EnhancedMetafileReading single = ReadEnhancedMetafile(Bytes(Offered(kEmf)));
  Preferences.clipboardImageScale = 2;
  ASSERT_EQ(CopyCommand(0), 1);
  const EnhancedMetafileReading doubled = ReadEnhancedMetafile(Bytes(Offered(kEmf)));
  ASSERT_TRUE(doubled.problem.empty()) << doubled.problem;
  EXPECT_NEAR(doubled.frame.right, 2 * single.frame.right, 1);
  EXPECT_NEAR(doubled.frame.bottom, 2 * single.frame.bottom, 1);
  const WindowsMetafileReading wmf = ReadWindowsMetafile(Bytes(Offered(kWmf)));
  ASSERT_TRUE(wmf.problem.empty()) << wmf.problem;
  EXPECT_EQ(wmf.placeableBox.right, 2 * (area.right - area.left));
  EXPECT_EQ(wmf.placeableBox.bottom, 2 * (area.bottom - area.top));
  const auto extents = wmf.Of(kMetaSetWindowExt);
  ASSERT_FALSE(extents.empty());
  EXPECT_EQ(extents.front()->I16(8), 2 * (area.right - area.left));  // x after y
  QImage png;
  ASSERT_TRUE(png.loadFromData(Offered(kPng), "PNG"));
  EXPECT_EQ(png.width(), 2 * (area.right - area.left));
  EXPECT_EQ(png.height(), 2 * (area.bottom - area.top));
}

QByteArray PngOf(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// The Edit menu's Paste item as the menu shows it, refreshed as opening the menu refreshes it.
std::string PasteItemText(Program& t) {
  PrepareMenusForShowing(false);
  QAction* item = t.program.app.MainFrame()->CoreItemOfRow(kPasteRow);
  return item != nullptr ? item->text().toStdString() : std::string("(no item)");
}

TEST(PictureClipboard, ThePasteItemNamesAPictureWhenOnlyAPictureWaits) {
  Program t;
  EXPECT_EQ(PasteItemText(t).rfind("&Paste\t", 0), 0u);
  Hold(kPng, PngOf(8, 8, qRgb(0, 0, 0)));
  EXPECT_EQ(PasteItemText(t).rfind("&Paste Picture", 0), 0u);
  // A construction beside the picture is what Paste takes.
  BuildAndSelect();
  ASSERT_EQ(CopyCommand(0), 1);
  EXPECT_FALSE(Offered(kPng).isEmpty());
  EXPECT_EQ(PasteItemText(t).rfind("&Paste\t", 0), 0u);
}

TEST(PictureClipboard, AnImageFromAnotherProgramBecomesAPictureThatCopiesAsItsOwnImage) {
  Program t;
  SketchRecord* page = FrontSketch;
  Hold(kPng, PngOf(30, 20, qRgb(10, 200, 30)));
  EXPECT_TRUE(CanPaste());
  EXPECT_TRUE(PasteTakesPicture());
  ASSERT_EQ(PasteCommand(0), 1);
  auto objects = PageObjects(page);
  ASSERT_EQ(objects.size(), 1u);
  ObjectRecord* picture = objects[0];
  EXPECT_EQ(picture->objectClass, kPictureClass);
  EXPECT_EQ(picture->bounds.right - picture->bounds.left, 30);
  EXPECT_EQ(picture->bounds.bottom - picture->bounds.top, 20);
  ASSERT_NE(PictureDib(picture), nullptr);

  // Copied alone, the picture offers its own bitmap, as BMP and PNG, and no construction.
  {
    CurrentSketchScope scope(page);
    DeselectAll();
    SelectObject(picture);
  }
  ASSERT_EQ(CopyCommand(0), 1);
  EXPECT_TRUE(Offered(kConstruction).isEmpty());
  EXPECT_TRUE(Offered(kEmf).isEmpty());
  QImage bmp;
  ASSERT_TRUE(bmp.loadFromData(Offered(kBmp), "BMP"));
  EXPECT_EQ(bmp.size(), QSize(30, 20));
  EXPECT_EQ(bmp.pixel(3, 3), qRgb(10, 200, 30));
  QImage png;
  ASSERT_TRUE(png.loadFromData(Offered(kPng), "PNG"));
  EXPECT_EQ(png.pixel(29, 19), qRgb(10, 200, 30));
  ASSERT_EQ(PasteCommand(0), 1);
  EXPECT_EQ(PageObjects(page).size(), 2u);

  // The program's own metafile pastes as a metafile picture of the frame's size.
  BuildAndSelect();
  const ShortRect area = CopiedArea();
  ASSERT_EQ(CopyCommand(0), 1);
  const QByteArray emf = Offered(kEmf);
  Hold(kEmf, emf);
  const std::size_t before = PageObjects(page).size();
  ASSERT_EQ(PasteCommand(0), 1);
  objects = PageObjects(page);
  ASSERT_EQ(objects.size(), before + 1);
  ObjectRecord* pasted = objects.back();
  ASSERT_NE(PictureMetafile(pasted), nullptr);
  EXPECT_EQ(PictureMetafile(pasted)->size, static_cast<std::uint32_t>(emf.size()));
  EXPECT_NEAR(pasted->bounds.right - pasted->bounds.left, area.right - area.left, 1);

  // In a new document of its own, the metafile picture shows the figure: the yellow of its
  // triangle's interior, which no placeholder has.
  SketchRecord* first = FrontSketch;
  ASSERT_TRUE(RunShellRow(kShellNewRow));
  ASSERT_TRUE(PumpUntil([&] { return FrontSketch != first; }));
  ASSERT_EQ(PasteCommand(0), 1);
  ObjectRecord* shown = PageObjects(FrontSketch).front();
  {
    CurrentSketchScope scope(FrontSketch);
    DeselectAll();
  }
  InvalidateFrontSketchViews(0);
  PumpEvents(100);
  DrawingPort* port = RegisteredSketchPort(FrontSketch);
  ASSERT_NE(port, nullptr);
  int viewWidth = 0, viewHeight = 0;
  std::ptrdiff_t rowStep = 0;
  const std::uint32_t* view = winapi::WindowSurfacePixels(port->window, &viewWidth, &viewHeight, &rowStep);
  ASSERT_NE(view, nullptr);
  int yellow = 0;
  for (int y = shown->bounds.top; y < shown->bounds.bottom; ++y) {
    for (int x = shown->bounds.left; x < shown->bounds.right; ++x) {
      const int vx = x - port->scrollOrigin.h, vy = y - port->scrollOrigin.v;
      if (vx < 0 || vy < 0 || vx >= viewWidth || vy >= viewHeight) continue;
      const QRgb pixel = view[vy * rowStep + vx];
      yellow += qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 100 ? 1 : 0;
    }
  }
  EXPECT_GT(yellow, 1000);
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
}

std::uint32_t Crc32(const QByteArray& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A PNG whose header claims a size, with nothing behind it.
QByteArray PngClaiming(std::uint32_t width, std::uint32_t height) {
  QByteArray header("IHDR", 4);
  for (std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) header.append(static_cast<char>(v >> shift));
  }
  header.append(QByteArray("\x08\x02\x00\x00\x00", 5));
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  png.append(QByteArray("\x00\x00\x00\x0d", 4));
  png.append(header);
  const std::uint32_t crc = Crc32(header);
  for (int shift = 24; shift >= 0; shift -= 8) png.append(static_cast<char>(crc >> shift));
  return png;
}

TEST(PictureClipboard, DamagedOrHostilePicturesAreRefusedWithAMessageAndChangeNothing) {
  Program t;
  BuildAndSelect();
  ASSERT_EQ(CopyCommand(0), 1);
  const QByteArray emf = Offered(kEmf);
  ASSERT_GT(emf.size(), 200);
  {
    CurrentSketchScope scope(FrontSketch);
    DeselectAll();
  }
  const std::size_t count = PageObjects(FrontSketch).size();

  auto patched = [&](int at, std::uint32_t value) {
    QByteArray copy = emf;
    for (int i = 0; i < 4; ++i) copy[at + i] = static_cast<char>(value >> (8 * i));
    return copy;
  };
  struct Case {
    const char* what;
    QString type;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"an enhanced metafile cut inside its header", kEmf, emf.left(60)},
      {"one cut before its end record", kEmf, emf.left(emf.size() - 20)},
      {"one cut in the middle of a record", kEmf, emf.left(emf.size() / 2 + 2)},
      {"a byte count past the data", kEmf, patched(48, static_cast<std::uint32_t>(emf.size() + 64))},
      {"a record length past the data", kEmf, patched(static_cast<int>(GetLittle(emf, 4)) + 4, 0x7FFFFFF0)},
      {"a record length of zero", kEmf, patched(static_cast<int>(GetLittle(emf, 4)) + 4, 0)},
      {"the wrong signature", kEmf, patched(40, 0x12345678)},
      {"a frame a mile wide", kEmf, patched(32, 160934400)},
      {"an empty frame", kEmf, patched(32, 0)},
      {"bytes that are no PNG", kPng, QByteArray("not a picture at all")},
      {"a PNG cut after its header", kPng, PngOf(40, 40, qRgb(1, 2, 3)).left(40)},
      {"a PNG claiming 100000 pixels a side", kPng, PngClaiming(100000, 100000)},
      {"a PNG claiming a billion pixels", kPng, PngClaiming(29000, 29000)},
      {"a bitmap file cut short", kBmp, QByteArray("BM\x10\x00\x00\x00", 6)},
  };
  for (const Case& c : cases) {
    t.program.alerts.Clear();
    Hold(c.type, c.bytes);
    EXPECT_TRUE(PasteTakesPicture()) << c.what;
    EXPECT_EQ(PasteCommand(0), 0) << c.what;
    EXPECT_EQ(PageObjects(FrontSketch).size(), count) << c.what;
    ASSERT_EQ(t.program.alerts.Alerts().size(), 1u) << c.what;
    EXPECT_EQ(t.program.alerts.Alerts()[0].text, kUnreadable) << c.what;
  }
}

TEST(PictureClipboard, SaveAsWritesPictureFilesAndTheDocumentKeepsItsName) {
  Program t;
  BuildAndSelect();
  CScribbleDoc* document = OpenScribbleDocs().front();
  const QString title = document->Title();
  const std::uint32_t selected = [] {
    CurrentSketchScope scope(FrontSketch);
    DeselectAll();
    SelectObject(PageObjects(FrontSketch).front());
    return SelectionCount();
  }();
  const QString emfPath = QString::fromStdString(t.program.folder.PathOf("figure.emf"));
  const QString wmfPath = QString::fromStdString(t.program.folder.PathOf("figure.wmf"));
  for (const QString& path : {emfPath, wmfPath}) {
    t.program.saveNames.push_back(path);
    ASSERT_TRUE(RunShellRow(kShellSaveAsRow));
    EXPECT_TRUE(document->PathName().isEmpty());
    EXPECT_EQ(document->Title(), title);
    EXPECT_TRUE(document->NeedsSave());
    CurrentSketchScope scope(FrontSketch);
    EXPECT_EQ(SelectionCount(), selected);
  }
  // A folder that does not exist takes no picture: the person is told, and the page is as it was.
  const QString nowhere = QString::fromStdString(t.program.folder.PathOf("missing/figure.emf"));
  t.program.saveNames.push_back(nowhere);
  EXPECT_TRUE(RunShellRow(kShellSaveAsRow));  // handled, though it failed
  EXPECT_FALSE(QFileInfo::exists(nowhere));
  EXPECT_EQ(t.program.alerts.Alerts().size(), 1u);
  EXPECT_TRUE(document->PathName().isEmpty());
  t.program.alerts.Clear();
  QFile emfFile(emfPath);
  ASSERT_TRUE(emfFile.open(QIODevice::ReadOnly));
  const EnhancedMetafileReading emf = ReadEnhancedMetafile(Bytes(emfFile.readAll()));
  ASSERT_TRUE(emf.problem.empty()) << emf.problem;
  // Every shown object is in the picture, not only the one selected.
  EXPECT_EQ(static_cast<std::size_t>(emf.Count(kEmrGdiComment)), 2 * PageObjects(FrontSketch).size());
  QFile wmfFile(wmfPath);
  ASSERT_TRUE(wmfFile.open(QIODevice::ReadOnly));
  const WindowsMetafileReading wmf = ReadWindowsMetafile(Bytes(wmfFile.readAll()));
  ASSERT_TRUE(wmf.problem.empty()) << wmf.problem;
  EXPECT_TRUE(wmf.placeable);
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
}

// A picture wider than a picture file can hold, at the largest picture scale across a wide
// window, is refused in words that say so: nothing is written and the page stays as it was. At
// scale 1 the same page saves.
TEST(PictureClipboard, SaveAsOfAPictureTooLargeForItsFormatSaysSoAndWritesNothing) {
  Program t;
  // The page's window as wide as the frame, which is wider than the largest picture at scale 8.
  CMainFrame* frame = t.program.app.MainFrame();
  frame->resize(2600, 700);
  PumpEvents(20);
  frame->MdiArea()->activeSubWindow()->showMaximized();
  PumpEvents(50);
  const std::size_t objects = [] {
    CurrentSketchScope scope(FrontSketch);
    ProgramFreePoint(40, 100);
    ProgramFreePoint(2300, 140);
    EXPECT_TRUE(RefreshVisibleSketchArea(FrontSketch));
    EXPECT_GT(FrontSketch->visibleArea.right - FrontSketch->visibleArea.left, 2300);
    return PageObjects(FrontSketch).size();
  }();
  CScribbleDoc* document = OpenScribbleDocs().front();
  const QDir folder(QString::fromStdString(t.program.folder.PathOf("")));
  const QStringList before = folder.entryList(QDir::Files);
  Preferences.clipboardImageScale = kMostPictureScale;
  for (const char* name : {"wide.emf", "wide.wmf"}) {
    SCOPED_TRACE(name);
    const QString path = QString::fromStdString(t.program.folder.PathOf(name));
    t.program.saveNames.push_back(path);
    EXPECT_TRUE(RunShellRow(kShellSaveAsRow));
    ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
    EXPECT_EQ(t.program.alerts.Alerts().front().text.rfind(
                  "Failed to save document.\nThe picture is too large for this format to hold.", 0),
              0u)
        << t.program.alerts.Alerts().front().text;
    EXPECT_EQ(t.program.alerts.Alerts().front().code, kPictureTooLargeForFormat);
    EXPECT_EQ(folder.entryList(QDir::Files), before);  // neither the file nor a temporary one
    EXPECT_TRUE(document->PathName().isEmpty());
    EXPECT_EQ(PageObjects(FrontSketch).size(), objects);
    t.program.alerts.Clear();
  }
  Preferences.clipboardImageScale = 1;
  for (const char* name : {"fits.emf", "fits.wmf"}) {
    const QString path = QString::fromStdString(t.program.folder.PathOf(name));
    t.program.saveNames.push_back(path);
    EXPECT_TRUE(RunShellRow(kShellSaveAsRow));
    EXPECT_TRUE(QFileInfo::exists(path)) << name;
  }
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
}

}  // namespace

// A picture form that cannot be made is told by its own message, and what could be made is
// still offered: a picture of an area off the sketch, beside a text.
TEST(PictureClipboard, AFormThatCannotBeMadeIsToldAndTheOthersAreStillOffered) {
  Program t;
  QGuiApplication::clipboard()->clear();
  const ShortRect nowhere{0, 0, 0, 0};
  static const char kText[] = "words";
  const ClipboardOffer offer{nullptr, 0, nullptr, 0, kText, 5, nullptr, 0, &nowhere, nullptr};
  CurrentSketchScope scope(FrontSketch);
  EXPECT_TRUE(CopyToClipboard(offer));
  std::vector<std::string> texts;
  for (const RecordedAlert& alert : t.program.alerts.Alerts()) texts.push_back(alert.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Unable to copy enhanced metafile to the clipboard.",
                                             "Unable to copy windows metafile to the clipboard.",
                                             "Unable to copy bitmap to the clipboard."}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("words"));
}

// A metafile form another program asks for while memory runs out for its records is not handed
// over cut short: it is not offered, the person is told once the program is idle, and the
// copy's other forms are still there.
TEST(PictureClipboard, AMetafileFormThatMemoryRunsOutForIsToldAndNotOffered) {
  Program t;
  {
    CurrentSketchScope scope(FrontSketch);
    for (int i = 0; i < 6000; ++i) ProgramFreePoint(40 + i % 300, 40 + (i / 300) * 3);
  }
  ASSERT_GE(ChooseCoreCommand(kSelectAllRow), 0);
  ASSERT_GE(ChooseCoreCommand(kCopyRow), 0);
  PumpEvents(5);
  t.program.alerts.Clear();
  {
    FailingAllocator allocator;
    allocator.FailRequestsOfAtLeast(std::size_t{1} << 17);
    EXPECT_TRUE(Offered(kEmf).isEmpty());
    EXPECT_TRUE(Offered(kWmf).isEmpty());
    EXPECT_GT(allocator.Failures(), 0);
  }
  // The request came from outside, not from input: the alert waits for the person's next move.
  SystemMouse(t.program.app.MainFrame(), QEvent::MouseMove, QPoint(200, 200));
  EXPECT_TRUE(PumpUntil([&t] { return !t.program.alerts.Alerts().empty(); }));
  PumpEvents(20);
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(t.program.alerts.Alerts().front().text, "There's not enough memory available to complete that operation.");
  EXPECT_EQ(t.program.alerts.Alerts().front().code, kResultOutOfMemory);
  EXPECT_FALSE(OfferedTypes().contains(kEmf));
  EXPECT_FALSE(OfferedTypes().contains(kWmf));
  EXPECT_FALSE(Offered(kPng).isEmpty());
  EXPECT_FALSE(Offered(kConstruction).isEmpty());
}
