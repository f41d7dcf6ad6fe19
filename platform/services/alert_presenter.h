// How the platform shows the core's alerts and questions: a presenter takes the texts and the set
// of buttons and answers the button pressed. The program's presenter shows a message box over the
// main window; a test may put its own in its place. The idle step holds the core's idle tasks back
// while an alert shows, except when the caller wants idle work to go on.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct AlertRequest {
  const char* caption;
  const char* text;
  ResultCode code;          // for the record; never shown
  std::int32_t helpTopic;   // 0: no Help button
  std::int32_t buttons;     // kAlertButton bits
};

using AlertPresenter = std::int32_t (*)(const AlertRequest& request);
// Installs a presenter (null: the program's message box); answers the previous one.
AlertPresenter SetAlertPresenter(AlertPresenter presenter);
// Raised while an alert or question that holds idle work back is up.
bool IsAlertInProgress();
