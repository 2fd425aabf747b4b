// On Linux the user's timer is a systemd user timer, or the crontab line when systemd does not
// take it (TimerFiles.h).
#include "schedule/UserTimer.h"

#include "schedule/posix/TimerFiles.h"

namespace orbitrove::schedule {

TimerOutcome InstallUserTimer(const TimerRequest& request) {
    return InstallTimer({UserConfigHome(), request.executable, request.every, request.winePrefix},
                        request.commands ? request.commands : SystemCommandRunner());
}

TimerOutcome RemoveUserTimer(const CommandRunner& commands) {
    return RemoveTimer(UserConfigHome(), commands ? commands : SystemCommandRunner());
}

}  // namespace orbitrove::schedule
