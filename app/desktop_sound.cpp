// app/desktop_sound.cpp: the sound device on the desktop: opened at start-up on a thread of its
// own, in buffers of 10 ms.
#include "app/sound_device.h"

namespace fourfall {

int soundBufferFrames() {
    // 10 ms at 48 kHz.
    return 480;
}

bool soundOpensOnGesture() {
    return false;
}

bool soundOpensOnItsOwnThread() {
    // A device can take its time to open: on a machine without a sound card, SDL gives up only
    // after its device watcher's 100 ms nap, and a sound server may take longer to answer. The
    // window shows its first frame meanwhile.
    return true;
}

}  // namespace fourfall
