// app/main.cpp: the entry: start-up, the main loop, and the shutdown in its fixed order.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>

#include "app/resources.h"
#include "kiv/assert.h"
#include "kiv/event.h"
#include "kiv/random.h"
#include "kiv/system.h"
#include "kiv/video.h"

namespace {

int windowWidth = 1280;
int windowHeight = 720;
kiv::video::Surface* screen = nullptr;

// Drains the events, presents the frame; returns when the player asks to leave.
void mainLoop() {
    kiv::event::Event event;
    bool running = true;
    while (running) {
        while (event.poll()) {
            if (event.kind == kiv::event::KindQuit) running = false;
            if (event.kind == kiv::event::KindKeyPressed && event.key == kiv::event::KeyEscape)
                running = false;
        }
        if (kiv::event::joystick_pressed(0, kiv::event::KeyReturn)) running = false;
        kiv::system::copy_surface(*screen);
    }
}

int run(int argc, char** argv) {
    // Initialization
    const std::string resources = fourfall::resourceDirectory(argv[0]);
    std::cout << resources << "\n" << std::flush;
    if (chdir(resources.c_str()) != 0) {
        // The pictures are then looked for in the current directory.
    }
    kiv::random::seed(static_cast<unsigned>(std::time(nullptr)));
    KIV_ASSERT(kiv::system::init_system() == 1);
    while (getopt(argc, argv, "p") != -1) {
        // No option has an effect.
    }
    screen = kiv::system::create_window(windowWidth, windowHeight);
    kiv::event::open_joysticks();

    // Loop
    mainLoop();

    // Shutdown
    kiv::event::close_joysticks();
    return kiv::system::quit_system();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const kiv::Exception& e) {
        std::cerr << e.message << "\n";
        return 1;
    }
}
