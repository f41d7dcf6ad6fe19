// Test double for the dialog service (core/services/dialogs.h). While a ScriptedDialogs object
// lives, each dialog the core runs is recorded and answered by the next scripted answer, which may
// edit the record first; with the script used up a dialog is cancelled.
//
//   ScriptedDialogs dialogs;
//   dialogs.Answer(1, [](void* record) { static_cast<ParameterDialogRecord*>(record)->value = 5; });
//   ... code under test ...
//   EXPECT_EQ(dialogs.Calls()[0].kind, kParameterDialog);
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "core/services/dialogs.h"

struct DialogCall {
  std::int32_t kind;
  std::int32_t helpTopic;
  std::int32_t answer;
};

class ScriptedDialogs {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs();
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // The next dialog edits its record with edit (when given) and ends with answer (1 OK, 0 Cancel).
  void Answer(std::int32_t answer, std::function<void(void* record)> edit = nullptr);
  const std::vector<DialogCall>& Calls() const { return calls_; }
  // The apply callback of the dialog running now (null when it has none), for an edit to call as
  // the dialog would after a change.
  DialogApplyCallback Apply() const { return apply_; }

  struct Scripted {
    std::int32_t answer;
    std::function<void(void*)> edit;
  };
  std::deque<Scripted> script_;
  std::vector<DialogCall> calls_;
  DialogApplyCallback apply_ = nullptr;
};
