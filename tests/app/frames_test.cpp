// The frames of every screen judged by their pixels: real passes of the loop, with the player's
// keys pushed into the queue, against frames composed beside them from the rules of each screen,
// with the plain effects and the same draws of the generator.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/assets.h"
#include "app/controller.h"
#include "app/loop.h"
#include "app/program.h"
#include "effects/reference_effects.h"
#include "game/score.h"
#include "kiv/random.h"
#include "render/layout.h"
#include "render/text.h"
#include "tests/app/window.h"

namespace {

using namespace fourfall;
using kiv::video::rgb;
using kiv::video::Surface;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

struct Box {
    int x, y, w, h;
};

void fill(Surface& s, Box b, uint32_t word) {
    for (int j = 0; j < b.h; ++j)
        for (int i = 0; i < b.w; ++i) s.buffer[(b.y + j) * s.width + b.x + i] = word;
}

// Copies the top-left w x h pixels of a picture to (x, y) of s.
void copyCorner(Surface& s, const Surface& picture, int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            s.buffer[(y + j) * s.width + x + i] = picture.buffer[j * picture.width + i];
}

// Whether two generator states give the same draws from here on: the newest 31 values, all that
// the next values reach back to, are the same.
bool sameDraws(const kiv::random::detail::State& a, const kiv::random::detail::State& b) {
    using kiv::random::detail::kRingMask;
    for (uint32_t m = 0; m < 31; ++m)
        if (a.ring[(a.pos - m) & kRingMask] != b.ring[(b.pos - m) & kRingMask]) return false;
    return true;
}

// The number of draws that lead the generator from one state to another, -1 beyond limit.
long drawsBetween(kiv::random::detail::State from, const kiv::random::detail::State& to,
                  long limit) {
    for (long n = 0; n <= limit; ++n) {
        if (sameDraws(from, to)) return n;
        kiv::random::detail::step(from);
    }
    return -1;
}

// The program's pictures, loaded once; the start picture as it was loaded, since the screens
// change it in place and every test starts from it.
const std::vector<uint32_t>& loadedStartPicture() {
    static const std::vector<uint32_t> pixels = [] {
        EXPECT_EQ(chdir(FOURFALL_RESOURCES_DIR), 0) << FOURFALL_RESOURCES_DIR;
        testing::internal::CaptureStdout();
        const bool loaded = loadAssets();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(loaded) << "the pictures of " << FOURFALL_RESOURCES_DIR;
        const Surface& start = assets.startBackground;
        return std::vector<uint32_t>(start.buffer, start.buffer + start.width * start.height);
    }();
    return pixels;
}

// The frame as the rules of each screen compose it, kept beside the program's: the plain effects
// on its own copies of the start picture and of the screen, the texts with the words and at the
// places the rules give, and the fields painted cell by cell.
struct Oracle {
    std::unique_ptr<Surface> frame{kiv::video::newSurface(kWidth, kHeight)};
    std::unique_ptr<Surface> picture;
    zorn fx;
    bool overlay = false;

    Oracle() {
        const Surface& start = assets.startBackground;
        picture.reset(kiv::video::newSurface(start.width, start.height));
        // A start picture that did not load has no pixels to copy.
        if (start.buffer != nullptr)
            std::memcpy(picture->buffer, start.buffer,
                        static_cast<size_t>(start.width) * 4 * static_cast<size_t>(start.height));
        // The effect pictures are the program's own, borrowed and handed back unreleased.
        for (int k = 0; k < 4; ++k) fx.images[k].surface = assets.effects.images[k].surface;
        fx.blendStep = assets.effects.blendStep;
        fx.blendFactor = assets.effects.blendFactor;
    }
    ~Oracle() {
        for (zornImage& image : fx.images) image.surface = nullptr;
    }

    // Any key release: the drift starts again from its first weight, a hundred times faster.
    void keyReleased() {
        fx.blendFactor = 1.0f;
        fx.blendStep = 0.1f;
    }

    // How many draws composing a frame of the screen takes.
    long drawsOf(GameState screen) const {
        const auto morph = [](const Surface& s) {
            return s.width < 3 || s.height < 3 ? 0L : 3L * (s.width - 2) * (s.height - 2);
        };
        if (screen == StartScreen) return morph(*picture);
        if (screen == GameOver) return morph(*picture) + long{picture->width} * picture->height;
        // A paused frame stands still: no effect, no flashing.
        if (screen == Paused) return 0;
        long flashes = 0;
        for (int index = 0; index < 4; ++index) {
            const brel::Grid& grid = game.grids[index];
            for (uint32_t c = 0; c < grid.columns; ++c)
                for (uint32_t r = 0; r < grid.rows; ++r) {
                    const uint32_t v = grid.cells[c][r].color;
                    if (v != 0 && (v == 254 || grid.full) && inside(place(index, c, r))) ++flashes;
                }
        }
        return morph(*frame) + 3 * flashes;
    }

