#pragma once

// The built bundle's module, opened and entered as a host that isn't built on the
// framework does it. Needs only the VST3 interfaces and the framework's core library.

#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cstring>

namespace DirectHosting
{
using namespace Steinberg;

// Called once the module is closed; each executable that hosts it defines this.
void afterModuleClosed();

template <typename Interface>
inline Interface* queryFrom (FUnknown* object, const TUID iid)
{
    void* result = nullptr;
    return object != nullptr && object->queryInterface (iid, &result) == kResultOk ? static_cast<Interface*> (result)
                                                                                   : nullptr;
}

// The XML of a processor's saved blob: "VC2!", the text's length, the text.
inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& state)
{
    if (state.getSize() < 8 || std::memcmp (state.getData(), "VC2!", 4) != 0)
        return {};

    const auto length = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (state.getData(), 4));
    const auto* text = static_cast<const char*> (state.getData()) + 8;
    return juce::parseXML (juce::String::fromUTF8 (text, (int) juce::jmin (length, state.getSize() - 8)));
}

class Module final
{
public:
    Module() = default;
    ~Module()   { close(); }

    // False if the module or one of its entry points is missing, or entering it fails.
    bool open (const char* path)
    {
        if (! library.open (path))
            return false;

        auto entry = reinterpret_cast<bool (*) (void*)> (library.getFunction ("ModuleEntry"));
        exitModule = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*)()> (library.getFunction ("GetPluginFactory"));

        if (entry == nullptr || exitModule == nullptr || getFactory == nullptr || ! entry (library.getNativeHandle()))
            return false;

        entered = true;
        factory = getFactory();
        return factory != nullptr;
    }

    // A new instance of the audio effect's component, or nullptr.
    Vst::IComponent* createComponent()
    {
        Vst::IComponent* component = nullptr;

        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info {};

            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
        }

        return component;
    }

    // Every instance must have been released before.
    void close()
    {
        if (factory != nullptr)
            factory->release();

        if (entered)
            exitModule();

        if (library.getNativeHandle() != nullptr)
        {
            library.close();
            afterModuleClosed();
        }

        factory = nullptr;
        entered = false;
    }

    IPluginFactory* factory = nullptr;

private:
    juce::DynamicLibrary library;
    bool (*exitModule)() = nullptr;
    bool entered = false;

    JUCE_DECLARE_NON_COPYABLE (Module)
};
}
