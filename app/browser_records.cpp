// app/browser_records.cpp: the browser's store of the best games: the page's storage, in the same
// text as the desktop's file. A page refused storage (private windows may) only loses the kept
// games: it starts with none, and says so once a game would have been saved.
#include <emscripten.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "app/records.h"

namespace fourfall {
namespace {

// The page keeps the table through its storage hooks (Module.storage, by the short names of
// web/storage.js); a page without them keeps nothing, and the game plays all the same.

// Copies the kept text into buffer (at most size bytes with the closing zero) and gives its whole
// length in bytes, or -1 when nothing is kept. A page refused storage has nothing kept.
EM_JS(int, stored_records, (char* buffer, int size), {
    const text = Module.storage ? Module.storage.get("records") : null;
    if (text == null) return -1;
    stringToUTF8(text, buffer, size);
    return lengthBytesUTF8(text);
});

// Keeps the damaged text under its own name (replacing an older one): 0 when done or when nothing
// is kept, 1 when the page refuses.
EM_JS(int, set_stored_records_aside, (), {
    if (!Module.storage) return 1;
    const text = Module.storage.get("records");
    if (text == null) return 0;
    return Module.storage.set("recordsDamaged", text) ? 0 : 1;
});

// Keeps text as the table: 0 when done, 1 when the page refuses (no storage, or it is full).
EM_JS(int, store_records, (const char* text), {
    if (!Module.storage) return 1;
    return Module.storage.set("records", UTF8ToString(text)) ? 0 : 1;
});

void say(const std::string& what) {
    std::cerr << "Records: " << what << "\n" << std::flush;
}

}  // namespace

Records loadRecords() {
    std::string text(kRecordsTextLimit + 1, '\0');
    const int length = stored_records(text.data(), static_cast<int>(text.size()));
    if (length < 0) return {};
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
