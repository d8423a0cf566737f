// app/browser_sound.cpp: the sound device in a browser: opened on the player's first gesture, in
// buffers of a power of two.
#include "app/sound_device.h"

namespace fourfall {

int soundBufferFrames() {
    // A browser asks for a power of two, at its own rate.
    return 1024;
}

bool soundOpensOnGesture() {
    // A page may start sound only once the player has touched it: opened then, it gives the
    // browser no reason to warn about it.
    return true;
}

bool soundOpensOnItsOwnThread() {
    // The page's one thread runs everything the game does.
    return false;
}

}  // namespace fourfall
