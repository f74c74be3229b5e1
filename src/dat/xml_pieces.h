#pragma once
// A large DAT in the XML form read on several cores: the file is cut at
// sets (a "<game " or "<machine " begins each piece but the first), and
// each piece read by a parser of its own, the pieces after the first
// inside a root element of their own, every piece but the last closed by
// one. A cut in the wrong place (a comment, a section that holds such
// text) cannot give a sound piece: anything wrong with any piece, and the
// DAT is read whole in one piece instead, which alone names the fault and
// its line. A document that needs its type declaration past the first
// piece (an entity it declares) is refused in that one reading too.

#include "dat/dat.h"
#include "platform/host/media/medium.h"

namespace disklore::dat {

// Below this a DAT is read in one piece.
inline constexpr uint64_t kLeastCutDat = uint64_t{4} << 20;

// True, with `dat` filled (its path and name left to the caller), when
// every piece was read; false when the DAT is to be read whole.
bool read_xml_in_pieces(media::Medium& file, Dat& dat, unsigned threads);

}  // namespace disklore::dat
