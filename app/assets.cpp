// app/assets.cpp: start-up loading. A picture that does not load leaves its surface empty and the
// game runs on without it.
#include "app/assets.h"

#include <iostream>
#include <string>

#include "assets/font_data.h"
#include "kiv/system.h"
#include "render/window.h"

namespace fourfall {

Assets assets;

namespace {

// Reads one picture into surface, and writes its line only if it loaded: after whatever its load
// wrote to the error stream.
void readPicture(kiv::video::Surface& surface, const std::string& path, const std::string& line) {
    if (kiv::video::loadImage(surface, path) == 1) std::cout << line << std::flush;
}

}  // namespace

bool loadAssets(Assets& into) {
    into.font.loadFont(fontData, fontDataSize);
    readPicture(into.gameBackground, "img/background.jpg", "Background loaded successfully\n");
    readPicture(into.startBackground, "img/start.jpg",
                "Start screen background loaded successfully\n");
    for (uint32_t n = 1; n <= brel::BlockColorCount; ++n) {
        const std::string name = "img/block" + std::to_string(n) + ".jpg";
        readPicture(into.blockImages[n - 1], name, name + " successfully loaded.\n");
    }
    if (!into.effects.buildImages("img/list.txt", windowWidth, windowHeight)) return false;
    // The effects run slowly until the first key release speeds them up.
    into.effects.blendStep = 0.001f;
    return true;
}

namespace {

void presentInHalves(void (*part)(void* work, int half), void* work) {
    assets.effects.inHalves(part, work, static_cast<size_t>(windowWidth) * windowHeight);
}

}  // namespace

void sharePresentation() {
    kiv::system::share_presentation(presentInHalves);
}

void speedUpEffects(Assets& assets) {
    assets.effects.blendFactor = 1.0f;
    assets.effects.blendStep = 0.1f;
}

}  // namespace fourfall
