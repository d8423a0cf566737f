// tools/layout_file.cpp: writes the screen's layout to a text file at build time, so that the
// tests in every language read the rectangles the program draws instead of keeping copies.
//
//   layout_file OUT
//
// One rectangle a line, "name x y w h" in screen pixels; the cell is "cell 0 0 SIZE SIZE".
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "render/layout.h"
#include "render/window.h"

namespace {

void writeRect(std::ostream& out, const char* name, const fourfall::Rect& rect) {
    out << name << ' ' << rect.x << ' ' << rect.y << ' ' << rect.w << ' ' << rect.h << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: layout_file OUT\n";
        return 2;
    }
    using namespace fourfall;
    const std::string path = argv[1];
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary);
        out << "# The screen's layout, written by tools/layout_file: name x y w h\n";
        writeRect(out, "screenRect", layout.screenRect);
        writeRect(out, "statusRect", layout.statusRect);
        writeRect(out, "topRect", layout.topRect);
        writeRect(out, "bottomRect", layout.bottomRect);
        writeRect(out, "leftRect", layout.leftRect);
        writeRect(out, "rightRect", layout.rightRect);
        writeRect(out, "startTextBox", startTextBox);
        writeRect(out, "gameOverTextBox", gameOverTextBox);
        writeRect(out, "resultTextBox", resultTextBox);
        // The kept games' box at its largest, and with the one row of a first game kept.
        writeRect(out, "recordsTextBox", recordsTextBox(10));
        writeRect(out, "recordsTextBoxOneRow", recordsTextBox(1));
        writeRect(out, "pausedTextBox", pausedTextBox(windowWidth, windowHeight));
        writeRect(out, "cell", Rect{0, 0, kCellSize, kCellSize});
        if (!out.flush()) {
            std::cerr << "layout_file: could not write " << temporary << "\n";
            return 1;
        }
    }
    // Renamed into place whole, so that no reader sees half a file.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::cerr << "layout_file: could not rename " << temporary << " to " << path << "\n";
        return 1;
    }
    return 0;
}
