/*
 * Chooses between a document's own menu description and the built-in one, and remembers the last
 * choice so that unforced calls need not rebuild the built-in menus.
 */
#include "core/model/documents/document_menus.h"

#include "core/foundation/core_state_registry.h"
#include "core/model/documents/document_record.h"
#include "core/services/menus.h"
#include "resources/core_menu_description.h"

namespace {

// Whether the last install began with the built-in description.
bool BuiltInInstalledLast = false;
CORE_STATE(BuiltInInstalledLast);
constexpr int kLastSuccessfulAnswer = 2;

}  // namespace

int InstallDocumentMenus(DocumentRecord* document, bool force) {
  const KeptBlock* own = nullptr;
  if (document != nullptr && document->entries[kEntryKeptBlocks].count > 0) {
    own = static_cast<const KeptBlock*>(document->entries[kEntryKeptBlocks].items);
  }
  if (own == nullptr && !force && BuiltInInstalledLast) return kMenusLeftInPlace;
  // Follows the description tried first: when a document's own one fails and the built-in one
  // replaces it, this stays false and the next unforced call builds again.
  BuiltInInstalledLast = own == nullptr;
  int answer = kMenusLeftInPlace;
  if (own != nullptr) {
    answer = BuildCoreMenus(static_cast<const std::uint8_t*>(own->data), own->length);
    if (answer <= kLastSuccessfulAnswer) return answer;
  }
  return BuildCoreMenus(DefaultCoreMenuDescription(), DefaultCoreMenuDescriptionSize());
}
