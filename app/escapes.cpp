// app/escapes.cpp: turns an escaping exception into its message on the error stream and status 1.
#include "app/escapes.h"

#include <exception>
#include <iostream>

#include "kiv/video.h"

namespace fourfall {

int reportEscapes(const std::function<int()>& body) {
    try {
        return body();
    } catch (const kiv::Exception& e) {
        // The engine's own messages are already worded for the reader; the cause it was given
        // follows on a line of its own.
        std::cerr << e.message << "\n";
        if (!e.reason.empty()) std::cerr << e.reason << "\n";
    } catch (const std::bad_alloc&) {
        std::cerr << "Out of memory\n";
    } catch (const std::exception& e) {
        std::cerr << "Unexpected error: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "Unexpected error of unknown kind\n";
    }
    return 1;
}

}  // namespace fourfall
