// tools/pictures/backdrops.cpp: draws the game background and the start-screen picture.
#include "tools/pictures/backdrops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "assets/font_data.h"
#include "game/cell.h"
#include "kiv/font.h"
#include "render/layout.h"
#include "tools/pictures/blocks.h"
#include "tools/pictures/paint.h"

namespace pictures {

namespace {

using fourfall::kCellSize;

// A deep night-blue gradient with a soft glow around the centre.
void fillGradient(kiv::video::Surface& s, Rgb top, Rgb bottom, Rgb glow, float glowRadius) {
    float cx = s.width / 2.0f;
    float cy = s.height / 2.0f;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            Rgb c = mix(top, bottom, static_cast<float>(y) / static_cast<float>(s.height - 1));
            float d = std::hypot(x - cx, y - cy) / glowRadius;
            put(s, x, y, add(c, scale(glow, std::exp(-d * d))));
        }
}

// Thin lines every 16 pixels inside the rectangle, like the cells of a field.
void drawCellGrid(kiv::video::Surface& s, int x0, int y0, int w, int h, Rgb line, float alpha) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if ((x - x0) % kCellSize == 0 || (y - y0) % kCellSize == 0) blend(s, x, y, line, alpha);
}

// Darkens a rectangle a little, so the fields stand out from the backdrop.
void shadePanel(kiv::video::Surface& s, int x0, int y0, int w, int h, float k) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) put(s, x, y, scale(get(s, x, y), k));
}

// A stack of landed blocks along one outer edge of a field, as a game leaves it: the pile's
// surface rises and falls gently, and colours come in short runs, as pieces of one colour land
// side by side. across and depth count cells; (x0, y0) is the corner where the stack starts.
enum class Edge { top, bottom, left, right };
void drawStack(kiv::video::Surface& s, Random& random, int x0, int y0, int across, int depth,
               Edge edge) {
    constexpr int kMaxDepth = 8;
    int previous[kMaxDepth] = {};
    int height = 1 + random.below(depth);
    for (int k = 0; k < across; ++k) {
        height = std::clamp(height + random.below(3) - 1, 0, depth);
        int below = 0;
        for (int d = 0; d < height; ++d) {
            int colour = random.below(static_cast<int>(brel::BlockColorCount));
            int roll = random.below(10);
            if (roll < 4 && previous[d] != 0)
                colour = previous[d] - 1;
            else if (roll < 6 && below != 0)
                colour = below - 1;
            int x = 0, y = 0;
            switch (edge) {
                case Edge::top:
                    x = x0 + k * kCellSize, y = y0 + d * kCellSize;
                    break;
                case Edge::bottom:
                    x = x0 + k * kCellSize, y = y0 - (d + 1) * kCellSize;
                    break;
                case Edge::left:
                    x = x0 + d * kCellSize, y = y0 + k * kCellSize;
                    break;
                case Edge::right:
                    x = x0 - (d + 1) * kCellSize, y = y0 + k * kCellSize;
                    break;
            }
            drawBlock(s, x, y, kCellSize, blockLooks[colour]);
            previous[d] = below = colour + 1;
        }
        for (int d = height; d < kMaxDepth; ++d) previous[d] = 0;
    }
}

// The game's own font, loaded from the compiled-in data on first use.
const kiv::font::Font& gameFont() {
    static kiv::font::Font font;
    static const bool loaded = font.loadFont(fourfall::fontData, fourfall::fontDataSize);
    (void)loaded;  // a font that did not load has no glyphs, so nothing has ink
    return font;
}

// Whether glyph code has ink at column x, row y of the game's font.
bool glyphInk(int code, int x, int y) {
    const kiv::font::Font& font = gameFont();
    if (font.table_width == 0 || x < 0 || y < 0 || x >= font.width || y >= font.height)
        return false;
    return font.glyphs[code & 127][x][y] != font.transparent;
}

// A glyph's ink lies in its first columns; letters stand this many cells apart.
constexpr int kInkColumns = 8;

// Writes text with the game's own glyphs made bold (each ink cell also inks its right
// neighbour), every cell a block of size pixels, each letter in the next block colour, over a
// soft shadow.
void drawBlockTitle(kiv::video::Surface& s, const char* text, int x0, int y0, int size) {
    int n = static_cast<int>(std::strlen(text));
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < n; ++k)
            for (int gy = 0; gy < fourfall::fontHeight; ++gy)
                for (int gx = 0; gx < kInkColumns; ++gx) {
                    int code = static_cast<unsigned char>(text[k]);
                    if (!glyphInk(code, gx, gy) && !(gx > 0 && glyphInk(code, gx - 1, gy)))
                        continue;
                    int x = x0 + (k * kInkColumns + gx) * size;
                    int y = y0 + gy * size;
                    if (pass == 0) {
                        for (int b = 0; b < size; ++b)
                            for (int a = 0; a < size; ++a)
                                blend(s, x + a + size / 2, y + b + size / 2, {}, 0.55f);
                    } else {
                        drawBlock(s, x, y, size, blockLooks[k % brel::BlockColorCount]);
                    }
                }
}

}  // namespace

void drawGameBackground(kiv::video::Surface& s, int width, int height) {
    makePicture(s, width, height);
    fillGradient(s, {6, 8, 26}, {16, 6, 30}, {14, 18, 40}, width * 0.45f);
    drawCellGrid(s, 0, 0, width, height, {60, 70, 120}, 0.18f);
}

void drawStartPicture(kiv::video::Surface& s, int width, int height) {
    makePicture(s, width, height);
    fillGradient(s, {8, 10, 40}, {34, 8, 48}, {40, 46, 96}, width * 0.38f);

    // The four fields of the game, as they lie around the centre of the window: wide ones above
    // and below, narrow ones left and right.
    int cx = width / 2, cy = height / 2;
    struct Field {
        int x, y, w, h;
    };
    const Field fields[4] = {
        {cx - 320, cy - 336, 640, 336},
        {cx - 320, cy, 640, 352},
        {0, cy - 180, cx - 288, 320},
        {cx + 288, cy - 180, width - cx - 288, 320},
    };
    for (const Field& f : fields) {
        shadePanel(s, f.x, f.y, f.w, f.h, 0.7f);
        drawCellGrid(s, f.x, f.y, f.w, f.h, {90, 110, 190}, 0.22f);
    }

    // Pieces fall outward from the centre, so the stacks grow from the outer edges.
    Random random;
    drawStack(s, random, fields[0].x, fields[0].y, fields[0].w / kCellSize, 4, Edge::top);
    drawStack(s, random, fields[1].x, fields[1].y + fields[1].h, fields[1].w / kCellSize, 4,
              Edge::bottom);
    drawStack(s, random, fields[2].x, fields[2].y, fields[2].h / kCellSize, 5, Edge::left);
    drawStack(s, random, fields[3].x + fields[3].w, fields[3].y, fields[3].h / kCellSize, 5,
              Edge::right);

    // The name across the middle; its letters use rows 2 to 11 of their glyphs.
    const char* title = "fourfall";
    int size = 11;
    int titleWidth = static_cast<int>(std::strlen(title)) * kInkColumns * size;
    drawBlockTitle(s, title, cx - titleWidth / 2, cy - 7 * size, size);
}

}  // namespace pictures
