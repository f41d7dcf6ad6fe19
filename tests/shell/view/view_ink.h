// Test pictures of the running program's sketch view: the view as it paints now, and where a
// picture has ink, so that a dimmed preview and the objects built from it compare by where they
// draw rather than by colour.
//
//   EXPECT_TRUE(InkOf(preview) == InkOf(SketchViewPicture(view)));
#pragma once

#include <QImage>

class SketchViewDriver;

// The view repainted whole and grabbed.
QImage SketchViewPicture(SketchViewDriver& view);
// Every pixel that is not the background white, as black on white.
QImage InkOf(const QImage& picture);
