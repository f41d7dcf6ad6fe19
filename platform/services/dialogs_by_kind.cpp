/*
 * Keeps a pointer to the installed dialog entries, not a copy, so they must outlive their
 * installation.
 */
#include "platform/services/dialogs_by_kind.h"

namespace {

constexpr DialogEntries kNoDialogs{};
const DialogEntries* Installed = nullptr;

}  // namespace

const DialogEntries* InstallDialogEntries(const DialogEntries* entries) {
  const DialogEntries* previous = Installed;
  Installed = entries;
  return previous;
}

const DialogEntries& InstalledDialogEntries() { return Installed != nullptr ? *Installed : kNoDialogs; }
