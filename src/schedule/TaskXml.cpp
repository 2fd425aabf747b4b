#include "schedule/TaskXml.h"

#include "schedule/Every.h"
#include "schedule/StartDelay.h"
#include "schedule/UserTimer.h"

namespace orbitrove::schedule {

using std::chrono::minutes;

std::string XmlEscaped(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        case '\t': escaped += "&#9;"; break;
        case '\n': escaped += "&#10;"; break;
        case '\r': escaped += "&#13;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

bool HasXmlForbiddenCharacters(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return true;
    return false;
}

std::string TaskDuration(minutes duration) {
    const auto days = std::chrono::duration_cast<std::chrono::days>(duration);
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(duration - days);
    const minutes rest = duration - days - hours;
    std::string text = "P";
    if (days.count())
        text += std::to_string(days.count()) + "D";
    if (hours.count() || rest.count() || !days.count())
        text += "T";
    if (hours.count())
        text += std::to_string(hours.count()) + "H";
    if (rest.count() || (!days.count() && !hours.count()))
        text += std::to_string(rest.count()) + "M";
    return text;
}

namespace {

// Every plan.every from the start boundary, for ever, each start a random while later. The
// elements in the order of the Task Scheduler's schema, whose types are sequences.
std::string TriggersXml(const TaskPlan& plan) {
    const std::string delay = TaskDuration(std::chrono::duration_cast<minutes>(kMaximumStartDelay));
    return "  <Triggers>\n"
           "    <TimeTrigger>\n"
           "      <Enabled>true</Enabled>\n"
           "      <StartBoundary>" + XmlEscaped(plan.startBoundary) + "</StartBoundary>\n"
           "      <Repetition>\n"
           "        <Interval>" + TaskDuration(plan.every) + "</Interval>\n"
           "        <StopAtDurationEnd>false</StopAtDurationEnd>\n"
           "      </Repetition>\n"
           "      <RandomDelay>" + delay + "</RandomDelay>\n"
           "    </TimeTrigger>\n"
           "  </Triggers>\n";
}

std::string SettingsXml() {
    // kRunTimeout is one of the intervals ParseEvery reads ("2h").
    const std::string limit = TaskDuration(ParseEvery(kRunTimeout).value_or(std::chrono::hours(2)));
    return "  <Settings>\n"
           "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
           "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
           "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
           "    <StartWhenAvailable>true</StartWhenAvailable>\n"
           "    <Enabled>true</Enabled>\n"
           "    <ExecutionTimeLimit>" + limit + "</ExecutionTimeLimit>\n"
           "  </Settings>\n";
}

}  // namespace

std::string TaskXml(const TaskPlan& plan) {
    const std::string description = "Refreshes SkyMap Pro's catalogues every " + EveryText(plan.every) + " (Orbitrove)";
    return "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
           "  <RegistrationInfo>\n"
           "    <Description>" + XmlEscaped(description) + "</Description>\n"
           "  </RegistrationInfo>\n" +
           TriggersXml(plan) +
           "  <Principals>\n"
           "    <Principal id=\"Author\">\n"
           "      <LogonType>InteractiveToken</LogonType>\n"
           "      <RunLevel>LeastPrivilege</RunLevel>\n"
           "    </Principal>\n"
           "  </Principals>\n" +
           SettingsXml() +
           "  <Actions Context=\"Author\">\n"
           "    <Exec>\n"
           "      <Command>" + XmlEscaped(plan.executable) + "</Command>\n"
           "      <Arguments>" + XmlEscaped(kTimerArguments) + "</Arguments>\n"
           "    </Exec>\n"
           "  </Actions>\n"
           "</Task>\n";
}

}  // namespace orbitrove::schedule
