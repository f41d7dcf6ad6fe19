#include "platform/services/platform_start.h"

#include "platform/services/decimal_separator.h"

bool StartPlatformLayer() {
  ReadDecimalSeparator();
  return true;
}

void StopPlatformLayer() {}
