// Which routine draws and highlights each object class. Classes whose objects do not exist yet
// keep empty slots and draw nothing.
#include <iterator>

#include "core/model/objects/class_draw_routines.h"
#include "platform/render/draw_routines.h"
#include "platform/render/renderer_state.h"
#include "platform/textlayer/text_layer.h"

namespace {

// RendererRoutineTable, one row per ObjectClass (object_classes.h). A text's highlight fills a box
// over its bounds and a frame round them before it draws the text again.
//                   draw                        selection draw
constexpr ClassDrawRoutines kRendererRoutines[] = {
    /*  0 */ {DrawTextObject,            HighlightTextObject, true},       // text object
    /*  1 */ {DrawPointObject,           HighlightPointObject, false, DrawPointRun, HighlightPointRun},  // point
    /*  2 */ {DrawStraightObject,        HighlightStraightObject, false, DrawStraightRun, HighlightStraightRun},  // straight object
    /*  3 */ {DrawCircleObject,          HighlightCircleObject},           // circle
    /*  4 */ {DrawPolygonInteriorObject, HighlightPolygonInteriorObject},  // polygon interior
    /*  5 */ {DrawCircleInteriorObject,  HighlightCircleInteriorObject},   // circle interior
    /*  6 */ {DrawCurve,                 HighlightCurve},                  // curve: drawn from its samples
    /*  7 */ {DrawTextObject,            HighlightTextObject, true},       // measurement
    /*  8 */ {DrawGridObject,            HighlightGridObject},             // coordinate grid
    /*  9 */ {DrawAxisObject,            HighlightAxisObject},             // axis
    /* 10 */ {DrawButtonObject,          HighlightButtonObject},           // action button
    /* 11 */ {DrawTextObject,            HighlightTextObject, true},       // calculation
    /* 12 */ {DrawArcObject,             HighlightArcObject},              // arc
    /* 13 */ {DrawArcInteriorObject,     HighlightArcInteriorObject},      // arc interior
    /* 14 */ {nullptr,                   nullptr},                         // iteration rule
    /* 15 */ {DrawIteratedImage,         HighlightIteratedImage},          // iterated image
    /* 16 */ {DrawPictureObject,         HighlightPictureObject},          // picture
    /* 17 */ {DrawTableObject,           HighlightTableObject},            // table
};
static_assert(std::size(kRendererRoutines) == kObjectClassCount);

// Texts drawn while a routine has made its object the dimmed one are dimmed with it.
void DimTextOfDimmedObject(PackedColor* colour) {
  if (Renderer.dimmedObject != nullptr) DimColor(colour);
}

}  // namespace

void InstallRendererRoutines() {
  InstallClassDrawRoutines(kRendererRoutines);
  SetTextColourFilter(DimTextOfDimmedObject);
}
