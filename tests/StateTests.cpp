/*
 * Tests how the processor saves and restores its state blob. A blob is an 8-byte header, holding a
 * magic word and the text length in little-endian, then XML text, then a zero byte. Most cases
 * restore a crafted blob into a processor holding `before`, so a refused blob shows as unchanged
 * values. The test then checks the six values and the mirrors, checks that the next save passes
 * StateText::safeXmlText, and checks that the save restores to the same values in a fresh
 * instance. Further tests cover the StateText limits, host locales, a 64 KB thread stack, random
 * round trips, and the exact text written after a restore.
 */
#include "TestAccess.h"
#include "ParameterIDs.h"
#include "StateText.h"
#include "CraftedStates.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <array>
#include <clocale>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined (__SANITIZE_ADDRESS__)
 // GCC announces AddressSanitizer with __SANITIZE_ADDRESS__, and Clang announces it through
 // __has_feature. Either one sets the flag that enlarges the thread stack in the 64 KB test.
 #define TRINDLE_ADDRESS_SANITIZER 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
  #define TRINDLE_ADDRESS_SANITIZER 1
 #endif
#endif

#ifndef TRINDLE_ADDRESS_SANITIZER
 // Defining it as 0 otherwise lets it appear directly in a constexpr expression.
 #define TRINDLE_ADDRESS_SANITIZER 0
#endif

namespace
{
using namespace CraftedStates;
using Values = std::array<float, 6>;   // Toy, Bit, Filter, Input, Mix, Output

// This is the text a new instance saves. The elements come in ID order, and each value is written
// with one decimal place. The first test pins its length at 272 characters.
const std::string defaultText = declaration
    + "<PARAMETERS><PARAM id=\"input\" value=\"0.0\"/><PARAM id=\"mix\" value=\"100.0\"/>"
      "<PARAM id=\"output\" value=\"0.0\"/><PARAM id=\"param_bit\" value=\"100.0\"/>"
      "<PARAM id=\"param_filter\" value=\"18000.0\"/><PARAM id=\"param_toy\" value=\"0.0\"/></PARAMETERS>";

// These are in the same order as Values. Each entry is within the range implied by `tops` and
// `bottoms` below.
const Values defaults { 0.0f, 100.0f, 18000.0f, 0.0f, 100.0f, 0.0f };

// Values a test processor holds before a restore, so that "unchanged" and
// "back to the default" can be told apart.
const Values before { 50.0f, 50.0f, 1000.0f, 6.0f, 50.0f, -6.0f };

// What sixLongValues() sets.
const Values longValues { 20.0f, 20.0f, 1000.0f, 6.0f, 20.0f, -6.0f };

std::unique_ptr<QhTrindleAudioProcessor> makeProcessor()
{
    return std::unique_ptr<QhTrindleAudioProcessor> (
        static_cast<QhTrindleAudioProcessor*> (createPluginFilter()));
}

// This relies on allParameterIDs listing the IDs in the same order as Values, because index i of
// one is paired with index i of the other.
std::unique_ptr<QhTrindleAudioProcessor> makeProcessorAt (const Values& values)
{
    auto p = makeProcessor();

    for (size_t i = 0; i < 6; ++i)
        setParameter (*p, allParameterIDs[i], values[i]);

    return p;
}

Values valuesOf (QhTrindleAudioProcessor& p)
{
    Values v {};

    for (size_t i = 0; i < 6; ++i)
        v[i] = parameterValue (p, allParameterIDs[i]);

    return v;
}

void restore (QhTrindleAudioProcessor& p, const std::vector<char>& bytes)
{
    // The vector's size is passed as an int length. An empty vector passes a length of 0.
    p.setStateInformation (bytes.data(), (int) bytes.size());
}

juce::MemoryBlock save (QhTrindleAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// The XML text of a saved blob, after checking its envelope.
std::string savedText (QhTrindleAudioProcessor& p)
{
    // The block must be the header, then the text, then one zero byte. The length field in bytes 4
    // to 7 is the total size less 9. For example, the default save is 281 bytes, so its field
    // reads 272.
    const auto block = save (p);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    EXPECT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // This returns only the characters between the header and the final zero byte.
    return std::string (reinterpret_cast<const char*> (bytes) + 8, block.getSize() - 9);
}

void expectValues (QhTrindleAudioProcessor& p, const Values& expected, const std::string& label)
{
    // Each value is compared within float tolerance and labelled with its ID. The mirrors, though,
    // must equal the stored values exactly.
    const auto actual = valuesOf (p);

    for (size_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ (actual[i], expected[i]) << label << ": " << allParameterIDs[i];

    // The mirrors, and so the audio path, follow the restored values.
    EXPECT_EQ (TestAccess::mirrors (p), actual) << label;
}

// name labels failures, bytes is the blob as restored, and expected holds the six values in Values
// order that the restore must leave.
struct Case
{
    std::string name;
    std::vector<char> bytes;
    Values expected;
};

// Restores each blob into a processor holding `before`. Whatever it then saves is
// accepted again and restores to the same values.
void expectRestores (const std::vector<Case>& cases)
{
    // `before` differs from the defaults in every parameter. A refused blob therefore leaves
    // `before`, while an accepted blob resets any parameter it doesn't name. The save that
    // follows, even after a refusal, must pass StateText::safeXmlText and restore to the same
    // values in a fresh instance.
    for (const auto& c : cases)
    {
        auto p = makeProcessorAt (before);
        restore (*p, c.bytes);
        expectValues (*p, c.expected, c.name);

        const auto saved = save (*p);
        EXPECT_TRUE (StateText::safeXmlText (saved.getData(), (int) saved.getSize()).has_value()) << c.name;

        auto again = makeProcessor();
        again->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (valuesOf (*again), valuesOf (*p)) << c.name;
    }
}
}

//==============================================================================
TEST (SavedState, NewInstanceSavesTheDefaultBlobByteForByte)
{
    auto p = makeProcessor();
    const auto block = save (*p);

    // The 281 bytes are the 8-byte header, the 272 characters of text and the final zero byte.
    ASSERT_EQ (defaultText.size(), 272u);
    ASSERT_EQ (block.getSize(), 281u);

    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    // The first four bytes are the magic that savedText checks. The next four hold 272 in
    // little-endian form (0x10 + 0x01 × 256).
    const unsigned char header[] = { 0x56, 0x43, 0x32, 0x21, 0x10, 0x01, 0x00, 0x00 };

    EXPECT_EQ (std::vector<unsigned char> (bytes, bytes + 8), std::vector<unsigned char> (header, header + 8));
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes) + 8, 272), defaultText);
    EXPECT_EQ (bytes[280], 0);

    // The whole previous content of the block goes.
    juce::MemoryBlock reused (4096, true);
    // Saving into a zero-filled 4096-byte block must leave exactly the 281 default bytes. The save
    // therefore replaces the block's contents rather than appending to them or overwriting only
    // their start.
    p->getStateInformation (reused);
    EXPECT_EQ (reused, block);
}

