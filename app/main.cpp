// app/main.cpp: the entry: start-up, the main loop, and the shutdown in its fixed order.
#include <getopt.h>
#include <unistd.h>

#include <ctime>
#include <iostream>
#include <string>

#include "app/assets.h"
#include "app/controller.h"
#include "app/escapes.h"
#include "app/loop.h"
#include "app/message_log.h"
#include "app/resources.h"
#include "app/sounds.h"
#include "assets/icon_data.h"
#include "kiv/event.h"
#include "kiv/random.h"
#include "kiv/system.h"
#include "kiv/video.h"
#include "render/window.h"

namespace {

// The frame every pass draws into; it lives until the process ends.
kiv::video::Surface* screen = nullptr;
// Whether the effect pictures could be built.
bool loaded = false;

// Initialization
void startUp(int argc, char** argv) {
    const std::string resources = fourfall::resourceDirectory(argc > 0 ? argv[0] : "");
    std::cout << resources << "\n" << std::flush;
    if (chdir(resources.c_str()) != 0) {
        // The pictures are then looked for in the current directory.
    }
    kiv::random::seed(static_cast<unsigned>(std::time(nullptr)));
    // Without the media library there is no window, no keys and no timers: the program ends with
    // the library's reason (through reportEscapes, status 1).
    if (kiv::system::init_system() != 1)
        throw kiv::Exception("Error could not start the media library", kiv::system::last_error());
    // --mute starts the game without sound; -p is accepted and has no effect, and an unknown
    // option draws getopt's diagnostic and is ignored.
    static const option longOptions[] = {{"mute", no_argument, nullptr, 'm'}, {}};
    bool mute = false;
    for (int c; (c = getopt_long(argc, argv, "p", longOptions, nullptr)) != -1;)
        if (c == 'm') mute = true;
    screen = kiv::system::create_window(fourfall::windowWidth, fourfall::windowHeight);
    kiv::system::set_window_icon(fourfall::iconPixels, fourfall::iconSize, fourfall::iconSize);
    kiv::event::open_joysticks();
    // The sound device opens on a thread of its own while the pictures load.
    fourfall::startSound(mute);
    loaded = fourfall::loadAssets();
    fourfall::sharePresentation();
    // The best games kept by earlier runs, for the start screen to list.
    fourfall::keepRecords(fourfall::loadRecords());
}

// Shutdown: both timers go, also when no game ran or the game's end removed them already.
int shutDown() {
    fourfall::stopTimers();
    fourfall::stopSound();
    kiv::event::close_joysticks();
    const int status = kiv::system::quit_system();
    return loaded ? status : 1;
}

int run(int argc, char** argv) {
    startUp(argc, argv);
    // Without its effect pictures the program cannot draw its screens: it ends, as a failure.
    if (!loaded) return shutDown();
    return fourfall::mainLoop(*screen, shutDown);
}

}  // namespace

int main(int argc, char** argv) {
    fourfall::routeMessages();
    const int status = fourfall::reportEscapes([&] { return run(argc, argv); });
    fourfall::programEnded(status);
    return status;
}
