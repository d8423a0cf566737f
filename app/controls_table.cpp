// app/controls_table.cpp: a build-time tool that prints the controls table in one of its forms,
// or writes the web page with its controls table and kept keys filled in.
//   controls_table markdown | manual | html | keys
//   controls_table page IN.html OUT.html
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/controls.h"

namespace {

// Replaces the one marker in text by what; false when the page has no such marker.
bool fillIn(std::string& text, std::string_view marker, const std::string& what) {
    const size_t at = text.find(marker);
    if (at == std::string::npos) return false;
    text.replace(at, marker.size(), what);
    return true;
}

int writePage(const char* in, const char* out) {
    std::ifstream source(in, std::ios::binary);
    std::stringstream page;
    page << source.rdbuf();
    if (!source) {
        std::cerr << "controls_table: cannot read " << in << "\n";
        return 1;
    }
    std::string text = page.str();
    // The raw page parses as it is: the table's place is a comment, the keys an empty Set.
    if (!fillIn(text, "<!-- controls table -->", fourfall::controlsHtml()) ||
        !fillIn(text, "/* game keys */", fourfall::pageKeysScript())) {
        std::cerr << "controls_table: " << in << " lacks a place for the controls or the keys\n";
        return 1;
    }
    std::ofstream target(out, std::ios::binary);
    target << text;
    target.close();
    if (!target) {
        std::cerr << "controls_table: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view form = argc > 1 ? argv[1] : "";
    if (form == "markdown" && argc == 2)
        std::cout << fourfall::controlsMarkdown();
    else if (form == "manual" && argc == 2)
        std::cout << fourfall::controlsManual();
    else if (form == "html" && argc == 2)
        std::cout << fourfall::controlsHtml() << "\n";
    else if (form == "keys" && argc == 2)
        std::cout << fourfall::pageKeysScript() << "\n";
    else if (form == "page" && argc == 4)
        return writePage(argv[2], argv[3]);
    else {
        std::cerr << "usage: controls_table markdown|manual|html|keys\n"
                     "       controls_table page IN.html OUT.html\n";
        return 2;
    }
    return std::cout ? 0 : 1;
}
