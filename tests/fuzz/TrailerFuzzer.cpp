// Restores a blob that sets Toy to 25, followed by arbitrary bytes, through the
// built bundle's IComponent::setState, after a state that sets Toy to 60. The
// first byte picks the bypass before and how the rest follows the blob: as the
// whole trailer, its size field and identifier the input's own, or as the private
// tree, framed as the wrapper frames it. Aborts unless the state saved afterwards
// is one that the blob or the state before leaves; a framed tree must leave the
// blob's, with the bypass set only by a tree that the wrapper writes.
#include "../host/BlobStream.h"
#include "../host/HostedModule.h"
#include "../host/Trailers.h"
#include "../CraftedStates.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace DirectHosting;
using namespace Trailers;

namespace
{
Bytes blobSettingToy (const char* value)
{
    return CraftedStates::blob ("<PARAMETERS>" + CraftedStates::param ("param_toy", value) + "</PARAMETERS>");
}

struct Fixture
{
    Fixture()
    {
        if (! module.open (TRINDLE_VST3_BINARY) || (component = module.createComponent()) == nullptr
            || component->initialize (nullptr) != kResultOk)
        {
            std::fprintf (stderr, "can't host %s\n", TRINDLE_VST3_BINARY);
            std::abort();
        }

        for (const bool bypassed : { false, true })
        {
            restore (toy60 + trailer (writtenTree (bypassed)));
            saved60[bypassed] = save();
            restore (toy25 + trailer (writtenTree (bypassed)));
            saved25[bypassed] = save();
        }
    }

    void restore (const Bytes& state)
    {
        HostTest::BlobStream stream ({ state.data(), state.size() }, HostTest::BlobStream::Size::told);
        component->setState (&stream);
    }

    juce::MemoryBlock save()
    {
        HostTest::BlobStream stream;

        if (component->getState (&stream) != kResultOk)
        {
            std::fprintf (stderr, "no state saved\n");
            std::abort();
        }

        return stream.getData();
    }

    Module module;
    Vst::IComponent* component = nullptr;
    const Bytes toy25 = blobSettingToy ("25"), toy60 = blobSettingToy ("60");
    juce::MemoryBlock saved25[2], saved60[2];
};

// Never deleted: the module stays loaded until the process ends.
Fixture* fixture = nullptr;
}

void DirectHosting::afterModuleClosed() {}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture = new Fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    auto& f = *fixture;
    const bool bypassedBefore = (data[0] & 1) != 0, framed = (data[0] & 2) != 0;
    const Bytes rest (data + 1, data + size);

    f.restore (f.toy60 + trailer (writtenTree (bypassedBefore)));
    f.restore (f.toy25 + (framed ? trailer (rest) : rest));
    const auto saved = f.save();

    if (framed)
    {
        const auto bypassed = rest == writtenTree (true) || (rest != writtenTree (false) && bypassedBefore);

        if (saved != f.saved25[bypassed])
        {
            std::fprintf (stderr, "a framed tree left another state than the blob's, bypass %s\n", bypassed ? "on" : "off");
            std::abort();
        }
    }
    else if (saved != f.saved25[0] && saved != f.saved25[1] && saved != f.saved60[0] && saved != f.saved60[1])
    {
        std::fprintf (stderr, "a trailer left a state that neither the blob nor the state before leaves\n");
        std::abort();
    }

    return 0;
}
