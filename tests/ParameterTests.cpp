/*
 * Checks the processor's six float parameters end to end: their IDs, names, ranges and defaults as
 * a host sees them, how set values snap and clamp, the filter's skew, and the text conversions in
 * ParameterValueTexts, both on their own and through the parameters. ParameterLayoutTest builds
 * one processor and reaches its value-tree state through TestAccess, while setParameter and
 * parameterValue set and read plain values. Later tests send NaN, infinite and out-of-range
 * values, from a host or through the range's own conversions. Each call must return, the mirrors
 * must stay finite and equal to the parameters, and processed audio must stay finite.
 */
#include "TestAccess.h"
#include "ParameterIDs.h"
#include "ParameterValueTexts.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
namespace texts = ParameterValueTexts;

struct ParameterLayoutTest : public ::testing::Test
{
    QhTrindleAudioProcessor processor;
    // Declared after processor, so the processor is built before this reference binds to its
    // state.
    juce::AudioProcessorValueTreeState& state { TestAccess::parameters (processor) };

    // Dereferences without a check, so only IDs that exist may be passed.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *state.getParameter (id); }

    // Returns what the parameter holds after it has clamped and snapped the plain value, not the
    // value passed in.
    float setAndRead (const juce::String& id, float plainValue)
    {
        setParameter (processor, id, plainValue);
        return parameterValue (processor, id);
    }
};
}

