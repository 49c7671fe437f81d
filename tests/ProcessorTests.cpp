/*
 * Tests the processor that the plug-in factory creates. It checks the fixed answers given to host
 * queries, the single input and output bus and which layouts it accepts, the six parameter
 * mirrors, and that two instances share nothing. Every test builds its own processor through
 * makeProcessor. TestAccess exposes the mirrors and the per-channel states. The channel states
 * stay empty until prepareToPlay runs.
 */
#include "TestAccess.h"
#include "ParameterIDs.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Set = juce::AudioChannelSet;

// createPluginFilter returns a plain AudioProcessor pointer, so the cast assumes the factory
// builds a QhTrindleAudioProcessor. The unique_ptr then owns the instance and deletes it when the
// test ends.
std::unique_ptr<QhTrindleAudioProcessor> makeProcessor()
{
    return std::unique_ptr<QhTrindleAudioProcessor> (
        static_cast<QhTrindleAudioProcessor*> (createPluginFilter()));
}
}

TEST (ProcessorObject, FixedAnswers)
{
    auto p = makeProcessor();

    EXPECT_EQ (p->getName(), "Trindle");
    EXPECT_EQ (p->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_FALSE (p->isMidiEffect());
    EXPECT_TRUE (p->hasEditor());
    EXPECT_EQ (p->getNumPrograms(), 1);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_EQ (p->getProgramName (0), "");
    EXPECT_EQ (p->getProgramName (7), "");
    EXPECT_EQ (p->getLatencySamples(), 0);
    EXPECT_FALSE (p->supportsDoublePrecisionProcessing());

    // Switching to program 3, which doesn't exist, and renaming program 0 change nothing, as the
    // next two checks show.
    p->setCurrentProgram (3);
    p->changeProgramName (0, "Renamed");
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_EQ (p->getProgramName (0), "");
}

TEST (ProcessorObject, BusesAreOneStereoInputAndOutput)
{
    auto p = makeProcessor();

    ASSERT_EQ (p->getBusCount (true), 1);
    ASSERT_EQ (p->getBusCount (false), 1);
    EXPECT_EQ (p->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p->getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (p->getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (p->getBus (true, 0)->isEnabled());
    EXPECT_TRUE (p->getBus (false, 0)->isEnabled());
}

// A layout is accepted only when both buses are present, both are enabled and match, and are mono
// or stereo. A matched pair of 5.1 or LCR sets is refused like any mismatch.
TEST (ProcessorObject, BusLayoutRule)
{
    struct Case { Set input; Set output; bool inputBus; bool outputBus; bool expected; };

    const Case cases[] = {
        { Set::mono(),               Set::mono(),               true,  true,  true  },
        { Set::stereo(),             Set::stereo(),             true,  true,  true  },
        { Set::mono(),               Set::stereo(),             true,  true,  false },
        { Set::stereo(),             Set::mono(),               true,  true,  false },
        { Set::disabled(),           Set::stereo(),             true,  true,  false },
        { Set::disabled(),           Set::mono(),               false, true,  false },
        { Set::stereo(),             Set::disabled(),           true,  true,  false },
        { Set::mono(),               Set::disabled(),           true,  false, false },
        { Set::create5point1(),      Set::create5point1(),      true,  true,  false },
        { Set::createLCR(),          Set::createLCR(),          true,  true,  false },
        { Set::disabled(),           Set::disabled(),           true,  true,  false },
    };

    auto p = makeProcessor();

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // Leaving a bus out of the layout is the case of a host offering no bus on that side,
        // which differs from a bus that is present but disabled.
        if (c.inputBus)  layout.inputBuses.add (c.input);
        if (c.outputBus) layout.outputBuses.add (c.output);

        // The streamed description names the failing pair, since all cases run inside one test.
        EXPECT_EQ (p->isBusesLayoutSupported (layout), c.expected)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST (ProcessorObject, MirrorsStartAtTheDefaults)
{
    auto p = makeProcessor();

    // The mirror indexes follow the order Toy, Bit, Filter, Input, Mix, Output, as the later
    // checks use them. The defaults are 0, 100, 18000, 0, 100 and 0.
    EXPECT_EQ (TestAccess::mirrors (*p), (std::array<float, 6> { 0.0f, 100.0f, 18000.0f, 0.0f, 100.0f, 0.0f }));
    EXPECT_TRUE (TestAccess::channelStates (*p).empty());
}

TEST (ProcessorObject, EveryChangeRereadsAllSixMirrors)
{
    auto p = makeProcessor();

    // Before any preparation: the mirrors follow, and no channel state appears.
    setParameter (*p, ParameterIDs::toy, 42.0f);
    setParameter (*p, ParameterIDs::filter, 440.0f);
    EXPECT_FLOAT_EQ (TestAccess::mirrors (*p)[0], 42.0f);
    EXPECT_FLOAT_EQ (TestAccess::mirrors (*p)[2], 440.0f);
    EXPECT_TRUE (TestAccess::channelStates (*p).empty());

    // The listener ignores its arguments and reads the parameter state.
    setParameter (*p, ParameterIDs::mix, 60.0f);
    // Calling the listener directly with 25 leaves Mix's mirror at the stored 60. This shows the
    // mirrors are read from the parameter state and not from the call's arguments.
    p->parameterChanged (ParameterIDs::mix, 25.0f);
    EXPECT_FLOAT_EQ (TestAccess::mirrors (*p)[4], 60.0f);

    setParameter (*p, ParameterIDs::input, -6.0f);
    setParameter (*p, ParameterIDs::output, 3.3f);
    setParameter (*p, ParameterIDs::bit, 50.0f);
    const auto m = TestAccess::mirrors (*p);
    EXPECT_FLOAT_EQ (m[1], 50.0f);
    EXPECT_FLOAT_EQ (m[3], -6.0f);
    EXPECT_NEAR (m[5], 3.3f, 1.0e-5f);
}

TEST (ProcessorObject, InstancesAreIndependent)
{
    auto a = makeProcessor();
    auto b = makeProcessor();

    setParameter (*a, ParameterIDs::toy, 75.0f);
    // Only instance a is prepared. Its parameter change and its channel states must not reach b.
    a->prepareToPlay (48000.0, 256);

    EXPECT_FLOAT_EQ (parameterValue (*b, ParameterIDs::toy), 0.0f);
    EXPECT_FLOAT_EQ (TestAccess::mirrors (*b)[0], 0.0f);
    // a has two channel states after preparation, matching its stereo default layout, while b
    // still has none.
    EXPECT_EQ (TestAccess::channelStates (*a).size(), 2u);
    EXPECT_TRUE (TestAccess::channelStates (*b).empty());
}
