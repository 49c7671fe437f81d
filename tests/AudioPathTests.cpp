#include "TestAccess.h"
#include "ParameterIDs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Processor = QhTrindleAudioProcessor;
using Signal = std::vector<float>;

constexpr float wetTrim = 0.5011872f;   // -6 dB

std::unique_ptr<Processor> makePrepared (double sampleRate = 48000.0, int blockSize = 256, int channels = 2)
{
    auto p = std::make_unique<Processor>();

    if (channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_TRUE (p->setBusesLayout (mono));
    }

    p->prepareToPlay (sampleRate, blockSize);
    return p;
}

void setLayout (Processor& p, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (p.setBusesLayout (layout));
}

// Feeds the same signal to every channel, block by block, and returns channel 0.
Signal render (Processor& p, const Signal& input, int blockSize)
{
    const auto channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    juce::MidiBuffer midi;
    Signal out;

    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const auto n = (int) juce::jmin ((size_t) blockSize, input.size() - start);
        juce::AudioBuffer<float> buffer (channels, n);

        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, input.data() + start, n);

        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
    }

    return out;
}

Signal noise (size_t length, float amplitude, juce::int64 seed = 1)
{
    juce::Random random (seed);
    Signal s (length);

    for (auto& x : s)
        x = amplitude * (random.nextFloat() * 2.0f - 1.0f);

    return s;
}

Signal impulse (size_t length)
{
    Signal s (length, 0.0f);
    s[0] = 1.0f;
    return s;
}

// Reference for the low-pass: the bilinear biquad that the state-variable
// filter with these g, R2 and h amounts to, run in double precision.
std::vector<double> lowPassImpulseResponse (double g, double R2, double h, size_t length)
{
    const auto gg = g * g;
    const auto b0 = gg * h, b1 = 2.0 * gg * h, b2 = gg * h;
    const auto a1 = 2.0 * (gg - 1.0) * h, a2 = (1.0 - R2 * g + gg) * h;

    std::vector<double> y (length);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    for (size_t i = 0; i < length; ++i)
    {
        const double x = i == 0 ? 1.0 : 0.0;
        y[i] = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x; y2 = y1; y1 = y[i];
    }

    return y;
}

// Reference for the Bit stage: each value taken is held for H + 1 samples and,
// with q > 0, rounded to steps of 1 / q. Keeps its state between calls.
struct HoldReference
{
    float held = 0.0f;
    int counter = 0;

    Signal run (const Signal& x, int H, float q)
    {
        Signal y (x.size());

        for (size_t i = 0; i < x.size(); ++i)
        {
            if (counter > 0)
                --counter;
            else
                held = x[i], counter = H;

            y[i] = q > 0.0f ? std::round (q * held) / q : held;
        }

        return y;
    }
};

// What the Toy stage's oversampler does to a constant once it has settled: the
// whole round trip, and the way down alone (where the shaper's offset enters).
struct OversamplerDcGains
{
    float roundTrip = 0.0f, down = 0.0f;

    OversamplerDcGains()
    {
        for (const auto replaceUpsampled : { false, true })
        {
            juce::dsp::Oversampling<float> oversampler (1, 4, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
            oversampler.initProcessing (512);

            Signal x (512);

            for (int block = 0; block < 8; ++block)
            {
                std::fill (x.begin(), x.end(), replaceUpsampled ? 0.0f : 1.0f);
                auto* data = x.data();
                juce::dsp::AudioBlock<float> audio (&data, 1, x.size());
                auto up = oversampler.processSamplesUp (audio);

                if (replaceUpsampled)
                    up.fill (1.0f);

                oversampler.processSamplesDown (audio);
            }

            (replaceUpsampled ? down : roundTrip) = x.back();
        }
    }
};

std::string describe (const Settings& s)
{
    return "toy " + std::to_string (s.toy) + ", bit " + std::to_string (s.bit);
}
}

//==============================================================================
TEST (ChannelState, PreparedWithDefaults)
{
    auto p = makePrepared (48000.0, 512);
    auto& states = TestAccess::channelStates (*p);

    ASSERT_EQ (states.size(), 2u);

    for (auto& s : states)
    {
        EXPECT_EQ (s.filter.getType(), juce::dsp::StateVariableTPTFilterType::lowpass);
        EXPECT_EQ (s.filter.getCutoffFrequency(), 18000.0f);
        EXPECT_EQ (s.filter.getResonance(), 0.7f);
        EXPECT_EQ (s.inputGain.getGainLinear(), 1.0f);
        EXPECT_EQ (s.outputGain.getGainLinear(), 1.0f);
        EXPECT_NEAR (s.wetGain.getGainLinear(), wetTrim, 1.0e-7f);
        EXPECT_EQ (s.heldSample, 0.0f);
        EXPECT_EQ (s.holdCounter, 0);
        EXPECT_EQ (s.oversampler->getOversamplingFactor(), 16u);
    }
}