TEST_F (ParameterLayoutTest, SixParametersInControlOrder)
{
    const auto& list = processor.getParameters();
    // The assert stops the test before the loop could index past the end of a shorter list.
    ASSERT_EQ (list.size(), 6);

    const juce::String ids[]   { "param_toy", "param_bit", "param_filter", "input", "mix", "output" };
    const juce::String names[] { "Toy", "Bit", "Filter", "Input", "Mix", "Output" };

    for (int i = 0; i < 6; ++i)
    {
        // The cast checks that each parameter is a float parameter. The ids array gives the order
        // the host must see.
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (list[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), ids[i]);
        // A length of 100 is long enough that the name is not shortened.
        EXPECT_EQ (p->getName (100), names[i]);
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST_F (ParameterLayoutTest, RangesAndDefaults)
{
    struct Row { juce::String id; float start, end, interval, skew, plainDefault, normalisedDefault; };

    // The normalised default is the plain default's place in the range: input's 0 in −24 to 24
    // gives 0.5, and filter's 18000 at the end gives 1.
    const Row rows[] {
        { "param_toy",    0.0f,   100.0f,   0.1f, 1.0f, 0.0f,     0.0f },
        { "param_bit",    5.0f,   100.0f,   0.1f, 1.0f, 100.0f,   1.0f },
        { "param_filter", 100.0f, 18000.0f, 1.0f, 0.3f, 18000.0f, 1.0f },
        { "input",        -24.0f, 24.0f,    0.1f, 1.0f, 0.0f,     0.5f },
        { "mix",          0.0f,   100.0f,   0.1f, 1.0f, 100.0f,   1.0f },
        { "output",       -24.0f, 24.0f,    0.1f, 1.0f, 0.0f,     0.5f },
    };

    for (const auto& r : rows)
    {
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (&parameter (r.id));
        ASSERT_NE (p, nullptr) << r.id;
        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, r.start) << r.id;
        EXPECT_EQ (range.end, r.end) << r.id;
        EXPECT_EQ (range.interval, r.interval) << r.id;
        EXPECT_EQ (range.skew, r.skew) << r.id;
        EXPECT_FALSE (range.symmetricSkew) << r.id;
        EXPECT_EQ (p->get(), r.plainDefault) << r.id;
        const juce::AudioProcessorParameter& base = *p;
        // Both are read through the base class as normalised values, showing that a fresh
        // parameter sits at its default.
        EXPECT_FLOAT_EQ (base.getDefaultValue(), r.normalisedDefault) << r.id;
        EXPECT_FLOAT_EQ (base.getValue(), r.normalisedDefault) << r.id;
    }
}

TEST_F (ParameterLayoutTest, ValuesSnapToTheGridAndClampToTheRange)
{
    struct Case { juce::String id; float in, out; };

    // Bit 0 clamps to its start of 5. 7.77 snaps to the 0.1 grid as 7.8. The filter's 1 Hz grid
    // sends 234.4 to 234 and 234.6 to 235. 20000 clamps to 18000.
    const Case cases[] {
        { "param_bit",    0.0f,     5.0f },
        { "param_bit",    7.77f,    7.8f },
        { "param_toy",    12.34f,   12.3f },
        { "param_filter", 234.4f,   234.0f },
        { "param_filter", 234.6f,   235.0f },
        { "param_filter", 20000.0f, 18000.0f },
        { "input",        -30.0f,   -24.0f },
        { "output",       24.0f,    24.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (setAndRead (c.id, c.in), c.out) << c.id << " " << c.in;
}

TEST_F (ParameterLayoutTest, FilterSkew)
{
    auto& filter = parameter ("param_filter");
    // With skew 0.3 the plain value is 100 + 17900 × n^(1/0.3). At 0.5 that is 0.5^3.33 ≈ 0.0992,
    // so 17900 × 0.0992 ≈ 1776, plus 100 gives 1876 on the 1 Hz grid.
    const std::pair<float, float> points[] { { 0.0f, 100.0f }, { 0.25f, 276.0f }, { 0.5f, 1876.0f },
                                             { 0.75f, 6961.0f }, { 1.0f, 18000.0f } };

    for (auto [normalised, hz] : points)
    {
        filter.setValueNotifyingHost (normalised);
        EXPECT_EQ (parameterValue (processor, "param_filter"), hz) << normalised;
    }

    auto& input = parameter ("input");
    // Input's skew is 1, so the middle of the normalised range is the plain middle, 0 dB.
    input.setValueNotifyingHost (0.5f);
    EXPECT_EQ (parameterValue (processor, "input"), 0.0f);
}

//==============================================================================
TEST (ParameterValueTexts, ValueToText)
{
    struct Case { std::function<juce::String (float, int)> fn; float value; const char* text; };

    // A 0 that shows no decimals and a whole 100 from bit read without one; other values keep one
    // decimal. The filter cuts whole hertz below 1000 (999.9 shows 999), and from 1000 up shows
    // kilohertz with one decimal, a tie going to the even digit.
    const Case cases[] {
        { texts::toyValueToText,    0.0f,    "0" },
        { texts::toyValueToText,    0.05f,   "0" },
        { texts::toyValueToText,    0.1f,    "0.1" },
        { texts::toyValueToText,    12.3f,   "12.3" },
        { texts::toyValueToText,    50.0f,   "50.0" },
        { texts::toyValueToText,    99.9f,   "99.9" },
        { texts::toyValueToText,    100.0f,  "100.0" },
        { texts::mixValueToText,    0.0f,    "0" },
        { texts::mixValueToText,    100.0f,  "100.0" },
        { texts::bitValueToText,    100.0f,  "100" },
        { texts::bitValueToText,    99.9f,   "99.9" },
        { texts::bitValueToText,    50.0f,   "50.0" },
        { texts::bitValueToText,    5.0f,    "5.0" },
        { texts::filterValueToText, 100.0f,  "100" },
        { texts::filterValueToText, 440.0f,  "440" },
        { texts::filterValueToText, 999.0f,  "999" },
        { texts::filterValueToText, 999.9f,  "999" },
        { texts::filterValueToText, 1000.0f, "1.0k" },
        { texts::filterValueToText, 1049.0f, "1.0k" },
        { texts::filterValueToText, 1051.0f, "1.1k" },
        { texts::filterValueToText, 1250.0f, "1.2k" },   // an exact tie goes to the even digit
        { texts::filterValueToText, 1750.0f, "1.8k" },
        { texts::filterValueToText, 2500.0f, "2.5k" },
        { texts::filterValueToText, 12345.0f, "12.3k" },
        { texts::filterValueToText, 17950.0f, "18.0k" },
        { texts::filterValueToText, 18000.0f, "18.0k" },
        { texts::inputValueToText,  0.0f,    "0.0" },
        { texts::inputValueToText,  -24.0f,  "-24.0" },
        { texts::inputValueToText,  -6.0f,   "-6.0" },
        { texts::inputValueToText,  -0.1f,   "-0.1" },
        { texts::inputValueToText,  3.3f,    "3.3" },
        { texts::outputValueToText, 24.0f,   "24.0" },
        { texts::outputValueToText, 1.25f,   "1.2" },
        { texts::outputValueToText, 1.75f,   "1.8" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.fn (c.value, 100), c.text) << c.value;
        EXPECT_EQ (c.fn (c.value, 1), c.text) << "a short maximum length still gives the whole text";
    }
}

TEST (ParameterValueTexts, TextToValue)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case { std::function<float (const juce::String&)> fn; const char* text; float value; };

    // A leading number is read and trailing text ignored. Only a lower-case k multiplies by 1000,
    // so "1.5K" reads 1.5. Reading stops at a comma or an x. Text with no leading number reads 0.
    const Case cases[] {
        { texts::toyTextToValue,    "0",        0.0f },
        { texts::toyTextToValue,    "0.0",      0.0f },
        { texts::toyTextToValue,    "12.5 %",   12.5f },
        { texts::toyTextToValue,    "abc",      0.0f },
        { texts::toyTextToValue,    "",         0.0f },
        { texts::mixTextToValue,    "  42",     42.0f },
        { texts::filterTextToValue, "1.5k",     1500.0f },
        { texts::filterTextToValue, "1500",     1500.0f },
        { texts::filterTextToValue, "18.0k",    18000.0f },
        { texts::filterTextToValue, "2 kHz",    2000.0f },
        { texts::filterTextToValue, "1.5K",     1.5f },
        { texts::filterTextToValue, "k",        0.0f },
        { texts::filterTextToValue, "abc",      0.0f },
        { texts::filterTextToValue, "",         0.0f },
        { texts::bitTextToValue,    "abc",      0.0f },
        { texts::bitTextToValue,    "1e9",      1.0e9f },
        { texts::inputTextToValue,  "-6 dB",    -6.0f },
        { texts::inputTextToValue,  "1,5",      1.0f },
        { texts::outputTextToValue, "-0.1",     -0.1f },

        // Exponents of any length read as the number they write.
        { texts::mixTextToValue,    "1e4294967297",           inf },
        { texts::mixTextToValue,    "1e-4294967295",          0.0f },
        { texts::toyTextToValue,    "1e99999999999999999999", inf },
        { texts::inputTextToValue,  "-1e4294967297",          -inf },
        { texts::bitTextToValue,    "1e400",                  inf },
        { texts::outputTextToValue, "1e-400",                 0.0f },
        { texts::filterTextToValue, "1e1",                    10.0f },
        { texts::mixTextToValue,    "+50",                    50.0f },
        { texts::mixTextToValue,    ".5",                     0.5f },
        { texts::bitTextToValue,    "1e",                     1.0f },
        { texts::bitTextToValue,    "0x10",                   0.0f },
        { texts::toyTextToValue,    "inf",                    inf },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.fn (c.text), c.value) << c.text;
}

TEST (ParameterValueTexts, NotANumberReadsAsNoNumber)
{
    const std::function<float (const juce::String&)> functions[] {
        texts::toyTextToValue, texts::bitTextToValue, texts::filterTextToValue,
        texts::inputTextToValue, texts::mixTextToValue, texts::outputTextToValue };

    // Every spelling of NaN, with or without a sign, space or unit, reads 0 in all six functions.
    for (const auto& fn : functions)
        for (auto* text : { "nan", "NaN", "-nan", " nan", "nank", "NAN kHz" })
            EXPECT_EQ (fn (text), 0.0f) << text;

    // Infinity is kept, unlike NaN, so it is left for the parameter's range to clamp.
    EXPECT_EQ (texts::inputTextToValue ("inf"), std::numeric_limits<float>::infinity());
}

TEST_F (ParameterLayoutTest, HostTextsGoThroughTheParameter)
{
    struct Case { juce::String id; const char* typed; float value; const char* shown; };

    // Typed text is parsed, then clamped and snapped by the range. "1e9" on bit gives 100, "1.5K"
    // on filter reads 1.5 and clamps to 100, and "-inf" on output clamps to −24.
    const Case cases[] {
        { "param_bit",    "abc",   5.0f,     "5.0" },
        { "param_bit",    "1e9",   100.0f,   "100" },
        { "param_filter", "1.5K",  100.0f,   "100" },
        { "param_filter", "2.5k",  2500.0f,  "2.5k" },
        { "param_toy",    "nan",   0.0f,     "0" },
        { "input",        "nan",   0.0f,     "0.0" },
        { "output",       "-inf",  -24.0f,   "-24.0" },
        { "mix",          "50.05", 50.1f,    "50.1" },
        { "param_toy",    "1e4294967297",           100.0f, "100.0" },
        { "mix",          "1e-4294967295",          0.0f,   "0" },
        { "output",       "1e99999999999999999999", 24.0f,  "24.0" },
        { "input",        "-1e4294967297",          -24.0f, "-24.0" },
        { "param_toy",    "1e400",                  100.0f, "100.0" },
        { "mix",          "1e-400",                 0.0f,   "0" },
        { "param_bit",    "1e1",                    10.0f,  "10.0" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        const auto normalised = p.getValueForText (c.typed);
        // Even typed "nan" must not give a NaN, which would otherwise be passed straight to the
        // setter below.
        ASSERT_FALSE (std::isnan (normalised)) << c.typed;
        p.setValueNotifyingHost (normalised);
        EXPECT_FLOAT_EQ (parameterValue (processor, c.id), c.value) << c.id << " " << c.typed;
        EXPECT_EQ (p.getCurrentValueAsText(), c.shown) << c.id << " " << c.typed;
    }
}

//==============================================================================
// Values that no host should send, and some do: through the setter that the
// format wrappers call, a NaN reads as the range's start, infinities and values
// beyond 0..1 as the nearer end. Each call must come back, and no such value may
// reach the mirrors or the audio.
TEST (NonFiniteValues, ComeBackAndReachNeitherTheMirrorsNorTheAudio)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    // Pairs of a normalised value sent and the normalised value the parameter must keep.
    const std::pair<float, float> sentAndKept[] { { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                                                  { inf, 1.0f }, { -inf, 0.0f }, { 1.5f, 1.0f }, { -0.5f, 0.0f } };

    for (const auto& id : allParameterIDs)
    {
        for (auto [sent, kept] : sentAndKept)
        {
            SCOPED_TRACE (id + " sent " + juce::String (sent));

            // A fresh processor for each case, so no extreme value from an earlier case lingers.
            QhTrindleAudioProcessor p;
            auto& parameters = TestAccess::parameters (p);
            p.prepareToPlay (48000.0, 64);

            // Every other parameter is set to 0.3 and the tested one to 0.6. Since each kept value
            // is 0 or 1, a set that did nothing would fail the check below.
            for (const auto& other : allParameterIDs)
                parameters.getParameter (other)->setValueNotifyingHost (0.3f);

            auto& parameter = *parameters.getParameter (id);
            parameter.setValueNotifyingHost (0.6f);

            {
                // Scoped to the one call under test, so the watchdog spans only the set with the
                // extreme value.
                const Watchdog watchdog ((id + " set to " + juce::String (sent)).toStdString());
                parameter.setValueNotifyingHost (sent);
            }

            EXPECT_EQ (parameter.getValue(), kept);

            const auto mirrors = TestAccess::mirrors (p);

            // The mirrors are indexed in the same order as allParameterIDs.
            for (size_t i = 0; i < mirrors.size(); ++i)
            {
                EXPECT_TRUE (std::isfinite (mirrors[i])) << allParameterIDs[i];
                EXPECT_EQ (mirrors[i], parameterValue (p, allParameterIDs[i])) << allParameterIDs[i];
            }

            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            juce::Random random (5);

            // Four blocks of seeded random input within −1 to 1. The assert stops at the first
            // non-finite sample, so one failure is not repeated thousands of times.
            for (int block = 0; block < 4; ++block)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 64; ++i)
                        buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

                p.processBlock (buffer, midi);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 64; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
            }
        }
    }
}

// A plain value that is NaN, from any caller of the parameter's conversions,
// reads as the start as well; every other value snaps exactly as before.
TEST_F (ParameterLayoutTest, NaNSnapsToTheStartOfTheRange)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    for (auto* p : processor.getParameters())
    {
        // The static cast holds because every parameter here is a float parameter, as the first
        // test checks.
        auto& ranged = *static_cast<juce::RangedAudioParameter*> (p);
        const auto& range = ranged.getNormalisableRange();
        SCOPED_TRACE (ranged.getParameterID());

        EXPECT_EQ (range.snapToLegalValue (nan), range.start);
        EXPECT_EQ (ranged.convertTo0to1 (nan), 0.0f);
        EXPECT_EQ (ranged.convertFrom0to1 (nan), range.start);

        // A range built from the same start, end, interval and skew alone. Matching it shows that
        // the parameter's range snaps every value except NaN as usual.
        const juce::NormalisableRange<float> plain { range.start, range.end, range.interval, range.skew, false };

        // Values below the start, on and between grid points, at the end, far beyond it, and both
        // infinities.
        for (auto v : { range.start - 1.0f, range.start, 0.04999f, 7.77f, 234.5f, 999.95f, range.end, 1.0e30f,
                        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity() })
            EXPECT_EQ (range.snapToLegalValue (v), plain.snapToLegalValue (v)) << v;
    }
}

