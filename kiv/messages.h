// kiv/messages.h: where the messages of picture loads go: to the error stream, or, on a thread
// that captures them, into a text to be written later.
#pragma once

#include <string>

namespace kiv::video {

// While it lives, the messages that picture loads on the creating thread would write to the
// error stream are appended to text instead, in the order they come; a load run ahead on another
// thread can so have its messages written later, where a load in place would have written them.
// Captures nest: the innermost one on a thread takes the messages, and the one it hid takes them
// again once it is gone.
class MessageCapture {
  public:
    explicit MessageCapture(std::string& text);
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

  private:
    // The capture this one hid, or null.
    std::string* previous_;
};

// Writes a message of a picture load to the error stream, or to the calling thread's capture.
void reportMessage(const std::string& text);

}  // namespace kiv::video
