// The resource directory: the program's own directory, then up one and into Resources.
#include <gtest/gtest.h>

#include <string>

#include "app/resources.h"

namespace {

TEST(ResourceDirectory, IsTheProgramDirectoryThenUpAndIntoResources) {
    struct Case {
        std::string programPath;
        std::string directory;
    };
    const Case cases[] = {
        {"/a/b/prog", "/a/b/../Resources"},
        {"build/bin/fourfall", "build/bin/../Resources"},
        {"./fourfall", "./../Resources"},
        {"/fourfall", "/../Resources"},  // the root directory: nothing before the slash
        {"a/b/", "a/b/../Resources"},    // only the last slash counts
        {"a//prog", "a//../Resources"},  // the path is not tidied
        {"prog", "prog/../Resources"},   // no slash: the whole path is kept
        {"", "/../Resources"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fourfall::resourceDirectory(c.programPath), c.directory) << c.programPath;
}

}  // namespace
