// The shell's side of the core's command requests: the core's file, print and quit commands run
// as the shell's rows, once the current command has returned.
#pragma once

class CMainFrame;

// Installs the hooks for the frame (null removes them).
void InstallCoreCommandHooks(CMainFrame* frame);
