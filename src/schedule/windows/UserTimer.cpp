// On Windows the user's timer is the scheduled task (ScheduledTask.h). It reads its settings from
// the real registry, so a Wine prefix means nothing here, and no command is run to enable it.
#include "schedule/UserTimer.h"

#include "schedule/windows/ScheduledTask.h"

namespace orbitrove::schedule {

TimerOutcome InstallUserTimer(const TimerRequest& request) {
    return InstallScheduledTask(request.executable, request.every);
}

TimerOutcome RemoveUserTimer(const CommandRunner&) { return RemoveScheduledTask(); }

}  // namespace orbitrove::schedule