// The impulse response at default settings is the low-pass's, 6 dB down; below
// 36 kHz the cutoff is held just under half the sample rate.
TEST (ChannelState, FilterResponseAndCutoffLimit)
{
    struct Case { double rate; float filter; float expectedCutoff; };

    const Case cases[] = {
        { 48000.0, 18000.0f, 18000.0f },
        { 44100.0, 18000.0f, 18000.0f },
        { 36000.0, 18000.0f, 17640.0f },
        { 32000.0, 18000.0f, 15680.0f },
        {  8000.0,  5000.0f,  3920.0f },
        {  8000.0,   100.0f,   100.0f },
        { 96000.0,  1000.0f,  1000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, Filter " + std::to_string (c.filter));

        auto p = makePrepared (c.rate, 256);
        setParameter (*p, ParameterIDs::filter, c.filter);
        const auto out = render (*p, impulse (512), 256);

        for (auto& s : TestAccess::channelStates (*p))
            EXPECT_FLOAT_EQ (s.filter.getCutoffFrequency(), c.expectedCutoff);

        const auto g = (double) (float) std::tan (juce::MathConstants<double>::pi * c.expectedCutoff / c.rate);
        const auto R2 = (double) (1.0f / 0.7f);
        const auto h = (double) (float) (1.0 / (1.0 + (double) (float) (R2 * g) + (double) (float) (g * g)));
        const auto reference = lowPassImpulseResponse (g, R2, h, out.size());

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out[i], wetTrim * reference[i], 2.0e-6) << "sample " << i;
    }

    // The documented coefficients at 48 kHz and 18 kHz, and the first output sample they give.
    const auto g = std::tan (juce::MathConstants<double>::pi * 18000.0 / 48000.0);
    EXPECT_NEAR (g, 2.4142137, 1.0e-6);
    EXPECT_NEAR (1.0 / (1.0 + (1.0 / 0.7) * g + g * g), 0.0973018, 1.0e-7);

    auto p = makePrepared (48000.0, 256);
    EXPECT_NEAR (render (*p, impulse (1), 1)[0], wetTrim * 2.4142137 * 2.4142137 * 0.0973018, 1.0e-6);
}

// Mix 0 leaves the input with its two trims only; a change of either trim
// applies in full from the first sample of the next block.
TEST (ChannelState, TrimGains)
{
    struct Case { float inputDb, outputDb, inputGain, outputGain; };

    const Case cases[] = {
        {   0.0f,   0.0f,  1.0f,        1.0f        },
        { -24.0f,  24.0f,  0.0630957f,  15.848933f  },
        {  24.0f,  24.0f,  15.848933f,  15.848933f  },
        {  24.0f, -24.0f,  15.848933f,  0.0630957f  },
        {  -6.0f,   3.0f,  0.5011872f,  1.4125376f  },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.inputDb) + " / " + std::to_string (c.outputDb) + " dB");

        auto p = makePrepared();
        apply (*p, { 100.0f, 5.0f, 500.0f, 0.0f, 0.0f, 0.0f });
        render (*p, noise (300, 0.5f), 128);

        setParameter (*p, ParameterIDs::input, c.inputDb);
        setParameter (*p, ParameterIDs::output, c.outputDb);

        const auto x = noise (200, 1.0f, 7);
        const auto out = render (*p, x, 256);

        for (auto& s : TestAccess::channelStates (*p))
        {
            EXPECT_NEAR (s.inputGain.getGainLinear(), c.inputGain, c.inputGain * 1.0e-6f);
            EXPECT_NEAR (s.outputGain.getGainLinear(), c.outputGain, c.outputGain * 1.0e-6f);
            EXPECT_NEAR (s.wetGain.getGainLinear(), wetTrim, 1.0e-7f);
        }

        const auto& state = TestAccess::channelStates (*p)[0];

        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ (out[i], x[i] * state.inputGain.getGainLinear() * state.outputGain.getGainLinear()) << i;
    }

    // Full scale at +24 dB in and out leaves about 251 times larger, unclipped.
    auto p = makePrepared();
    apply (*p, { 0.0f, 100.0f, 18000.0f, 24.0f, 0.0f, 24.0f });
    EXPECT_NEAR (render (*p, { 1.0f, -1.0f }, 2)[1], -251.18864f, 1.0e-3f);
}

