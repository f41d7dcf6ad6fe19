// The commands the application shell carries out: quitting, the file and print commands, and the
// palettes' visibility. The core asks through its shell services and refreshes the items after.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

ResultCode QuitCommand(std::uint32_t param);
ResultCode SendFileOpenCommand(std::uint32_t param);
// Which save: 0 plain, 1 under a new name, 2 as a web page.
ResultCode SendFileSaveCommand(std::uint32_t param);
ResultCode SendFileNewCommand(std::uint32_t param);
ResultCode CloseCommand(std::uint32_t param);
ResultCode PrintCommand(std::uint32_t param);
ResultCode PrintPreviewCommand(std::uint32_t param);
ResultCode PrintSetupCommand(std::uint32_t param);
ResultCode ToolboxVisibilityCommand(std::uint32_t show);
ResultCode TextPaletteCommand(std::uint32_t show);
ResultCode MotionControllerCommand(std::uint32_t show);
