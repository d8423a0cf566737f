// tools/make_pictures.cpp: draws the game's pictures and writes them into RESOURCES/img.
//
// Usage: make_pictures RESOURCES_DIR
//        make_pictures --icons ICON_DIR SIZE...
//        make_pictures --maskable-icons ICON_DIR SIZE...
//        make_pictures --icon-source FILE
//        make_pictures --windows-icon FILE
//
// Writes img/background.jpg, img/start.jpg, img/block1.jpg to img/block8.jpg, the four effect
// pictures img/fx1.png to img/fx4.png and img/list.txt naming them. The names in list.txt are
// relative to the resource directory, which is the program's working directory. Every picture is
// drawn from code with a fixed seed, so each build writes the same files.
//
// With --icons it writes the desktop icon instead, as ICON_DIR/NxN/apps/fourfall.png for each
// SIZE N in pixels: the layout of an icon theme, ready to be installed under share/icons/hicolor.
// With --maskable-icons it writes, as ICON_DIR/NxN/apps/fourfall-maskable.png, the icon for home
// screens that cut icons to a shape of their own: opaque to the edges, the blocks in the middle.
// With --icon-source it writes the window's icon as C++ source (see assets/icon_data.h).
// With --windows-icon it writes the icon as a Windows icon file in the sizes Windows asks for,
// for the Windows program and its installer.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/icon_data.h"
#include "kiv/video.h"
#include "render/window.h"
#include "tools/pictures/backdrops.h"
#include "tools/pictures/blocks.h"
#include "tools/pictures/effect_pictures.h"
#include "tools/pictures/icon.h"
#include "tools/windows_icon.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWindowWidth = fourfall::windowWidth;
constexpr int kWindowHeight = fourfall::windowHeight;
// The effects scale their pictures to the window; half size keeps the files and the build small
// and costs nothing visible in patterns this soft.
constexpr int kEffectWidth = kWindowWidth / 2;
constexpr int kEffectHeight = kWindowHeight / 2;

// Draws one picture with draw and saves it as resources/name; false if no file came out, since
// saveImage reports its failures only on the error stream.
bool writePicture(const fs::path& resources, const std::string& name,
                  const std::function<void(kiv::video::Surface&)>& draw) {
    kiv::video::Surface picture;
    draw(picture);
    fs::path path = resources / name;
    std::error_code error;
    fs::remove(path, error);
    picture.saveImage(path.string());
    if (!fs::exists(path, error) || fs::file_size(path, error) == 0) {
        std::cerr << "make_pictures: could not write " << path.string() << "\n";
        return false;
    }
    return true;
}

bool writeList(const fs::path& resources, const std::string (&names)[4]) {
    fs::path path = resources / "img" / "list.txt";
    // Binary mode: the program reads the names line by line and keeps any carriage return.
    std::ofstream list(path, std::ios::binary);
    for (const std::string& name : names) list << name << '\n';
    list.close();
    if (!list) {
        std::cerr << "make_pictures: could not write " << path.string() << "\n";
        return false;
    }
    return true;
}

// Writes the icon in each of the sizes (decimal pixel counts) under icons/NxN/apps/, as
// fourfall.png, or as fourfall-maskable.png in its maskable form.
bool writeIcons(const fs::path& icons, char** sizes, int count, bool maskable) {
    bool ok = true;
    for (int k = 0; k < count; ++k) {
        int size = std::atoi(sizes[k]);
        if (size < 16 || size > 1024) {
            std::cerr << "make_pictures: icon size must be 16 to 1024: " << sizes[k] << "\n";
            return false;
        }
        std::string dir = std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code error;
        fs::create_directories(icons / dir, error);
        ok = writePicture(icons, dir + (maskable ? "/fourfall-maskable.png" : "/fourfall.png"),
                          [size, maskable](kiv::video::Surface& s) {
                              if (maskable)
                                  pictures::drawMaskableIcon(s, size);
                              else
                                  pictures::drawIcon(s, size);
                          }) &&
             ok;
    }
    return ok;
}