TEST (SavedState, RoundTripIsIdenticalAndAnEqualStateNotifiesNobody)
{
    // Every value here differs from its default, so the round trip can't pass by falling back on
    // the defaults.
    auto a = makeProcessorAt ({ 12.3f, 7.8f, 234.0f, -0.1f, 50.5f, 24.0f });
    const auto first = save (*a);

    auto b = makeProcessor();
    b->setStateInformation (first.getData(), (int) first.getSize());
    // Restoring a saved blob and saving again gives back the same bytes.
    EXPECT_EQ (save (*b), first);
    EXPECT_EQ (valuesOf (*b), valuesOf (*a));

    struct Counter final : juce::AudioProcessorValueTreeState::Listener
    {
        int calls = 0;
        void parameterChanged (const juce::String&, float) override    { ++calls; }
    } counter;

    // These listeners are attached only after b already holds `first`, so only the second restore
    // can reach them.
    auto& state = TestAccess::parameters (*b);

    for (auto& id : allParameterIDs)
        state.addParameterListener (id, &counter);

    // Restoring a state equal to the current one must fire no parameter listener, so unchanged
    // values are not announced again.
    b->setStateInformation (first.getData(), (int) first.getSize());
    EXPECT_EQ (counter.calls, 0);

    // The listeners are removed before `counter`, which was declared after b, is destroyed, so b
    // never keeps a pointer to it.
    for (auto& id : allParameterIDs)
        state.removeParameterListener (id, &counter);
}

