// app/sound_device.h: how this target opens the sound device. The build takes the definitions of
// the desktop (desktop_sound.cpp) or of the browser (browser_sound.cpp).
#pragma once

namespace fourfall {

// The device's buffer, in frames at its rate: the shorter, the sooner a sound follows its key.
int soundBufferFrames();

// Whether the device waits for the player's first key press, click or tap before it opens,
// instead of opening at start-up.
bool soundOpensOnGesture();

// Whether the device opens on a thread of its own while the game goes on, instead of on the
// calling thread.
bool soundOpensOnItsOwnThread();

}  // namespace fourfall
