#include "PluginEditor.h"

QhTrindleAudioProcessorEditor::QhTrindleAudioProcessorEditor (QhTrindleAudioProcessor& p,
                                                              juce::AudioProcessorValueTreeState&)
    : AudioProcessorEditor (p)
{
    setSize (800, 500);
}

QhTrindleAudioProcessorEditor::~QhTrindleAudioProcessorEditor() = default;

void QhTrindleAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void QhTrindleAudioProcessorEditor::resized() {}