// Each blob is restored into a processor holding `before`.
TEST (SavedState, RestoredValues)
{
    const Values unchanged = before;
    // Text that holds no number reads as 0, which is then clamped into each range. Bit rises to
    // its bottom of 5 and Filter to its bottom of 100. The other four keep 0 because it lies
    // inside their ranges.
    const Values lowestForText { 0.0f, 5.0f, 100.0f, 0.0f, 0.0f, 0.0f };
    // `tops` and `bottoms` give the ranges: Toy and Mix 0 to 100, Bit 5 to 100, Filter 100 to
    // 18000, Input and Output -24 to 24.
    const Values tops { 100.0f, 100.0f, 18000.0f, 24.0f, 100.0f, 24.0f };
    const Values bottoms { 0.0f, 5.0f, 100.0f, -24.0f, 0.0f, -24.0f };

    // Toy's 12.34 restores as 12.3, and Input's 30 is clamped to 24. The four parameters not named
    // fall back to their defaults.
    const auto some = param ("param_toy", "12.34") + param ("input", "30");
    const auto full = allSix ("20");
    auto withTrailer = blob ("<PARAMETERS>" + full + "</PARAMETERS>");
    // These bytes follow the zero byte that ends the text, so the restore must ignore them.
    withTrailer.insert (withTrailer.end(), { 0, 0, 0, 0, 'J', 'U', 'C', 'E', '<', '&' });

    const auto complete = declaration + "<PARAMETERS>" + full + "</PARAMETERS>";
    auto wrongMagic = blob ("<PARAMETERS>" + full + "</PARAMETERS>");
    wrongMagic[0] = 0x57;

    // The cases up to "no declaration" restore, and every case after it must leave `before`. In
    // the accepted cases, 20 restores as 100 for Filter because of its bottom. A length field
    // longer than the block reads only as far as the data. Exponents beyond int's or double's
    // range clamp to the range ends, or, when negative, read as the lowest text value.
    expectRestores ({
        { "every element", blob ("<PARAMETERS>" + full + "</PARAMETERS>"), { 20, 20, 100, 20, 20, 20 } },
        { "root tag in any letter case", blob ("<parameters>" + full + "</parameters>"), { 20, 20, 100, 20, 20, 20 } },
        { "no elements: all defaults", blob ("<PARAMETERS/>"), defaults },
        { "snapped and clamped, the rest defaults", blob ("<PARAMETERS>" + some + "</PARAMETERS>"),
          { 12.3f, 100, 18000, 24, 100, 0 } },
        { "text without a number", blob ("<PARAMETERS>" + allSix ("abc") + "</PARAMETERS>"), lowestForText },
        { "leading number, then anything", blob ("<PARAMETERS>" + param ("mix", " 42.5 %") + "</PARAMETERS>"),
          { 0, 100, 18000, 0, 42.5f, 0 } },
        { "ids are case-sensitive", blob ("<PARAMETERS>" + param ("Param_Toy", "70") + "</PARAMETERS>"), defaults },
        { "any tag binds by id", blob ("<PARAMETERS><Other id=\"mix\" value=\"30\"/></PARAMETERS>"),
          { 0, 100, 18000, 0, 30, 0 } },
        { "no value: the default", blob ("<PARAMETERS><PARAM id=\"mix\"/>" + param ("param_toy", "5") + "</PARAMETERS>"),
          { 5, 100, 18000, 0, 100, 0 } },
        { "the last duplicate wins", blob ("<PARAMETERS>" + param ("mix", "10") + param ("mix", "20") + "</PARAMETERS>"),
          { 0, 100, 18000, 0, 20, 0 } },
        { "infinities clamp", blob ("<PARAMETERS>" + allSix ("inf") + "</PARAMETERS>"), tops },
        { "negative infinities clamp", blob ("<PARAMETERS>" + allSix ("-Infinity") + "</PARAMETERS>"), bottoms },
        { "beyond float range clamps", blob ("<PARAMETERS>" + allSix ("1e39") + "</PARAMETERS>"), tops },
        { "beyond double range clamps", blob ("<PARAMETERS>" + allSix ("-1e400") + "</PARAMETERS>"), bottoms },
        { "an exponent past int's range", blob ("<PARAMETERS>" + allSix ("1e4294967297") + "</PARAMETERS>"), tops },
        { "a negative exponent past int's range", blob ("<PARAMETERS>" + allSix ("1e-4294967295") + "</PARAMETERS>"),
          lowestForText },
        { "an exponent of twenty digits", blob ("<PARAMETERS>" + allSix ("1e99999999999999999999") + "</PARAMETERS>"), tops },
        { "a negative number with an exponent past int's range",
          blob ("<PARAMETERS>" + allSix ("-1e4294967297") + "</PARAMETERS>"), bottoms },
        { "an exponent past double's range", blob ("<PARAMETERS>" + allSix ("1e400") + "</PARAMETERS>"), tops },
        { "a negative exponent past double's range", blob ("<PARAMETERS>" + allSix ("1e-400") + "</PARAMETERS>"),
          lowestForText },
        { "a small exponent", blob ("<PARAMETERS>" + allSix ("1e1") + "</PARAMETERS>"), { 10, 10, 100, 10, 10, 10 } },
        { "nan reads as no number", blob ("<PARAMETERS>" + allSix ("nan") + "</PARAMETERS>"), lowestForText },
        { "signed nan in any case", blob ("<PARAMETERS>" + allSix (" -NaN(1)") + "</PARAMETERS>"), lowestForText },
        { "length field beyond the data", envelope (complete, 100000), { 20, 20, 100, 20, 20, 20 } },
        { "bytes after the text are ignored", withTrailer, { 20, 20, 100, 20, 20, 20 } },
        { "text ends at a zero byte", envelope (complete + std::string (1, '\0') + "<junk", (juce::uint32) complete.size() + 6),
          { 20, 20, 100, 20, 20, 20 } },
        { "foreign nesting kept", blob ("<PARAMETERS>" + nested (40) + param ("mix", "1") + "</PARAMETERS>"),
          { 0, 100, 18000, 0, 1, 0 } },
        { "nesting as deep as allowed",
          blob ("<PARAMETERS>" + nested ((size_t) StateText::maximumNesting - 1) + param ("mix", "1") + "</PARAMETERS>"),
          { 0, 100, 18000, 0, 1, 0 } },
        { "1001 siblings and a parameter", blob ("<PARAMETERS>" + repeated ("<a><b/></a>", 1001) + param ("mix", "2") + "</PARAMETERS>"),
          { 0, 100, 18000, 0, 2, 0 } },
        { "?> and < in attribute values",
          blob ("<PARAMETERS note=\"a?>b\">" + full + "<x n='&lt;?x?>' m=\"?>\"/></PARAMETERS>"), { 20, 20, 100, 20, 20, 20 } },
        { "?> and < in comments", blob ("<PARAMETERS><!-- <?x?> -->" + full + "<!-- a < b ?> c --> </PARAMETERS>"),
          { 20, 20, 100, 20, 20, 20 } },
        { "instructions and comments around the root",
          envelope (declaration + "<?x a?> <!-- c --><PARAMETERS>" + full + "</PARAMETERS><?y?> <!-- d -->"),
          { 20, 20, 100, 20, 20, 20 } },
        { "a CDATA section and text", blob ("<PARAMETERS>text<![CDATA[<?x?>]]>" + full + "</PARAMETERS>"),
          { 20, 20, 100, 20, 20, 20 } },
        { "no declaration", envelope ("<PARAMETERS>" + full + "</PARAMETERS>"), { 20, 20, 100, 20, 20, 20 } },

        { "8 bytes", std::vector<char> (wrongMagic.begin(), wrongMagic.begin() + 8), unchanged },
        { "exactly 8 bytes of a good header", std::vector<char> (withTrailer.begin(), withTrailer.begin() + 8), unchanged },
        { "wrong magic", wrongMagic, unchanged },
        { "length field 0", envelope (complete, 0), unchanged },
        { "length field with the top bit set", envelope (complete, 0x80000010u), unchanged },
        { "other root tag", blob ("<STATE>" + full + "</STATE>"), unchanged },
        { "not well-formed", blob ("<PARAMETERS>" + full), unchanged },
        { "text cut by the length field", envelope (complete, (juce::uint32) complete.size() - 20), unchanged },
        { "a repeated attribute", blob ("<PARAMETERS>" + full + "<PARAM id=\"mix\" value=\"7\" value=\"9\"/></PARAMETERS>"),
          unchanged },
        { "text that isn't UTF-8", blob ("<PARAMETERS><x a=\"\xC3(\"/>" + full + "</PARAMETERS>"), unchanged },
        { "UTF-8 for a surrogate", blob ("<PARAMETERS><x a=\"\xED\xA0\x80\"/>" + full + "</PARAMETERS>"), unchanged },
        { "a character XML forbids", blob ("<PARAMETERS><x a=\"\xEF\xBF\xBE\"/>" + full + "</PARAMETERS>"), unchanged },
        { "text that isn't UTF-8 in a comment", blob ("<PARAMETERS><!-- \xFF -->" + full + "</PARAMETERS>"), unchanged },
        { "another encoding declared", envelope ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?> <PARAMETERS a=\"\xE9\">"
                                                 + full + "</PARAMETERS>"), unchanged },
        { "empty text", envelope ("", 1), unchanged },
        { "mismatched end tag", blob ("<PARAMETERS>" + full + "</PARAMETER>"), unchanged },
        { "junk after the root", blob ("<PARAMETERS>" + full + "</PARAMETERS>junk"), unchanged },
        { "a second root", blob ("<PARAMETERS>" + full + "</PARAMETERS><PARAMETERS/>"), unchanged },
        { "an undefined entity", blob ("<PARAMETERS note=\"&nbsp;\">" + full + "</PARAMETERS>"), unchanged },
        { "an attribute value without quotes", blob ("<PARAMETERS><x a=b/>" + full + "</PARAMETERS>"), unchanged },
        { "a reference to a character XML forbids", blob ("<PARAMETERS note=\"&#1;\">" + full + "</PARAMETERS>"), unchanged },
        { "a decimal reference longer than the framework reads",
          blob ("<PARAMETERS note=\"&#0000000000010;\">" + full + "</PARAMETERS>"), unchanged },
        { "a hexadecimal reference longer than the framework reads",
          blob ("<PARAMETERS>" + full + "<x note=\"&#x0000D8000;\"/></PARAMETERS>"), unchanged },
        { "a long reference in text", blob ("<PARAMETERS>" + full + "<x>&#x000000041;</x></PARAMETERS>"), unchanged },
        { "a name outside ASCII", blob ("<PARAMETERS><x\xC2\xB7y/>" + full + "</PARAMETERS>"), unchanged },
        { "an attribute name outside ASCII", blob ("<PARAMETERS>" + full + "<x \xC3\xA9=\"1\"/></PARAMETERS>"), unchanged },
        { "a tab as it is in an attribute value", blob ("<PARAMETERS note=\"a\tb\">" + full + "</PARAMETERS>"), unchanged },
        { "line breaks as they are in an attribute value",
          blob ("<PARAMETERS>" + full + "<x note='a\r\nb'/></PARAMETERS>"), unchanged },
        { "a byte order mark", envelope ("\xEF\xBB\xBF" + declaration + "<PARAMETERS>" + full + "</PARAMETERS>"), unchanged },
        { "a document type declaration", envelope ("<!DOCTYPE PARAMETERS><PARAMETERS>" + full + "</PARAMETERS>"), unchanged },
        { "nesting a level deeper",
          blob ("<PARAMETERS>" + nested ((size_t) StateText::maximumNesting) + param ("mix", "1") + "</PARAMETERS>"), unchanged },
        { "an instruction inside the root", blob ("<PARAMETERS><?x?>" + full + "</PARAMETERS>"), unchanged },
        { "an instruction deeper inside", blob ("<PARAMETERS>" + full + "<a><b><?x y?></b></a></PARAMETERS>"), unchanged },

        // Blobs that would take the XML reader past the end of its text or down an
        // endless recursion: refused, or read safely.
        { "unterminated hex reference at the end", envelope (declaration + "<PARAMETERS a=\"&#x"), unchanged },
        { "broken UTF-8 at the end", envelope (declaration + "<PARAMETERS a=\"\xF0"), unchanged },
        { "entity name that starts with markup", blob ("<PARAMETERS>&<a b='&#x;" + full + "</PARAMETERS>"), unchanged },
        { "self-referencing entity",
          envelope ("<!DOCTYPE PARAMETERS [<!ENTITY a \"&&a;\">]><PARAMETERS a=\"&a;\">" + full + "</PARAMETERS>"), unchanged },
        { "instruction then text inside an element", blob ("<PARAMETERS>" + full + "<?x?> <!-- c --> text</PARAMETERS>"), unchanged },
        { "nesting deeper than any state", blob ("<PARAMETERS>" + full + nested (200000) + "</PARAMETERS>"), unchanged },
    });
}

