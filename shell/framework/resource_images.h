// The program's own pictures (its icon, cursors and toolbox strip) as Qt images.
#pragma once

#include <QIcon>
#include <QImage>
#include <cstdint>

// A copy of the picture's pixels; a null image for an id the program has no picture for.
QImage ResourcePictureImage(std::int32_t id);
// The program's icon at its own size and the sizes window decorations and task bars ask for.
QIcon ProgramIcon();
