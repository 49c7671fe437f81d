#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ibstream.h>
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

// A growable in-memory IBStream, as a host hands to getState and setState.
class BlobStream final : public Steinberg::IBStream
{
public:
    BlobStream() = default;
    explicit BlobStream (juce::MemoryBlock initial) : data (std::move (initial)) {}

    const juce::MemoryBlock& getData() const noexcept   { return data; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IBStream_iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown_iid))
        {
            addRef();
            *obj = this;
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    // Lives on the test's stack, so the reference count only has to be plausible.
    Steinberg::uint32 PLUGIN_API addRef() override    { return ++refCount; }
    Steinberg::uint32 PLUGIN_API release() override   { return --refCount; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto available = (Steinberg::int64) data.getSize() - position;
        const auto n = (Steinberg::int32) juce::jlimit ((Steinberg::int64) 0, available, (Steinberg::int64) numBytes);
        std::memcpy (buffer, static_cast<const char*> (data.getData()) + position, (size_t) n);
        position += n;

        if (numBytesRead != nullptr)
            *numBytesRead = n;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;

        const auto end = (size_t) position + (size_t) numBytes;

        if (end > data.getSize())
            data.setSize (end, true);

        std::memcpy (static_cast<char*> (data.getData()) + position, buffer, (size_t) numBytes);
        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto base = mode == kIBSeekCur ? position : mode == kIBSeekEnd ? (Steinberg::int64) data.getSize() : 0;

        if (base + pos < 0)
            return Steinberg::kInvalidArgument;

        position = base + pos;

        if (result != nullptr)
            *result = position;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kInvalidArgument;

        *pos = position;
        return Steinberg::kResultOk;
    }

private:
    juce::MemoryBlock data;
    Steinberg::int64 position = 0;
    Steinberg::uint32 refCount = 1;
};

// Runs the message loop, so that the host's and the plug-in's timers and
// window events get through.
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
}
