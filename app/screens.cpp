// app/screens.cpp: what each screen draws into the frame, in the order the frame is composed.
#include "app/screens.h"

#include <cstdio>

#include "app/assets.h"
#include "app/controller.h"
#include "app/program.h"
#include "game/score.h"
#include "render/field_painter.h"
#include "render/text.h"
#include "render/window.h"

namespace fourfall {

namespace {

using kiv::video::rgb;
using kiv::video::Surface;

// Whether a picture copied into the screen's top-left corner covers every pixel of it.
bool coversScreen(const Surface& picture, const Surface& screen) {
    return picture.buffer != nullptr && picture.width == screen.width &&
           picture.height == screen.height;
}

// Fills a text box with the all-zero word: black with alpha 0, which presents as black.
void clearBox(Surface& screen, const Rect& box) {
    fillRect(screen, box, kiv::video::Color());
}

// A screen's own texts, which are the same in every frame, kept as the pixels they paint: printing
// them anew, glyph by glyph, would cost a good part of a frame. They are kept again for another
// screen size.
struct ScreenTexts {
    KeptText kept;

    // The texts for this screen; keep(kept) adds them when they are not kept yet.
    template <typename Keep>
    const KeptText& forScreen(const Surface& screen, Keep keep) {
        if (kept.width != screen.width || kept.height != screen.height) {
            kept = KeptText{screen.width, screen.height, {}, {}};
            keep(kept);
        }
        return kept;
    }
};

// The fields' rectangles, by field index.
const Rect* const kFieldRects[4] = {&layout.topRect, &layout.bottomRect, &layout.leftRect,
                                    &layout.rightRect};

// The status line on its black ground, and the four fields' rectangles black, as a frame of play
// has them before the fields are drawn.
void drawStatusAndBlackFields(Surface& screen) {
    const kiv::video::Color black = rgb(0, 0, 0);
    fillRect(screen, layout.statusRect, black);
    drawStatusLine(screen, assets.font, brel::score.level, brel::score.score, brel::score.cleared);
    for (const Rect* rect : kFieldRects) fillRect(screen, *rect, black);
}

}  // namespace

void drawStartScreen(Surface& screen) {
    static const kiv::video::Color white = rgb(255, 255, 255);
    static const kiv::video::Color red = rgb(255, 0, 0);
    static const kiv::video::Color blue = rgb(0, 0, 255);
    // The picture is never restored: each frame goes on from what the last one left.
    assets.effects.Morph(&assets.startBackground);
    // The pass copies the picture into the screen's top-left corner as it goes, when it has
    // pixels and fits; otherwise the screen keeps what it showed.
    assets.effects.ShiftPixels(&assets.startBackground, &screen);
    static ScreenTexts texts;
    clearBox(screen, startTextBox);
    drawKeptText(screen, texts.forScreen(screen, [](KeptText& kept) {
        keepText(kept, assets.font, "Press Enter to Start", 115, 115, 35, white);
        keepText(kept, assets.font, "New Single Player Game", 115, 140, 25, red);
        keepText(kept, assets.font, "Press Escape to Exit", 115, 170, 25, blue);
        keepText(kept, assets.font, "fourfall " FOURFALL_VERSION, 115, 200, 25, white);
    }));
}

void drawPlayingFrame(Surface& screen) {
    // The screen is not cleared: the corners that the fields leave free keep morphing what
    // earlier frames left there, the last start-screen frame at first.
    assets.effects.Morph(&screen);
    drawStatusAndBlackFields(screen);
    for (int index = 0; index < 4; ++index)
        drawGrid(game.grids[index], screen, *kFieldRects[index], index, game.activeIndex(),
                 assets.blockImages);
    if (program.shiftOverlay) assets.effects.ShiftPixels(&screen);
}

void drawPausedScreen(Surface& screen) {
    static const Rect box = pausedTextBox(windowWidth, windowHeight);
    static const kiv::video::Color white = rgb(255, 255, 255);
    static const kiv::video::Color red = rgb(255, 0, 0);
    static const kiv::video::Color blue = rgb(0, 0, 255);
    drawStatusAndBlackFields(screen);
    clearBox(screen, box);
    printText(screen, assets.font, "Paused", box.x + 15, box.y + 15, 35, white);
    printText(screen, assets.font, "Press P or Enter to Play On", box.x + 15, box.y + 55, 25, red);
    printText(screen, assets.font, "Press Escape to Exit", box.x + 15, box.y + 85, 25, blue);
}

void drawGameOverScreen(Surface& screen) {
    static const kiv::video::Color white = rgb(255, 255, 255);
    // The window is black where the picture does not reach; where it covers the window, the
    // black would only be written over.
    if (!coversScreen(assets.startBackground, screen))
        fillRect(screen, layout.screenRect, rgb(0, 0, 0));
    // The game-over screen goes on from the picture the start screen left, copied into the
    // screen as on the start screen.
    assets.effects.Morph(&assets.startBackground);
    assets.effects.ColorBlend(&assets.startBackground, &screen);
    static ScreenTexts texts;
    clearBox(screen, gameOverTextBox);
    drawKeptText(screen, texts.forScreen(screen, [](KeptText& kept) {
        keepText(kept, assets.font, "Game Over Press Escape to Quit.", 115, 115, 35, white);
    }));
}

void drawResultBox(Surface& screen, const GameResult& result) {
    static const kiv::video::Color white = rgb(255, 255, 255);
    static const kiv::video::Color red = rgb(255, 0, 0);
    static const kiv::video::Color blue = rgb(0, 0, 255);
    const Rect& box = resultTextBox;
    clearBox(screen, box);
    // Every frame formats into the stack: a frame allocates nothing.
    char line[96];
    std::snprintf(line, sizeof line, "Score %u  Level %u  Cleared %u", result.score.score,
                  result.score.level, result.score.cleared);
    printText(screen, assets.font, line, box.x + 15, box.y + 15, 25, white);
    if (result.rank == 1)
        printText(screen, assets.font, "New best!", box.x + 15, box.y + 55, 25, red);
    else if (result.rank > 1) {
        std::snprintf(line, sizeof line, "Rank %d of the best games", result.rank);
        printText(screen, assets.font, line, box.x + 15, box.y + 55, 25, red);
    }
    printText(screen, assets.font, "Press N for a New Game", box.x + 15, box.y + 95, 25, blue);
}

void drawRecordsBox(Surface& screen, const std::vector<std::string>& rows) {
    if (rows.empty()) return;
    static const kiv::video::Color white = rgb(255, 255, 255);
    static const kiv::video::Color red = rgb(255, 0, 0);
    const Rect box = recordsTextBox(static_cast<int32_t>(rows.size()));
    clearBox(screen, box);
    printText(screen, assets.font, "Best Games", box.x + 15, box.y + 15, 25, red);
    // The rows in the game's own 25-pixel cells: smaller cells would drop the dashes' one row.
    for (size_t i = 0; i < rows.size(); ++i)
        printText(screen, assets.font, rows[i].c_str(), box.x + 15,
                  box.y + 45 + static_cast<int>(i) * kRecordRowPitch, 25, white);
}

}  // namespace fourfall
