#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <vector>

//==============================================================================
/** The effect chain of one input channel. Movable, so that the processor can
    keep one per channel by value in a vector.
*/
struct ChannelState
{
    ChannelState();
    ChannelState (ChannelState&&) = default;
    ChannelState& operator= (ChannelState&&) = default;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    float heldSample = 0.0f;
    int holdCounter = 0;
    juce::dsp::StateVariableTPTFilter<float> filter;
    juce::dsp::Gain<float> inputGain;
    juce::dsp::Gain<float> outputGain;
    juce::dsp::Gain<float> wetGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelState)
};

//==============================================================================
class QhTrindleAudioProcessor final : public juce::AudioProcessor,
                                      public juce::AudioProcessorValueTreeState::Listener
{
public:
    QhTrindleAudioProcessor();
    ~QhTrindleAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

private:
    friend struct QhTrindleAudioProcessorTestAccess;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void updateParameters();
    void updateFilter();
    void updateGains();

    juce::AudioProcessorValueTreeState apvts;

    // Parameter mirrors, in each parameter's own unit. Written by updateParameters
    // on whichever thread changes a parameter, read by the audio thread.
    std::atomic<float> toyAmount { 0.0f };
    std::atomic<float> bitAmount { 100.0f };
    std::atomic<float> filterCutoffHz { 18000.0f };
    std::atomic<float> inputGainDb { 0.0f };
    std::atomic<float> mixAmount { 100.0f };
    std::atomic<float> outputGainDb { 0.0f };

    std::vector<ChannelState> channelStates;

    // Set when the mirrors hold Filter, Input or Output values that the channel
    // states haven't taken yet; the audio thread applies them at its next block.
    std::atomic<bool> channelSettingsPending { false };

    // Only touched by prepareToPlay, releaseResources and processBlock, which
    // the host never runs at the same time.
    double currentSampleRate = 44100.0;
    int preparedBlockSize = 0;
    juce::AudioBuffer<float> dryBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QhTrindleAudioProcessor)
};