//==============================================================================
// DC levels after the chain has settled: what the Toy shaper and the Bit
// quantiser make of a constant, scaled by the -6 dB wet trim.
TEST (BlockProcessing, ConstantInputLevels)
{
    struct Case { float toy, bit, in, stageOut; };

    const Case cases[] = {
        // Silence: the shaper's value at k = b / 2.
        {   0.0f, 100.0f,  0.0f,    0.0f       },
        {   0.1f, 100.0f,  0.0f,    0.0f       },   // t equals 0.001: the stage stays off
        {   0.2f, 100.0f,  0.0f,   -0.3028633f },
        {  25.0f, 100.0f,  0.0f,   -0.3f       },   // k = -0.1 exactly: the linear branch
        {  50.0f, 100.0f,  0.0f,    0.0f       },
        {  75.0f, 100.0f,  0.0f,    0.1579003f },   // k just above 0.1: the tanh branch
        { 100.0f, 100.0f,  0.0f,    0.3039592f },
        // Toy 50: tripled within +-0.1, the tanh curve beyond.
        {  50.0f, 100.0f,  0.05f,   0.15f      },
        {  50.0f, 100.0f, -0.099f, -0.297f     },
        {  50.0f, 100.0f,  0.101f,  0.1594373f },
        // Bit 5 rounds to multiples of 0.5.
        {   0.0f,   5.0f,  0.25f,   0.5f       },
        {   0.0f,   5.0f, -0.25f,  -0.5f       },
        {   0.0f,   5.0f,  0.2f,    0.0f       },
        // Bit 50: steps of 1 / 275.38.
        {   0.0f,  50.0f,  0.3f,    0.3014052f },
    };

    // The oversampler's own filters pass a constant a fraction of a decibel low.
    const OversamplerDcGains oversampler;
    EXPECT_NEAR (oversampler.down, 1.0f, 0.01f);
    EXPECT_NEAR (oversampler.roundTrip, 1.0f, 0.01f);

    for (const auto& c : cases)
    {
        const Settings s { c.toy, c.bit };
        SCOPED_TRACE (describe (s) + ", in " + std::to_string (c.in));

        auto p = makePrepared();
        apply (*p, s);
        const auto out = render (*p, Signal (4096, c.in), 512);

        const auto toyRuns = c.toy > 0.1f;
        const auto gain = ! toyRuns ? 1.0f : c.in == 0.0f ? oversampler.down : oversampler.roundTrip;

        for (size_t i = out.size() - 256; i < out.size(); ++i)
            ASSERT_NEAR (out[i], c.stageOut * gain * wetTrim, 1.0e-5f) << i;
    }
}

// The Bit stage holds each value H + 1 samples, across block boundaries, and
// quantises below Bit 99.4. Checked against a processor with the Bit stage off
// that is fed the held and quantised signal.
TEST (BlockProcessing, BitBands)
{
    struct Case { float bit; int H; bool quantises; float depth; };

    const Case cases[] = {
        {   5.0f, 16, true,  1.0f      },
        {   5.1f, 15, true,  1.0157895f },
        {  50.0f,  8, true,  8.105263f },
        {  93.6f,  2, true,  14.989474f },
        {  93.7f,  1, true,  15.005263f },
        {  99.3f,  1, true,  15.889474f },
        {  99.4f,  1, false, 15.905263f },
        {  99.8f,  1, false, 15.968421f },
        {  99.9f,  0, false, 0.0f      },   // passes unchanged
        { 100.0f,  0, false, 0.0f      },
    };

    const auto x = noise (700, 0.9f, 3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("Bit " + std::to_string (c.bit));

        auto p = makePrepared();
        setParameter (*p, ParameterIDs::bit, c.bit);

        float q = 0.0f;

        if (c.quantises)
        {
            const auto bit = parameterValue (*p, ParameterIDs::bit);
            const auto d = (bit - 5.0f) / 95.0f * 15.0f + 1.0f;
            EXPECT_NEAR (d, c.depth, 1.0e-5f);
            q = std::pow (2.0f, d);
        }

        HoldReference hold;
        auto reference = makePrepared();

        EXPECT_EQ (render (*p, x, 128), render (*reference, hold.run (x, c.H, q), 128));
    }
}