// A host process runs in a locale of its own, which decides what the framework's
// reader takes for a letter: a name outside ASCII is refused in every locale, and
// text outside ASCII elsewhere restores in every locale.
TEST (SavedState, NamesOutsideAsciiAreRefusedInEveryLocale)
{
    // `previous` is a member initialiser, so it captures the current locale before the constructor
    // body changes it. It is copied into a string because the buffer setlocale returns may be
    // overwritten by the next call.
    struct ScopedLocale
    {
        explicit ScopedLocale (const char* name)    { EXPECT_NE (std::setlocale (LC_ALL, name), nullptr) << name; }
        ~ScopedLocale()                             { std::setlocale (LC_ALL, previous.c_str()); }

        const std::string previous { std::setlocale (LC_ALL, nullptr) };
    };

    // These are the values sixPlainValues() sets, which are needed to tell an accepted blob from a
    // refused one.
    const Values plainValues { 30.0f, 40.0f, 2000.0f, 3.0f, 50.0f, -3.0f };

    // Both locales must exist on the test machine, or the constructor's check fails.
    for (auto* locale : { "C", "C.UTF-8" })
    {
        SCOPED_TRACE (locale);
        const ScopedLocale scoped (locale);

        // A letter outside ASCII in an element name is refused, so the values stay at `before`.
        // The same bytes inside an attribute value are accepted.
        expectRestores ({
            { "a name with a letter outside ASCII", blob ("<PARAMETERS><a\xC3\xA9/>" + sixPlainValues() + "</PARAMETERS>"), before },
            { "a root attribute with text outside ASCII",
              blob ("<PARAMETERS note=\"caf\xC3\xA9 \xC2\xB7\">" + sixPlainValues() + "</PARAMETERS>"), plainValues },
            { "the plain state", blob ("<PARAMETERS>" + sixPlainValues() + "</PARAMETERS>"), plainValues },
        });
    }
}

