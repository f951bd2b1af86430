// Cutting text that is read in pieces so that no character is split.
//
// Thread rules: stateless; any thread may call it.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine
{

// The byte count, at most `count`, that ends on a whole character of the
// encoding (the engine's encoding codes: ANSI as GBK, UTF-8, UTF-16LE/BE),
// for bytes that begin on one.
size_t WholeCharacterCut(std::string_view bytes, size_t count, int encoding);

} // namespace engine
