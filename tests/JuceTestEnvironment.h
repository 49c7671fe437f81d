#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <memory>

// Brings the framework up once per test executable, on the main thread, which
// becomes the message thread.
class JuceTestEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override       { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override    { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
