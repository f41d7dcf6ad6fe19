#include "platform/services/platform_start.h"

#include <QOperatingSystemVersion>

#include "core/model/objects/class_draw_routines.h"
#include "platform/clipboard/clipboard_watcher.h"
#include "platform/ports/smoothing_surfaces.h"
#include "platform/render/draw_routines.h"
#include "platform/services/decimal_separator.h"
#include "platform/textlayer/measurement_fonts.h"
#include "platform/textlayer/text_layer.h"

namespace {

// The system this copy runs on, in the form the smoothing rule reads; the systems of the NT
// family report no service pack here.
SystemVersion RunningSystemVersion() {
  const QOperatingSystemVersion current = QOperatingSystemVersion::current();
  return SystemVersion{current.majorVersion(), current.minorVersion(), 2, std::string()};
}

}  // namespace

bool StartPlatformLayer() {
  ReadDecimalSeparator();
  StartGdiplus(RunningSystemVersion());
  InstallRendererRoutines();
  WatchClipboardFormats();
  return true;
}

void StopPlatformLayer() {
  InstallClassDrawRoutines(nullptr);
  // The text layer's drawing state, its fonts and the value texts' measuring fonts go with the
  // platform; a later start makes them again as they are needed.
  DeleteMeasurementFonts();
  ShutdownTextDrawingLayer();
  StopGdiplus();
}
