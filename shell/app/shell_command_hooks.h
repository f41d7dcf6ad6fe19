// What the core's commands ask of the shell itself: the framework's file and print commands,
// posted to run after the command that asked, whether the front document can be saved in place,
// and the palettes' visibility.
#pragma once

void InstallShellCommandHooks(bool install);
