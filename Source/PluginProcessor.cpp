/*
 * Builds six float parameters and runs a per-channel effect chain: input gain, then a biased soft
 * clipper at 16 times oversampling, then a sample-and-hold with quantisation. After that come a
 * low-pass filter, a fixed −6 dB wet gain, a dry/wet mix and output gain. Parameter changes arrive
 * through parameterChanged, which copies all values into atomic mirrors and raises a pending flag.
 * The audio thread then pushes Filter, Input and Output into the channel states at its next block.
 * prepareToPlay makes one ChannelState per input channel, and processBlock processes only while
 * that count matches. State is saved as XML of the parameter tree and restored after a text check
 * and a NaN scrub.
 */
#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "ParameterIDs.h"
#include "ParameterValueTexts.h"
#include "StateText.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // Reapplied by updateFilter on every cutoff update.
    constexpr float filterResonance = 0.7f;

    // The filter is stable only below half the sample rate, and the Filter range
    // reaches past that at low rates: keep the cutoff just under it.
    constexpr float maximumCutoffRatio = 0.49f;

    // The six parameters, in control order.
    const juce::String* const parameterIDs[] { &ParameterIDs::toy, &ParameterIDs::bit, &ParameterIDs::filter,
                                              &ParameterIDs::input, &ParameterIDs::mix, &ParameterIDs::output };

    // A parameter range that snaps as a plain one does: to the nearest point of the
    // interval grid, then into start..end. A NaN, which the plain snapping would let
    // through, reads as the start, as -inf does. Every value that reaches a parameter
    // or an attached slider, from a host, a text, the editor or a saved state, is
    // snapped here, so no NaN gets into a parameter.
    juce::NormalisableRange<float> parameterRange (float start, float end, float interval, float skew)
    {
        // Both conversion functions are null, so mapping to and from 0..1 uses the skew set below;
        // only the snapping is replaced.
        juce::NormalisableRange<float> range { start, end, nullptr, nullptr,
                                               [interval] (float rangeStart, float rangeEnd, float value)
                                               {
                                                   if (std::isnan (value))
                                                       return rangeStart;

                                                   // The plain snapping rounds to the start plus a
                                                   // whole number of intervals, then clamps. With
                                                   // 0..100 and 0.1, 37.46 becomes 37.5 and 250 becomes
                                                   // 100.
                                                   return juce::NormalisableRange<float> (rangeStart, rangeEnd, interval)
                                                              .snapToLegalValue (value);
                                               } };
        // This constructor takes neither interval nor skew, so both are set afterwards. A skew
        // below 1, such as Filter's 0.3, gives the low end of the range more travel.
        range.interval = interval;
        range.skew = skew;
        range.symmetricSkew = false;
        return range;
    }
}

//==============================================================================
ChannelState::ChannelState()
{
    // One channel, with a factor of 4 given as a power of two, so the shaper runs at 16 times the
    // sample rate.
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        1, 4, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);

    filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    filter.setResonance (filterResonance);

    // A fixed −6 dB on the processed signal, applied before mixing.
    wetGain.setGainDecibels (-6.0f);
}

//==============================================================================
QhTrindleAudioProcessor::QhTrindleAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    // Each of the six parameters reports its changes to parameterChanged.
    for (auto* id : parameterIDs)
        apvts.addParameterListener (*id, this);
}

