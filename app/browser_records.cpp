// app/browser_records.cpp: the browser's store of the best games: the page's local storage, under
// "fourfall.records", in the same text as the desktop's file. A page that refuses storage (private
// windows may) only loses the kept games.
#include <emscripten.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "app/records.h"

namespace fourfall {
namespace {

// Copies the kept text into buffer (at most size bytes with the closing zero) and gives its whole
// length in bytes: -1 when nothing is kept, -2 when the page refuses storage.
EM_JS(int, stored_records, (char* buffer, int size), {
    try {
        const text = localStorage.getItem("fourfall.records");
        if (text == null) return -1;
        stringToUTF8(text, buffer, size);
        return lengthBytesUTF8(text);
    } catch (e) {
        return -2;
    }
});

// Keeps the damaged text under "fourfall.records.damaged" (replacing an older one): 0 when done or
// when nothing is kept, 1 when the page refuses.
EM_JS(int, set_stored_records_aside, (), {
    try {
        const text = localStorage.getItem("fourfall.records");
        if (text != null) localStorage.setItem("fourfall.records.damaged", text);
        return 0;
    } catch (e) {
        return 1;
    }
});

// Keeps text as the table: 0 when done, 1 when the page refuses (no storage, or it is full).
EM_JS(int, store_records, (const char* text), {
    try {
        localStorage.setItem("fourfall.records", UTF8ToString(text));
        return 0;
    } catch (e) {
        return 1;
    }
});

void say(const std::string& what) {
    std::cerr << "Records: " << what << "\n" << std::flush;
}

}  // namespace

Records loadRecords() {
    std::string text(kRecordsTextLimit + 1, '\0');
    const int length = stored_records(text.data(), static_cast<int>(text.size()));
    if (length == -1) return {};
    if (length < 0) {
        say("the page refuses storage; playing with no games kept");
        return {};
    }
    // Of a text longer than any table only the first bytes were copied: one byte past the limit
    // is enough for parseRecords to refuse it whole.
    text.resize(std::min(static_cast<size_t>(length), text.size()));
    std::string why;
    Records records = parseRecords(text, why);
    if (records.damaged)
        say("the page's table: " + why + "; playing with " +
            (records.games.empty() ? std::string("no games kept")
                                   : std::to_string(records.games.size()) + " of its games") +
            ", it is set aside before the next save");
    return records;
}

bool saveRecords(Records& records) {
    if (records.damaged) {
        if (set_stored_records_aside() != 0) {
            say("the page refuses storage; the table is not saved");
            return false;
        }
        records.damaged = false;
    }
    if (store_records(formatRecords(records).c_str()) != 0) {
        say("the page refuses storage; the table is not saved");
        return false;
    }
    return true;
}

}  // namespace fourfall
