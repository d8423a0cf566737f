// tests/assets/vision_board.cpp: draws a board with blocks of all eight colours through the
// game's own painter, as normal eyes and as each colour blindness sees it, for a person to look
// at; and shows any picture as a colour blindness sees it.
//
// Usage: vision_board RESOURCES_DIR OUT_DIR
//        vision_board --simulate protanopia|deuteranopia|tritanopia IN.png OUT.png
//
// The first form writes OUT_DIR/board.png and board-protanopia.png, board-deuteranopia.png and
// board-tritanopia.png. A real game brings in the last colours only at level 6, so the board is
// prepared: stacks of fixed-seed random colours in every field, the falling piece in the bottom
// field, the status line of a game at level 6, the start picture in the free corners.
#include <cstdint>
#include <iostream>
#include <string>

#include "app/controller.h"
#include "assets/font_data.h"
#include "game/game.h"
#include "kiv/font.h"
#include "kiv/random.h"
#include "kiv/video.h"
#include "render/field_painter.h"
#include "render/layout.h"
#include "render/text.h"
#include "render/window.h"
#include "tests/assets/colour_vision.h"

namespace {

using kiv::video::Surface;
using vision::Vision;

constexpr Vision kDeficiencies[] = {Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia};

// Fills the field with stacks of one to six blocks in random colours, piled from the far side
// as landed pieces lie. A block never takes the colour of the one below it or of its neighbour
// in the column before, so the board holds no run that the game would already have cleared.
void stackField(brel::Grid& grid) {
    for (uint32_t c = 0; c < grid.columns; ++c) {
        uint32_t height = 1 + static_cast<uint32_t>(kiv::random::next()) % 6;
        for (uint32_t k = 0; k < height; ++k) {
            uint32_t row = grid.rows - 1 - k;
            uint32_t below = k > 0 ? grid.cells[c][row + 1].color : 0;
            uint32_t before = c > 0 ? grid.cells[c - 1][row].color : 0;
            uint32_t colour = 0;
            do {
                colour = 1 + static_cast<uint32_t>(kiv::random::next()) % brel::BlockColorCount;
            } while (colour == below || colour == before);
            grid.cells[c][row].color = colour;
        }
    }
}

bool drawBoard(const std::string& resources, Surface& screen) {
    Surface blocks[brel::BlockColorCount];
    for (uint32_t n = 1; n <= brel::BlockColorCount; ++n) {
        std::string path = resources + "/img/block" + std::to_string(n) + ".jpg";
        if (kiv::video::loadImage(blocks[n - 1], path) != 1) {
            std::cerr << "vision_board: cannot load " << path << "\n";
            return false;
        }
    }
    Surface start;
    std::string startPath = resources + "/img/start.jpg";
    if (kiv::video::loadImage(start, startPath) != 1) {
        std::cerr << "vision_board: cannot load " << startPath << "\n";
        return false;
    }
    kiv::font::Font font;
    font.loadFont(fourfall::fontData, fourfall::fontDataSize);

    const int width = fourfall::windowWidth;
    const int height = fourfall::windowHeight;
    const fourfall::Layout layout = fourfall::makeLayout(width, height);
    brel::Game game;
    const fourfall::FieldSizes sizes = fourfall::fieldSizes(width, height);
    game.newGame(sizes.columns, sizes.rows, sizes.sideColumns, sizes.sideRows);
    // A fixed seed, so that every run prepares the same board.
    kiv::random::seed(0x2545f491u);
    for (brel::Grid& grid : game.grids) stackField(grid);
    // The bottom field's piece on its way down, in three colours.
    brel::Grid& bottom = game.grids[1];
    bottom.piece.setBlockType(1);
    const uint32_t pieceColours[4] = {6, 2, 7, 2};
    for (int k = 0; k < 4; ++k) bottom.piece.blocks[k].color = pieceColours[k];
    bottom.piece.x = bottom.columns / 2;
    bottom.piece.y = 8;
    game.setActive(1);

    screen.createSurface(width, height, 4);
    fourfall::copyRect(start, {0, 0, start.width, start.height}, screen, 0, 0);
    fourfall::fillRect(screen, layout.statusRect, kiv::video::rgb(0, 0, 0));
    fourfall::drawStatusLine(screen, font, 6, 4830, 31);
    const fourfall::Rect* rects[4] = {&layout.topRect, &layout.bottomRect, &layout.leftRect,
                                      &layout.rightRect};
    for (const fourfall::Rect* rect : rects)
        fourfall::fillRect(screen, *rect, kiv::video::rgb(0, 0, 0));
    for (int index = 0; index < 4; ++index)
        fourfall::drawGrid(game.grids[index], screen, *rects[index], index, game.activeIndex(),
                           blocks);
    return true;
}

bool save(const Surface& picture, const std::string& path) {
    picture.saveImage(path);
    Surface check;
    if (kiv::video::loadImage(check, path) != 1) {
        std::cerr << "vision_board: could not write " << path << "\n";
        return false;
    }
    std::cout << "wrote " << path << "\n";
    return true;
}

int simulateFile(const std::string& kind, const std::string& in, const std::string& out) {
    for (Vision v : kDeficiencies) {
        if (kind != vision::visionName(v)) continue;
        Surface picture;
        if (kiv::video::loadImage(picture, in) != 1) {
            std::cerr << "vision_board: cannot load " << in << "\n";
            return 1;
        }
        vision::simulatePicture(picture, v);
        return save(picture, out) ? 0 : 1;
    }
    std::cerr << "vision_board: no such colour blindness: " << kind << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--simulate")
        return simulateFile(argv[2], argv[3], argv[4]);
    if (argc != 3 || argv[1][0] == '-') {
        std::cerr << "usage: vision_board RESOURCES_DIR OUT_DIR\n"
                     "       vision_board --simulate protanopia|deuteranopia|tritanopia IN OUT\n";
        return 2;
    }
    const std::string out = argv[2];
    Surface board;
    if (!drawBoard(argv[1], board) || !save(board, out + "/board.png")) return 1;
    for (Vision v : kDeficiencies) {
        Surface seen;
        seen.createSurface(board.width, board.height, 4);
        fourfall::copyRect(board, {0, 0, board.width, board.height}, seen, 0, 0);
        vision::simulatePicture(seen, v);
        if (!save(seen, out + "/board-" + vision::visionName(v) + ".png")) return 1;
    }
    return 0;
}