// The hold state belongs to the channel: it carries over blocks in which the
// Bit stage is off and resumes where it stopped.
TEST (BlockProcessing, HoldSurvivesStretchesWithoutBit)
{
    const auto x1 = noise (20, 0.9f, 4), x2 = noise (30, 0.9f, 5), x3 = noise (40, 0.9f, 6);

    auto p = makePrepared();
    auto& state = TestAccess::channelStates (*p)[0];

    setParameter (*p, ParameterIDs::bit, 5.0f);
    const auto y1 = render (*p, x1, 64);
    EXPECT_EQ (state.heldSample, x1[17]);   // taken at 0 and 17, kept unquantised
    EXPECT_EQ (state.holdCounter, 14);

    setParameter (*p, ParameterIDs::bit, 99.9f);
    const auto y2 = render (*p, x2, 64);
    EXPECT_EQ (state.heldSample, x1[17]);
    EXPECT_EQ (state.holdCounter, 14);

    setParameter (*p, ParameterIDs::bit, 5.0f);
    const auto y3 = render (*p, x3, 64);

    HoldReference hold;
    auto reference = makePrepared();
    EXPECT_EQ (y1, render (*reference, hold.run (x1, 16, 2.0f), 64));
    EXPECT_EQ (y2, render (*reference, x2, 64));
    EXPECT_EQ (y3, render (*reference, hold.run (x3, 16, 2.0f), 64));
}

// The blend is w x wet + (1 - w) x dry, with no delay compensation for the
// oversampler and with the output trim over both.
TEST (BlockProcessing, MixBlendsWetAndDry)
{
    const Settings base { 100.0f, 50.0f, 4000.0f, 6.0f, 100.0f, 0.0f };
    const auto x = noise (1000, 0.7f, 8);

    auto renderAt = [&] (float mix)
    {
        auto s = base;
        s.mix = mix;
        auto p = makePrepared();
        apply (*p, s);
        return render (*p, x, 256);
    };

    const auto wet = renderAt (100.0f), dry = renderAt (0.0f);

    // Mix 0: the input after its trim, undelayed and without the -6 dB.
    const auto inputGain = juce::Decibels::decibelsToGain (6.0f);

    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (dry[i], x[i] * inputGain) << i;

    for (const auto mix : { 25.0f, 50.0f, 99.9f })
    {
        SCOPED_TRACE ("Mix " + std::to_string (mix));
        const auto w = mix / 100.0f;
        const auto blended = renderAt (mix);

        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ (blended[i], w * wet[i] + (1.0f - w) * dry[i]) << i;
    }
}

//==============================================================================
TEST (BlockProcessing, BlocksThatAreNotProcessed)
{
    const auto x = noise (64, 0.5f);

    // Before any preparation the input passes as delivered.
    {
        Processor p;
        setParameter (p, ParameterIDs::toy, 100.0f);
        EXPECT_EQ (render (p, x, 64), x);
    }

    // A channel count that the states weren't prepared for.
    {
        auto p = makePrepared();
        setParameter (*p, ParameterIDs::toy, 100.0f);
        setLayout (*p, juce::AudioChannelSet::mono());
        EXPECT_EQ (render (*p, x, 64), x);
    }

    // An empty block changes nothing, not even the hold state.
    {
        auto p = makePrepared();
        setParameter (*p, ParameterIDs::bit, 5.0f);
        render (*p, noise (10, 0.5f), 10);
        auto& state = TestAccess::channelStates (*p)[1];
        const auto held = state.heldSample;
        const auto counter = state.holdCounter;

        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;
        p->processBlock (empty, midi);

        EXPECT_EQ (state.heldSample, held);
        EXPECT_EQ (state.holdCounter, counter);
    }
}

// Every channel runs its own copy of the chain, so like input gives like output.
TEST (BlockProcessing, ChannelsAreIndependentAndAlike)
{
    auto p = makePrepared();
    apply (*p, { 80.0f, 30.0f, 2000.0f, 3.0f, 70.0f, -3.0f });

    juce::AudioBuffer<float> buffer (2, 300);
    const auto x = noise (300, 0.8f);
    buffer.copyFrom (0, 0, x.data(), 300);
    buffer.copyFrom (1, 0, x.data(), 150);
    buffer.clear (1, 150, 150);

    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);

    for (int i = 0; i < 150; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;

    EXPECT_NE (buffer.getSample (0, 299), buffer.getSample (1, 299));
}

// A block longer than the prepared size is run in slices, and sounds as if
// the host had sent it in blocks of the prepared size.
TEST (BlockProcessing, OversizeBlock)
{
    const Settings s { 90.0f, 20.0f, 3000.0f, 12.0f, 60.0f, -6.0f };
    const auto x = noise (1000, 0.9f, 9);

    auto sliced = makePrepared (48000.0, 64);
    auto reference = makePrepared (48000.0, 64);
    apply (*sliced, s);
    apply (*reference, s);

    EXPECT_EQ (render (*sliced, x, 1000), render (*reference, x, 64));
}

