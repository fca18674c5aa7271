#pragma once
// A pair's agreed-state file read through this computer's copy of its whole part, kept in the
// per-user data folder: the state written whole stays as it is until it is written whole again
// (later changes are appended after it), so a read needs from the medium only the file's head,
// the whole part's checksum and the updates appended since. A slow drive takes seconds to read
// the state of a large folder whole, and each half reads it.
//
// The copy never decides what the file holds. It is used only where its own checksum holds, the
// medium's file begins with the same header bytes and its whole part ends with the same checksum;
// otherwise the file is read whole from the medium (and the copy made anew from it when its whole
// part is sound). Where the medium's whole part was spoilt after this computer read it, the file
// reads through the copy as the medium held it then.

#include "records/byte_span.h"

#include <string>
#include <vector>

namespace tarvela {

// The file's bytes as readWholeFileOrNothing(path, kMaxAgreedStateBytes) reads them from the
// medium, the whole part taken from the copy where it holds the same; without `keepCopy` (a dry
// run) the file is read whole and no copy is read or written. Never throws.
std::vector<unsigned char> readAgreedFile(const std::string& path, bool keepCopy);

// After the file at `path` was written whole as `whole` (a sound state, as encodeAgreedState gives
// it): the copy takes it, so that this computer's next read needs no more of the medium. Never
// throws.
void keepAgreedWholePart(const std::string& path, ConstBytes whole);

} // namespace tarvela
