// Feeds arbitrary texts and values through the six parameters' text functions,
// directly and through the parameter objects that hosts use.
#include "PluginProcessor.h"
#include "ParameterValueTexts.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Never deleted: the framework's statics may be gone by the time others would be.
QhTrindleAudioProcessor* processor = nullptr;

[[noreturn]] void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "%s: %s\n", what, detail.toRawUTF8());
    std::abort();
}

// Any bytes as a text a host could pass: every byte below 0x80 is itself, any
// other byte starts a two-byte code point (surrogates and zero left out).
juce::String textFrom (const uint8_t* data, size_t size)
{
    std::vector<juce::juce_wchar> chars;

    for (size_t i = 0; i < size; ++i)
    {
        juce::juce_wchar c = data[i];

        if (c >= 0x80 && i + 1 < size)
            c = ((c & 0x7f) << 8) | data[++i];

        if (c != 0 && (c < 0xd800 || c > 0xdfff))
            chars.push_back (c);
    }

    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    processor = static_cast<QhTrindleAudioProcessor*> (createPluginFilter());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    namespace texts = ParameterValueTexts;

    const auto text = textFrom (data, size);

    const float direct[] = { texts::toyTextToValue (text), texts::bitTextToValue (text), texts::filterTextToValue (text),
                             texts::inputTextToValue (text), texts::mixTextToValue (text), texts::outputTextToValue (text) };

    for (auto value : direct)
        if (std::isnan (value))
            fail ("text reads as NaN", text);

    // The first four bytes, if there are four, as any float at all (NaN and the
    // infinities too), and as a position within each range.
    float anyFloat = 0.5f;

    if (size >= 4)
        std::memcpy (&anyFloat, data, 4);

    const auto position = std::isfinite (anyFloat) ? std::abs (std::fmod (anyFloat, 1.0f)) : 0.0f;

    for (auto* p : processor->getParameters())
    {
        auto& parameter = *static_cast<juce::RangedAudioParameter*> (p);

        const auto normalised = parameter.getValueForText (text);

        if (! (normalised >= 0.0f && normalised <= 1.0f))
            fail ("text outside the range", parameter.getParameterID() + ": " + text);

        // A value on the grid writes a text that reads back to the same grid value;
        // Filter texts from 1.0k keep 100 Hz.
        const auto value = parameter.convertFrom0to1 (position);
        const auto written = parameter.getText (position, 1);
        const auto readBack = parameter.convertFrom0to1 (parameter.getValueForText (written));
        const auto tolerance = parameter.getParameterID() == "param_filter" && value >= 1000.0f ? 50.0f : 1.0e-4f;

        if (written.isEmpty() || std::abs (readBack - value) > tolerance)
            fail ("text doesn't read back", parameter.getParameterID() + ": " + juce::String (value) + " -> " + written);

        // Any finite value in the range, on the grid or not.
        const auto range = parameter.getNormalisableRange();
        const auto anyValue = range.start + (range.end - range.start) * position;

        const std::function<juce::String (float, int)> toTexts[] = {
            texts::toyValueToText, texts::bitValueToText, texts::filterValueToText,
            texts::inputValueToText, texts::mixValueToText, texts::outputValueToText
        };

        for (auto& toText : toTexts)
            if (toText (anyValue, 0).isEmpty() || toText (anyFloat, 0).isEmpty())
                fail ("empty text", juce::String (anyValue) + " or " + juce::String (anyFloat));

        // What a host may send as a normalised value, or ask the text of.
        const auto sent = parameter.convertFrom0to1 (anyFloat);

        if (! (sent >= range.start && sent <= range.end))
            fail ("sent value outside the range", parameter.getParameterID() + ": " + juce::String (anyFloat));

        if (parameter.getText (anyFloat, 0).isEmpty())
            fail ("empty host text", parameter.getParameterID() + ": " + juce::String (anyFloat));
    }

    return 0;
}
