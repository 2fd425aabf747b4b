/*
 * Checks that JoinPath puts exactly one separator between a directory and a name, for absolute and
 * relative directories and for the root, which already ends in one.
 */
#include <gtest/gtest.h>

#include "fs/Paths.h"

namespace paths_test {

TEST(JoinPath, DirectorySeparatorAndName) {
    struct Case {
        const char* directory;
        const char* expected;
    };
    const Case cases[] = {
        {"/srv/sky", "/srv/sky/comet.cat"},
        {"/", "/comet.cat"},  // the root keeps its one separator
        {"relative", "relative/comet.cat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orbitrove::fs::JoinPath(c.directory, "comet.cat"), c.expected) << c.directory;
}

}  // namespace paths_test
