/*
 * Walks the chain of targets from the one called; the first binding found for the id ends the
 * walk, even when its updater disables the command.
 */
#include "shell/framework/command_routing.h"

#include <utility>

void CommandTarget::OnCommand(int id, Handler handler, Updater updater) {
  bindings_[id] = Binding{std::move(handler), std::move(updater)};
}

bool CommandTarget::RouteCommand(int id) {
  for (CommandTarget* target = this; target != nullptr; target = target->NextCommandTarget()) {
    auto found = target->bindings_.find(id);
    if (found == target->bindings_.end()) continue;
    CommandState state;
    // Asks the updater at the moment of the command, so an accelerator cannot run what is disabled
    // now. The command still counts as routed then.
    if (found->second.updater) found->second.updater(&state);
    if (state.enabled) found->second.handler();
    return true;
  }
  return false;
}

bool CommandTarget::RouteCommandState(int id, CommandState* state) {
  for (CommandTarget* target = this; target != nullptr; target = target->NextCommandTarget()) {
    auto found = target->bindings_.find(id);
    if (found == target->bindings_.end()) continue;
    *state = CommandState{};
    if (found->second.updater) found->second.updater(state);
    return true;
  }
  *state = CommandState{false, false};
  return false;
}