// Writes the icon's pixels as the C++ source of fourfall::iconPixels (assets/icon_data.h), at
// the size that header names.
bool writeIconSource(const fs::path& path) {
    kiv::video::Surface icon;
    pictures::drawIcon(icon, fourfall::iconSize);
    std::ofstream out(path, std::ios::binary);
    out << "// Drawn by tools/make_pictures: the game's icon, " << fourfall::iconSize << " pixels "
        << "on a side.\n#include \"assets/icon_data.h\"\n\nnamespace fourfall {\n\n"
        << "const uint32_t iconPixels[iconSize * iconSize] = {\n";
    const int count = icon.width * icon.height;
    for (int k = 0; k < count; ++k) {
        char word[16];
        std::snprintf(word, sizeof word, "0x%08x,", icon.buffer[k]);
        out << word << ((k + 1) % 8 == 0 ? "\n" : " ");
    }
    out << "};\n\n}  // namespace fourfall\n";
    out.close();
    if (!out || count != fourfall::iconSize * fourfall::iconSize) {
        std::cerr << "make_pictures: could not write " << path.string() << "\n";
        return false;
    }
    return true;
}

// The sides Windows draws icons at: 16 to 48 in menus, lists and title bars (and at 150 % and
// 200 % zoom), 64 and 256 in Explorer's larger views; it scales the nearest one for the rest.
constexpr int kWindowsIconSides[] = {16, 24, 32, 48, 64, 256};

bool writeWindowsIcon(const fs::path& path) {
    std::vector<kiv::video::Surface> icons(std::size(kWindowsIconSides));
    std::vector<const kiv::video::Surface*> images;
    for (size_t k = 0; k < icons.size(); ++k) {
        pictures::drawIcon(icons[k], kWindowsIconSides[k]);
        images.push_back(&icons[k]);
    }
    std::ofstream out(path, std::ios::binary);
    out << tools::windowsIconBytes(images);
    out.close();
    if (!out) {
        std::cerr << "make_pictures: could not write " << path.string() << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--icons")
        return writeIcons(argv[2], argv + 3, argc - 3, false) ? 0 : 1;
    if (argc >= 4 && std::string(argv[1]) == "--maskable-icons")
        return writeIcons(argv[2], argv + 3, argc - 3, true) ? 0 : 1;
    if (argc == 3 && std::string(argv[1]) == "--icon-source")
        return writeIconSource(argv[2]) ? 0 : 1;
    if (argc == 3 && std::string(argv[1]) == "--windows-icon")
        return writeWindowsIcon(argv[2]) ? 0 : 1;
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << "usage: make_pictures RESOURCES_DIR\n"
                     "       make_pictures --icons ICON_DIR SIZE...\n"
                     "       make_pictures --maskable-icons ICON_DIR SIZE...\n"
                     "       make_pictures --icon-source FILE\n"
                     "       make_pictures --windows-icon FILE\n";
        return 2;
    }
    fs::path resources = argv[1];
    std::error_code error;
    fs::create_directories(resources / "img", error);
    if (error) {
        std::cerr << "make_pictures: cannot create " << (resources / "img").string() << ": "
                  << error.message() << "\n";
        return 1;
    }

    bool ok = writePicture(resources, "img/background.jpg", [](kiv::video::Surface& s) {
        pictures::drawGameBackground(s, kWindowWidth, kWindowHeight);
    });
    ok = writePicture(resources, "img/start.jpg",
                      [](kiv::video::Surface& s) {
                          pictures::drawStartPicture(s, kWindowWidth, kWindowHeight);
                      }) &&
         ok;
    for (uint32_t n = 1; n <= brel::BlockColorCount; ++n) {
        std::string name = "img/block" + std::to_string(n) + ".jpg";
        ok = writePicture(resources, name,
                          [n](kiv::video::Surface& s) {
                              pictures::makePicture(s, fourfall::kCellSize, fourfall::kCellSize);
                              pictures::drawBlock(s, 0, 0, fourfall::kCellSize,
                                                  pictures::blockLooks[n - 1]);
                          }) &&
             ok;
    }
    const std::string effects[4] = {"img/fx1.png", "img/fx2.png", "img/fx3.png", "img/fx4.png"};
    for (int k = 0; k < 4; ++k)
        ok = writePicture(resources, effects[k],
                          [k](kiv::video::Surface& s) {
                              pictures::drawEffectPicture(s, k, kEffectWidth, kEffectHeight);
                          }) &&
             ok;
    ok = writeList(resources, effects) && ok;
    return ok ? 0 : 1;
}