// Each limit is taken of the tree as the restore leaves it: one step short of it the
// state restores, one step past it nothing changes.
TEST (SavedState, Limits)
{
    const Values unchanged = before;
    const auto maxSize = StateText::maximumTextSize;
    const auto maxElements = (size_t) StateText::maximumElements;
    const auto maxAttributes = (size_t) StateText::maximumAttributes;
    const auto maxNames = (size_t) StateText::maximumNames;
    const auto maxTotalDepth = (size_t) StateText::maximumTotalDepth;
    // The root takes one level and each leaf one more, which leaves maximumNesting - 2 for the
    // chain between them.
    const auto deepest = (size_t) StateText::maximumNesting - 2;   // a chain inside the root, with leaves

    // A comment pads the text to `size` bytes as read; a save leaves it out.
    const auto readAs = [] (size_t size)
    {
        // `size` must be larger than the fixed start and end together. The 'x' padding fills the
        // remainder so the whole text is exactly `size` bytes.
        const auto start = declaration + "<PARAMETERS>" + sixLongValues() + "<!--";
        const std::string end = "--></PARAMETERS>";
        return envelope (start + std::string (size - start.size() - end.size(), 'x') + end);
    };

    // The root, the elements given, and the six that the restore adds.
    const auto withoutParameters = [] (const std::string& more)    { return blob ("<PARAMETERS>" + more + "</PARAMETERS>"); };

    // Each parameter's element counts the "value" that the restore gives it.
    const auto mixWithAttributes = [&] (size_t count)
    {
        // Subtracting 2 leaves room for the id written here and the value the restore adds, so the
        // element ends up with `count` attributes.
        return withoutParameters ("<PARAM id=\"mix\"" + attributes (count - 2) + "/>");
    };

    // PARAMETERS, names of their own, and PARAM, id and value, which the restore adds.
    const auto names = [&] (size_t count)    { return withoutParameters (distinctElements (count - 4)); };

    // Toy's 12.34 comes back as 12.3, which the next save writes with 17 characters.
    const auto rewrittenLonger = param ("param_toy", "12.34") + param ("param_bit", "20") + param ("param_filter", "1000")
                               + param ("input", "6") + param ("mix", "20") + param ("output", "-6");

    // In the element cases, 7 counts the root and the six parameter elements the restore adds. The
    // cases that name no parameter expect the defaults, while withSix and sixLongValues supply
    // longValues. In the rewrite case, "12.34" grows to the 17 characters of "12.30000019073486",
    // which pushes a text written at the limit 12 bytes past it.
    std::vector<Case> cases {
        { "text read at the limit", readAs (maxSize), longValues },
        { "text read one byte past it", readAs (maxSize + 1), unchanged },
        { "references written to the limit", envelope (textWrittenAs (maxSize, "&#9;", 4)), longValues },
        { "references written one byte past it", envelope (textWrittenAs (maxSize + 1, "&#9;", 4)), unchanged },
        { "characters the plug-in writes as references, to the limit", envelope (textWrittenAs (maxSize, "^", 5)), longValues },
        { "those one byte past it", envelope (textWrittenAs (maxSize + 1, "^", 5)), unchanged },
        { "elements at the limit with the six added", withoutParameters (repeated ("<a/>", maxElements - 7)), defaults },
        { "one element more", withoutParameters (repeated ("<a/>", maxElements - 6)), unchanged },
        { "attributes at the limit", withSix ("<x" + attributes (maxAttributes) + "/>"), longValues },
        { "one attribute more", withSix ("<x" + attributes (maxAttributes + 1) + "/>"), unchanged },
        { "attributes at the limit with the value added", mixWithAttributes (maxAttributes), defaults },
        { "one attribute more than that", mixWithAttributes (maxAttributes + 1), unchanged },
        { "a value the restore writes longer, past the limit",
          envelope (textWrittenAs (maxSize, "a", 1, rewrittenLonger)), unchanged },
        { "depths adding up to the limit", depthsAddingUpTo (maxTotalDepth, deepest), longValues },
        { "adding up to one more", depthsAddingUpTo (maxTotalDepth + 1, deepest), unchanged },
        { "names at the limit", names (maxNames), defaults },
        { "one name more", names (maxNames + 1), unchanged },

        // Ordinary extras come nowhere near a limit.
        { "comments, white space, extra elements and attributes, a long value",
          envelope (declaration + "<!-- saved by hand -->\n<PARAMETERS version=\"2\">\n  " + sixLongValues()
                    + "\n  <Note text=\"" + repeated ("a longer note, ", 100) + "\" author=\"someone\"/>\n</PARAMETERS>\n"),
          longValues },
    };

    // States that froze a restore or every later save.
    for (auto& [name, bytes] : costlyStates())
        cases.push_back ({ name, std::move (bytes), unchanged });

    // The costly states appended just before all expect `before`, like the other refused blobs.
    expectRestores (cases);
}

