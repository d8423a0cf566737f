// Start-up loading: the progress lines with all pictures, with one block picture missing, and
// without the background; the built-in font loads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/assets.h"

namespace {

namespace fs = std::filesystem;

const char* const kAll =
    "Background loaded successfully\n"
    "Start screen background loaded successfully\n"
    "img/block1.jpg successfully loaded.\n"
    "img/block2.jpg successfully loaded.\n"
    "img/block3.jpg successfully loaded.\n"
    "img/block4.jpg successfully loaded.\n"
    "img/block5.jpg successfully loaded.\n"
    "img/block6.jpg successfully loaded.\n"
    "img/block7.jpg successfully loaded.\n"
    "img/block8.jpg successfully loaded.\n";

// A resource directory of small pictures, made afresh, and entered for the test's length.
class Loading : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = fs::current_path();
        root = fs::temp_directory_path() /
               ("fourfall-assets-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "img");
        std::unique_ptr<kiv::video::Surface> picture(kiv::video::newSurface(16, 16));
        for (int i = 0; i < 256; ++i) picture->buffer[i] = kiv::video::rgb(200, 30, 30).value();
        picture->saveImage((root / "img/background.jpg").string());
        picture->saveImage((root / "img/start.jpg").string());
        for (int n = 1; n <= 8; ++n)
            picture->saveImage((root / ("img/block" + std::to_string(n) + ".jpg")).string());
        picture->saveImage((root / "img/fx.png").string());
        std::ofstream(root / "img/list.txt") << "img/fx.png\nimg/fx.png\nimg/fx.png\nimg/fx.png\n";
        fs::current_path(root);
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(root);
    }
    static std::string load(fourfall::Assets& into, bool expectLoaded = true) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(fourfall::loadAssets(into), expectLoaded);
        return testing::internal::GetCapturedStdout();
    }
    fs::path previous, root;
};

TEST_F(Loading, EveryPictureReportsItsLine) {
    fourfall::Assets assets;
    EXPECT_EQ(load(assets), kAll);
    EXPECT_EQ(assets.blockImages[7].width, 16);
    EXPECT_EQ(assets.startBackground.height, 16);
    EXPECT_EQ(assets.font.width, 20);
    EXPECT_EQ(assets.font.height, 25);
    EXPECT_FLOAT_EQ(assets.effects.blendStep, 0.001f);
    for (const zornImage& image : assets.effects.images) {
        ASSERT_NE(image.surface, nullptr);
        EXPECT_EQ(image.surface->width, 1280);
        EXPECT_EQ(image.surface->height, 720);
    }
}

// The effect pictures come last: without the list file every picture line is written, then
// loading fails with the list file's message and the effects keep their first speed.
TEST_F(Loading, AMissingListFileFailsAfterThePictureLines) {
    fs::remove("img/list.txt");
    fourfall::Assets assets;
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(assets, false), kAll);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error opening list file: img/list.txt\n");
    EXPECT_FLOAT_EQ(assets.effects.blendStep, 0.1f);
}

TEST_F(Loading, AMissingBlockPictureOnlyLosesItsLine) {
    fs::remove("img/block3.jpg");
    fourfall::Assets assets;
    std::string want = kAll;
    want.erase(want.find("img/block3.jpg"),
               std::string("img/block3.jpg successfully loaded.\n").size());
    EXPECT_EQ(load(assets), want);
    EXPECT_EQ(assets.blockImages[2].buffer, nullptr);
    EXPECT_NE(assets.blockImages[3].buffer, nullptr);
}

TEST_F(Loading, AMissingOrCorruptBackgroundOnlyLosesItsLine) {
    fs::remove("img/background.jpg");
    {
        // A start picture that is no JPEG at all is refused like a missing one.
        std::FILE* f = std::fopen("img/start.jpg", "wb");
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    fourfall::Assets assets;
    std::string want = kAll;
    want.erase(0, want.find("img/block1.jpg"));
    EXPECT_EQ(load(assets), want);
    EXPECT_EQ(assets.gameBackground.buffer, nullptr);
    EXPECT_EQ(assets.startBackground.buffer, nullptr);
}

// Runs run with the standard output and the error stream going to one file, as a terminal shows
// them, and gives what was written, in its order.
std::string mergedOutput(const std::function<void()>& run) {
    std::cout.flush();
    std::fflush(nullptr);
    std::FILE* file = std::tmpfile();
    const int out = dup(1), err = dup(2);
    dup2(fileno(file), 1);
    dup2(fileno(file), 2);
    run();
    std::cout.flush();
    std::fflush(nullptr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

// A load's messages go to the error stream where it happens, between the progress lines of the
// pictures before and after it: a cut start picture's warning from libjpeg comes after the
// background's line and before the first block's.
TEST_F(Loading, MessagesComeBetweenTheLinesAroundThem) {
    const auto size = fs::file_size("img/start.jpg");
    std::vector<char> bytes(size);
    std::ifstream("img/start.jpg", std::ios::binary).read(bytes.data(), std::streamsize(size));
    std::ofstream("img/start.jpg", std::ios::binary).write(bytes.data(), std::streamsize(size / 2));
    fourfall::Assets assets;
    const std::string written = mergedOutput([&] { EXPECT_TRUE(fourfall::loadAssets(assets)); });
    const auto warning = written.find("Premature end of JPEG file\n");
    ASSERT_NE(warning, std::string::npos) << written;
    EXPECT_LT(written.find("Background loaded successfully\n"), warning);
    EXPECT_GT(written.find("img/block1.jpg successfully loaded.\n"), warning);
}

}  // namespace
