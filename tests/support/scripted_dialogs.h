// Test double for the dialog service (core/services/dialogs.h). While a ScriptedDialogs object
// lives its entries stand in for every dialog kind: each dialog the core runs is recorded and
// answered by the next scripted answer, which may edit the record first; with the script used up
// a dialog is cancelled. An edit names the record it takes; met by a dialog of another record, it
// stops the program with a message, as calling a missing apply callback does.
//
//   ScriptedDialogs dialogs;
//   dialogs.Answer(1, [](ParameterDialogRecord* record) { record->value = 5; });
//   ... code under test ...
//   EXPECT_EQ(dialogs.Calls()[0].kind, kParameterDialog.number);
#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "core/services/dialogs.h"

struct DialogCall {
  std::int32_t kind;
  std::int32_t helpTopic;
  std::int32_t answer;
};

// The record an edit takes: the parameter of its call operator.
template <typename Method>
struct EditedRecordOf;
template <typename Edit, typename Result, typename Record>
struct EditedRecordOf<Result (Edit::*)(Record*) const> {
  using type = Record;
};
template <typename Edit, typename Result, typename Record>
struct EditedRecordOf<Result (Edit::*)(Record*)> {
  using type = Record;
};
template <typename Edit>
using EditedRecord = typename EditedRecordOf<decltype(&Edit::operator())>::type;

class ScriptedDialogs {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs();
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // The next dialog ends with answer (1 OK, 0 Cancel), after edit (when given) changed its record.
  void Answer(std::int32_t answer) { script_.push_back(Scripted{answer, {}}); }
  template <typename Edit>
  void Answer(std::int32_t answer, Edit edit) {
    using Record = EditedRecord<Edit>;
    script_.push_back(Scripted{answer, std::function<void(Record*)>(std::move(edit))});
  }
  const std::vector<DialogCall>& Calls() const { return calls_; }

  // Whether the dialog running now has an apply callback.
  bool HasApply() const { return apply_.has_value(); }
  // Calls the apply callback of the dialog running now on the record, as the dialog does after a
  // change, and answers its answer.
  template <typename Record>
  std::int32_t Apply(Record* record) const {
    const auto* apply = std::any_cast<DialogApply<Record>>(&apply_);
    if (apply == nullptr) Stop("no apply callback on this record", -1);
    return (*apply)(record);
  }

  // Runs a request as the script says: the body of every entry while this double is installed.
  template <typename Record>
  std::int32_t Run(const DialogRequest<Record>& request);

 private:
  // Ends the program: the test asked for what the running dialog cannot do.
  [[noreturn]] static void Stop(const char* fault, std::int32_t kind);

  struct Scripted {
    std::int32_t answer;
    std::any edit;  // a std::function<void(Record*)> of the record edited, or nothing
  };
  std::deque<Scripted> script_;
  std::vector<DialogCall> calls_;
  std::any apply_;  // the running dialog's DialogApply<Record>, or nothing
  const DialogEntries* previousEntries_;
  ScriptedDialogs* previousActive_;
};
