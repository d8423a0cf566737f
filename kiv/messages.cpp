// kiv/messages.cpp: the one way out for the messages of picture and sound loads.
#include "kiv/messages.h"

#include <cstdio>

namespace kiv::video {

void reportMessage(const std::string& text) {
    // A name read from a list file may hold any byte, a zero byte too.
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace kiv::video
