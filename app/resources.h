// app/resources.h: where the program finds its pictures, whatever the current directory.
#pragma once

#include <string>
#include <string_view>

#include "kiv/system.h"

namespace fourfall {

// The program path's directory (the whole path when it has none of separators, which end a
// directory's name: by default this platform's) followed by "/../Resources".
std::string resourceDirectory(const std::string& programPath,
                              std::string_view separators = kiv::system::path_separators());

}  // namespace fourfall