// Hosts may ask for the text of any value, and the texts then may hold a value
// that no parameter can take: every float gives a text, without undefined behaviour.
TEST (ParameterValueTexts, AnyFloatGivesAText)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { std::function<juce::String (float, int)> fn; float value; const char* text; };

    // NaN and the infinities print as words. The filter's "infk" shows positive infinity takes the
    // kilohertz branch, while negative values do not. −3.0e9, beyond what an int holds, prints
    // with one decimal instead of as whole hertz, and −0.5 shows "0".
    const Case cases[] {
        { texts::toyValueToText,    nan,      "nan" },
        { texts::toyValueToText,    -inf,     "-inf" },
        { texts::mixValueToText,    1.0e30f,  "1000000015047466219876688855040.0" },
        { texts::bitValueToText,    nan,      "nan" },
        { texts::bitValueToText,    inf,      "inf" },
        { texts::bitValueToText,    -1.0e30f, "-1000000015047466219876688855040.0" },
        { texts::filterValueToText, nan,      "nan" },
        { texts::filterValueToText, inf,      "infk" },
        { texts::filterValueToText, -inf,     "-inf" },
        { texts::filterValueToText, 1.0e30f,  "999999988484154753734934528.0k" },
        { texts::filterValueToText, -1.0e30f, "-1000000015047466219876688855040.0" },
        { texts::filterValueToText, -2147483520.0f, "-2147483520" },   // the last whole hertz an int holds
        { texts::filterValueToText, -3.0e9f,  "-3000000000.0" },
        { texts::filterValueToText, -0.5f,    "0" },
        { texts::inputValueToText,  nan,      "nan" },
        { texts::outputValueToText, -inf,     "-inf" },
        { texts::outputValueToText, std::numeric_limits<float>::max(),
                                    "340282346638528859811704183484516925440.0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.fn (c.value, 100), juce::String (c.text)) << c.value;
}
