// Writes a record graph as one MS-NRBF stream, the way the standard .NET binary formatter lays it out.
#pragma once

#include <string>

#include "serial/record_model.h"

namespace serial {

// Appends the stream of `doc`, rooted at doc.root(), to `out`.
//
// Objects are numbered as the standard writer numbers them: one counter, starting at 1, hands out
// the root's id, each new library's id, and one number per object request (whether or not the
// object already has an id; a request for the object asked for just before takes none), so ids of
// referenced objects are positive, rising and may have gaps; value-type objects written inline take
// the negated next number. Objects reached by reference are written after the current one, in the
// order they were first referenced. The first object of a class carries its description, later
// ones a ClassWithId; a library record stands before the first record that names it; nulls in
// arrays are written as runs.
//
// Returns false, with `error` set and `out` as it was, when a slot does not fit its declared type.
bool writeStream(const Document& doc, std::string& out, std::string& error);

}  // namespace serial
