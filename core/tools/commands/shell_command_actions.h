// The commands the application shell carries out: quitting, the file and print commands, and the
// palettes' visibility. The core asks through its shell services and refreshes the items after.
#pragma once

#include <cstdint>

int QuitCommand(std::uint32_t param);
int SendFileOpenCommand(std::uint32_t param);
// Which save: 0 plain, 1 under a new name, 2 as a web page.
int SendFileSaveCommand(std::uint32_t param);
int SendFileNewCommand(std::uint32_t param);
int CloseCommand(std::uint32_t param);
int PrintCommand(std::uint32_t param);
int PrintPreviewCommand(std::uint32_t param);
int PrintSetupCommand(std::uint32_t param);
int ToolboxVisibilityCommand(std::uint32_t show);
int TextPaletteCommand(std::uint32_t show);
int MotionControllerCommand(std::uint32_t show);
