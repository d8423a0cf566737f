// Building the effect pictures: how the list file is read, its three failures, and the
// nearest-neighbour scaling to the window size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "effects/zorn.h"

namespace {

namespace fs = std::filesystem;
using kiv::video::newSurface;
using kiv::video::Surface;

// A scratch directory, entered for the test's length, with four small distinct PNG pictures
// img/a.png to img/d.png.
class BuildImages : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = fs::current_path();
        root = fs::temp_directory_path() /
               ("fourfall-effects-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "img");
        fs::current_path(root);
        for (int k = 0; k < 4; ++k) {
            std::unique_ptr<Surface> picture(newSurface(2, 2));
            for (int i = 0; i < 4; ++i) picture->buffer[i] = colour(k);
            picture->saveImage(std::string("img/") + static_cast<char>('a' + k) + ".png");
        }
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(root);
    }
    static uint32_t colour(int k) {
        return kiv::video::rgb(static_cast<uint8_t>(10 * k + 10), 1, 2).value();
    }
    static void writeList(const std::string& text) {
        std::ofstream("img/list.txt", std::ios::binary) << text;
    }
    // Builds 8 x 6 pictures and gives the error stream.
    std::string build(bool expectBuilt) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(fx.buildImages("img/list.txt", 8, 6), expectBuilt);
        return testing::internal::GetCapturedStderr();
    }
    fs::path previous, root;
    zorn fx;
};

TEST_F(BuildImages, ListFiles) {
    using namespace std::string_literals;  // a name with a zero byte in it
    const struct {
        std::string list;
        std::string error;  // empty when all four pictures build
    } cases[] = {
        {"img/a.png\nimg/b.png\nimg/c.png\nimg/d.png\n", ""},
        {"img/a.png\nimg/b.png\nimg/c.png\nimg/d.png", ""},
        {"img/a.png\nimg/b.png\nimg/c.png\nimg/d.png\nimg/none.png\n", ""},
        // A final line feed gives one more, empty, entry.
        {"img/a.png\nimg/b.png\nimg/c.png\n", "Error could not load image: \n"},
        {"img/a.png\nimg/b.png\nimg/c.png", "Error four images are required\n"},
        {"", "Error four images are required\n"},
        // A carriage return stays part of the name.
        {"img/a.png\r\nimg/b.png\r\nimg/c.png\r\nimg/d.png\r\n",
         "Error could not load image: img/a.png\r\n"},
        // The first picture that fails decides; later ones are not looked at.
        {"img/a.png\nimg/missing.png\nimg/none.png\nimg/d.png\n",
         "Error could not load image: img/missing.png\n"},
        // A name may hold any byte: the message gives it whole, past a zero byte too.
        {"img/a.png\nimg/b\0.png\nimg/c.png\nimg/d.png\n"s,
         "Error could not load image: img/b\0.png\n"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        writeList(c.list);
        zorn fresh;
        testing::internal::CaptureStderr();
        const bool built = fresh.buildImages("img/list.txt", 8, 6);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
        EXPECT_EQ(built, c.error.empty());
        if (!built) continue;
        for (int k = 0; k < 4; ++k) {
            ASSERT_NE(fresh.images[k].surface, nullptr);
            EXPECT_EQ(fresh.images[k].surface->width, 8);
            EXPECT_EQ(fresh.images[k].surface->height, 6);
            EXPECT_EQ(fresh.images[k].surface->buffer[47], colour(k));
        }
    }
}

TEST_F(BuildImages, AMissingListFileOrADirectoryInItsPlace) {
    EXPECT_EQ(build(false), "Error opening list file: img/list.txt\n");
    EXPECT_EQ(fx.images[0].surface, nullptr);
    fs::create_directory("img/list.txt");
    EXPECT_EQ(build(false), "Error opening list file: img/list.txt\n");
}

// Every destination pixel takes the source pixel its position falls on; a picture of the window's
// size keeps every pixel.
TEST_F(BuildImages, NearestNeighbourScaling) {
    const struct { int sw, sh; } cases[] = {{640, 360}, {2560, 1440}, {3, 7}, {1280, 720}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sw << "x" << c.sh);
        // Every source pixel differs from every other: green holds the high bits of x and y.
        std::unique_ptr<Surface> picture(newSurface(c.sw, c.sh));
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x)
                picture->buffer[y * c.sw + x] =
                    kiv::video::rgb(static_cast<uint8_t>(x),
                                    static_cast<uint8_t>(x >> 8 | (y >> 8) << 4),
                                    static_cast<uint8_t>(y))
                        .value();
        picture->saveImage("img/picture.png");
        writeList("img/picture.png\nimg/picture.png\nimg/picture.png\nimg/picture.png\n");

        zorn scaled;
        ASSERT_TRUE(scaled.buildImages("img/list.txt", 1280, 720));
        const Surface& s = *scaled.images[3].surface;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                const int sx = x * c.sw / 1280, sy = y * c.sh / 720;
                ASSERT_EQ(s.buffer[y * 1280 + x], picture->buffer[sy * c.sw + sx]) << x << "," << y;
            }
    }
}

// A window without width or height gets effect pictures without pixels, not a division by zero.
TEST_F(BuildImages, AWidthOrHeightOfZeroBuildsEmptyPictures) {
    writeList("img/a.png\nimg/b.png\nimg/c.png\nimg/d.png\n");
    const struct { int width, height; } sizes[] = {{0, 6}, {8, 0}, {0, 0}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
        zorn fresh;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(fresh.buildImages("img/list.txt", size.width, size.height));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        for (const zornImage& image : fresh.images) {
            ASSERT_NE(image.surface, nullptr);
            EXPECT_EQ(image.surface->width, size.width);
            EXPECT_EQ(image.surface->height, size.height);
        }
        EXPECT_EQ(fresh.scratchBytes(), size_t{0});
    }
}

}  // namespace
