/*
 * Checks the Windows Task Scheduler definition as plain text, without registering a task. A
 * program path, an interval and a start time go into TaskXml, and Element picks single elements
 * back out by their literal tags. The duration format and the escaping are also tested on their
 * own, so a failure there shows which layer broke.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "schedule/TaskXml.h"

namespace task_xml_test {

using namespace orbitrove::schedule;
using std::chrono::hours;
using std::chrono::minutes;

// The text of the first <tag> element, or "<missing>".
std::string Element(const std::string& xml, const std::string& tag) {
    const std::string open = "<" + tag + ">";
    const auto start = xml.find(open);
    // Both searches take the first match in the whole text and nothing is unescaped. That is what
    // makes the markup test work: a raw `</Command>` in the path would cut the command short here.
    const auto end = xml.find("</" + tag + ">");
    if (start == std::string::npos || end == std::string::npos || end < start)
        return "<missing>";
    return xml.substr(start + open.size(), end - start - open.size());
}

TEST(TaskDuration, TheFormsTheTaskSchedulerReads) {
    const struct {
        minutes duration;
        const char* text;
    } cases[] = {
        {minutes(15), "PT15M"}, {minutes(30), "PT30M"}, {hours(1), "PT1H"}, {hours(6), "PT6H"},
        {hours(12), "PT12H"},   {hours(24), "P1D"},     {minutes(90), "PT1H30M"}, {minutes(0), "PT0M"},
    };
    // Days, hours and minutes are split and zero parts dropped, so 90 minutes is PT1H30M and 24
    // hours is P1D, but zero still needs one part: PT0M.
    for (const auto& c : cases)
        EXPECT_EQ(TaskDuration(c.duration), c.text) << c.duration.count();
}

TEST(TaskXml, RunsTheUpdaterFromTheTimerAtTheIntervalWithItsLimits) {
    const std::string xml =
        TaskXml({R"(C:\Users\ann\AppData\Local\Programs\Orbitrove\orbitrove-update.exe)", hours(6), "2026-12-16T00:00:00"});
    EXPECT_EQ(Element(xml, "Command"), R"(C:\Users\ann\AppData\Local\Programs\Orbitrove\orbitrove-update.exe)");
    EXPECT_EQ(Element(xml, "Arguments"), "--from-timer --quiet");
    EXPECT_EQ(Element(xml, "Interval"), "PT6H");
    EXPECT_EQ(Element(xml, "StartBoundary"), "2026-12-16T00:00:00");
    EXPECT_EQ(Element(xml, "StartWhenAvailable"), "true");
    EXPECT_EQ(Element(xml, "ExecutionTimeLimit"), "PT2H");
    EXPECT_EQ(Element(xml, "RandomDelay"), "PT5M");
    EXPECT_EQ(Element(xml, "LogonType"), "InteractiveToken");
    EXPECT_EQ(Element(xml, "MultipleInstancesPolicy"), "IgnoreNew");
    EXPECT_EQ(Element(TaskXml({"C:\\u.exe", minutes(30), "2026-12-16T00:00:00"}), "Interval"), "PT30M");
    EXPECT_EQ(Element(TaskXml({"C:\\u.exe", hours(24), "2026-12-16T00:00:00"}), "Interval"), "P1D");
}

// A path is the user's: a folder named with markup must not change the task's structure.
TEST(TaskXml, MarkupInThePathIsEscaped) {
    const std::string xml = TaskXml({R"(C:\Users\A&B <x>\it's "q"\</Command><Arguments>evil</Arguments>\u.exe)",
                                     hours(6), "2026-12-16T00:00:00"});
    EXPECT_EQ(Element(xml, "Command"),
              R"(C:\Users\A&amp;B &lt;x&gt;\it&apos;s &quot;q&quot;\&lt;/Command&gt;&lt;Arguments&gt;evil&lt;/Arguments&gt;\u.exe)");
    // An unescaped path would put its own Arguments element first, and this would read "evil".
    EXPECT_EQ(Element(xml, "Arguments"), "--from-timer --quiet");
}

TEST(XmlEscaped, WhitespaceControlsAsReferencesAndOthersRefused) {
    EXPECT_EQ(XmlEscaped("a\tb\nc\rd"), "a&#9;b&#10;c&#13;d");
    EXPECT_FALSE(HasXmlForbiddenCharacters("C:\\Program Files\\Orbitrove\\\xc3\xa9.exe\t"));
    EXPECT_TRUE(HasXmlForbiddenCharacters(std::string("C:\\a\x01.exe")));
    // The explicit length carries the string past the NUL at index 4; built from the literal alone
    // it would end at "C:\a" and pass.
    EXPECT_TRUE(HasXmlForbiddenCharacters(std::string("C:\\a\0.exe", 8)));
}

}  // namespace task_xml_test
