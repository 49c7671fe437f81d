#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The XML text of a saved state blob, checked before the framework's XML reader sees it.
namespace StateText
{
    /** The XML text inside a blob's envelope for XML state, read as the framework's
        getXmlFromBinary reads it, or nothing when the envelope is wrong or the text is
        one that the framework's XML reader can't be trusted with: text that isn't
        well-formed XML, has a document type declaration, nests elements more than
        1000 deep, holds a processing instruction inside its root element or has an
        attribute with a character reference longer than the reader reads.
    */
    std::optional<juce::String> safeXmlText (const void* data, int sizeInBytes);
}