    void compose(GameState screen) {
        if (screen == StartScreen) startFrame();
        if (screen == Playing) playingFrame();
        if (screen == GameOver) gameOverFrame();
        if (screen == Paused) pausedFrame();
    }

    void startFrame() {
        reference::Morph(fx, picture.get());
        reference::ShiftPixels(fx, picture.get());
        showPicture();
        fill(*frame, {100, 100, 350, 150}, 0);
        const std::string address = std::string("fourfall ") + FOURFALL_VERSION;
        printText(*frame, assets.font, "Press Enter to Start", 115, 115, 35, rgb(255, 255, 255));
        printText(*frame, assets.font, "New Single Player Game", 115, 140, 25, rgb(255, 0, 0));
        printText(*frame, assets.font, "Press Escape to Exit", 115, 170, 25, rgb(0, 0, 255));
        printText(*frame, assets.font, address.c_str(), 115, 200, 25, rgb(255, 255, 255));
    }

    void statusLine() {
        fill(*frame, {15, 35, 325, 45}, kOpaqueBlack);
        const std::string status = "Level: " + std::to_string(brel::score.level) +
                                   " Score: " + std::to_string(brel::score.score) +
                                   " Cleared: " + std::to_string(brel::score.cleared);
        printText(*frame, assets.font, status.c_str(), 20, 45, 25, rgb(255, 255, 255));
    }

    void playingFrame() {
        reference::Morph(fx, frame.get());
        statusLine();
        for (int index = 0; index < 4; ++index) fill(*frame, kFieldBoxes[index], kOpaqueBlack);
        for (int index = 0; index < 4; ++index) paintField(index);
        if (overlay) reference::ShiftPixels(fx, frame.get());
    }

    // The corners keep the last frame of play; the fields are black under a box in the middle.
    void pausedFrame() {
        statusLine();
        for (int index = 0; index < 4; ++index) fill(*frame, kFieldBoxes[index], kOpaqueBlack);
        fill(*frame, {410, 300, 460, 120}, 0);
        printText(*frame, assets.font, "Paused", 425, 315, 35, rgb(255, 255, 255));
        printText(*frame, assets.font, "Press P or Enter to Play On", 425, 355, 25, rgb(255, 0, 0));
        printText(*frame, assets.font, "Press Escape to Exit", 425, 385, 25, rgb(0, 0, 255));
    }

    void gameOverFrame() {
        fill(*frame, {0, 0, kWidth, kHeight}, kOpaqueBlack);
        reference::Morph(fx, picture.get());
        reference::ColorBlend(fx, picture.get());
        showPicture();
        fill(*frame, {100, 100, 650, 50}, 0);
        printText(*frame, assets.font, "Game Over Press Escape to Quit.", 115, 115, 35,
                  rgb(255, 255, 255));
    }

    // The start picture goes into the top-left corner when it has pixels and fits the window.
    void showPicture() {
        if (picture->width >= 1 && picture->height >= 1 && picture->width <= kWidth &&
            picture->height <= kHeight)
            copyCorner(*frame, *picture, 0, 0, picture->width, picture->height);
    }

    // Fields 0 to 3: top, bottom, left and right.
    static constexpr Box kFieldBoxes[4] = {
        {320, 0, 640, 360}, {320, 360, 640, 360}, {0, 180, 320, 360}, {960, 180, 320, 360}};

    struct Place {
        int x, y;
    };
    // Row 0 of each field lies toward the centre of the window.
    static Place place(int index, uint32_t column, uint32_t row) {
        const Box& b = kFieldBoxes[index];
        const int c = static_cast<int>(column), r = static_cast<int>(row);
        switch (index) {
            case 0:
                return {b.x + 16 * c, b.y + b.h - 16 * r};
            case 1:
                return {b.x + 16 * c, b.y + 16 * r};
            case 2:
                return {b.x + b.w + 16 - 16 * r, b.y + 16 * c};
            default:
                return {b.x - 32 + 16 * r, b.y + 16 * c};
        }
    }
    static bool inside(Place p) {
        return p.x >= 0 && p.y >= 0 && p.x + 16 <= kWidth && p.y + 16 <= kHeight;
    }