// A state at the size limit as written saves to exactly that size, and what it
// saves restores into a new instance, which saves it again unchanged.
TEST (SavedState, AStateAtTheSizeLimitSavesToThatSize)
{
    // Each "^" is counted as 5 bytes, the length of "&#94;" that the save writes in its place. A
    // text read near its own size therefore saves to exactly maximumTextSize.
    const auto text = textWrittenAs (StateText::maximumTextSize, "^", 5);
    auto p = makeProcessor();
    restore (*p, envelope (text));

    const auto saved = savedText (*p);
    EXPECT_EQ (saved.size(), StateText::maximumTextSize);
    // The saved text is the restored text with every "^" written as a character reference, and
    // nothing else changed.
    EXPECT_EQ (saved, juce::String (text).replace ("^", "&#94;").toStdString());

    auto q = makeProcessor();
    restore (*q, envelope (saved));
    EXPECT_EQ (valuesOf (*q), longValues);
    EXPECT_EQ (savedText (*q), saved);
}

// Runs `work` on a new thread whose whole stack, as a host sets it for a worker, is
// `stackSize` bytes.
void runOnThreadWithStack (std::size_t stackSize, std::function<void()> work)
{
    // The stack size is fixed through thread attributes before the thread is created. A failed
    // ASSERT returns from this function at once without running `work`.
    pthread_attr_t attributes;
    ASSERT_EQ (pthread_attr_init (&attributes), 0);
    ASSERT_EQ (pthread_attr_setstacksize (&attributes, stackSize), 0);

    pthread_t thread;
    // The lambda captures nothing, so it converts to the plain function pointer pthread_create
    // needs. It receives `work` by address.
    const auto started = pthread_create (&thread, &attributes, [] (void* w) -> void*
    {
        (*static_cast<std::function<void()>*> (w))();
        return nullptr;
    }, &work);

    // Destroying the attributes after creation doesn't affect a thread already started with them.
    pthread_attr_destroy (&attributes);
    ASSERT_EQ (started, 0);
    // Joining keeps `work` and everything it references alive until the thread has finished.
    pthread_join (thread, nullptr);
}

