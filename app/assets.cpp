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

// The pictures read ahead on a thread of their own. The object owns the thread and what it reads,
// which it shares with the thread: a program that ends before it asked for its assets does not
// wait for the reading, which may wait on input that never comes (a list file that is a FIFO
// nobody writes to), and the thread is left to itself with its own storage, to end with the
// process. Nothing the thread touches belongs to anything else.
class ReadingAhead {
  public:
    ReadingAhead() = default;
    ReadingAhead(const ReadingAhead&) = delete;
    ReadingAhead& operator=(const ReadingAhead&) = delete;
    ~ReadingAhead() {
        if (thread_.joinable()) thread_.detach();
    }

    // Starts reading for `assets`, unless a reading is under way; where no thread can be
    // started, nothing is.
    void start(const Assets& assets) {
        if (thread_.joinable()) return;
        auto storage = std::make_shared<Storage>();
        try {
            thread_ = std::thread([storage] { readPictures(storage->pictures, storage->reading); });
        } catch (const std::system_error&) {
            return;  // no thread to spare
        }
        storage_ = std::move(storage);
        startedFor_ = &assets;
    }

    // Whether a reading was started for `assets` and is not taken yet.
    bool isFor(const Assets& assets) const { return thread_.joinable() && startedFor_ == &assets; }

    // Waits for the reading, hands its pictures over to `assets` and gives what it wrote.
    Reading takeInto(Assets& assets) {
        thread_.join();
        const std::shared_ptr<Storage> storage = std::move(storage_);
        startedFor_ = nullptr;
        takePictures(storage->pictures, assets);
        return std::move(storage->reading);
    }

  private:
    struct Storage {
        Assets pictures;
        Reading reading;
    };
    std::shared_ptr<Storage> storage_;
    std::thread thread_;
    // Which assets the reading is for; only compared, never followed.
    const Assets* startedFor_ = nullptr;
};

ReadingAhead ahead;

}  // namespace

void startLoadingAssets(Assets& into) {
    if (readsPicturesAhead()) ahead.start(into);
}

bool loadAssets(Assets& into) {
    into.font.loadFont(fontData, fontDataSize);
    Reading reading;
    if (ahead.isFor(into))
        reading = ahead.takeInto(into);
    else
        readPictures(into, reading);
    if (!report(reading)) return false;
    // The effects run slowly until the first key release speeds them up.
    into.effects.blendStep = 0.001f;
    return true;
}

void speedUpEffects(Assets& assets) {
    assets.effects.blendFactor = 1.0f;
    assets.effects.blendStep = 0.1f;
}

}  // namespace fourfall
