// app/windows_text.cpp: text between the program's UTF-8 and Windows' UTF-16.
#include "app/windows_text.h"

#include <cwchar>

namespace fourfall {

std::wstring widen(const std::string& text) {
    // A zero length makes MultiByteToWideChar fail, so empty text is answered before the call.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // The first call only measures. The size passed leaves out the terminator, so length does too;
    // a bad UTF-8 sequence gives 0 instead of a replacement character.
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

// The text must be non-null and end in a zero, since wcslen measures it.
std::string narrow(const wchar_t* text) {
    const int size = static_cast<int>(std::wcslen(text));
    if (size == 0) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    // Sized in bytes, not UTF-16 units: a lone "é" is one unit but takes two bytes.
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string systemMessage(DWORD error) {
    wchar_t* text = nullptr;
    // Inserts such as %1 stay as written, because no arguments are passed to fill them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // On failure text is still null, which narrow cannot take.
    std::string message = length > 0 ? narrow(text) : "";
    LocalFree(text);
    // The system's sentences end in a full stop and a line break; ours go on after them.
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(error) : message;
}

}  // namespace fourfall
