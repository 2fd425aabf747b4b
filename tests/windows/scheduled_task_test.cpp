// The updater's task in the Task Scheduler, registered under a name of the test's own and
// read back as the Task Scheduler keeps it.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "schedule/windows/ScheduledTask.h"

namespace {

using namespace orbitrove::schedule;
using std::chrono::hours;
using std::chrono::minutes;

// The text of the first <tag> element, or "<missing>".
std::string Element(const std::string& xml, const std::string& tag) {
    // Matches only a tag without attributes. In <Interval>PT6H</Interval> the opening tag is 10
    // characters and the closing one starts at 14, so 4 characters are taken: PT6H. Entities are
    // not decoded.
    const std::string open = "<" + tag + ">";
    const auto start = xml.find(open);
    const auto end = xml.find("</" + tag + ">");
    if (start == std::string::npos || end == std::string::npos || end < start)
        return "<missing>";
    return xml.substr(start + open.size(), end - start - open.size());
}

// Wine's Task Scheduler (8.0) keeps a task's settings and description but writes no triggers,
// principal or action into what it stores, so those are checked on Windows only.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Each test registers under the same name within this process, so a test relies on the removal
// after the one before it.
class ScheduledTaskTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so no task is left on the machine. Its outcome is ignored
    // because some tests end with nothing registered.
    void TearDown() override { RemoveScheduledTask(name_); }

    // The process id keeps runs side by side from touching each other's task.
    const std::string name_ = "Orbitrove test " + std::to_string(GetCurrentProcessId());
    // The ampersand is there to show that the path is escaped when it goes into the task's XML.
    const std::string executable_ = R"(C:\Users\Ann & Bob\AppData\Local\Programs\Orbitrove\orbitrove-update.exe)";
};

TEST_F(ScheduledTaskTest, InstallRegistersTheTaskWithItsScheduleAndLimits) {
    const TimerOutcome outcome = InstallScheduledTask(executable_, hours(6), name_);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    // A find result of 0 means the message begins with this text; what follows it is left open.
    EXPECT_EQ(outcome.message.find("Created the scheduled task \"" + name_ + "\": orbitrove-update runs every 6h"), 0u)
        << outcome.message;

    const std::optional<std::string> xml = RegisteredTaskXml(name_);
    ASSERT_TRUE(xml);
    EXPECT_EQ(Element(*xml, "Description"), "Refreshes SkyMap Pro's catalogues every 6h (Orbitrove)") << *xml;
    EXPECT_EQ(Element(*xml, "StartWhenAvailable"), "true") << *xml;
    // Durations in the task XML are ISO 8601: PT2H is two hours, and PT5M below is five minutes.
    EXPECT_EQ(Element(*xml, "ExecutionTimeLimit"), "PT2H") << *xml;
    EXPECT_EQ(Element(*xml, "MultipleInstancesPolicy"), "IgnoreNew") << *xml;
    // Returning here still counts as a pass under Wine, so new checks on triggers, principal or
    // action belong below this line.
    if (UnderWine())
        return;
    // Element returns the stored text undecoded, so the expected path has &amp; where executable_
    // has a plain ampersand.
    EXPECT_EQ(Element(*xml, "Command"), "C:\\Users\\Ann &amp; Bob\\AppData\\Local\\Programs\\Orbitrove\\orbitrove-update.exe")
        << *xml;
    EXPECT_EQ(Element(*xml, "Arguments"), "--from-timer --quiet") << *xml;
    EXPECT_EQ(Element(*xml, "Interval"), "PT6H") << *xml;
    EXPECT_EQ(Element(*xml, "RandomDelay"), "PT5M") << *xml;
    EXPECT_EQ(Element(*xml, "LogonType"), "InteractiveToken") << *xml;
}

TEST_F(ScheduledTaskTest, InstallingAgainReplacesTheTask) {
    ASSERT_TRUE(InstallScheduledTask(executable_, hours(6), name_).ok);
    // The second interval differs from the first so that a task left unchanged would show up as
    // 6h. Under Wine the description alone proves the replacement.
    const TimerOutcome again = InstallScheduledTask(executable_, minutes(30), name_);
    ASSERT_TRUE(again.ok) << again.message;
    const std::optional<std::string> xml = RegisteredTaskXml(name_);
    ASSERT_TRUE(xml);
    EXPECT_EQ(Element(*xml, "Description"), "Refreshes SkyMap Pro's catalogues every 30min (Orbitrove)") << *xml;
    if (!UnderWine()) {
        EXPECT_EQ(Element(*xml, "Interval"), "PT30M") << *xml;
    }
}

TEST_F(ScheduledTaskTest, RemoveTakesTheTaskAwayAndIsContentWhenThereIsNone) {
    ASSERT_TRUE(InstallScheduledTask(executable_, hours(24), name_).ok);
    const TimerOutcome removed = RemoveScheduledTask(name_);
    ASSERT_TRUE(removed.ok) << removed.message;
    EXPECT_EQ(removed.message, "Removed the scheduled task \"" + name_ + "\".");
    // An absent task reads back as an empty optional, which is how removal and refusal are both
    // confirmed.
    EXPECT_FALSE(RegisteredTaskXml(name_));

    // Removing a task that is not there is a success with a message of its own, so callers need
    // not check for one first.
    const TimerOutcome again = RemoveScheduledTask(name_);
    EXPECT_TRUE(again.ok) << again.message;
    EXPECT_EQ(again.message, "No scheduled task \"" + name_ + "\" was registered; nothing to remove.");
}

TEST_F(ScheduledTaskTest, WhatCannotBeScheduledIsRefusedWithItsReason) {
    const struct {
        std::string executable;
        // The hours in the table convert to minutes without loss: hours(6) is held as 360.
        minutes every;
        const char* reason;
    } cases[] = {
        {executable_, minutes(45), "the interval must divide an hour or a day evenly"},
        {"C:\\a\x01.exe", hours(6), "its path holds control characters"},
        {"C:\\\xff.exe", hours(6), "its path is not UTF-8"},
        {"", hours(6), "the updater's own path is not known"},
    };
    // The bad paths are paired with six hours, an interval the install test shows is accepted, so
    // the refusal must come from the path.
    for (const auto& c : cases) {
        const TimerOutcome outcome = InstallScheduledTask(c.executable, c.every, name_);
        EXPECT_FALSE(outcome.ok) << c.reason;
        EXPECT_NE(outcome.message.find(c.reason), std::string::npos) << outcome.message;
    }
    // All cases share name_, so one look after the loop shows that no refusal left a task behind.
    EXPECT_FALSE(RegisteredTaskXml(name_));
}

}  // namespace
