#include "StateText.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <type_traits>

namespace
{
    // Deepest element nesting the framework's XML reader gets to see. The reader, the
    // tree conversion and their destructors recurse once per level, and a host may
    // restore on a thread with a small stack; a saved state is two levels deep.
    constexpr int maximumNesting = 1000;

    struct Reading
    {
        XML_Parser parser;
        const char* text;
        int depth = 0;
    };

    Reading& readingOf (void* userData)    { return *static_cast<Reading*> (userData); }

    void refuse (Reading& reading)         { XML_StopParser (reading.parser, XML_FALSE); }

    // The framework's reader takes at most 12 decimal or 8 hexadecimal digits of a
    // character reference and reads the rest as text. An attribute holding a longer
    // one (leading zeros keep it well-formed) would restore as other characters, some
    // of which the next save writes as references that XML forbids.
    bool holdsLongReference (std::string_view tag)
    {
        for (auto start = tag.find ("&#"); start != std::string_view::npos; start = tag.find ("&#", start + 2))
        {
            const auto isHex = tag.substr (start + 2, 1) == "x";
            const auto digits = tag.find (';', start) - start - (isHex ? 3 : 2);

            if (digits > (isHex ? 8u : 12u))
                return true;
        }

        return false;
    }

    void XMLCALL elementStarted (void* userData, const XML_Char*, const XML_Char**)
    {
        auto& reading = readingOf (userData);
        const std::string_view tag (reading.text + XML_GetCurrentByteIndex (reading.parser),
                                    (size_t) XML_GetCurrentByteCount (reading.parser));

        if (++reading.depth > maximumNesting || holdsLongReference (tag))
            refuse (reading);
    }

    void XMLCALL elementEnded (void* userData, const XML_Char*)
    {
        --readingOf (userData).depth;
    }

    // Inside an element, an instruction followed by text sends the framework's reader
    // round in an endless loop.
    void XMLCALL instructionFound (void* userData, const XML_Char*, const XML_Char*)
    {
        auto& reading = readingOf (userData);

        if (reading.depth > 0)
            refuse (reading);
    }

    // The framework's reader expands the entities a DTD declares recursively and
    // without limit, so no DTD reaches it.
    void XMLCALL doctypeStarted (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        refuse (readingOf (userData));
    }

    bool isSafeToRead (const char* text, int numBytes)
    {
        // UTF-8 whatever the declaration says: that's how the framework reads the text.
        const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)>
            parser { XML_ParserCreate ("UTF-8"), XML_ParserFree };

        if (parser == nullptr)
            return false;

        Reading reading { parser.get(), text };
        XML_SetUserData (parser.get(), &reading);
        XML_SetElementHandler (parser.get(), elementStarted, elementEnded);
        XML_SetProcessingInstructionHandler (parser.get(), instructionFound);
        XML_SetStartDoctypeDeclHandler (parser.get(), doctypeStarted);

        return XML_Parse (parser.get(), text, numBytes, XML_TRUE) == XML_STATUS_OK;
    }
}

std::optional<juce::String> StateText::safeXmlText (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 xmlStateMagic = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != xmlStateMagic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto numBytes = (int) (std::find (text, text + juce::jmin (sizeInBytes - 8, length), '\0') - text);

    if (! isSafeToRead (text, numBytes))
        return {};

    return juce::String::fromUTF8 (text, numBytes);
}
