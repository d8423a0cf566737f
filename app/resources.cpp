// app/resources.cpp: the resource directory rule.
#include "app/resources.h"

namespace fourfall {

std::string resourceDirectory(const std::string& programPath, std::string_view separators) {
    const std::string::size_type slash = programPath.find_last_of(separators);
    // For "/opt/bin/fourfall" the slash is at 8, giving "/opt/bin/../Resources"; for "/fourfall"
    // it is at 0, giving an empty directory and "/../Resources".
    const std::string directory =
        slash == std::string::npos ? programPath : programPath.substr(0, slash);
    return directory + "/../Resources";
}

}  // namespace fourfall
