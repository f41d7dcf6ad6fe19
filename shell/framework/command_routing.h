// Command routing: menu and accelerator commands travel by numeric id from the active document
// to its frame, the main frame and the application, and the first target that binds the id runs
// it. The same route answers whether a command is enabled or checked, so the menus show current
// states whenever they open and after each idle pass.
#pragma once

#include <functional>
#include <map>

struct CommandState {
  bool enabled = true;
  bool checked = false;
};

class CommandTarget {
 public:
  using Handler = std::function<void()>;
  using Updater = std::function<void(CommandState* state)>;

  virtual ~CommandTarget() = default;
  // Binds a command id; without an updater the command is always enabled.
  void OnCommand(int id, Handler handler, Updater updater = {});
  // Runs the command here or further along the route; false when nothing binds it.
  bool RouteCommand(int id);
  // The state of a command along the route; false (state disabled) when nothing binds it.
  bool RouteCommandState(int id, CommandState* state);

 protected:
  // The next target on the route (null at the end).
  virtual CommandTarget* NextCommandTarget() { return nullptr; }

 private:
  struct Binding {
    Handler handler;
    Updater updater;
  };
  std::map<int, Binding> bindings_;
};
