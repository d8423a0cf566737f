// tests/assets/pictures_test.cpp: the pictures the build draws into Resources/img load with the
// engine's reader and have the sizes and looks the game relies on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kiv/video.h"

namespace {

namespace fs = std::filesystem;
using kiv::video::Surface;

const std::string kResources = FOURFALL_RESOURCES_DIR;

struct Mean {
    double r = 0, g = 0, b = 0;
    double luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

// The mean colour of the pixels x0..x1, y0..y1 (inclusive).
Mean meanColour(const Surface& s, int x0, int y0, int x1, int y1) {
    Mean m;
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x, ++n) {
            uint32_t word = s.buffer[y * s.width + x];
            m.r += word & 0xff;
            m.g += (word >> 8) & 0xff;
            m.b += (word >> 16) & 0xff;
        }
    m.r /= n, m.g /= n, m.b /= n;
    return m;
}

// The mean colour of a block's face where no mark is: the ring of pixels just inside its
// two-pixel bevel (the mark keeps off that ring).
Mean faceColour(const Surface& block) {
    const Mean strips[] = {meanColour(block, 3, 2, 12, 2), meanColour(block, 3, 13, 12, 13),
                           meanColour(block, 2, 3, 2, 12), meanColour(block, 13, 3, 13, 12)};
    Mean m;
    for (const Mean& strip : strips) m.r += strip.r / 4, m.g += strip.g / 4, m.b += strip.b / 4;
    return m;
}

// Reads the list file the way the game does: line by line until the stream reports its end, so
// a final line feed gives one more, empty, entry.
std::vector<std::string> readList(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> entries;
    while (in && !in.eof()) {
        std::string line;
        std::getline(in, line);
        entries.push_back(line);
    }
    return entries;
}

TEST(Pictures, BackgroundsLoadAndTheStartPictureFitsTheWindow) {
    Surface background;
    ASSERT_EQ(kiv::video::loadImage(background, kResources + "/img/background.jpg"), 1);
    EXPECT_GT(background.width, 0);
    EXPECT_GT(background.height, 0);

    Surface start;
    ASSERT_EQ(kiv::video::loadImage(start, kResources + "/img/start.jpg"), 1);
    EXPECT_GE(start.width, 1);
    EXPECT_LE(start.width, 1280);
    EXPECT_GE(start.height, 1);
    EXPECT_LE(start.height, 720);
}

TEST(Pictures, BlocksAreBevelledAndClearlyDifferentInColour) {
    std::vector<Mean> faces;
    for (int n = 1; n <= 8; ++n) {
        std::string name = "img/block" + std::to_string(n) + ".jpg";
        Surface block;
        ASSERT_EQ(kiv::video::loadImage(block, kResources + "/" + name), 1) << name;
        ASSERT_GE(block.width, 16) << name;
        ASSERT_GE(block.height, 16) << name;
        // The painter copies the top-left 16 by 16 pixels: lit along the top and left edges,
        // shaded along the bottom and right, so that equal neighbours stay apart.
        Mean face = faceColour(block);
        Mean top = meanColour(block, 2, 0, 13, 1);
        Mean left = meanColour(block, 0, 2, 1, 13);
        Mean bottom = meanColour(block, 2, 14, 13, 15);
        Mean right = meanColour(block, 14, 2, 15, 13);
        EXPECT_GT(top.luma(), face.luma() + 15) << name;
        EXPECT_GT(left.luma(), face.luma() + 15) << name;
        EXPECT_LT(bottom.luma(), face.luma() - 15) << name;
        EXPECT_LT(right.luma(), face.luma() - 15) << name;
        faces.push_back(face);
    }
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b) {
            double d = std::hypot(faces[a].r - faces[b].r, faces[a].g - faces[b].g,
                                  faces[a].b - faces[b].b);
            EXPECT_GT(d, 70.0) << "blocks " << a + 1 << " and " << b + 1 << " look alike";
        }
}

TEST(Pictures, ListNamesFourLoadableDimEffectPictures) {
    std::vector<std::string> entries = readList(kResources + "/img/list.txt");
    ASSERT_GE(entries.size(), 4u);
    for (std::size_t k = 4; k < entries.size(); ++k) EXPECT_EQ(entries[k], "") << "entry " << k;
    for (int k = 0; k < 4; ++k) {
        const std::string& name = entries[k];
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(name.find('\r'), std::string::npos) << name;
        EXPECT_EQ(name.rfind("img/", 0), 0u) << name << " is not relative to the resources";
        Surface picture;
        ASSERT_EQ(kiv::video::loadImage(picture, kResources + "/" + name), 1) << name;
        EXPECT_GE(picture.width, 1);
        EXPECT_LE(picture.width, 1280);
        EXPECT_GE(picture.height, 1);
        EXPECT_LE(picture.height, 720);
        // The effects add these pictures to the screen every frame; bright ones would wash it out
        // within a few frames, black ones would do nothing.
        Mean mean = meanColour(picture, 0, 0, picture.width - 1, picture.height - 1);
        EXPECT_GT(mean.r + mean.g + mean.b, 15.0) << name;
        for (int i = 0; i < picture.width * picture.height; ++i) {
            uint32_t word = picture.buffer[i];
            ASSERT_LE(std::max({word & 0xff, (word >> 8) & 0xff, (word >> 16) & 0xff}), 80u)
                << name << " pixel " << i;
        }
    }
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Pictures, TheToolDrawsTheSameFilesEveryTime) {
    fs::path fresh =
        fs::path(::testing::TempDir()) / ("pictures_again-" + std::to_string(getpid()));
    fs::remove_all(fresh);
    std::string command = std::string("'") + MAKE_PICTURES_PATH + "' '" + fresh.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fresh / "img")) {
        fs::path built = fs::path(kResources) / "img" / entry.path().filename();
        EXPECT_EQ(contents(entry.path()), contents(built)) << entry.path().filename();
        ++files;
    }
    EXPECT_EQ(files, 15);  // two backgrounds, eight blocks, four effect pictures, the list
    fs::remove_all(fresh);
}

}  // namespace
