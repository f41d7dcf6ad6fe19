// The contrast and tool-target colours of a view's port, chosen against its sketch's background
// and selection colours.
#pragma once

struct DrawingPort;
struct SketchRecord;

void ChooseSelectionColors(const SketchRecord* sketch, DrawingPort* port);
