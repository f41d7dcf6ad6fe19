// Shared by every draw routine: one drawing state for the process; how colours are dimmed,
// blended for trace copies, replaced for tool targets and combined for interiors and selection
// hatches; the pen an object's line style asks for; and the guard of scaled passes that keeps
// floating-point exceptions masked. Drawing happens on the user-interface thread only.
#pragma once

#include <cstdint>

#include "platform/ports/drawing_port.h"
#include "platform/winapi/gdi.h"

struct DrawingPort;
struct ObjectRecord;

struct RendererState {
  std::int32_t dimLevel = 0;              // 0..20, weight of the background in DimColor
  const ObjectRecord* dimmedObject = nullptr;
  std::uint32_t smoothPenColor = 0;
  float smoothPenWidth = 1.0f;
  std::int32_t smoothPenDashed = 0;
  std::int32_t penWidth = 0;
  std::int32_t samplePenStyle = winapi::PS_SOLID;
  std::int32_t sampleColors = 0;
  winapi::HPEN highlightPen;
  std::int32_t lastCurveOutcode = 0;
  // Points and thin solid lines on the screen hand their colours to the device instead of
  // selecting a pen and brush for each shape; cleared, every shape is drawn with them selected,
  // which paints the same pixels (the drawing tests compare the two).
  bool handOverLooks = true;
};
extern RendererState Renderer;

// Line styles.
inline constexpr std::int32_t kLineDashed = 0;
inline constexpr std::int32_t kLineThin = 1;
inline constexpr std::int32_t kLineThick = 2;

inline constexpr std::int32_t kParametricColorConstruction = 79;
inline constexpr std::int32_t kMostDimLevel = 20;
inline constexpr std::int32_t kGhostDimLevel = 15;
inline constexpr std::int32_t kTraceCopyDimLevel = 10;

// The port holds a back-buffer smoothing surface, the preference is on and no scaled pass runs.
bool SmoothDrawingActive(const DrawingPort* port);

// Sets all six exception-mask bits of the floating-point environment.
void MaskFloatExceptions();
// Masks on entry and again on exit while a scaled pass runs.
class FloatExceptionGuard {
 public:
  FloatExceptionGuard();
  ~FloatExceptionGuard();
  FloatExceptionGuard(const FloatExceptionGuard&) = delete;
  FloatExceptionGuard& operator=(const FloatExceptionGuard&) = delete;
};

// Colour rules (colours are PackedColors).
void DimColor(std::uint32_t* color);
std::uint32_t ObjectDrawColor(const ObjectRecord* object);
// Trace copies blend toward the background, except those of a parametric-colour copy, which
// keep the colour each copy was given.
bool BlendsTraceCopies(const ObjectRecord* object);
std::uint32_t ObjectPenColor(const DrawingPort* port, std::uint32_t color, std::uint8_t drawFlags, bool blendTraceCopies);
void FillColorAndRop(std::uint32_t* color, bool isParametricColor, std::uint8_t drawFlags, std::int32_t* rop2);
std::uint32_t HalfwayColor();
// Blends each byte c with the background's byte b as (w c + (256 - w) b) >> 8; with the contrast
// flag set it is black over a dark background and white over a light one instead.
void BlendWithBackground(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue, std::int32_t weight, bool contrast);

// The hatch colour and binary operation that keep a selection visible over a fill colour.
struct SelectionHatch {
  std::uint32_t color;
  std::int32_t rop2;
};
SelectionHatch ChooseSelectionHatch(std::uint32_t fill, std::uint32_t selection);
// A diagonal-cross hatch brush in the chosen colour; the operation is set on the context.
void MakeSelectionHatchBrush(winapi::HDC dc, std::uint32_t fill, winapi::HBRUSH* brush);

// Pens.
struct PenKind {
  int style;
  std::int32_t width;
  std::uint32_t color;
};
winapi::HPEN CreateObjectPen(const DrawingPort* port, std::uint32_t color, std::uint8_t drawFlags,
                             std::int32_t lineStyle, bool blendTraceCopies);
// The pen CreateObjectPen gives, held for one drawing of an object: on the screen the kept pen of
// that kind (KeptPen), elsewhere a pen made for it and deleted when this goes, as pictures and
// pages record. Declared before the selection of the pen, so that it outlives it.
class ObjectPenForDrawing {
 public:
  ObjectPenForDrawing(const DrawingPort* port, std::uint32_t color, std::uint8_t drawFlags, std::int32_t lineStyle,
                      bool blendTraceCopies);
  ~ObjectPenForDrawing();
  ObjectPenForDrawing(const ObjectPenForDrawing&) = delete;
  ObjectPenForDrawing& operator=(const ObjectPenForDrawing&) = delete;
  // Made when first asked for: a drawing that hands the pen's look over needs none.
  winapi::HPEN pen() const;
  // The style, width and colour the pen is made with.
  const PenKind& kind() const { return kind_; }

 private:
  PenKind kind_{};
  mutable winapi::HPEN pen_{};
  mutable bool made_ = false;
  bool owned_ = false;
};
void SetPenWidthForGdiplus(std::int32_t width);
std::int32_t GetPenWidthForGdiplus();
void SetSamplePenStyle(std::int32_t style);
std::int32_t GetSamplePenStyle();
void SetDimLevel(std::int32_t level);
std::int32_t GetDimLevel();
