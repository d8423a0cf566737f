// app/assets.cpp: start-up loading. A picture that does not load leaves its surface empty and the
// game runs on without it. The pictures may be read ahead on a thread of their own while the
// window opens (where a thread can be started); what the reading wrote is kept and written when
// the assets are asked for, in the order a reading in place writes it.
#include "app/assets.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "assets/font_data.h"
#include "kiv/messages.h"
#include "render/window.h"

namespace fourfall {

Assets assets;

namespace {

// A browser page gives the program no thread of its own: there loadAssets reads in place.
#ifdef __EMSCRIPTEN__
constexpr bool kCanReadAhead = false;
#else
constexpr bool kCanReadAhead = true;
#endif

// One step of the reading: what its loads wrote to the error stream, then the progress line it
// writes to the standard output (none when its picture did not load).
struct ReadStep {
    std::string messages;
    std::string line;
};

// Everything the reading did, step by step, to be written out in the same order.
struct Reading {
    std::vector<ReadStep> steps;
    bool effectsBuilt = false;
    // What a step threw (such as running out of memory); no step after it ran.
    std::exception_ptr failure;
};

// Reads one picture into surface; its line is written only if it loaded.
void readPicture(Reading& reading, kiv::video::Surface& surface, const std::string& path,
                 const std::string& line) {
    ReadStep& step = reading.steps.emplace_back();
    kiv::video::MessageCapture capture(step.messages);
    if (kiv::video::loadImage(surface, path) == 1) step.line = line;
}

// Reads the pictures and builds the effect pictures, keeping every message. Touches nothing but
// `into`'s pictures and `reading`, and draws no random numbers, so it may run on any thread.
void readPictures(Assets& into, Reading& reading) {
    try {
        readPicture(reading, into.gameBackground, "img/background.jpg",
                    "Background loaded successfully\n");
        readPicture(reading, into.startBackground, "img/start.jpg",
                    "Start screen background loaded successfully\n");
        for (uint32_t n = 1; n <= brel::BlockColorCount; ++n) {
            const std::string name = "img/block" + std::to_string(n) + ".jpg";
            readPicture(reading, into.blockImages[n - 1], name, name + " successfully loaded.\n");
        }
        ReadStep& step = reading.steps.emplace_back();
        kiv::video::MessageCapture capture(step.messages);
        reading.effectsBuilt = into.effects.buildImages("img/list.txt", windowWidth, windowHeight);
    } catch (...) {
        reading.failure = std::current_exception();
    }
}

// Writes what the reading wrote, step by step, and passes on what it threw.
bool report(const Reading& reading) {
    for (const ReadStep& step : reading.steps) {
        std::fwrite(step.messages.data(), 1, step.messages.size(), stderr);
        if (!step.line.empty()) std::cout << step.line << std::flush;
    }
    if (reading.failure) std::rethrow_exception(reading.failure);
    return reading.effectsBuilt;
}

// Hands the pictures a reading ahead read over to the assets it was started for.
void takePictures(Assets& from, Assets& into) {
    into.gameBackground = std::move(from.gameBackground);
    into.startBackground = std::move(from.startBackground);
    for (size_t n = 0; n < std::size(into.blockImages); ++n)
        into.blockImages[n] = std::move(from.blockImages[n]);
    // What buildImages makes: the effect pictures and the scratch made with them. The effects'
    // weights are set after the reading, so the whole effects object goes over.
    into.effects = std::move(from.effects);
}

// What a reading ahead reads into: storage of its own, shared with its thread, so that a reading
// the program leaves behind writes into nothing the program's end destroys.
struct AheadStorage {
    Assets pictures;
    Reading reading;
};

// A reading started ahead. A program that ends before it asked for its assets does not wait for
// the reading, which may wait on input that never comes (a list file that is a FIFO nobody writes
// to): the thread is left to itself with its own storage and ends with the process.
struct ReadingAhead {
    Assets* into = nullptr;
    std::shared_ptr<AheadStorage> storage;
    std::thread thread;

    ReadingAhead() = default;
    ReadingAhead(const ReadingAhead&) = delete;
    ReadingAhead& operator=(const ReadingAhead&) = delete;
    ~ReadingAhead() {
        if (thread.joinable()) thread.detach();
    }
} ahead;

}  // namespace

void startLoadingAssets(Assets& into) {
    if (!kCanReadAhead || ahead.into != nullptr) return;
    auto storage = std::make_shared<AheadStorage>();
    try {
        ahead.thread =
            std::thread([storage] { readPictures(storage->pictures, storage->reading); });
    } catch (const std::system_error&) {
        // No thread to spare: loadAssets reads the pictures in place.
        return;
    }
    ahead.into = &into;
    ahead.storage = std::move(storage);
}

bool loadAssets(Assets& into) {
    into.font.loadFont(fontData, fontDataSize);
    Reading reading;
    if (ahead.into == &into) {
        ahead.thread.join();
        ahead.into = nullptr;
        const std::shared_ptr<AheadStorage> storage = std::move(ahead.storage);
        takePictures(storage->pictures, into);
        reading = std::move(storage->reading);
    } else {
        readPictures(into, reading);
    }
    if (!report(reading)) return false;
    // The effects run slowly until the first key release speeds them up.
    into.effects.blendStep = 0.001f;
    return true;
}

}  // namespace fourfall
