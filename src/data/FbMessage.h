#pragma once

// Internal to src/data: the only folder that sees Firebird's own headers.

#include "data/Database.h"
#include "data/FbOwner.h"

#include <firebird/Interface.h>

#include <vector>

namespace orv {

// How one parameter or column travels in a statement's message. A parameter's kind is chosen from the
// server's description when the statement is prepared, or from its value when the value does not take that
// form; a column's from its description.
enum class SlotKind : unsigned char
{
    Integer, // whole numbers: sent as INT64, read as wide as their column
    Scaled,  // exact decimals: an amount sent as INT64 in ten-thousandths, read in its column's decimals
    Double,  // floating columns: sent as a double, a FLOAT read as one
    Text,    // VARCHAR in UTF-8 (CHAR read as one), its room in bytes
    Date,
    Time,
    Timestamp,
    Boolean,
    Null, // the type of a bare NULL: always null
    Other // a type no value is written in nor read from (a BLOB): only a null goes this way
};

struct Slot
{
    SlotKind kind = SlotKind::Other;
    int scale = 0;       // a column's own
    unsigned length = 0; // a text's room, or a number column's width, in bytes
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// A message's metadata as the engine is handed it, and where each value lies in its buffer.
struct MessageLayout
{
    FbOwner<Firebird::IMessageMetadata> metadata;
    std::vector<Slot> items;
    unsigned length = 0;
};

// The parameters as the server describes them, each in its kind's form: fixed once, so that binding a value
// is a write at a known offset.
MessageLayout fixedInputLayout(Firebird::IMessageMetadata* described);

// The parameters in the forms of the values given (one per parameter, in order); a null keeps the server's
// type, as only its flag is sent.
MessageLayout valueTypedLayout(Firebird::IMessageMetadata* described,
                               const std::vector<const SqlValue*>& values);

// The kinds of the values and their texts' lengths: two executions of the same signature share one
// value-typed layout.
QByteArray valueSignature(const std::vector<const SqlValue*>& values);

// The result columns in the server's own forms, but for CHAR, read as VARCHAR of the same length (no
// padding to trim by hand).
MessageLayout outputLayout(Firebird::IMessageMetadata* described);

// Writes the values into `buffer` laid out by `layout`; the position of the first value that does not take
// its slot's form (a text longer than its room), or -1 when every one did.
int writeMessage(const MessageLayout& layout, unsigned char* buffer,
                 const std::vector<const SqlValue*>& values);

// One row as the output buffer holds it; a column of a type the program does not read throws, naming it.
QList<SqlValue> readRow(const MessageLayout& layout, const unsigned char* buffer, const Columns& columns);

} // namespace orv
