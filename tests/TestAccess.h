#pragma once

#include "PluginProcessor.h"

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
