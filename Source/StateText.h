#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

// The XML text of a saved state blob, checked before the framework's XML reader sees it.
namespace StateText
{
    //==========================================================================
    // What a state may hold. The plug-in itself writes 281 bytes: seven elements,
    // two levels deep, at most two attributes on each, four names. Each figure is
    // taken of the tree as a restore leaves it, with the elements and values it
    // adds for the parameters, so that whatever the plug-in saves after restoring
    // an accepted state is accepted in turn.

    /** Bytes of XML text, both as read and as the plug-in would write the tree
        again. Bounds the time and memory of every step, the framework's reader
        included: it grows an attribute value one referenced character at a time,
        measuring the whole value again each time.
    */
    constexpr std::size_t maximumTextSize = 64 * 1024;

    /** Elements, the root included. Each one is an object that the reader, the
        tree and every later save build and walk.
    */
    constexpr int maximumElements = 4096;

    /** Attributes on one element. The framework's writer looks every attribute it
        adds up among those already added, so a save takes time with the square of this.
    */
    constexpr int maximumAttributes = 64;

    /** Distinct element and attribute names. The framework keeps every name in one
        sorted pool for the whole process and inserts each new one into it.
    */
    constexpr int maximumNames = 1024;

    /** Element nesting, the root being at 1. The reader, the tree conversion, the
        save and their destructors recurse once per level, and a host may restore on
        a worker thread with a small stack: the deepest state restores and saves
        within 64 KB of stack.
    */
    constexpr int maximumNesting = 64;

    /** The depths of all elements added up. The tree tells every element below one
        that is added or removed, so building a tree and freeing one take time with
        this sum. A state nested as deep as it may be fits, and one at this limit
        costs less than one whose text is filled with attributes.
    */
    constexpr int maximumTotalDepth = 32 * 1024;

    //==========================================================================
    /** The XML text inside a blob's envelope for XML state, read as the framework's
        getXmlFromBinary reads it, or nothing when the envelope is wrong, when the
        text goes past any limit above, or when it is one that the framework's XML
        reader can't be trusted with or would read as another tree than expat does:
        text that isn't well-formed XML, starts with a byte order mark, has a
        document type declaration, holds a processing instruction inside its root
        element or a character reference longer than the reader reads, or has an
        element or attribute name outside ASCII, a tab or line break written as it
        is in an attribute value, or an attribute that the framework's tree reads
        as binary data.
    */
    std::optional<juce::String> safeXmlText (const void* data, int sizeInBytes);
}
