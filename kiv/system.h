// kiv/system.h: the engine's only contact with the window: start-up, presentation, timers,
// shutdown.
#pragma once

#include <cstdint>
#include <string>

#include "kiv/video.h"

struct SDL_Surface;

namespace kiv::system {

// Called on the timer thread with the current interval in ms; returns the next one, 0 to stop.
using TimerCallback = uint32_t (*)(uint32_t interval, void* param);

// Starts the media library's video and joystick parts; 1 on success, 0 otherwise.
int init_system();

// The media library's own words for its latest failure (empty when it gave none), for the
// caller's message after init_system or another call failed.
std::string last_error();

// Opens the width x height window captioned "[kiv]" and returns the frame Surface to draw into.
// Throws Exception when the frame or the window cannot be had. The caller owns the Surface.
video::Surface* create_window(int width, int height);

// Gives the window its icon, width x height pixels in the engine's byte order (copied), which the
// window's frame and the desktop's docks show. Without a window, or where the video driver shows
// no icons, nothing happens.
void set_window_icon(const uint32_t* pixels, int width, int height);

// Presents a window-sized frame: laid over black with alpha as opacity. Returns 1.
int copy_surface(video::Surface& surface);

// Runs part(work, 0) and part(work, 1), the two halves of a piece of work, and returns once both
// are done; a runner with a second thread runs them side by side.
using HalvesRunner = void (*)(void (*part)(void* work, int half), void* work);

// Lets the presentation hand half of each frame's copy to the window to runner, which may run it
// on a second thread; null, as at the start, keeps all of it on the calling thread.
void share_presentation(HalvesRunner runner);

// A thread that may call the media library.
struct Thread;

// Starts work(argument) on a thread of the media library's own, as work that calls the media
// library away from the main thread must run: the library keeps some state for each thread that
// calls it, and frees it only for its own threads as they end. Null when no thread can be had.
Thread* start_thread(const char* name, void (*work)(void* argument), void* argument);

// Waits until the thread's work is done, and forgets the thread.
void join_thread(Thread* thread);

// Shuts the media library down; returns 0, the program's exit status.
int quit_system();

// The characters that end a directory's name in a path on this platform: "/", and on Windows
// also "\", with which Windows gives the program's own path.
const char* path_separators();

// Milliseconds since the media library started.
uint32_t get_ticks();

// Starts a periodic timer; returns its id, 0 when it could not be made.
int add_timer(int interval, TimerCallback callback);

// Cancels a timer; non-zero when a pending timer was cancelled, 0 for an unknown or ended id.
// Once it returns, the timer's callback is not running and never runs again.
int remove_timer(int id);

// How many timers run: added, and neither removed nor ended by their callback.
int running_timers();

// Switches between window and full screen at the stored window size.
void toggle_fullscreen();

// The generic surface's own pixels, for drawing straight into them (locked if need be).
void* screen_pixels();

// Presents the generic surface's own pixels, as copy_surface presents a frame.
void update_screen();

// A new media-library surface of the given size in the engine's pixel format; the caller frees it.
SDL_Surface* create_rgba_surface(int width, int height);

}  // namespace kiv::system
