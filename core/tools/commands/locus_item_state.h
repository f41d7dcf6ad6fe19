// The Locus item follows the background locus search: when the search ends without finding a
// driver, a traced object and a path in the selection, the item is greyed.
#pragma once

// Points the search's failure hook at the Locus item's binding; called once at start-up.
void InstallLocusItemState();