//==============================================================================
TEST (Preparation, ReprepareWithOneThenTwoChannels)
{
    auto p = makePrepared();
    apply (*p, { 100.0f, 5.0f, 1000.0f, 0.0f, 100.0f, 0.0f });
    render (*p, noise (500, 0.9f), 256);

    auto* firstOversampler = TestAccess::channelStates (*p)[0].oversampler.get();

    setLayout (*p, juce::AudioChannelSet::mono());
    p->prepareToPlay (44100.0, 128);
    ASSERT_EQ (TestAccess::channelStates (*p).size(), 1u);
    EXPECT_EQ (TestAccess::channelStates (*p)[0].oversampler.get(), firstOversampler);

    // A fresh second state and a re-prepared first one behave alike.
    setLayout (*p, juce::AudioChannelSet::stereo());
    p->prepareToPlay (48000.0, 256);
    auto& states = TestAccess::channelStates (*p);
    ASSERT_EQ (states.size(), 2u);
    EXPECT_EQ (states[0].oversampler.get(), firstOversampler);

    for (auto& s : states)
    {
        EXPECT_EQ (s.heldSample, 0.0f);
        EXPECT_EQ (s.holdCounter, 0);
        EXPECT_EQ (s.filter.getCutoffFrequency(), 1000.0f);
    }

    juce::AudioBuffer<float> buffer (2, 256);
    const auto x = noise (256, 0.9f, 11);
    buffer.copyFrom (0, 0, x.data(), 256);
    buffer.copyFrom (1, 0, x.data(), 256);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
}

// releaseResources clears every history and keeps the settings: the next block
// sounds as from a freshly prepared processor.
TEST (Preparation, ReleaseClearsHistories)
{
    {
        Processor p;
        p.releaseResources();
        EXPECT_TRUE (TestAccess::channelStates (p).empty());
    }

    const Settings s { 100.0f, 5.0f, 700.0f, -3.0f, 80.0f, 2.0f };
    const auto x = noise (600, 0.9f, 12);

    auto p = makePrepared();
    apply (*p, s);
    render (*p, noise (333, 0.9f, 13), 256);
    p->releaseResources();

    ASSERT_EQ (TestAccess::channelStates (*p).size(), 2u);
    EXPECT_EQ (TestAccess::channelStates (*p)[0].holdCounter, 0);

    auto fresh = makePrepared();
    apply (*fresh, s);

    EXPECT_EQ (render (*p, x, 256), render (*fresh, x, 256));
}

// Whatever the settings and the rate, the output stays finite and bounded:
// a minute of loud noise per rate, shared among the extreme settings.
TEST (Stability, ExtremeSettingsAtEveryRate)
{
    const Settings extremes[] = {
        {   0.0f, 100.0f, 18000.0f,  24.0f, 100.0f, 24.0f },   // the filter at the top of its range
        { 100.0f,   5.0f, 18000.0f,  24.0f, 100.0f, 24.0f },
        {   0.2f,  99.4f,   100.0f, -24.0f,  50.0f, 24.0f },
        {  50.0f,  99.3f, 18000.0f,  24.0f,  50.0f, 24.0f },
    };

    constexpr int blockSize = 512;

    for (const auto rate : { 8000.0, 22050.0, 32000.0, 36000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        SCOPED_TRACE (std::to_string (rate) + " Hz");

        auto p = makePrepared (rate, blockSize, 1);
        const auto samplesPerSetting = (int) (rate * 60.0) / (int) std::size (extremes);

        juce::Random random (42);
        juce::AudioBuffer<float> buffer (1, blockSize);
        juce::MidiBuffer midi;
        float peak = 0.0f;

        for (const auto& s : extremes)
        {
            apply (*p, s);

            for (int done = 0; done < samplesPerSetting; done += blockSize)
            {
                auto* data = buffer.getWritePointer (0);

                for (int i = 0; i < blockSize; ++i)
                    data[i] = random.nextFloat() * 2.0f - 1.0f;

                p->processBlock (buffer, midi);

                for (int i = 0; i < blockSize; ++i)
                {
                    ASSERT_TRUE (std::isfinite (data[i])) << describe (s) << ", sample " << done + i;
                    peak = juce::jmax (peak, std::abs (data[i]));
                }
            }
        }

        // +24 dB in and out around a filter without a resonant peak stays well below this.
        EXPECT_LT (peak, 1000.0f);
    }
}