QhTrindleAudioProcessor::~QhTrindleAudioProcessor()
{
    for (auto* id : parameterIDs)
        apvts.removeParameterListener (*id, this);
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout QhTrindleAudioProcessor::createParameterLayout()
{
    namespace texts = ParameterValueTexts;

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    auto add = [&parameters] (const juce::String& id, const juce::String& name,
                              juce::NormalisableRange<float> range, float defaultValue,
                              std::function<juce::String (float, int)> valueToText,
                              std::function<float (const juce::String&)> textToValue)
    {
        // Version 1 parameter IDs; the text conversions come from ParameterValueTexts.
        parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 }, name, range, defaultValue,
            juce::AudioParameterFloatAttributes()
                .withLabel ({})
                .withCategory (juce::AudioProcessorParameter::genericParameter)
                .withStringFromValueFunction (std::move (valueToText))
                .withValueFromStringFunction (std::move (textToValue))));
    };

    // Toy 0 keeps the shaper off and Bit 100 keeps the bit stage off, per toyRuns and bitRuns
    // below. Mix 100 sends out only the processed signal.
    add (ParameterIDs::toy,    ParameterNames::toy,    parameterRange (0.0f, 100.0f, 0.1f, 1.0f),     0.0f,     texts::toyValueToText,    texts::toyTextToValue);
    add (ParameterIDs::bit,    ParameterNames::bit,    parameterRange (5.0f, 100.0f, 0.1f, 1.0f),     100.0f,   texts::bitValueToText,    texts::bitTextToValue);
    add (ParameterIDs::filter, ParameterNames::filter, parameterRange (100.0f, 18000.0f, 1.0f, 0.3f), 18000.0f, texts::filterValueToText, texts::filterTextToValue);
    add (ParameterIDs::input,  ParameterNames::input,  parameterRange (-24.0f, 24.0f, 0.1f, 1.0f),    0.0f,     texts::inputValueToText,  texts::inputTextToValue);
    add (ParameterIDs::mix,    ParameterNames::mix,    parameterRange (0.0f, 100.0f, 0.1f, 1.0f),     100.0f,   texts::mixValueToText,    texts::mixTextToValue);
    add (ParameterIDs::output, ParameterNames::output, parameterRange (-24.0f, 24.0f, 0.1f, 1.0f),    0.0f,     texts::outputValueToText, texts::outputTextToValue);

    // The layout takes the parameters over from the vector.
    return { parameters.begin(), parameters.end() };
}

//==============================================================================
const juce::String QhTrindleAudioProcessor::getName() const    { return JucePlugin_Name; }

// No tail, and no MIDI in or out.
double QhTrindleAudioProcessor::getTailLengthSeconds() const    { return 0.0; }
bool QhTrindleAudioProcessor::acceptsMidi() const               { return false; }
bool QhTrindleAudioProcessor::producesMidi() const              { return false; }
bool QhTrindleAudioProcessor::isMidiEffect() const              { return false; }

juce::AudioProcessorEditor* QhTrindleAudioProcessor::createEditor()
{
    return new QhTrindleAudioProcessorEditor (*this, apvts);
}

bool QhTrindleAudioProcessor::hasEditor() const                 { return true; }

// A single unnamed program; selecting or renaming it does nothing.
int QhTrindleAudioProcessor::getNumPrograms()                   { return 1; }
int QhTrindleAudioProcessor::getCurrentProgram()                { return 0; }
void QhTrindleAudioProcessor::setCurrentProgram (int)           {}
const juce::String QhTrindleAudioProcessor::getProgramName (int) { return {}; }
void QhTrindleAudioProcessor::changeProgramName (int, const juce::String&) {}

// The main output must be mono or stereo and the input must match it, so stereo in with mono out
// is refused.
bool QhTrindleAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void QhTrindleAudioProcessor::parameterChanged (const juce::String&, float)
{
    // Any single change re-reads all six values.
    updateParameters();
}

void QhTrindleAudioProcessor::updateParameters()
{
    const std::pair<const juce::String*, std::atomic<float>*> mirrors[] {
        { &ParameterIDs::toy, &toyAmount },      { &ParameterIDs::bit, &bitAmount },
        { &ParameterIDs::filter, &filterCutoffHz }, { &ParameterIDs::input, &inputGainDb },
        { &ParameterIDs::mix, &mixAmount },      { &ParameterIDs::output, &outputGainDb } };

    // Two threads changing parameters at once can interleave here, and the one that
    // read first could store last; reading again until the mirrors agree with the
    // parameters leaves them on the latest values whichever call ends last. A pass
    // only fails while another thread is changing a parameter, so the bound is never
    // reached in practice; it keeps this thread, often the audio thread, from ever
    // spinning on a host that changes parameters without pause.
    constexpr int maximumPasses = 64;

    // Each pass copies all six values, then compares them all again.
    for (int pass = 0; pass < maximumPasses; ++pass)
    {
        for (auto [id, mirror] : mirrors)
            mirror->store (apvts.getRawParameterValue (*id)->load());

        bool current = true;

        for (auto [id, mirror] : mirrors)
            current = current && juce::exactlyEqual (mirror->load(), apvts.getRawParameterValue (*id)->load());

        if (current)
            break;
    }

    // The channel states belong to the audio thread: it applies the new Filter,
    // Input and Output values itself, at the start of its next block.
    channelSettingsPending.store (true, std::memory_order_release);
}