    void paintField(int index) {
        const brel::Grid& grid = game.grids[index];
        for (uint32_t c = 0; c < grid.columns; ++c)
            for (uint32_t r = 0; r < grid.rows; ++r) {
                const uint32_t v = grid.cells[c][r].color;
                const Place p = place(index, c, r);
                if (v == 0 || !inside(p)) continue;
                if (v == 254 || grid.full) {
                    const int red = std::rand() % 255;
                    const int green = std::rand() % 255;
                    const int blue = std::rand() % 255;
                    fill(*frame, {p.x, p.y, 16, 16},
                         rgb(static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                             static_cast<uint8_t>(blue))
                             .value());
                } else {
                    copyCorner(*frame, assets.blockImages[v - 1], p.x, p.y, 16, 16);
                }
            }
        if (game.activeIndex() != static_cast<uint32_t>(index)) return;
        for (const brel::Cell& block : grid.piece.blocks) {
            const Place p = place(index, grid.piece.x + block.x, grid.piece.y + block.y);
            if (block.color != 0 && inside(p))
                copyCorner(*frame, assets.blockImages[block.color - 1], p.x, p.y, 16, 16);
        }
    }
};

// The first differing pixel of two frames, or "" when they are the same.
template <typename Word>
std::string firstDifference(const std::vector<Word>& got, const std::vector<Word>& want) {
    if (got.size() != want.size())
        return "size " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
    long count = 0;
    std::string first;
    for (size_t i = 0; i < want.size(); ++i) {
        if (got[i] == want[i]) continue;
        if (count++ == 0) {
            char text[96];
            std::snprintf(text, sizeof text, "(%zu, %zu) is %08X instead of %08X", i % kWidth,
                          i / kWidth, unsigned(got[i]), unsigned(want[i]));
            first = text;
        }
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ, the first " + first;
}

// The first differing pixel of two frames inside box, or "" when they agree there.
std::string firstDifferenceIn(const Rect& box, const std::vector<uint32_t>& got,
                              const std::vector<uint32_t>& want) {
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x) {
            const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
            if (got[i] != want[i]) return std::to_string(x) + "," + std::to_string(y);
        }
    return "";
}

class Frames : public test::WindowTest {
  protected:
    void SetUp() override {
        const std::vector<uint32_t>& start = loadedStartPicture();
        test::WindowTest::SetUp();
        ASSERT_FALSE(start.empty());
        std::copy(start.begin(), start.end(), assets.startBackground.buffer);
        assets.effects.blendStep = 0.001f;
        oracle = std::make_unique<Oracle>();
    }

    // Runs one pass of the program's loop from a seeded generator and composes the frame that
    // the rules give for the screen it should show, with the same draws; the two must agree
    // pixel for pixel, in the frame and in the window. Returns what the pass answered.
    bool expectPass(unsigned seed, GameState screen, const char* what) {
        SCOPED_TRACE(what);
        kiv::random::seed(seed);
        const kiv::random::detail::State before = kiv::random::detail::state;
        const bool goesOn = loopPass(*this->screen);
        EXPECT_EQ(program.gameState, screen);
        // Whatever the pass drew besides its frame (new pieces) came first.
        const long drawn = drawsBetween(before, kiv::random::detail::state, 20'000'000);
        const long beforeFrame = drawn - oracle->drawsOf(screen);
        EXPECT_GE(beforeFrame, 0) << "the pass drew " << drawn << " numbers";
        std::srand(seed);
        for (long n = 0; n < beforeFrame; ++n) std::rand();
        oracle->compose(screen);

        const Surface& want = *oracle->frame;
        std::vector<uint32_t> wantWords(want.buffer, want.buffer + kWidth * kHeight);
        const std::vector<uint32_t> gotWords(this->screen->buffer,
                                             this->screen->buffer + kWidth * kHeight);
        // Our own boxes, the result under the game-over box and the kept games under the start
        // screen's, are all that may differ from the rules' frame; inside, they are the box of
        // our own drawing.
        if (const Rect box = oursOn(screen); box.h > 0) {
            EXPECT_NE(firstDifferenceIn(box, gotWords, wantWords), "") << "our box is missing";
            for (int y = box.y; y < box.y + box.h; ++y)
                for (int x = box.x; x < box.x + box.w; ++x)
                    wantWords[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] =
                        ourBox(x, y);
        }
        EXPECT_EQ(firstDifference(gotWords, wantWords), "") << "in the frame";
        std::vector<uint32_t> wantShown(wantWords.size());
        for (size_t i = 0; i < wantWords.size(); ++i) {
            const uint32_t alpha = wantWords[i] >> 24;
            EXPECT_TRUE(alpha == 0 || alpha == 255) << "pixel " << i << " is partly transparent";
            wantShown[i] = test::shownWord(wantWords[i]);
        }
        EXPECT_EQ(firstDifference(test::shownFrame(), wantShown), "") << "in the window";
        return goesOn;
    }

    // The box of ours that a screen shows; an empty one where it shows none.
    static Rect oursOn(GameState screen) {
        if (screen == GameOver) return resultTextBox;
        if (screen == StartScreen)
            return recordsTextBox(static_cast<int32_t>(program.recordRows.size()));
        return Rect{};
    }

