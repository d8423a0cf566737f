// app/assets.h: everything the program loads at start-up and keeps until it ends.
#pragma once

#include "effects/zorn.h"
#include "game/cell.h"
#include "kiv/font.h"
#include "kiv/video.h"

namespace fourfall {

// The game's font, its pictures and the effects object.
struct Assets {
    kiv::font::Font font;
    kiv::video::Surface gameBackground;
    kiv::video::Surface startBackground;
    // Colour n (1 to 8) is drawn with blockImages[n - 1].
    kiv::video::Surface blockImages[brel::BlockColorCount];
    zorn effects;
};

extern Assets assets;

// Loads the built-in font and the pictures of img/ (relative to the working directory) into
// empty assets, reporting each picture that loaded on the standard output, and builds the effect
// pictures named in img/list.txt. A missing picture leaves its surface empty and the game runs on
// without it; false when the effect pictures cannot be built, after their message.
bool loadAssets(Assets& into);

// Any key release speeds the effects up again, from their first weight: loadAssets starts them
// slowly.
void speedUpEffects(Assets& assets);

// Loads the program's assets.
inline bool loadAssets() {
    return loadAssets(assets);
}

// Lets the presentation share each frame's copy to the window with the effects' second thread,
// as the effects' passes share their work: each thread copies the half of the frame that it
// made, which is still in its processor's cache.
void sharePresentation();

}  // namespace fourfall
