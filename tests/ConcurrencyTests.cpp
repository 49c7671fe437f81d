// Runs the audio path against parameter automation and state restores from
// other threads, with the host's re-preparations in between blocks. Meant for
// the ThreadSanitizer build; in a plain build it checks the output only.

#include "TestAccess.h"
#include "ParameterIDs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

TEST (Concurrency, ProcessingAgainstAutomationRestoreAndPreparation)
{
    QhTrindleAudioProcessor p;
    auto& parameters = TestAccess::parameters (p);

    // Saved states to restore: the defaults and a few extremes.
    std::vector<juce::MemoryBlock> savedStates;

    for (const auto value : { -1.0f, 0.0f, 0.5f, 1.0f })
    {
        for (const auto& id : allParameterIDs)
            if (auto* parameter = parameters.getParameter (id))
                parameter->setValueNotifyingHost (value < 0.0f ? parameter->getDefaultValue() : value);

        savedStates.emplace_back();
        p.getStateInformation (savedStates.back());
    }

    p.prepareToPlay (48000.0, 256);

    std::atomic<bool> finished { false };
    int nonFiniteSamples = 0;

    std::thread audio ([&]
    {
        const double rates[] = { 48000.0, 32000.0, 96000.0, 8000.0 };
        const int sizes[] = { 256, 64, 512, 100 };

        juce::AudioBuffer<float> storage (2, 2048);
        juce::MidiBuffer midi;
        juce::Random random (3);
        int preparedSize = 256;

        for (int block = 0; block < 1500; ++block)
        {
            // Between blocks, as a host does: release and re-prepare, sometimes mono.
            if (block % 40 == 39)
            {
                const juce::ScopedLock lock (p.getCallbackLock());
                const auto choice = (block / 40) % 4;

                p.releaseResources();

                if (choice == 3)
                {
                    juce::AudioProcessor::BusesLayout layout;
                    const auto set = p.getTotalNumInputChannels() == 2 ? juce::AudioChannelSet::mono()
                                                                       : juce::AudioChannelSet::stereo();
                    layout.inputBuses.add (set);
                    layout.outputBuses.add (set);
                    p.setBusesLayout (layout);
                }

                preparedSize = sizes[choice];
                p.prepareToPlay (rates[choice], preparedSize);
            }

            // Mostly blocks within the prepared size; now and then one beyond it.
            const auto n = block % 17 == 0 ? preparedSize * 2 + 5 : 1 + random.nextInt (preparedSize);
            juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), p.getTotalNumOutputChannels(), n);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

            {
                const juce::ScopedLock lock (p.getCallbackLock());
                p.processBlock (buffer, midi);
            }

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        ++nonFiniteSamples;
        }

        finished = true;
    });

    std::vector<std::thread> automation;

    for (int t = 0; t < 2; ++t)
    {
        automation.emplace_back ([&, t]
        {
            juce::Random random (10 + t);

            while (! finished)
            {
                auto* parameter = parameters.getParameter (allParameterIDs[random.nextInt (6)]);
                parameter->setValueNotifyingHost (random.nextFloat());
            }
        });
    }

    std::thread restore ([&]
    {
        for (size_t i = 0; ! finished; ++i)
        {
            const auto& state = savedStates[i % savedStates.size()];
            p.setStateInformation (state.getData(), (int) state.getSize());
            std::this_thread::yield();
        }
    });

    audio.join();

    for (auto& thread : automation)
        thread.join();

    restore.join();

    EXPECT_EQ (nonFiniteSamples, 0);

    // However the listener calls of the three threads interleaved, the mirrors
    // end on the parameters' last values.
    const auto mirrors = TestAccess::mirrors (p);

    for (size_t i = 0; i < mirrors.size(); ++i)
        EXPECT_EQ (mirrors[i], parameterValue (p, allParameterIDs[i])) << allParameterIDs[i];
}

TEST (Concurrency, SimultaneousChangesLeaveTheMirrorsOnTheLastValues)
{
    QhTrindleAudioProcessor p;
    auto& parameters = TestAccess::parameters (p);

    for (int round = 0; round < 20; ++round)
    {
        // Each thread moves a parameter of its own, so every listener call re-reads
        // all six while the others are changing.
        std::vector<std::thread> threads;

        for (int t = 0; t < 6; ++t)
        {
            threads.emplace_back ([&, t]
            {
                juce::Random random (100 * round + t);
                auto* parameter = parameters.getParameter (allParameterIDs[t]);

                for (int i = 0; i < 2000; ++i)
                    parameter->setValueNotifyingHost (random.nextFloat());
            });
        }

        for (auto& thread : threads)
            thread.join();

        const auto mirrors = TestAccess::mirrors (p);

        for (size_t i = 0; i < mirrors.size(); ++i)
            ASSERT_EQ (mirrors[i], parameterValue (p, allParameterIDs[i])) << allParameterIDs[i] << " in round " << round;
    }
}
