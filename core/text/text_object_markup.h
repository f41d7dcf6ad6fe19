// Gives the text-carrying object classes of the model the markup operations they need (an empty
// text, freeing, and the stored text form both ways); installed at core start-up.
#pragma once

void InstallTextObjectMarkup();
