#include "StateText.h"
#include "ParameterIDs.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace
{
    const juce::String* const parameterIDs[] { &ParameterIDs::toy, &ParameterIDs::bit, &ParameterIDs::filter,
                                               &ParameterIDs::input, &ParameterIDs::mix, &ParameterIDs::output };

    constexpr auto numParameters = std::size (parameterIDs);

    // The longest number the framework writes for a value: a sign, "0." and 20 decimals.
    constexpr std::size_t longestNumberText = 24;

    constexpr std::string_view declaration { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " };

    //==========================================================================
    // Bytes the framework's writer gives one character of an attribute value:
    // printable ASCII as it is, but for the four it names and the two it writes
    // as references, like everything else.
    std::size_t writtenSizeOf (juce::juce_wchar c)
    {
        switch (c)
        {
            case '&':   return 5;
            case '"':   return 6;
            case '<':
            case '>':   return 4;
            case '^':
            case '`':   return 5;
            default:    break;
        }

        if (c >= 0x20 && c < 0x7f)
            return 1;

        std::size_t digits = 1;

        for (auto n = (juce::uint32) c; n >= 10; n /= 10)
            ++digits;

        return digits + 3;
    }

    std::size_t writtenSizeOf (const char* value)
    {
        std::size_t size = 0;

        for (juce::CharPointer_UTF8 t (value); ! t.isEmpty();)
            size += writtenSizeOf (t.getAndAdvance());

        return size;
    }

    // Expat hands over attribute values with their tabs and line breaks turned into
    // spaces, and the framework keeps them as they are: the two would read different
    // values. The plug-in writes them as references, which both read alike.
    bool holdsRawWhitespaceInValues (std::string_view tag)
    {
        char quote = 0;

        for (auto c : tag)
        {
            if (quote == 0)
                quote = (c == '"' || c == '\'') ? c : 0;
            else if (c == quote)
                quote = 0;
            else if (c == '\t' || c == '\n' || c == '\r')
                return true;
        }

        return false;
    }

    // The framework's reader takes at most 12 decimal or 8 hexadecimal digits of a
    // character reference (leading zeros keep a longer one well-formed) and reads the
    // rest as text: an attribute would restore as other characters, some of which the
    // next save writes as references that XML forbids. Its error for it also clears
    // any error before it, so that a text it misread passes as read. Looked for
    // anywhere in the text, content included.
    bool holdsLongReference (std::string_view text)
    {
        for (auto start = text.find ("&#"); start != std::string_view::npos; start = text.find ("&#", start + 2))
        {
            const auto isHex = text.substr (start + 2, 1) == "x";
            const auto first = start + (isHex ? 3 : 2);
            const auto isDigit = [isHex] (char c)
            {
                return isHex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c) >= 0
                             : juce::CharacterFunctions::isDigit (c);
            };

            auto end = first;

            while (end < text.size() && isDigit (text[end]))
                ++end;

            if (end - first > (isHex ? 8u : 12u))
                return true;
        }

        return false;
    }

    // The framework's reader ends a name at a character outside ASCII that isn't a
    // letter or digit to the process's locale, and reads on as if the element had
    // ended there. The plug-in's names are ASCII.
    bool isAscii (const char* name)
    {
        for (; *name != 0; ++name)
            if ((unsigned char) *name >= 0x80)
                return false;

        return true;
    }

    int parameterNamedBy (const char* id)
    {
        for (size_t i = 0; i < numParameters; ++i)
            if (std::strcmp (parameterIDs[i]->toRawUTF8(), id) == 0)
                return (int) i;

        return -1;
    }

    //==========================================================================
    // What the text adds up to so far, taken as the restore will leave the tree:
    // written again on one line, without comments, text or instructions, each
    // element of the root that names a parameter holding a number as its "value",
    // and an element added for every parameter no such element names.
    struct Reading
    {
        struct OpenElement
        {
            std::size_t nameLength;
            bool hasChildren;
        };

        Reading (XML_Parser p, const char* t) : parser (p), text (t)    { open.reserve (StateText::maximumNesting + 1); }

        XML_Parser parser;
        const char* text;
        std::vector<OpenElement> open;
        std::unordered_set<std::string> names { "PARAM", "id", "value" };   // the restore may add these
        std::array<bool, numParameters> named {};
        std::size_t writtenSize = declaration.size();
        int elements = 0, totalDepth = 0;
    };

    Reading& readingOf (void* userData)    { return *static_cast<Reading*> (userData); }

    void refuse (Reading& reading)         { XML_StopParser (reading.parser, XML_FALSE); }

    void XMLCALL elementStarted (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& reading = readingOf (userData);
        const std::string_view tag (reading.text + XML_GetCurrentByteIndex (reading.parser),
                                    (size_t) XML_GetCurrentByteCount (reading.parser));
        const auto depth = (int) reading.open.size() + 1;
        const auto nameLength = std::strlen (name);
        auto& size = reading.writtenSize;

        // "<", the name and "/>", until a child comes. The root always gets children:
        // the parameters' elements.
        size += nameLength + 3;

        if (depth == 1)
            size += nameLength + 2;
        else if (auto& parent = reading.open.back(); ! parent.hasChildren)
        {
            parent.hasChildren = true;
            size += parent.nameLength + 2;
        }

        reading.open.push_back ({ nameLength, depth == 1 });
        reading.names.insert (name);

        int numAttributes = 0, parameter = -1;
        std::size_t valueSize = 0;
        bool hasValue = false, hasBinary = false, allNamesAscii = isAscii (name);

        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            const auto attributeSize = writtenSizeOf (attribute[1]);
            size += std::strlen (attribute[0]) + attributeSize + 4;
            reading.names.insert (attribute[0]);

            // The framework's tree reads an attribute named "base64:NAME" as binary
            // data called NAME: it allocates and clears as many bytes as the number
            // before the value's dot says, before decoding anything, writes them back
            // on every save, and NAME may clash with a plain attribute. The plug-in
            // writes none.
            hasBinary = hasBinary || std::strncmp (attribute[0], "base64:", 7) == 0;
            allNamesAscii = allNamesAscii && isAscii (attribute[0]);
            ++numAttributes;

            if (std::strcmp (attribute[0], "id") == 0 && depth == 2)
                parameter = parameterNamedBy (attribute[1]);
            else if (std::strcmp (attribute[0], "value") == 0)
            {
                hasValue = true;
                valueSize = attributeSize;
            }
        }

        // The restore writes the parameter's number into "value", adding it if need be.
        if (parameter >= 0)
        {
            reading.named[(size_t) parameter] = true;

            if (hasValue)
            {
                size += longestNumberText - std::min (valueSize, longestNumberText);
            }
            else
            {
                size += std::strlen (" value=\"\"") + longestNumberText;
                ++numAttributes;
            }
        }

        reading.totalDepth += depth;

        if (depth > StateText::maximumNesting || ++reading.elements > StateText::maximumElements
            || reading.totalDepth > StateText::maximumTotalDepth
            || numAttributes > StateText::maximumAttributes || (int) reading.names.size() > StateText::maximumNames
            || size > StateText::maximumTextSize || hasBinary || ! allNamesAscii || holdsRawWhitespaceInValues (tag))
            refuse (reading);
    }

    void XMLCALL elementEnded (void* userData, const XML_Char*)
    {
        readingOf (userData).open.pop_back();
    }

    // Inside an element, an instruction followed by text sends the framework's reader
    // round in an endless loop.
    void XMLCALL instructionFound (void* userData, const XML_Char*, const XML_Char*)
    {
        auto& reading = readingOf (userData);

        if (! reading.open.empty())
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
        const std::string_view whole (text, (std::size_t) numBytes);

        // The framework's reader doesn't skip a byte order mark, and finds no element after one.
        if (whole.substr (0, 3) == "\xEF\xBB\xBF" || holdsLongReference (whole))
            return false;

        // UTF-8 whatever the declaration says: that's how the framework reads the text.
        const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)>
            parser { XML_ParserCreate ("UTF-8"), XML_ParserFree };

        if (parser == nullptr)
            return false;

        Reading reading (parser.get(), text);
        XML_SetUserData (parser.get(), &reading);
        XML_SetElementHandler (parser.get(), elementStarted, elementEnded);
        XML_SetProcessingInstructionHandler (parser.get(), instructionFound);
        XML_SetStartDoctypeDeclHandler (parser.get(), doctypeStarted);

        if (XML_Parse (parser.get(), text, numBytes, XML_TRUE) != XML_STATUS_OK)
            return false;

        // The restore adds an element to the root for each parameter that no element names.
        for (size_t i = 0; i < numParameters; ++i)
        {
            if (! reading.named[i])
            {
                ++reading.elements;
                reading.totalDepth += 2;
                reading.writtenSize += std::strlen ("<PARAM id=\"\" value=\"\"/>")
                                     + (size_t) parameterIDs[i]->getNumBytesAsUTF8() + longestNumberText;
            }
        }

        return reading.elements <= StateText::maximumElements && reading.totalDepth <= StateText::maximumTotalDepth
            && reading.writtenSize <= StateText::maximumTextSize;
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

    // The text ends at a zero byte; only as far as the limit is looked at.
    const auto* text = static_cast<const char*> (data) + 8;
    const auto available = (std::size_t) juce::jmin (sizeInBytes - 8, length);
    const auto* end = std::find (text, text + std::min (available, maximumTextSize + 1), '\0');
    const auto numBytes = (std::size_t) (end - text);

    if (numBytes > maximumTextSize || ! isSafeToRead (text, (int) numBytes))
        return {};

    return juce::String::fromUTF8 (text, (int) numBytes);
}
