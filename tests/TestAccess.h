#pragma once

#include "PluginProcessor.h"
#include "ParameterIDs.h"

#include <array>

// Reaches the processor's private state for the tests.
struct QhTrindleAudioProcessorTestAccess
{
    static juce::AudioProcessorValueTreeState& parameters (QhTrindleAudioProcessor& p)    { return p.apvts; }
    static std::vector<ChannelState>& channelStates (QhTrindleAudioProcessor& p)          { return p.channelStates; }

    static std::array<float, 6> mirrors (const QhTrindleAudioProcessor& p)
    {
        return { p.toyAmount.load(), p.bitAmount.load(), p.filterCutoffHz.load(),
                 p.inputGainDb.load(), p.mixAmount.load(), p.outputGainDb.load() };
    }
};

using TestAccess = QhTrindleAudioProcessorTestAccess;

// The six parameter IDs, in control order. A copy per source file, like the IDs it
// copies, so that it is built after them.
static const juce::String allParameterIDs[] { ParameterIDs::toy, ParameterIDs::bit, ParameterIDs::filter,
                                              ParameterIDs::input, ParameterIDs::mix, ParameterIDs::output };

// Sets a parameter through its host-facing setter, as a host or the editor would.
inline void setParameter (QhTrindleAudioProcessor& p, const juce::String& id, float plainValue)
{
    auto* parameter = TestAccess::parameters (p).getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline float parameterValue (QhTrindleAudioProcessor& p, const juce::String& id)
{
    return TestAccess::parameters (p).getRawParameterValue (id)->load();
}

// All six plain values at once, in control order; the defaults unless given.
struct Settings
{
    float toy = 0.0f, bit = 100.0f, filter = 18000.0f, input = 0.0f, mix = 100.0f, output = 0.0f;
};

inline void apply (QhTrindleAudioProcessor& p, const Settings& s)
{
    setParameter (p, ParameterIDs::toy, s.toy);
    setParameter (p, ParameterIDs::bit, s.bit);
    setParameter (p, ParameterIDs::filter, s.filter);
    setParameter (p, ParameterIDs::input, s.input);
    setParameter (p, ParameterIDs::mix, s.mix);
    setParameter (p, ParameterIDs::output, s.output);
}
