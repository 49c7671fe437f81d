#pragma once

// The trailer that the framework's VST3 wrapper appends to the processor's blob,
// written out by hand: 8 zero bytes; the wrapper's private tree in the framework's
// binary tree form; the tree's size as a little-endian 64-bit number; and the 15
// characters of its identifier.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace Trailers
{
using Bytes = std::vector<char>;

inline const std::string identifier = "JUCEPrivateData";

inline Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// A string as the tree holds it: its bytes and a zero.
inline Bytes text (const std::string& s)
{
    Bytes bytes (s.begin(), s.end());
    bytes.push_back (0);
    return bytes;
}

// The tree bytes framed as the wrapper frames them; the size field is the tree's
// own size unless given.
inline Bytes trailer (const Bytes& tree, std::optional<std::int64_t> sizeField = {})
{
    const auto size = (std::uint64_t) sizeField.value_or ((std::int64_t) tree.size());
    auto bytes = Bytes (8, 0) + tree;

    for (int shift = 0; shift < 64; shift += 8)
        bytes.push_back ((char) ((size >> shift) & 0xff));

    return bytes + Bytes (identifier.begin(), identifier.end());
}

// The private tree as the wrapper writes it: its type; a count of one property
// (a compressed int: one byte follows, 1); "Bypass"; its value, a var of one byte,
// 2 for true and 3 for false; and a count of no children.
inline Bytes writtenTree (bool bypassed)
{
    return text (identifier) + Bytes { 1, 1 } + text ("Bypass") + Bytes { 1, 1, (char) (bypassed ? 2 : 3), 0 };
}

// The bypass in a saved state's trailer, if the state ends with one the wrapper writes.
template <typename Block>
std::optional<bool> writtenBypass (const Block& state)
{
    for (const bool bypassed : { false, true })
    {
        const auto written = trailer (writtenTree (bypassed));
        const auto* bytes = static_cast<const char*> (state.getData());

        if (state.getSize() >= written.size()
            && std::memcmp (bytes + state.getSize() - written.size(), written.data(), written.size()) == 0)
            return bypassed;
    }

    return std::nullopt;
}
}
