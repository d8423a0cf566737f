// kiv/system.cpp: the only file that owns the window; it lends the frame to SDL for each transfer.
#include "kiv/system.h"

#include "kiv/assert.h"
#include "kiv/present.h"

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

namespace kiv::system {
namespace {

// The engine's byte order: red, green, blue and alpha bytes in this order in memory.
constexpr Uint32 kEngineFormat = SDL_PIXELFORMAT_RGBA32;

SDL_Window* window = nullptr;
// A surface of the window's size in the engine's byte order; it borrows the frame's pixels for
// the length of one transfer.
SDL_Surface* generic = nullptr;
// The generic surface's own pixels, made on first use: the frames the program presents are its
// own, so a window that only ever presents frames never touches a block of its size.
void* genericPixels = nullptr;
int windowWidth = 0;
int windowHeight = 0;
bool fullscreen = false;

// Fills in the pages of the window surface's pixels while the program loads and draws its first
// frame. They are fresh shared memory, and the first write to each of their 900 pages would
// otherwise fault on its own inside the first presentation. Where the kernel cannot fill pages
// in on advice (or the C++ library has no std::jthread, as Emscripten's), there is no such thread.
#ifdef MADV_POPULATE_WRITE
std::jthread prefaulting;
#endif

void start_prefault(SDL_Surface* video) {
#ifdef MADV_POPULATE_WRITE
    if (video == nullptr || video->pixels == nullptr) return;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (page == 0) return;
    // madvise wants the start of a page, and SDL's pixels need not begin on one (the dummy
    // driver's do not, nor do X's without shared memory). That page start may lie before SDL's
    // block, where no pointer derived from the block may go, so it is found as a number.
    const auto first = reinterpret_cast<uintptr_t>(video->pixels);
    const uintptr_t begin = first & ~(page - 1);
    const size_t length =
        (first - begin) + static_cast<size_t>(video->pitch) * static_cast<size_t>(video->h);
    try {
        // Only advice: where the kernel cannot, the first presentation takes the faults as before.
        prefaulting = std::jthread([begin, length] {
            // The one pointer made from a number: no pointer into SDL's block may reach it.
            // NOLINTNEXTLINE(performance-no-int-to-ptr)
            madvise(reinterpret_cast<void*>(begin), length, MADV_POPULATE_WRITE);
        });
    } catch (const std::system_error&) {
        // No thread to spare: the window works all the same, its first presentation is slower.
    }
#else
    (void)video;
#endif
}

// Waits for the filling in of the window's pages, before anything writes to them.
void finish_prefault() {
#ifdef MADV_POPULATE_WRITE
    if (prefaulting.joinable()) prefaulting.join();
#endif
}

// Gives the generic surface its own zeroed pixels if it has none yet.
void use_own_pixels() {
    if (genericPixels != nullptr) return;
    genericPixels = std::calloc(static_cast<size_t>(generic->h), generic->pitch);
    if (genericPixels == nullptr) throw outOfMemory();
    generic->pixels = genericPixels;
}

// Lays the generic surface over black on the window and shows it.
void present_generic() {
    finish_prefault();
    SDL_Surface* video = SDL_GetWindowSurface(window);
    if (video == nullptr) return;
    // A transfer that fails leaves the window showing the frame before; the next frame tries
    // again, and a message for every frame would flood the error stream, so results are ignored.
    if (!write_unblended(generic, video)) {
        SDL_FillRect(video, nullptr, 0);
        SDL_BlitSurface(generic, nullptr, video, nullptr);
    }
    SDL_UpdateWindowSurface(window);
}

// Why the window cannot be shown on the video driver SDL chose, or empty when it can. SDL falls
// back to a driver that shows nothing (offscreen) where no display can be reached, and a game
// nobody sees would run at full speed until it is killed. Such a driver is what a caller who asked
// for it by name wants, though: the tests run on "dummy".
std::string unseen_driver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return "";  // SDL's window call then says what is missing
    const bool showsNothing =
        std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    // SDL's hint gives the variable SDL_VIDEODRIVER as well as a value set in the program.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!showsNothing || (asked != nullptr && *asked != '\0')) return "";
    // SDL's own error, if any, is about a driver it tried before; it has nothing to say here.
    return std::string("No display could be reached; SDL fell back to its ") + driver +
           " video driver, which shows nothing";
}

}  // namespace

