// A long render through every stage, pinned to the bits it gave when the sound
// was last checked, so that work on the audio path's speed can't change the sound.

#include "TestAccess.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>

namespace
{
// Each row is handed to apply in turn, one row per 24000 samples, and the table repeats once all
// rows are used, so every row is met more than once in the 20 seconds.
const Settings settings[] {
    { 0.0f,   100.0f, 18000.0f,  0.0f,  100.0f,  0.0f },
    { 100.0f, 5.0f,   18000.0f,  0.0f,  50.0f,   0.0f },
    { 50.0f,  99.5f,  2500.0f,   6.0f,  100.0f, -6.0f },
    { 25.0f,  50.0f,  440.0f,   -12.0f, 75.0f,   12.0f },
    { 75.0f,  93.7f,  100.0f,    24.0f, 0.0f,   -24.0f },
    { 0.2f,   99.3f,  12345.0f, -24.0f, 100.0f,  24.0f },
    { 12.3f,  7.8f,   1876.0f,   3.3f,  33.3f,  -0.1f },
    { 100.0f, 100.0f, 18000.0f,  0.0f,  100.0f,  0.0f },
};

// Folds in the raw bit pattern of each float, low byte first, by xor and then multiply, so a
// change in any single output bit changes the result. memcpy reads the bits without breaking the
// aliasing rules.
std::uint64_t fnv1a (std::uint64_t hash, const float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));

        for (int byte = 0; byte < 4; ++byte)
        {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }

    return hash;
}
}

TEST (GoldenRender, TwentySecondsThroughEverySettingKeepTheirBits)
{
    QhTrindleAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    std::uint64_t hash = 0xcbf29ce484222325ull;
    double phase = 0.0;

    // The sizes include 1, odd lengths and the buffer's full 1024, so setting changes land
    // part-way through blocks of every shape.
    const int blockSizes[] { 512, 1, 300, 1024, 64, 511 };
    int block = 0;

    // One cycle of sizes is 2412 samples, so after 398 cycles (959976 samples) the next 512-sample
    // block ends at 960488. That overshoot is part of the pinned output.
    for (int rendered = 0; rendered < 20 * 48000; ++block)
    {
        // A new setting every half second or so.
        apply (processor, settings[(rendered / 24000) % (int) std::size (settings)]);

        const auto n = blockSizes[block % (int) std::size (blockSizes)];
        // With avoidReallocating set, the 1024-sample allocation is kept. Contents need not be
        // kept, since every sample is overwritten below.
        buffer.setSize (2, n, false, false, true);

        for (int i = 0; i < n; ++i)
        {
            // Left: a 220 Hz sine at 0.5 plus noise within ±0.1. Right: noise alone within ±0.35.
            // Seed 7 repeats the input exactly on every run.
            const auto tone = (float) (0.5 * std::sin (phase));
            phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / 48000.0;
            buffer.setSample (0, i, tone + 0.2f * (random.nextFloat() - 0.5f));
            buffer.setSample (1, i, 0.7f * (random.nextFloat() - 0.5f));
        }

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            hash = fnv1a (hash, buffer.getReadPointer (c), n);

        rendered += n;
    }

    // The hash covers both channels of every block in order. The message prints the actual value
    // in hex, so a deliberate change of sound can update the constant.
    EXPECT_EQ (hash, 0x358c985d13024b28ull) << "render hash " << std::hex << hash;
}
