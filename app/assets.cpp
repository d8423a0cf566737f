// app/assets.cpp: start-up loading. A picture that does not load leaves its surface empty and the
// game runs on without it.
#include "app/assets.h"

#include <iostream>
#include <string>

#include "assets/font_data.h"
#include "render/window.h"

namespace fourfall {

Assets assets;

bool loadAssets(Assets& into) {
    into.font.loadFont(fontData, fontDataSize);
    if (kiv::video::loadImage(into.gameBackground, "img/background.jpg") == 1)
        std::cout << "Background loaded successfully\n" << std::flush;
    if (kiv::video::loadImage(into.startBackground, "img/start.jpg") == 1)
        std::cout << "Start screen background loaded successfully\n" << std::flush;
    for (uint32_t n = 1; n <= brel::BlockColorCount; ++n) {
        const std::string name = "img/block" + std::to_string(n) + ".jpg";
        if (kiv::video::loadImage(into.blockImages[n - 1], name) == 1)
            std::cout << name << " successfully loaded.\n" << std::flush;
    }
    if (!into.effects.buildImages("img/list.txt", windowWidth, windowHeight)) return false;
    // The effects run slowly until the first key release speeds them up.
    into.effects.blendStep = 0.001f;
    return true;
}

}  // namespace fourfall