// A host may restore and save on a worker thread with a small stack: the deepest
// state accepted restores and saves within 64 KB, and a state nested 1000 deep, as
// was once accepted, is refused there without harm.
TEST (SavedState, TheDeepestStateRestoresAndSavesOnA64KBStack)
{
    // AddressSanitizer's frames take several times the room.
    constexpr std::size_t sanitizerFactor = TRINDLE_ADDRESS_SANITIZER ? 4 : 1;
    // The chain of maximumNesting - 1 inside the root reaches the deepest nesting accepted, with
    // the six parameters alongside it.
    const auto deepest = withSix (nested ((std::size_t) StateText::maximumNesting - 1));
    const auto tooDeep = withSix (nested (999));
    auto p = makeProcessorAt (before);
    auto q = makeProcessorAt (before);
    auto r = makeProcessorAt (before);
    std::string savedDeepest;

    // Under AddressSanitizer the stack is four times larger, 256 KB. Otherwise all three restores
    // and the save must fit in 64 KB.
    runOnThreadWithStack (64 * 1024 * sanitizerFactor, [&]
    {
        restore (*p, deepest);
        savedDeepest = savedText (*p);
        restore (*q, envelope (savedDeepest));
        restore (*r, tooDeep);

        // Frees the deep tree here too.
        restore (*p, blob ("<PARAMETERS/>"));
    });

    // The blob's text starts after its 8-byte header and ends at its zero byte. The save writes
    // each empty <a></a> pair as <a/>.
    EXPECT_EQ (savedDeepest, juce::String (deepest.data() + 8).replace ("<a></a>", "<a/>").toStdString());
    expectValues (*q, longValues, "the deepest state");
    // The state nested 999 deep inside the root is refused, so r keeps `before`.
    expectValues (*r, before, "nested 1000 deep");
    expectValues (*p, defaults, "after the deepest state");
}

// Any six values save, restore into a new instance and save again unchanged.
TEST (SavedState, RandomValuesRoundTrip)
{
    // A fixed seed makes the 200 runs the same on every execution.
    juce::Random random (11);

    for (int run = 0; run < 200; ++run)
    {
        auto a = makeProcessor();

        for (auto& id : allParameterIDs)
        {
            auto* parameter = TestAccess::parameters (*a).getParameter (id);
            // setValueNotifyingHost takes a normalised 0 to 1 value, so every random draw lands
            // inside the parameter's range before any snapping.
            parameter->setValueNotifyingHost (random.nextFloat());
        }

        const auto saved = save (*a);
        auto b = makeProcessor();
        b->setStateInformation (saved.getData(), (int) saved.getSize());

        // On failure the message shows the saved text that didn't round-trip.
        ASSERT_EQ (valuesOf (*b), valuesOf (*a)) << savedText (*a);
        ASSERT_EQ (save (*b), saved) << savedText (*a);
    }
}

TEST (SavedState, RestoreRejectsEmptyAndNullBlocks)
{
    auto p = makeProcessorAt (before);
    // A null pointer with length 0 and an empty string with a negative length are both refused,
    // leaving `before`.
    p->setStateInformation (nullptr, 0);
    p->setStateInformation ("", -5);
    expectValues (*p, before, "empty");
}

