// app/windows_text.h: the program's text is UTF-8; Windows speaks UTF-16 in its wide calls, the
// only ones that take every name a folder or file can have.
#pragma once

#include <windows.h>

#include <string>

namespace fourfall {

// The UTF-16 form of a UTF-8 text (a path, mostly); empty for text that is not UTF-8.
std::wstring widen(const std::string& text);

// The UTF-8 form of a UTF-16 text.
std::string narrow(const wchar_t* text);

// What the system says about an error code, on one line.
std::string systemMessage(DWORD error);

}  // namespace fourfall
