/*
 * Creates, removes and reads back a task in the root folder of the Windows Task Scheduler. Each
 * operation builds its own Scheduler, which starts COM, connects and opens the folder, and drops
 * it all when the operation ends. Installing checks the path and the interval before it touches
 * COM, then registers the XML from TaskXml. Failed COM calls travel as ComError: installing and
 * removing turn them into the outcome's message, while reading lets them reach its caller.
 */
#include "schedule/windows/ScheduledTask.h"

#include <windows.h>
#include <taskschd.h>

#include <cstdio>

#include "schedule/Every.h"
#include "schedule/windows/ComObjects.h"
#include "text/windows/Utf16.h"

namespace orbitrove::schedule {

namespace {

using com::Bstr;
using com::Check;
using com::Ref;

// A name or path for the API; the caller has checked it is UTF-8.
std::wstring Wide(std::string_view text) { return text::WideFromUtf8(text).value_or(std::wstring()); }

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// The Task Scheduler of this machine, connected as the calling user, and its root folder.
class Scheduler {
public:
    Scheduler() {
        Check(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                               reinterpret_cast<void**>(service_.put())),
              "Cannot reach the Task Scheduler");
        VARIANT none;
        VariantInit(&none);
        Check(service_->Connect(none, none, none, none), "Cannot connect to the Task Scheduler");
        Bstr root(L"\\");
        Check(service_->GetFolder(root.get(), folder_.put()), "Cannot open the Task Scheduler's root folder");
    }
    ITaskFolder* folder() const { return folder_.get(); }

private:
    // Declared first so that it is destroyed last: both interface pointers must be released before
    // CoUninitialize runs. The same holds when a step in the constructor throws.
    com::Apartment apartment_;
    Ref<ITaskService> service_;
    Ref<ITaskFolder> folder_;
};

// Win32 errors arrive wrapped as HRESULTs: ERROR_FILE_NOT_FOUND, which is 2, compares as
// 0x80070002. Callers test this before Check, which would throw for it.
bool IsNoSuchTask(HRESULT result) {
    return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

// Today at midnight, local time: the runs are counted from the start of the day, as the
// systemd timer counts them.
std::string TodayAtMidnight() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    // Zero padding turns month 3 into 03, as the XML date format requires. The text carries no UTC
    // offset, so the scheduler reads it as local time.
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT00:00:00", now.wYear, now.wMonth, now.wDay);
    return text;
}

// Why the task cannot run this program, or empty when it can.
std::string ExecutableProblem(const std::string& executable) {
    if (executable.empty())
        return "the updater's own path is not known";
    // Tested here because Wide turns text that is not UTF-8 into an empty string, which would hide
    // the cause from the user.
    if (!text::WideFromUtf8(executable))
        return "its path is not UTF-8";
    if (HasXmlForbiddenCharacters(executable))
        return "its path holds control characters";
    return {};
}

void Register(const Scheduler& scheduler, std::string_view name, const std::string& xml) {
    Bstr taskName(Wide(name));
    Bstr definition(Wide(xml));
    VARIANT none;
    VariantInit(&none);
    Ref<IRegisteredTask> registered;
    // The interactive token: the task runs only while the user is logged on, and no password
    // is stored.
    Check(scheduler.folder()->RegisterTask(taskName.get(), definition.get(), TASK_CREATE_OR_UPDATE, none, none,
                                           TASK_LOGON_INTERACTIVE_TOKEN, none, registered.put()),
          "Cannot create the scheduled task " + Quoted(name));
}

}  // namespace

TimerOutcome InstallScheduledTask(const std::string& executable, std::chrono::minutes every, std::string_view name) {
    TimerOutcome outcome;
    if (const std::string problem = ExecutableProblem(executable); !problem.empty()) {
        outcome.message = "Cannot create the scheduled task " + Quoted(name) + ": " + problem + ".";
        return outcome;
    }
    if (!DividesHourOrDay(every)) {
        outcome.message = "Cannot create the scheduled task " + Quoted(name) +
                          ": the interval must divide an hour or a day evenly (" + std::string(kEveryExamples) + ").";
        return outcome;
    }
    try {
        // The temporary Scheduler lives until the whole statement ends, so COM stays up while
        // Register holds its task reference. A task already registered under this name is updated,
        // so installing again can change the interval.
        Register(Scheduler(), name, TaskXml({executable, every, TodayAtMidnight()}));
    } catch (const com::ComError& error) {
        outcome.message = error.what();
        return outcome;
    }
    outcome.ok = true;
    outcome.message = "Created the scheduled task " + Quoted(name) + ": orbitrove-update runs every " +
                      EveryText(every) + " while you are logged on, and as soon as possible after a missed start.";
    return outcome;
}

TimerOutcome RemoveScheduledTask(std::string_view name) {
    TimerOutcome outcome;
    try {
        const Scheduler scheduler;
        Bstr taskName(Wide(name));
        const HRESULT result = scheduler.folder()->DeleteTask(taskName.get(), 0);
        // A task that is already gone counts as success, so removal can be repeated without an
        // error.
        if (IsNoSuchTask(result)) {
            outcome.ok = true;
            outcome.message = "No scheduled task " + Quoted(name) + " was registered; nothing to remove.";
            return outcome;
        }
        Check(result, "Cannot remove the scheduled task " + Quoted(name));
    } catch (const com::ComError& error) {
        outcome.message = error.what();
        return outcome;
    }
    outcome.ok = true;
    outcome.message = "Removed the scheduled task " + Quoted(name) + ".";
    return outcome;
}

// Gives nullopt only when there is no such task; other COM failures throw ComError. The scheduler
// is declared before the task reference, so that reference is released while COM is still running.
std::optional<std::string> RegisteredTaskXml(std::string_view name) {
    const Scheduler scheduler;
    Bstr taskName(Wide(name));
    Ref<IRegisteredTask> task;
    const HRESULT result = scheduler.folder()->GetTask(taskName.get(), task.put());
    if (IsNoSuchTask(result))
        return std::nullopt;
    Check(result, "Cannot read the scheduled task " + Quoted(name));
    Bstr xml;
    Check(task->get_Xml(xml.put()), "Cannot read the scheduled task " + Quoted(name));
    return text::Utf8FromWide(xml.wide());
}

}  // namespace orbitrove::schedule
