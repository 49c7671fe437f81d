#pragma once

#include "PluginProcessor.h"

class QhTrindleAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    QhTrindleAudioProcessorEditor (QhTrindleAudioProcessor&, juce::AudioProcessorValueTreeState&);
    ~QhTrindleAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QhTrindleAudioProcessorEditor)
};
