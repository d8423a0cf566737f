// tools/windows_icon.h: the Windows icon file (.ico) of the program and its installer.
#pragma once

#include <string>
#include <vector>

#include "kiv/video.h"

namespace tools {

// The bytes of an icon file holding each of images (square, 1 to 256 pixels on a side, in the
// engine's byte order with alpha) as a 32-bit image with its transparency: Windows picks the size
// it needs for each place (a window's frame, a shortcut, Explorer's large icons).
std::string windowsIconBytes(const std::vector<const kiv::video::Surface*>& images);

}  // namespace tools
