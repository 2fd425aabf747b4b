#pragma once
// The Windows Task Scheduler's definition of the updater's task, as the XML its RegisterTask
// takes. Plain text, so it is built and checked the same on every platform.
#include <chrono>
#include <string>
#include <string_view>

namespace orbitrove::schedule {

inline constexpr std::string_view kTaskName = "Orbitrove catalogue update";

struct TaskPlan {
    std::string executable;  // absolute Windows path of orbitrove-update.exe, UTF-8
    std::chrono::minutes every = std::chrono::hours(6);
    std::string startBoundary;  // local time "2026-12-16T00:00:00", from which the runs are counted
};

// Text as element content or an attribute value: markup characters as entities, and the
// whitespace controls XML 1.0 keeps as character references. Other control characters cannot
// stand in XML 1.0 at all; callers refuse them (HasXmlForbiddenCharacters).
std::string XmlEscaped(std::string_view text);
bool HasXmlForbiddenCharacters(std::string_view text);

// An XML duration the Task Scheduler takes: PT15M, PT6H, P1D.
std::string TaskDuration(std::chrono::minutes duration);

// Runs "<executable>" with the timer's arguments every plan.every from plan.startBoundary,
// each start delayed by up to five random minutes, a start missed while the machine was off or
// the user logged off made up as soon as possible, stopped after two hours, only while the
// user is logged on (no password stored), never twice at once.
std::string TaskXml(const TaskPlan& plan);

}  // namespace orbitrove::schedule
