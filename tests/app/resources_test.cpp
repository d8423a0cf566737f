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

// Windows gives the program's path with backslashes, and takes either separator in a path. On
// Linux a backslash is an ordinary character of a file's name.
TEST(ResourceDirectory, EndsTheDirectoryAtThePlatformsSeparators) {
    struct Case {
        std::string programPath;
        const char* separators;
        std::string directory;
    };
    const Case cases[] = {
        {R"(C:\Games\fourfall\bin\fourfall.exe)", "/\\", R"(C:\Games\fourfall\bin/../Resources)"},
        {R"(C:/Games/fourfall\bin\fourfall.exe)", "/\\", R"(C:/Games/fourfall\bin/../Resources)"},
        {R"(bin\fourfall.exe)", "/\\", "bin/../Resources"},
        {R"(\\server\share\bin/fourfall.exe)", "/\\", R"(\\server\share\bin/../Resources)"},
        {"fourfall.exe", "/\\", "fourfall.exe/../Resources"},
        {R"(/a/b\c/prog)", "/", R"(/a/b\c/../Resources)"},
        {R"(b\prog)", "/", R"(b\prog/../Resources)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fourfall::resourceDirectory(c.programPath, c.separators), c.directory)
            << c.programPath;
    // This platform's own: Linux's, where the tests run.
    EXPECT_STREQ(kiv::system::path_separators(), "/");
}

}  // namespace
