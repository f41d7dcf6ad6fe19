#include "core/tools/commands/locus_item_state.h"

#include <cstdint>

#include "core/expr/loci.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/commands/menu_texts.h"

namespace {

// The search carries the binding whose refresh started it; when that binding has gone or now
// belongs to another row, the row's own binding is greyed instead.
void GreyLocusItem(std::uint16_t menuBinding) {
  int index = menuBinding;
  if (MenuBindingRow(index) != kLocusRow && !FindMenuBindingOfRow(kLocusRow, &index)) return;
  SetMenuBindingState(index, MenuBindingState{kTextLocus, 0, 0, 0, 0});
}

}  // namespace

void InstallLocusItemState() {
  SetLocusSearchFailedHook(GreyLocusItem);
}
