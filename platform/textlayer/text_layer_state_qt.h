// The text layer's shared state and the device steps its operations are made of: the stack of
// fonts and pens by nesting level, the font and pen caches, and the saved states of a target.
#pragma once

#include <QColor>

#include "core/services/text_drawing.h"
#include "platform/textlayer/font_faces_qt.h"
#include "platform/textlayer/text_target_qt.h"

// The target of a context's port; null when there is none.
TextTarget* ContextTarget(const TextDrawContext* context);
// The font selected on the target, the default face when the layer has selected none.
const FontFace* SelectedFace(const TextTarget* target);
QColor ToQColor(PackedColor color);

// SaveDC and RestoreDC of a target.
void SaveTargetState(TextTarget* target);
void RestoreTargetState(TextTarget* target);

// A solid pen of a colour and width created at the current level, or the cached one when it is
// the target's pen already; selected into the target.
void SelectSolidPen(TextTarget* target, const QColor& color, std::int32_t width);
// The painter's pen for strokes of the target's selected pen (1 pixel black when none).
QPen StrokePen(const TextTarget* target);
