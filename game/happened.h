// game/happened.h: what the board's last operation did, noted where it happened, for whoever
// reacts to it (sound, the records) to read once after the call.
#pragma once

#include <cstdint>

namespace brel {

// The field index that names no field: one past the last of the four.
inline constexpr uint32_t NoField = 4;

// What a move or a step did to a field's piece.
enum PieceChange : uint32_t {
    PieceKept,     // nothing changed: a move refused, or a direction that does nothing
    PieceMoved,    // one column across, or one row down
    ColorsCycled,  // the colours turned one block on
    ShapeChanged,  // the next shape
    PieceLanded,   // written into the field; a new piece follows unless the field is full
};

// What one field's last move, step or update did; its game passes it on in Happened.
struct FieldHappened {
    PieceChange piece = PieceKept;
    // The landing made the field full; it was not full before.
    bool filled = false;
    // Cells marked for clearing by the last update.
    uint32_t marked = 0;
};

// What the last move, drop or tick of the board did. Cleared when each of them starts.
struct Happened {
    // The field whose piece the move or drop acted on (the active one when it began); NoField
    // after a tick.
    uint32_t field = NoField;
    // What the move or drop did to that piece; when it landed, field is the field that landed.
    PieceChange piece = PieceKept;
    // The landing made its field full, which it was not before.
    bool filled = false;
    // The landing left all four fields full: the game is over.
    bool gameOver = false;
    // Cells newly marked for clearing by the tick, by field.
    uint32_t marked[4] = {};
    // The level when the operation began and when it ended.
    uint32_t levelBefore = 0;
    uint32_t levelAfter = 0;

    // Whether a piece landed.
    bool landed() const { return piece == PieceLanded; }
    // Whether the level went up.
    bool levelRose() const { return levelAfter > levelBefore; }
};

}  // namespace brel
