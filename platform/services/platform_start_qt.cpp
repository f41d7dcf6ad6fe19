#include "platform/services/platform_start.h"

#include "core/model/objects/class_draw_routines.h"
#include "platform/render/draw_routines.h"
#include "platform/services/decimal_separator.h"

bool StartPlatformLayer() {
  ReadDecimalSeparator();
  InstallRendererRoutines();
  return true;
}

void StopPlatformLayer() { InstallClassDrawRoutines(nullptr); }
