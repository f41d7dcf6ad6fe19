// Gives the placeholder expanders of text templates the object labels and category names of the
// label machinery; installed at core start-up.
#pragma once

void InstallLabelTemplateTexts();
