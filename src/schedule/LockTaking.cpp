/*
 * Takes a run lock through callbacks, so the choice between failing and waiting stays apart from
 * the locking itself. TakeOrWait tries once, then throws or announces the wait and polls until the
 * lock, the limit or the flag ends it. DescribeHolder parses the form HolderNote writes.
 */
#include "schedule/LockTaking.h"

#include <algorithm>

namespace orbitrove::schedule::locking {

namespace {

void WaitFor(const std::string& path, const LockWait& wait, const LockAttempts& attempts) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Read before the attempt, so an interrupted run does not take a lock that has just come
        // free.
        if (wait.interrupted && wait.interrupted->load())
            throw RunLockInterrupted("interrupted while waiting for the run lock " + path);
        if (attempts.tryOnce())
            return;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (waited >= wait.limit)
            throw RunLockGaveUp(DescribeHolder(attempts.readNote()) + "; giving up (" + path + ")");
        // The last pause is cut to the time left: with 100 ms remaining and a 250 ms poll it asks
        // for 100 ms.
        PauseBetweenAttempts(std::min(wait.pollEvery, wait.limit - waited));
    }
}

}  // namespace

void TakeOrWait(const std::string& path, WhenBusy whenBusy, const std::function<void()>& onWait,
                const LockWait& wait, const LockAttempts& attempts) {
    if (attempts.tryOnce())
        return;
    if (whenBusy == WhenBusy::Fail)
        throw RunLockBusy("Another orbitrove-update run is in progress (it holds " + path +
                          "); this one ends without fetching. Try again when it has finished.");
    if (onWait)
        onWait();
    WaitFor(path, wait, attempts);
}

std::string HolderNote(unsigned long long processId, TimePoint now) {
    return std::to_string(processId) + " " + FormatUtc(now) + "\n";
}

std::string DescribeHolder(std::string_view note) {
    const auto space = note.find(' ');
    // The first non-digit has to be the space itself: "12a 3" has them at 2 and 3, so it counts as
    // no note.
    if (space == std::string_view::npos || space == 0 || note.find_first_not_of("0123456789") != space)
        return "another run";
    std::string_view since = note.substr(space + 1);
    while (!since.empty() && since.back() == '\n')
        since.remove_suffix(1);
    return "another run (process " + std::string(note.substr(0, space)) + ") has held the lock since " +
           std::string(since);
}

}  // namespace orbitrove::schedule::locking
