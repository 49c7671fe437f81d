#pragma once

#include <juce_core/juce_core.h>
#include <cmath>
#include <limits>

// The texts that hosts show for parameter values, and their way back.
// None of them carries a unit, apart from the "k" of Filter values from 1000 Hz.
namespace ParameterValueTexts
{
    // The leading number of a text, as juce::String reads it. A "nan" reads as
    // a text without a number: the parameter object can't bring NaN into range.
    inline float leadingNumber (const juce::String& text)
    {
        const auto value = text.getFloatValue();
        return std::isnan (value) ? 0.0f : value;
    }

    // value × 10 cut toward zero. Kept as a float, so that NaN, infinities and
    // values beyond int's range give a text too instead of overflowing.
    inline float tenthsOf (float value)    { return std::trunc (value * 10.0f); }

    inline const auto toyValueToText = [] (float value, int) -> juce::String
    {
        return juce::exactlyEqual (tenthsOf (value), 0.0f) ? juce::String ("0") : juce::String (value, 1);
    };

    inline const auto bitValueToText = [] (float value, int) -> juce::String
    {
        return juce::exactlyEqual (tenthsOf (value), 1000.0f) ? juce::String ("100") : juce::String (value, 1);
    };

    inline const auto filterValueToText = [] (float value, int) -> juce::String
    {
        if (value >= 1000.0f)
            return juce::String (value / 1000.0f, 1) + "k";

        // Whole hertz, cut toward zero; what no int can hold (NaN, -inf, huge
        // negatives) is written as its one-decimal text.
        const auto hertz = std::trunc (value);

        if (hertz > (float) std::numeric_limits<int>::min())
            return juce::String ((int) hertz);

        return juce::String (value, 1);
    };

    inline const auto inputValueToText = [] (float value, int) -> juce::String
    {
        return juce::String (value, 1);
    };

    inline const auto mixValueToText    = toyValueToText;
    inline const auto outputValueToText = inputValueToText;

    inline const auto toyTextToValue = [] (const juce::String& text) -> float
    {
        // The counterpart of the bare "0" that toyValueToText writes.
        return text == "0" ? 0.0f : leadingNumber (text);
    };

    inline const auto bitTextToValue = [] (const juce::String& text) -> float
    {
        return leadingNumber (text);
    };

    inline const auto filterTextToValue = [] (const juce::String& text) -> float
    {
        if (text.containsChar ('k'))
            return leadingNumber (text.dropLastCharacters (1)) * 1000.0f;

        return leadingNumber (text);
    };

    inline const auto mixTextToValue    = toyTextToValue;
    inline const auto inputTextToValue  = bitTextToValue;
    inline const auto outputTextToValue = bitTextToValue;
}
