// app/desktop_assets.cpp: the pictures on the desktop: read ahead on a thread of their own.
#include "app/assets.h"

namespace fourfall {

bool readsPicturesAhead() {
    return true;
}

}  // namespace fourfall
