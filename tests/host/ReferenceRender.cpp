// Renders samples through QhTrindleAudioProcessor called directly, in the same
// blocks and with the same normalised parameter values as the host test uses.
//
//   TrindleReferenceRender CHANNELS TOY BIT FILTER INPUT MIX OUTPUT IN_FILE OUT_FILE
//
// The parameter values are normalised (0 to 1), in the processor's parameter order.

#include "PluginProcessor.h"
#include "RenderSetup.h"

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc != 10)
    {
        std::fprintf (stderr, "usage: %s CHANNELS TOY BIT FILTER INPUT MIX OUTPUT IN_FILE OUT_FILE\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    const auto numChannels = std::atoi (argv[1]);
    const auto input = RenderSetup::readSamples (argv[8]);
    const auto numSamples = numChannels > 0 ? (int) input.size() / numChannels : 0;

    if ((numChannels != 1 && numChannels != 2) || numSamples == 0)
    {
        std::fprintf (stderr, "bad channel count or empty input\n");
        return 2;
    }

    QhTrindleAudioProcessor processor;
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

    if (! processor.setBusesLayout ({ { set }, { set } }))
        return 1;

    processor.prepareToPlay (RenderSetup::sampleRate, RenderSetup::maximumBlockSize);

    auto& parameters = processor.getParameters();

    for (int i = 0; i < 6; ++i)
        parameters[i]->setValueNotifyingHost ((float) std::atof (argv[2 + i]));

    const auto output = RenderSetup::render (processor, input, numChannels);

    processor.releaseResources();
    return RenderSetup::writeSamples (argv[9], output) ? 0 : 1;
}