int init_system() {
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) == 0 ? 1 : 0;
}

video::Surface* create_window(int width, int height) {
    video::Surface* frame = video::newSurface(width, height);
    // Presenting straight through the window system's framebuffer, without a hidden renderer,
    // keeps the one X window the program opened (a test can find it at once).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::string reason = unseen_driver();
    SDL_Surface* made = nullptr;
    if (reason.empty()) {
        window = SDL_CreateWindow("[kiv]", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                  height, 0);
        if (window != nullptr && SDL_GetWindowSurface(window) != nullptr)
            made = SDL_CreateRGBSurfaceWithFormatFrom(nullptr, width, height, 32, width * 4,
                                                      kEngineFormat);
        if (made == nullptr) reason = SDL_GetError();
    }
    if (made == nullptr) {
        // Nothing half-made stays behind: no window without its surfaces, no frame.
        if (window != nullptr) SDL_DestroyWindow(window);
        window = nullptr;
        delete frame;
        throw Exception("Error could not create Generic Surface", reason);
    }
    generic = made;
    windowWidth = width;
    windowHeight = height;
    start_prefault(SDL_GetWindowSurface(window));
    return frame;
}

int copy_surface(video::Surface& surface) {
    const bool locked = SDL_MUSTLOCK(generic) && SDL_LockSurface(generic) == 0;
    KIV_ASSERT(surface.buffer != 0);
    void* own = generic->pixels;
    generic->pixels = surface.buffer;
    if (locked) SDL_UnlockSurface(generic);
    present_generic();
    generic->pixels = own;
    return 1;
}

int quit_system() {
    finish_prefault();
    SDL_FreeSurface(generic);
    generic = nullptr;
    std::free(genericPixels);
    genericPixels = nullptr;
    if (window != nullptr) SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
    return 0;
}

uint32_t get_ticks() {
    return SDL_GetTicks();
}

int add_timer(int interval, TimerCallback callback) {
    // Timers run on SDL's own thread; the timer part is started here, on first use, so that the
    // shutdown stops that thread as well.
    if (SDL_WasInit(SDL_INIT_TIMER) == 0 && SDL_InitSubSystem(SDL_INIT_TIMER) != 0) return 0;
    return SDL_AddTimer(static_cast<Uint32>(interval), callback, nullptr);
}

int remove_timer(int id) {
    return SDL_RemoveTimer(id) ? 1 : 0;
}

void toggle_fullscreen() {
    finish_prefault();
    fullscreen = !fullscreen;
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN : 0) != 0)
        std::fprintf(stderr, "Could not switch to or from full screen: %s\n", SDL_GetError());
    // The size is only a request to the window system, which may answer with another.
    SDL_SetWindowSize(window, windowWidth, windowHeight);
}

void* screen_pixels() {
    use_own_pixels();
    if (SDL_MUSTLOCK(generic) && SDL_LockSurface(generic) != 0)
        std::fprintf(stderr, "Could not lock the window's surface: %s\n", SDL_GetError());
    return generic->pixels;
}

void update_screen() {
    use_own_pixels();
    if (SDL_MUSTLOCK(generic)) SDL_UnlockSurface(generic);
    present_generic();
}

SDL_Surface* create_rgba_surface(int width, int height) {
    return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kEngineFormat);
}

}  // namespace kiv::system

namespace kiv::video {

void get_rgb(Color color, uint8_t* r, uint8_t* g, uint8_t* b) {
    SDL_GetRGB(color.value(), kiv::system::generic->format, r, g, b);
}

}  // namespace kiv::video