    // What our box holds at (x, y): the frame's own pixel where our text is, and the all-zero
    // word of its black ground elsewhere.
    uint32_t ourBox(int x, int y) const {
        const uint32_t word = screen->buffer[y * kWidth + x];
        EXPECT_TRUE(word == 0 || (word >> 24) == 255) << x << "," << y << " neither ground nor ink";
        return word;
    }

    // Blocks of every colour in every field, a block of field 2 over one of field 0, a clearing
    // cell, a full field whose blocks flash, and numbers a swap would show.
    static void setUpBoard() {
        for (int index = 0; index < 4; ++index)
            for (uint32_t n = 1; n <= 8; ++n) game.grids[index].cells[n + 1][3 + index].color = n;
        // Field 2's row 0 lies partly over this block of field 0, and is painted after it.
        game.grids[0].cells[1][6].color = 2;
        game.grids[2].cells[5][0].color = 7;
        game.grids[1].cells[12][9].color = brel::ClearingColor;
        game.grids[3].cells[2][6].color = 3;
        game.grids[3].cells[3][6].color = 6;
        game.grids[3].full = true;
        brel::score.level = 3;
        brel::score.score = 7;
        brel::score.cleared = 2;
    }

    std::unique_ptr<Oracle> oracle;
};

TEST_F(Frames, EveryScreenShowsWhatItsRulesCompose) {
    EXPECT_TRUE(expectPass(1, StartScreen, "the first start frame"));
    EXPECT_TRUE(expectPass(2, StartScreen, "the start picture goes on from the last frame"));
    test::pushKey(SDLK_a, false);
    oracle->keyReleased();
    EXPECT_TRUE(expectPass(3, StartScreen, "a key release speeds the drift up"));

    test::pushKey(SDLK_RETURN, true);
    EXPECT_TRUE(expectPass(4, Playing, "Return: the first frame of play morphs the start frame"));
    // The board is set by hand from here on; no timer changes it between the frames.
    stopTimers();
    SDL_FlushEvents(SDL_USEREVENT, SDL_LASTEVENT);
    setUpBoard();
    test::pushKey(SDLK_LEFT, true);
    EXPECT_TRUE(expectPass(5, Playing, "blocks, flashing cells and the status line"));
    test::pushKey(SDLK_l, false);
    oracle->keyReleased();
    oracle->overlay = true;
    EXPECT_TRUE(expectPass(6, Playing, "the l key's release turns the overlay on"));
    brel::score.score = 4'000'000'000u;
    brel::score.cleared = 123'456;
    // Play passed on to the full field: its piece shows over its flashing blocks.
    game.setActive(3);
    EXPECT_TRUE(expectPass(7, Playing, "a long status line cut off, the right field active"));

    // P pauses: the fields go black under the box, the corners stay as play left them; the
    // overlay does not run over the still frame.
    test::pushKey(SDLK_p, true);
    EXPECT_TRUE(expectPass(8, Paused, "P pauses"));
    test::pushKey(SDLK_p, true);
    EXPECT_TRUE(expectPass(9, Playing, "P plays on from the paused frame"));

    for (brel::Grid& grid : game.grids) grid.full = true;
    gridLanded();
    EXPECT_TRUE(expectPass(10, GameOver, "the game-over frame goes on from the start picture"));
    test::pushKey(SDLK_ESCAPE, true);
    EXPECT_FALSE(expectPass(11, GameOver, "Escape: the last frame is still drawn and shown"));
}

// Without a start picture the start screen shows the box and its texts on the window's first,
// all-zero frame, and the game-over screen its text on black.
// Kept games add their box to the start screen, and nothing else; with none, the frame is the
// rules' own (every start frame above).
TEST_F(Frames, KeptGamesChangeOnlyTheirOwnBox) {
    Records records;
    records.games = {{1234, 3, 14, "2026-12-01"}, {99'999'999, 999'999, 9'999'999, "2026-12-18"}};
    keepRecords(records);
    EXPECT_TRUE(expectPass(31, StartScreen, "a start frame with two kept games"));
}

TEST_F(Frames, AMissingStartPictureLeavesTheBoxAndTheTexts) {
    Surface none;
    std::swap(assets.startBackground.buffer, none.buffer);
    std::swap(assets.startBackground.width, none.width);
    std::swap(assets.startBackground.height, none.height);
    oracle = std::make_unique<Oracle>();
    EXPECT_TRUE(expectPass(21, StartScreen, "a start frame without picture"));
    program.gameState = GameOver;
    EXPECT_TRUE(expectPass(22, GameOver, "a game-over frame without picture"));
    std::swap(assets.startBackground.buffer, none.buffer);
    std::swap(assets.startBackground.width, none.width);
    std::swap(assets.startBackground.height, none.height);
}

}  // namespace