//==============================================================================
void QhTrindleAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Fills the mirrors first, so updateFilter and updateGains below use current values.
    updateParameters();

    currentSampleRate = sampleRate;
    // At least 1, so the slicing loop in processBlock always advances.
    preparedBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    // One channel, because channels are processed one after another and share this dry copy.
    dryBuffer.setSize (1, preparedBlockSize, false, false, false);

    // One state per input channel; processBlock runs the chain only while this count matches.
    channelStates.resize ((size_t) juce::jmax (0, getTotalNumInputChannels()));

    // Each state processes a single channel, hence one channel in the spec.
    const juce::dsp::ProcessSpec processSpec { sampleRate, (juce::uint32) preparedBlockSize, 1 };

    for (auto& state : channelStates)
    {
        state.oversampler->initProcessing ((size_t) preparedBlockSize);

        state.filter.prepare (processSpec);
        state.filter.reset();

        for (auto* gain : { &state.inputGain, &state.outputGain, &state.wetGain })
        {
            gain->prepare (processSpec);
            gain->reset();
        }

        // A zero counter makes the first sample after preparing be captured at once.
        state.heldSample = 0.0f;
        state.holdCounter = 0;
    }

    // Cleared because the two calls below already apply the mirrors.
    channelSettingsPending.store (false);
    updateFilter();
    updateGains();
}

// Clears each channel's oversampler, filter, gain and hold history; buffers and states stay
// allocated.
void QhTrindleAudioProcessor::releaseResources()
{
    for (auto& state : channelStates)
    {
        state.oversampler->reset();
        state.filter.reset();
        state.inputGain.reset();
        state.outputGain.reset();
        state.wetGain.reset();
        state.heldSample = 0.0f;
        state.holdCounter = 0;
    }
}

void QhTrindleAudioProcessor::updateFilter()
{
    // At 22050 Hz the cap is 0.49 × 22050 = 10804.5, so the 18000 Hz default becomes 10804.5 Hz.
    // At 48000 Hz the cap is 23520, and 18000 passes unchanged.
    const auto cutoff = juce::jmin (filterCutoffHz.load(),
                                    maximumCutoffRatio * (float) currentSampleRate);

    for (auto& state : channelStates)
    {
        state.filter.setCutoffFrequency (cutoff);
        state.filter.setResonance (filterResonance);
    }
}

void QhTrindleAudioProcessor::updateGains()
{
    const auto inputDb = inputGainDb.load();
    const auto outputDb = outputGainDb.load();

    for (auto& state : channelStates)
    {
        state.inputGain.setGainDecibels (inputDb);
        state.outputGain.setGainDecibels (outputDb);
    }
}

