// Passes arbitrary bytes through the check that guards the framework's XML reader,
// reads what it lets through and writes that tree again; then restores the bytes
// as a saved state, saves, restores the saved blob into a second processor and
// runs a block of audio. Aborts when a text the framework wrote is refused, a
// parameter leaves its range, the audio stops being finite, or the saved blob is
// refused or doesn't restore to the same values. Inputs of odd length run in a
// UTF-8 locale, the others in the "C" locale, as hosts' processes differ.
#include "PluginProcessor.h"
#include "StateText.h"

#include <juce_events/juce_events.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <limits>
#include <memory>

namespace
{
constexpr int blockSize = 256;

struct Fixture
{
    Fixture()
    {
        for (auto& p : processors)
        {
            p.reset (static_cast<QhTrindleAudioProcessor*> (createPluginFilter()));
            p->prepareToPlay (44100.0, blockSize);
        }

        // Each input starts from the default state, so a finding reproduces alone.
        processors[0]->getStateInformation (defaultState);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<QhTrindleAudioProcessor> processors[2];
    juce::MemoryBlock defaultState;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

// Never deleted: the framework's statics may be gone by the time others would be.
Fixture* fixture = nullptr;

[[noreturn]] void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "%s: %s\n", what, detail.toRawUTF8());
    std::abort();
}

juce::String textOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

// Whatever the check lets through the framework reads safely, and the tree it
// reads, written again by the framework, gets through too.
void checkText (const uint8_t* data, int size)
{
    const auto text = StateText::safeXmlText (data, size);

    if (! text.has_value())
        return;

    const auto xml = juce::parseXML (*text);

    if (xml == nullptr)
        return;

    juce::MemoryBlock written;
    juce::AudioProcessor::copyXmlToBinary (*juce::ValueTree::fromXml (*xml).createXml(), written);

    if (! StateText::safeXmlText (written.getData(), (int) written.getSize()).has_value())
        fail ("written text refused", textOf (written));
}

void checkRanges (QhTrindleAudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        auto& ranged = *static_cast<juce::RangedAudioParameter*> (parameter);
        const auto value = ranged.convertFrom0to1 (ranged.getValue());
        const auto range = ranged.getNormalisableRange();

        if (! (value >= range.start && value <= range.end))
            fail ("parameter out of range", ranged.getParameterID() + " = " + juce::String (value));
    }
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture = new Fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (std::setlocale (LC_ALL, size % 2 == 0 ? "C" : "C.UTF-8") == nullptr)
        fail ("locale missing", "C.UTF-8");

    auto& f = *fixture;
    auto& first = *f.processors[0];
    auto& second = *f.processors[1];

    const auto sizeInBytes = (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max());
    checkText (data, sizeInBytes);

    for (auto& p : f.processors)
        p->setStateInformation (f.defaultState.getData(), (int) f.defaultState.getSize());

    first.setStateInformation (data, sizeInBytes);
    checkRanges (first);

    // Whatever was restored saves within the limits.
    juce::MemoryBlock saved;
    first.getStateInformation (saved);

    if (! StateText::safeXmlText (saved.getData(), (int) saved.getSize()).has_value())
        fail ("saved state refused", textOf (saved));

    second.setStateInformation (saved.getData(), (int) saved.getSize());

    // The saved blob restores the same values. (Its bytes may differ: a stored
    // text is rewritten only once its parameter moves.)
    for (int i = 0; i < first.getParameters().size(); ++i)
        if (first.getParameters()[i]->getValue() != second.getParameters()[i]->getValue())
            fail ("saved state restores differently", textOf (saved));

    for (int ch = 0; ch < f.buffer.getNumChannels(); ++ch)
        for (int i = 0; i < blockSize; ++i)
            f.buffer.setSample (ch, i, std::sin (0.05f * (float) (i + 7 * ch)));

    first.processBlock (f.buffer, f.midi);

    for (int ch = 0; ch < f.buffer.getNumChannels(); ++ch)
        for (int i = 0; i < blockSize; ++i)
            if (! std::isfinite (f.buffer.getSample (ch, i)))
                fail ("audio not finite", "after restore");

    return 0;
}
