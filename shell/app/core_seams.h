// The routines the core leaves for the layers above it to install (hooks of the sketch tick and
// drawing, the expression language's object access, the mode enders, the command-group refresh,
// the drawing ports' memory hooks). Start-up installs every one whose implementation exists; the
// table says, for each, whether it is installed and, when nothing exists yet, which part of the
// program will bring it.
#pragma once

#include <string>
#include <vector>

struct CoreSeamState {
  std::string name;
  bool installed;
  const char* providedBy;  // null when the program has the implementation; else what will bring it
};

void InstallCoreSeams();
void RemoveCoreSeams();
std::vector<CoreSeamState> CoreSeamStates();

// True once after a command group changed since the last call.
bool ShellCommandStatesStale();
