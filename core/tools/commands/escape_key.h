// The Escape key: ends text editing, else cancels the tool in use by choosing the default tool;
// pressed again it clears the selection, and once more it stops the running motions.
#pragma once

void EscapeKeyCommand();
