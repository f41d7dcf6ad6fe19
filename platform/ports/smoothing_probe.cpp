/*
 * Compares version fields alone; the service-pack text must match whole, so trailing characters
 * fail it.
 */
#include "platform/ports/smoothing_probe.h"

bool SystemAllowsSmoothing(const SystemVersion& version) {
  if (version.major != 4 || version.minor != 0) return true;
  if (version.platform == 1) return false;
  if (version.platform == 2) return version.servicePack == "Service Pack 6";
  return true;
}
