// Arrow handles at both ends of a curve's domain: finding one under the pointer, dragging it
// to stretch or shrink the domain, and the undo step that swaps a curve's domain back and forth.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/model/sketch/object_record.h"

inline constexpr std::uint8_t kUndoCurveDomain = 11;
inline constexpr std::uint16_t kUndoNameResizePlot = 11;

// 0 none, 1 the start handle, 2 the end handle; position: the handle's rounded place.
std::int32_t CurveEndHandleAt(ObjectRecord* curve, ShortPoint point, ShortPoint* position);
bool HitTestCurveEndHandle(ObjectRecord* curve, ShortPoint point, ShortPoint* position);

// A drag of one handle; Begin answers false when nothing can be dragged there.
[[nodiscard]] ResultCode BeginCurveHandleDrag(ObjectRecord* curve, ShortPoint point);
void DragCurveHandle(ShortPoint point);
void EndCurveHandleDrag();

// The undo step of a domain change: the chunk holds the domain that replaying puts in.
bool RecordCurveDomainUndo(ObjectRecord* curve);
std::uint8_t* PushCurveDomainUndo(ObjectRecord* curve, std::uint8_t* cursor);
std::uint32_t CurveDomainChunkSize();
void RegisterCurveDomainChunk();
