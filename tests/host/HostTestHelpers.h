#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "BlobStream.h"

#include <pluginterfaces/vst/ivstcomponent.h>

#include <cstring>
#include <memory>
#include <vector>

namespace HostTest
{
void installQuietXErrorHandler();

inline juce::File bundle()   { return juce::File (TRINDLE_VST3_BUNDLE); }

// Loads the built bundle through the framework's VST3 host, as a host would.
inline std::unique_ptr<juce::AudioPluginInstance> loadTrindle (double sampleRate = 48000.0, int blockSize = 1024)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle().getFullPathName());

    if (types.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in type in " << bundle().getFullPathName() << ", found " << types.size();
        return {};
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// The hosted component's IComponent, which carries the plug-in's raw state.
inline Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            component = client.getIComponentPtr();
        }

        Steinberg::Vst::IComponent* component = nullptr;
    };

    Visitor visitor;
    instance.getExtensions (visitor);
    return visitor.component;
}

// Runs the message loop, so that the host's and the plug-in's timers and
// window events get through.
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
}
