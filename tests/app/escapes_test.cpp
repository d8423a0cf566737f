// The program's last stop: every kind of escaping exception becomes its message and status 1.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "app/escapes.h"
#include "kiv/video.h"

namespace {

// Runs each body through reportEscapes with stderr captured and compares the whole text, so a
// missing newline or an extra word fails. The capture is opened and collected within each turn
// because GoogleTest allows one stderr capture at a time.
TEST(Escapes, EveryKindOfExceptionIsWrittenAndGivesStatusOne) {
    struct Case {
        const char* name;
        // The bodies only throw, so their lambdas spell out the int result; a deduced void would
        // not convert to this type.
        std::function<int()> body;
        const char* line;
    };
    const Case cases[] = {
        {"engine", []() -> int { throw kiv::Exception("Could not allocate Memory!"); },
         "Could not allocate Memory!\n"},
        // The engine's own message stays exactly as worded; the cause follows on its own line.
        {"engine with a reason",
         []() -> int {
             throw kiv::Exception("Error could not create Generic Surface", "Out of memory");
         },
         "Error could not create Generic Surface\nOut of memory\n"},
        {"memory", []() -> int { throw std::bad_alloc(); }, "Out of memory\n"},
        {"standard", []() -> int { throw std::runtime_error("broken pipe"); },
         "Unexpected error: broken pipe\n"},
        {"other", []() -> int { throw 42; }, "Unexpected error of unknown kind\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(fourfall::reportEscapes(c.body), 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    }
}

TEST(Escapes, ANormalEndKeepsItsStatusAndSaysNothing) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(fourfall::reportEscapes([] { return 0; }), 0);
    // A 3 beside the 0 shows that the body's own value is handed on, not folded into 0 or 1.
    EXPECT_EQ(fourfall::reportEscapes([] { return 3; }), 3);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
