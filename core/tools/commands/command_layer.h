// Start-up of the command layer: the menu refresh and the selection's side of the text style and
// colour commands.
#pragma once

void InstallCommandLayer();
