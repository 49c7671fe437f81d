#pragma once

// What the host test and the reference renderer share, so both drive the
// processor the same way: sample rate, block pattern and the raw sample files.

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace RenderSetup
{
    constexpr double sampleRate = 48000.0;
    constexpr int maximumBlockSize = 1024;

    // Uneven block lengths, the longest at the prepared maximum, a single sample among them.
    constexpr int blockPattern[] = { 512, 300, 1, 1024, 64, 777 };

    // Calls fn (start, length) for each block of a render of numSamples.
    template <typename Fn>
    void forEachBlock (int numSamples, Fn&& fn)
    {
        int start = 0;

        for (int i = 0; start < numSamples; ++i)
        {
            const auto pattern = blockPattern[i % (int) std::size (blockPattern)];
            const auto length = pattern < numSamples - start ? pattern : numSamples - start;
            fn (start, length);
            start += length;
        }
    }

    // Runs input (channel after channel) through a processor, hosted or direct, in
    // the block pattern, and returns its output laid out the same way.
    template <typename Processor>
    std::vector<float> render (Processor& processor, const std::vector<float>& input, int numChannels)
    {
        const auto numSamples = (int) input.size() / numChannels;
        std::vector<float> output (input.size());
        juce::AudioBuffer<float> buffer (numChannels, maximumBlockSize);
        juce::MidiBuffer midi;

        forEachBlock (numSamples, [&] (int start, int length)
        {
            buffer.setSize (numChannels, length, false, false, true);

            for (int ch = 0; ch < numChannels; ++ch)
                buffer.copyFrom (ch, 0, input.data() + ch * numSamples + start, length);

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < numChannels; ++ch)
                std::copy_n (buffer.getReadPointer (ch), length, output.data() + ch * numSamples + start);
        });

        return output;
    }

    // Samples as raw native floats, channel after channel.
    inline bool writeSamples (const std::string& path, const std::vector<float>& samples)
    {
        auto* file = std::fopen (path.c_str(), "wb");

        if (file == nullptr)
            return false;

        const auto written = std::fwrite (samples.data(), sizeof (float), samples.size(), file);
        return std::fclose (file) == 0 && written == samples.size();
    }

    inline std::vector<float> readSamples (const std::string& path)
    {
        std::vector<float> samples;

        if (auto* file = std::fopen (path.c_str(), "rb"))
        {
            float buffer[4096];

            for (size_t n; (n = std::fread (buffer, sizeof (float), std::size (buffer), file)) > 0;)
                samples.insert (samples.end(), buffer, buffer + n);

            std::fclose (file);
        }

        return samples;
    }
}
