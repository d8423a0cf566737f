// kiv/messages.h: where the messages of picture and sound loads go: to the error stream.
#pragma once

#include <string>

namespace kiv::video {

// Writes a message of a picture or sound load to the error stream.
void reportMessage(const std::string& text);

}  // namespace kiv::video