// What the next save writes after a restore into a new instance. A stored text
// is rewritten only when its number differs from the parameter's value; the
// restored -0.1 is snapped onto Input's 0.1 grid counted from -24.
TEST (SavedState, SavedTextAfterRestore)
{
    struct Case { const char* name; std::string restored; std::string saved; };

    // Toy's 12.34 becomes 12.3, written as its float's full digits. Bit's 7.77 becomes 7.8, and
    // Filter's 234.6 becomes 235.0. Output's 30 is clamped to 24.0. Mix's 50.5 equals its value,
    // so its text is kept. In the text cases, Toy's "abc" reads as 0, which is also its value, so
    // the text stays. Bit's reads as 0 and is clamped to 5, so Bit is rewritten as 5.0.
    const Case cases[] = {
        { "number texts",
          "<PARAMETERS>" + param ("param_toy", "12.34") + param ("param_bit", "7.77") + param ("input", "-0.1")
              + param ("mix", "50.5") + param ("output", "30") + param ("param_filter", "234.6") + "</PARAMETERS>",
          "<PARAMETERS>" + param ("param_toy", "12.30000019073486") + param ("param_bit", "7.800000190734863")
              + param ("input", "-0.1000003814697266") + param ("mix", "50.5") + param ("output", "24.0")
              + param ("param_filter", "235.0") + "</PARAMETERS>" },
        { "root tag kept as written, missing elements appended in ID order",
          "<parameters>" + param ("param_toy", "1") + "</parameters>",
          "<parameters>" + param ("param_toy", "1") + "<PARAM id=\"input\"/><PARAM id=\"mix\"/><PARAM id=\"output\"/>"
              "<PARAM id=\"param_bit\"/><PARAM id=\"param_filter\"/></parameters>" },
        { "added elements carry only their id while at the default",
          "<PARAMETERS/>",
          "<PARAMETERS><PARAM id=\"input\"/><PARAM id=\"mix\"/><PARAM id=\"output\"/><PARAM id=\"param_bit\"/>"
          "<PARAM id=\"param_filter\"/><PARAM id=\"param_toy\"/></PARAMETERS>" },
        { "foreign elements and attributes stay in place",
          "<PARAMETERS extra=\"a&amp;b\"><Note text=\"x\"><Deep/></Note>" + param ("Param_Toy", "3") + param ("mix", "5") + "</PARAMETERS>",
          "<PARAMETERS extra=\"a&amp;b\"><Note text=\"x\"><Deep/></Note>" + param ("Param_Toy", "3") + param ("mix", "5")
              + "<PARAM id=\"input\"/><PARAM id=\"output\"/><PARAM id=\"param_bit\"/><PARAM id=\"param_filter\"/>"
                "<PARAM id=\"param_toy\"/></PARAMETERS>" },
        { "a text without a number stays while the value doesn't move",
          "<PARAMETERS>" + param ("param_toy", "abc") + param ("param_bit", "abc") + "</PARAMETERS>",
          "<PARAMETERS>" + param ("param_toy", "abc") + param ("param_bit", "5.0")
              + "<PARAM id=\"input\"/><PARAM id=\"mix\"/><PARAM id=\"output\"/><PARAM id=\"param_filter\"/></PARAMETERS>" },
        { "a nan text is saved as a number",
          "<PARAMETERS>" + param ("param_toy", "nan") + param ("param_bit", "NAN") + "</PARAMETERS>",
          "<PARAMETERS>" + param ("param_toy", "0") + param ("param_bit", "5.0")
              + "<PARAM id=\"input\"/><PARAM id=\"mix\"/><PARAM id=\"output\"/><PARAM id=\"param_filter\"/></PARAMETERS>" },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        restore (*p, blob (c.restored));
        // Every expected saved text starts with the declaration, although the restored blobs vary.
        EXPECT_EQ (savedText (*p), declaration + c.saved) << c.name;
    }

    // A lower-case root saved by one instance is accepted by a new one.
    auto p = makeProcessor();
    // The saved blob keeps the lower-case root, so a fresh instance must accept that spelling.
    restore (*p, blob ("<parameters>" + param ("mix", "7") + "</parameters>"));
    const auto saved = save (*p);
    auto q = makeProcessor();
    q->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FLOAT_EQ (parameterValue (*q, ParameterIDs::mix), 7.0f);
}

TEST (SavedState, AnAddedElementGetsItsValueOnceTheParameterChanges)
{
    auto p = makeProcessor();
    // After this restore every element carries only its id, because every parameter is at its
    // default.
    restore (*p, blob ("<PARAMETERS/>"));
    // Changing Mix gives its element a value, while the other five elements keep only their ids.
    setParameter (*p, ParameterIDs::mix, 25.0f);

    EXPECT_EQ (savedText (*p), declaration
        + "<PARAMETERS><PARAM id=\"input\"/>" + param ("mix", "25.0") + "<PARAM id=\"output\"/><PARAM id=\"param_bit\"/>"
          "<PARAM id=\"param_filter\"/><PARAM id=\"param_toy\"/></PARAMETERS>");
}

// A restore runs on the message thread while the audio thread processes.
TEST (SavedState, AudioStaysFiniteAfterHostileValues)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 64);
    // NaN reads as no number, so the values become the lowest ones text can give, while the
    // processor is already prepared.
    restore (*p, blob ("<PARAMETERS>" + allSix ("nan") + "</PARAMETERS>"));

    juce::AudioBuffer<float> buffer (2, 64);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, std::sin ((float) i * 0.3f));

    juce::MidiBuffer midi;
    // The test checks only that every output sample is finite.
    p->processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
}
