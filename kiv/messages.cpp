// kiv/messages.cpp: the per-thread capture of the picture loads' messages.
#include "kiv/messages.h"

#include <cstdio>

namespace kiv::video {
namespace {

// The capture of the calling thread's load messages, if it has one.
thread_local std::string* capturedMessages = nullptr;

}  // namespace

MessageCapture::MessageCapture(std::string& text) : previous_(capturedMessages) {
    capturedMessages = &text;
}

MessageCapture::~MessageCapture() {
    capturedMessages = previous_;
}

void reportMessage(const std::string& text) {
    if (capturedMessages != nullptr) {
        capturedMessages->append(text);
        return;
    }
    // A name read from a list file may hold any byte, a zero byte too.
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace kiv::video
