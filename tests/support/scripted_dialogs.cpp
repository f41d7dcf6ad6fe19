#include "tests/support/scripted_dialogs.h"

#include "core/services/dialogs.h"

namespace {

ScriptedDialogs* Active = nullptr;

}  // namespace

ScriptedDialogs::ScriptedDialogs() { Active = this; }
ScriptedDialogs::~ScriptedDialogs() { Active = nullptr; }

void ScriptedDialogs::Answer(std::int32_t answer, std::function<void(void* record)> edit) {
  script_.push_back(Scripted{answer, std::move(edit)});
}

std::int32_t RunDialogByKind(std::int32_t kind, void* record, DialogApplyCallback apply, std::int32_t helpTopic,
                             std::uint32_t) {
  std::int32_t answer = 0;
  if (Active != nullptr) Active->apply_ = apply;
  if (Active != nullptr && !Active->script_.empty()) {
    ScriptedDialogs::Scripted next = std::move(Active->script_.front());
    Active->script_.pop_front();
    if (next.edit) next.edit(record);
    answer = next.answer;
  }
  if (Active != nullptr) {
    Active->calls_.push_back(DialogCall{kind, helpTopic, answer});
    Active->apply_ = nullptr;
  }
  return answer;
}