//==============================================================================
void QhTrindleAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numInputChannels = getTotalNumInputChannels();

    // Output channels with no matching input are silenced.
    for (auto channel = numInputChannels; channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // Until prepareToPlay has made one state per input channel, the input passes through
    // unprocessed.
    if (channelStates.size() != (size_t) numInputChannels)
        return;

    // The exchange clears the flag as it reads it, so each batch of changes is applied once. Its
    // acquire pairs with the release store in updateParameters.
    if (channelSettingsPending.exchange (false, std::memory_order_acquire))
    {
        updateFilter();
        updateGains();
    }

    // Toy 0..100 maps to t 0..1 and to a bias b from −0.4 to 0.4; Toy 50 gives b = 0.
    const auto t = toyAmount.load() / 100.0f;
    const auto b = t * 0.8f - 0.4f;
    const auto bit = bitAmount.load();
    // d runs from 1 at Bit 5 to 16 at Bit 100, and the truncated hold length H runs the other way,
    // from 16 to 1. Bit 50 gives d ≈ 8.1 and H = 8.
    const auto d = (bit - 5.0f) / 95.0f * 15.0f + 1.0f;
    const auto H = (int) ((100.0f - bit) / 95.0f * 15.0f + 1.0f);
    // Mix 0..100 becomes the wet weight w, 0..1.
    const auto w = mixAmount.load() / 100.0f;

    // The shaper runs above Toy 0.1 and the bit stage below Bit 99.9.
    const bool toyRuns = t > 0.001f;
    const bool bitRuns = bit < 99.9f;
    // d reaches 15.9 from Bit 99.4, where samples are still held but no longer quantised.
    const bool holdOnly = d >= 15.9f;
    const auto dryWeight = 1.0f - w;

    for (int channel = 0; channel < numInputChannels; ++channel)
    {
        auto& state = channelStates[(size_t) channel];
        auto* channelData = buffer.getWritePointer (channel);

        const auto halfBias = 0.5f * b;
        // q = 2^d steps per unit, so Bit 5 gives q = 2.
        const auto q = holdOnly ? 1.0f : powf (2.0f, d);

        // A host may send more samples than it prepared for: run the chain in slices
        // that fit the oversampler and the dry buffer.
        for (int start = 0; start < numSamples; start += preparedBlockSize)
        {
            // A 1024-sample block prepared for 512 runs as two slices of 512.
            const auto n = juce::jmin (preparedBlockSize, numSamples - start);
            auto* samples = channelData + start;

            juce::dsp::AudioBlock<float> block (&samples, 1, (size_t) n);
            juce::dsp::ProcessContextReplacing<float> context (block);

            // Input gain comes first, so the dry copy carries it too.
            state.inputGain.process (context);

            auto* dry = dryBuffer.getWritePointer (0);
            std::copy (samples, samples + n, dry);

            if (toyRuns)
            {
                // Upsampling gives the slice 16 times as many samples to shape.
                auto up = state.oversampler->processSamplesUp (block);
                auto* x = up.getChannelPointer (0);

                for (size_t i = 0; i < up.getNumSamples(); ++i)
                {
                    const auto k = x[i] + halfBias;
                    // After the bias, inputs within ±0.1 get a linear gain of 3; larger ones
                    // follow a tanh curve that tends to ±0.8.
                    x[i] = (k > 0.1f || k < -0.1f) ? 0.8f * tanhf (2.0f * k) : 3.0f * k;
                }

                // Downsampling writes the shaped signal back into the slice.
                state.oversampler->processSamplesDown (block);
            }

            if (bitRuns)
            {
                for (int i = 0; i < n; ++i)
                {
                    // A captured sample is held for H + 1 samples, and the counter carries across
                    // blocks. For example, H = 3 takes a new sample every fourth one.
                    if (state.holdCounter > 0)
                    {
                        --state.holdCounter;
                    }
                    else
                    {
                        state.heldSample = samples[i];
                        state.holdCounter = H;
                    }

                    // With q = 2, a held 0.3 becomes round(0.6) / 2 = 0.5.
                    samples[i] = holdOnly ? state.heldSample
                                          : roundf (q * state.heldSample) / q;
                }
            }

            // The filter and the −6 dB wet gain act on the processed signal only.
            state.filter.process (context);
            state.wetGain.process (context);

            // w = 1 outputs only the processed signal, and w = 0 only the dry copy.
            for (int i = 0; i < n; ++i)
                samples[i] = w * samples[i] + dryWeight * dry[i];

            // Output gain applies to the mixed signal.
            state.outputGain.process (context);
        }
    }
}

//==============================================================================
namespace
{
    // A "value" text such as nan reads as NaN, which a parameter can't bring into
    // its range: it restores like any other text without a number.
    juce::ValueTree withoutNaNValues (juce::ValueTree tree, const juce::AudioProcessorValueTreeState& parameters)
    {
        // Keys of each parameter entry in the saved tree.
        static const juce::Identifier idKey { "id" }, valueKey { "value" };

        // Only entries naming a known parameter are touched.
        for (auto child : tree)
            if (parameters.getParameter (child[idKey].toString()) != nullptr && std::isnan ((double) child[valueKey]))
                child.setProperty (valueKey, "0", nullptr);

        return tree;
    }
}

void QhTrindleAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    // Writes nothing when the tree yields no XML.
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void QhTrindleAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = StateText::safeXmlText (data, sizeInBytes);

    // Data that StateText::safeXmlText turns into no text leaves the current state as it is.
    if (! text.has_value())
        return;

    const auto xml = juce::parseXML (*text);

    // The root tag must be the state's type, "PARAMETERS", as named in the constructor.
    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    // The scrubbed tree replaces the whole state, and the parameters take their values from it.
    apvts.replaceState (withoutNaNValues (juce::ValueTree::fromXml (*xml), apvts));
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QhTrindleAudioProcessor();
}
