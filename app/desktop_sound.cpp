// app/desktop_sound.cpp: the sound device on the desktop: opened at start-up, in buffers of 10 ms.
#include "app/sound_device.h"

namespace fourfall {

int soundBufferFrames() {
    // 10 ms at 48 kHz.
    return 480;
}

bool soundOpensOnGesture() {
    return false;
}

}  // namespace fourfall
