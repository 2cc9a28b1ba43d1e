#pragma once
// Every command of the main window, whether it comes from a menu item or from
// a key, is run here by its menu command id: one handler for each id, so a
// command runs the same way, and once, however it arrives. The main window
// sets the handlers of its own commands; the parts it does not own (the
// record files) set theirs.
#include <functional>
#include <map>

namespace lmv {

class CommandDispatcher {
 public:
  using Handler = std::function<void()>;

  // The handler of command; a second call replaces the first handler.
  void on(int command, Handler handler);
  bool has(int command) const { return handlers_.count(command) != 0; }
  // Runs command's handler; false when it has none.
  bool dispatch(int command) const;

 private:
  std::map<int, Handler> handlers_;
};

}  // namespace lmv
