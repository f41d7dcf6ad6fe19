// The status line: the core decides when its status prompt is shown, at once or at idle, and
// hands the platform the text to show; the platform asks the core for nothing back.
#pragma once

// Shows the text in the status line (null or empty: an empty line).
void ShowStatusBarText(const char* text);
