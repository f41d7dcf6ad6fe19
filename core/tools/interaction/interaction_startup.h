// Installs the interaction layer's hooks into the model below it: the sketch tick runs the
// animation engine, ending a mode ends the tool or the motion, the move undo chunk replays, and
// an object about to leave its sketch first leaves the tool, the press and the motions that
// hold it.
#pragma once

void InstallInteraction();
