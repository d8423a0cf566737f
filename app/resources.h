// app/resources.h: where the program finds its pictures, whatever the current directory.
#pragma once

#include <string>

namespace fourfall {

// The program path's directory (the whole path when it has no "/") followed by "/../Resources".
std::string resourceDirectory(const std::string& programPath);

}  // namespace fourfall
