// app/browser_assets.cpp: the pictures in a browser: read in place, when they are asked for.
#include "app/assets.h"

namespace fourfall {

bool readsPicturesAhead() {
    // A page gives the program no thread of its own.
    return false;
}

}  // namespace fourfall
