// kiv/system.cpp: the only file that owns the window; it lends the frame to SDL for each transfer.
#include "kiv/system.h"

#include "kiv/assert.h"

#include <SDL.h>

#include <string>

namespace kiv::system {
namespace {

// The engine's byte order: red in the lowest byte of a pixel word, alpha in the highest.
constexpr uint32_t kRedMask = 0x000000FF;
constexpr uint32_t kGreenMask = 0x0000FF00;
constexpr uint32_t kBlueMask = 0x00FF0000;
constexpr uint32_t kAlphaMask = 0xFF000000;

SDL_Window* window = nullptr;
// A surface of the window's size in the engine's byte order; it borrows the frame's pixels for
// the length of one transfer.
SDL_Surface* generic = nullptr;
int windowWidth = 0;
int windowHeight = 0;
bool fullscreen = false;

// Lays the generic surface over black on the window and shows it.
void present_generic() {
    SDL_Surface* video = SDL_GetWindowSurface(window);
    if (video == nullptr) return;
    SDL_FillRect(video, nullptr, 0);
    SDL_BlitSurface(generic, nullptr, video, nullptr);
    SDL_UpdateWindowSurface(window);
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
    window = SDL_CreateWindow("[kiv]", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                              height, 0);
    std::string failure;
    if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
        failure = "Error could not create Generic Surface";
    } else {
        generic =
            SDL_CreateRGBSurface(0, width, height, 32, kRedMask, kGreenMask, kBlueMask, kAlphaMask);
        if (generic == nullptr)
            failure = std::string("Error could not create Generic Surface: ") + SDL_GetError();
    }
    if (!failure.empty()) {
        // Nothing half-made stays behind: no window without its surfaces, no frame.
        if (window != nullptr) SDL_DestroyWindow(window);
        window = nullptr;
        delete frame;
        throw Exception(failure);
    }
    windowWidth = width;
    windowHeight = height;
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
    SDL_FreeSurface(generic);
    generic = nullptr;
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
    fullscreen = !fullscreen;
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
    SDL_SetWindowSize(window, windowWidth, windowHeight);
}

void* screen_pixels() {
    if (SDL_MUSTLOCK(generic)) SDL_LockSurface(generic);
    return generic->pixels;
}

void update_screen() {
    if (SDL_MUSTLOCK(generic)) SDL_UnlockSurface(generic);
    present_generic();
}

SDL_Surface* create_rgba_surface(int width, int height) {
    return SDL_CreateRGBSurface(0, width, height, 32, kRedMask, kGreenMask, kBlueMask, kAlphaMask);
}

}  // namespace kiv::system

namespace kiv::video {

void get_rgb(Color color, uint8_t* r, uint8_t* g, uint8_t* b) {
    SDL_GetRGB(color.value(), kiv::system::generic->format, r, g, b);
}

}  // namespace kiv::video
