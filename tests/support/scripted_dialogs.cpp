/*
 * Routes dialog requests of every kind through one template entry to the innermost live
 * ScriptedDialogs. Run takes the next scripted answer, lets its edit change the request's record
 * and notes the call. Doubles nest: each keeps the entries and the double it replaced, so they
 * must go away in reverse order.
 */
#include "tests/support/scripted_dialogs.h"

#include <cstdio>
#include <cstdlib>

#include "platform/services/dialogs_by_kind.h"

namespace {

ScriptedDialogs* Active = nullptr;

}  // namespace

void ScriptedDialogs::Stop(const char* fault, std::int32_t kind) {
  std::fprintf(stderr, "ScriptedDialogs: %s (dialog kind %d)\n", fault, static_cast<int>(kind));
  std::abort();
}

template <typename Record>
std::int32_t ScriptedDialogs::Run(const DialogRequest<Record>& request) {
  std::int32_t answer = 0;
  std::any outer = std::move(apply_);  // a dialog run from inside an edit keeps the outer one's
  apply_.reset();
  if (request.apply != nullptr) apply_ = request.apply;
  if (!script_.empty()) {
    Scripted next = std::move(script_.front());
    script_.pop_front();
    answer = next.answer;
    if (next.edit.has_value()) {
      // The cast matches the exact function type, so an edit written for another record type gives
      // null here and is never called on the wrong record.
      auto* edit = std::any_cast<std::function<void(Record*)>>(&next.edit);
      if (edit == nullptr) Stop("the scripted edit takes another record", request.kind);
      (*edit)(request.record);
    }
  }
  apply_ = std::move(outer);
  // Noted after the edit, so a dialog run from inside the edit comes before its outer dialog in
  // Calls().
  calls_.push_back(DialogCall{request.kind, request.helpTopic, answer});
  return answer;
}

namespace {

template <typename Record>
std::int32_t ScriptedEntry(const DialogRequest<Record>& request) {
  return Active != nullptr ? Active->Run(request) : 0;
}

// One entry for every kind (the build fails on one left out).
constexpr DialogEntries kScriptedEntries{ScriptedEntry, ScriptedEntry, ScriptedEntry, ScriptedEntry,
                                         ScriptedEntry, ScriptedEntry, ScriptedEntry, ScriptedEntry,
                                         ScriptedEntry, ScriptedEntry, ScriptedEntry, ScriptedEntry,
                                         ScriptedEntry, ScriptedEntry, ScriptedEntry, ScriptedEntry};

}  // namespace

ScriptedDialogs::ScriptedDialogs()
    : previousEntries_(InstallDialogEntries(&kScriptedEntries)), previousActive_(Active) {
  Active = this;
}

ScriptedDialogs::~ScriptedDialogs() {
  Active = previousActive_;
  (void)InstallDialogEntries(previousEntries_);
}
