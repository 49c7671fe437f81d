#pragma once

// Saved state blobs written by hand, so that the tests and the benchmarks don't
// lean on the code under test: the envelope, the parameters' elements, and the
// shapes that reach each of the restore guard's limits.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CraftedStates
{
inline const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

inline std::vector<char> envelope (const std::string& text, std::optional<std::uint32_t> lengthField = {})
{
    const auto length = lengthField.value_or ((std::uint32_t) text.size());
    std::vector<char> bytes { 0x56, 0x43, 0x32, 0x21 };

    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back ((char) ((length >> shift) & 0xff));

    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back (0);
    return bytes;
}

// A blob whose text is the declaration followed by the given root element.
inline std::vector<char> blob (const std::string& root)    { return envelope (declaration + root); }

inline std::string repeated (const std::string& text, std::size_t times)
{
    std::string s;
    s.reserve (text.size() * times);

    for (std::size_t i = 0; i < times; ++i)
        s += text;

    return s;
}

inline std::string param (const std::string& id, const std::string& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

inline std::string allSix (const std::string& value)
{
    std::string s;

    for (auto* id : { "param_toy", "param_bit", "param_filter", "input", "mix", "output" })
        s += param (id, value);

    return s;
}

// All six parameters away from their defaults, each written with more digits than
// any number the plug-in writes, so that a save writes them back as they are.
inline std::string sixLongValues()
{
    const auto padded = [] (const std::string& number) { return number + "." + std::string (30, '0'); };

    return param ("param_toy", padded ("20")) + param ("param_bit", padded ("20")) + param ("param_filter", padded ("1000"))
         + param ("input", padded ("6")) + param ("mix", padded ("20")) + param ("output", padded ("-6"));
}

// All six parameters at values as a user sets them: Toy 30, Bit 40, Filter 2000,
// Input 3, Mix 50 and Output -3.
inline std::string sixPlainValues()
{
    return param ("param_toy", "30") + param ("param_bit", "40") + param ("param_filter", "2000")
         + param ("input", "3") + param ("mix", "50") + param ("output", "-3");
}

// A blob with the six long values above, then the given elements.
inline std::vector<char> withSix (const std::string& more)
{
    return blob ("<PARAMETERS>" + sixLongValues() + more + "</PARAMETERS>");
}

// `depth` elements inside each other.
inline std::string nested (std::size_t depth)    { return repeated ("<a>", depth) + repeated ("</a>", depth); }

// The root, the six values above, a chain of `chain` elements inside each other
// with leaves at its bottom, and elements beside the parameters' elements: their
// depths (the root's is 1) add up to `totalDepth`.
inline std::vector<char> depthsAddingUpTo (std::size_t totalDepth, std::size_t chain)
{
    const auto leafDepth = chain + 2;
    auto rest = totalDepth - 1 - 6 * 2 - (leafDepth * (leafDepth - 1) / 2 - 1);
    const auto leaves = rest / leafDepth - 1;
    rest -= leaves * leafDepth;

    // Two deep and then one deep, for an odd remainder.
    std::string beside;

    if (rest % 2 != 0)
    {
        beside = "<f><g/></f>";
        rest -= 5;
    }

    beside += repeated ("<f/>", rest / 2);

    return withSix (repeated ("<a>", chain) + repeated ("<b/>", leaves) + repeated ("</a>", chain) + beside);
}

// `count` empty attributes named a0, a1 and so on, each after a space.
inline std::string attributes (std::size_t count)
{
    std::string s;

    for (std::size_t i = 0; i < count; ++i)
        s += " a" + std::to_string (i) + "=\"\"";

    return s;
}

// `count` empty elements with names of their own: n0, n1 and so on.
inline std::string distinctElements (std::size_t count)
{
    std::string s;

    for (std::size_t i = 0; i < count; ++i)
        s += "<n" + std::to_string (i) + "/>";

    return s;
}

// The whole text of a state with the given parameters' elements (the six values
// above unless given) and one more element whose attribute holds copies of `unit`,
// topped up with plain letters to `writtenSize` bytes as the plug-in would write
// it as it stands; `unitWrittenSize` is what the plug-in writes for one unit.
inline std::string textWrittenAs (std::size_t writtenSize, const std::string& unit, std::size_t unitWrittenSize,
                                  const std::string& parameters = sixLongValues())
{
    const auto start = declaration + "<PARAMETERS>" + parameters + "<x a=\"";
    const std::string end = "\"/></PARAMETERS>";
    const auto room = writtenSize - start.size() - end.size();
    const auto count = room / unitWrittenSize;

    return start + repeated (unit, count) + std::string (room - count * unitWrittenSize, 'a') + end;
}

// States in which the framework's XML reader, tree or writer took seconds, on the
// restore or on every save after it, aborted the host or lost a setting, each with
// its name.
inline std::vector<std::pair<std::string, std::vector<char>>> costlyStates()
{
    const auto onRoot = [] (const std::string& rootAttributes)
    {
        return blob ("<PARAMETERS" + rootAttributes + ">" + param ("param_toy", "12") + "</PARAMETERS>");
    };

    // The tree reads "base64:NAME" as binary data of the size before the dot.
    const auto binary = [] (const std::string& size)    { return "<x base64:a=\"" + size + ".\"/>"; };
    const auto allButMix = param ("param_toy", "20") + param ("param_bit", "20") + param ("param_filter", "1000")
                         + param ("input", "6") + param ("output", "-6");

    // The framework's reader ends the name at the middle dot (U+00B7) in any locale,
    // and the error for the long reference after it clears that one's: the root
    // closes at </x·y>, and what lies inside the element rises to the root.
    const auto misread = [] (const std::string& inside, const std::string& after)
    {
        return blob ("<PARAMETERS><x\xC2\xB7y>" + inside + "&#0000000000065;</x\xC2\xB7y>" + after + "</PARAMETERS>");
    };

    return {
        { "40,000 empty attributes on the root", onRoot (attributes (40000)) },
        { "80,000 empty attributes on the root", onRoot (attributes (80000)) },
        { "1,000,000 references in one attribute", onRoot (" a=\"" + repeated ("&amp;", 1000000) + "\"") },
        { "2,000,000 references in one attribute", onRoot (" a=\"" + repeated ("&amp;", 2000000) + "\"") },
        { "200,000 distinct element names",
          blob ("<PARAMETERS>" + distinctElements (200000) + param ("param_toy", "12") + "</PARAMETERS>") },
        { "a 100 MB attribute value", onRoot (" a=\"" + std::string (100000000, 'x') + "\"") },
        { "binary data of size -1", envelope ("<PARAMETERS>" + binary ("-1") + "</PARAMETERS>") },
        { "100,000,000 bytes of binary data", blob ("<PARAMETERS>" + param ("param_toy", "25") + binary ("100000000") + "</PARAMETERS>") },
        { "2,147,483,647 bytes of binary data", blob ("<PARAMETERS>" + param ("param_toy", "25") + binary ("2147483647") + "</PARAMETERS>") },
        { "binary data that takes the save past the size limit",
          blob ("<PARAMETERS>" + param ("mix", "25") + binary ("50000") + "</PARAMETERS>") },
        { "a binary value beside a plain one",
          blob ("<PARAMETERS><PARAM id=\"param_bit\" base64:value=\"0.\" value=\"30\"/></PARAMETERS>") },
        { "a binary id beside one naming Mix, at the element limit",
          blob ("<PARAMETERS>" + allButMix + "<PARAM base64:id=\"0.\" id=\"mix\"/>" + repeated ("<a/>", 4089) + "</PARAMETERS>") },
        { "a name read short, then a long reference: every parameter to its default", misread ("", sixPlainValues()) },
        { "elements three deep read as the root's, to a save too large to restore",
          misread (repeated ("<a id=\"mix\"/>", 1499) + "<a id=\"mix\" value=\"33\"/><b id=\"input\" value=\"-12\"/>", "") },
    };
}
}
