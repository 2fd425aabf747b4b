#pragma once
// The updater's task in the Windows Task Scheduler, through its COM API: registered for the
// user who runs this, in the root folder, from TaskXml's definition.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "schedule/TaskXml.h"
#include "schedule/UserTimer.h"

namespace orbitrove::schedule {

// Creates the task, or replaces one of that name. Tests pass a name of their own.
TimerOutcome InstallScheduledTask(const std::string& executable, std::chrono::minutes every,
                                  std::string_view name = kTaskName);
// Removes the task; ok too when there was none.
TimerOutcome RemoveScheduledTask(std::string_view name = kTaskName);

// The task's definition as the Task Scheduler holds it, UTF-8; nothing when there is no such
// task. Throws std::runtime_error when the Task Scheduler cannot be asked.
std::optional<std::string> RegisteredTaskXml(std::string_view name = kTaskName);

}  // namespace orbitrove::schedule
