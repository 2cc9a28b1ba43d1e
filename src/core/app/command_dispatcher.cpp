#include "app/command_dispatcher.h"

#include <utility>

namespace lmv {

void CommandDispatcher::on(int command, Handler handler) { handlers_[command] = std::move(handler); }

bool CommandDispatcher::dispatch(int command) const {
  const auto it = handlers_.find(command);
  if (it == handlers_.end() || !it->second) return false;
  // A copy: the handler may set handlers anew while it runs.
  const Handler handler = it->second;
  handler();
  return true;
}

}  // namespace lmv
