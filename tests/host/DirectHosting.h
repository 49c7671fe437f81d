/*
 * Hosts the built VST3 binary by hand for gtest fixtures, with stack-allocated change objects that
 * feed at most one parameter change per block. SetUp creates the component and the controller from
 * the module's factory, connects their connection points, sets up 48 kHz stereo processing in
 * 256-sample blocks, and records the IDs of the first six parameters and of the bypass parameter.
 * TearDown undoes this in reverse: it stops processing, disconnects, releases the queried
 * interfaces, terminates and releases the controller and then the component, and closes the
 * module. The helpers process, savedState and savedValue let tests run blocks and read the
 * component's state back through a BlobStream.
 */
#pragma once

// The built bundle hosted by hand in a test fixture: only the VST3 interfaces and
// the framework's core library are needed, so the sanitizer tree can build it
// without a host of its own.

#include "BlobStream.h"
#include "HostedModule.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace DirectHosting
{
using namespace Steinberg;

// SetUp reads this many parameter IDs by index, and the parameters table has one row for each.
constexpr int numProcessorParameters = 6;
// Samples per block, used both for setupProcessing and for every process call; process keeps two
// channels of this size on the stack.
constexpr int blockSize = 256;

// id is matched by savedValue against the id attribute of an element in the saved state's XML.
struct ParameterInfo
{
    const char* id;
    float start, end;
    const char* startText;   // as a host shows it
};

// start and end give each parameter's plain range, and startText is its text at the start of that
// range.
inline const ParameterInfo parameters[] = {
    { "param_toy",    0.0f,   100.0f,   "0" },
    { "param_bit",    5.0f,   100.0f,   "5.0" },
    { "param_filter", 100.0f, 18000.0f, "100" },
    { "input",        -24.0f, 24.0f,    "-24.0" },
    { "mix",          0.0f,   100.0f,   "0" },
    { "output",       -24.0f, 24.0f,    "-24.0" },
};

// Neither COM object below is ever handed over for keeps: both live on the test's stack.
#define TRINDLE_STACK_OBJECT_REFCOUNT                                                          \
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { *obj = nullptr; return kNoInterface; } \
    uint32 PLUGIN_API addRef() override  { return 1; }                                          \
    uint32 PLUGIN_API release() override { return 1; }

// One parameter change, at the block's first sample.
class OneChange final : public Vst::IParamValueQueue
{
public:
    OneChange (Vst::ParamID idToChange, Vst::ParamValue newValue) : id (idToChange), value (newValue) {}

    TRINDLE_STACK_OBJECT_REFCOUNT

    Vst::ParamID PLUGIN_API getParameterId() override   { return id; }
    // A single point, so getPoint answers only index 0.
    int32 PLUGIN_API getPointCount() override           { return 1; }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& pointValue) override
    {
        if (index != 0)
            return kResultFalse;

        // Offset 0 makes the change take effect before the block's first sample.
        sampleOffset = 0;
        pointValue = value;
        return kResultTrue;
    }

    // Read-only: the plug-in cannot add points to a queue built here.
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override   { return kResultFalse; }

private:
    Vst::ParamID id;
    Vst::ParamValue value;
};

class ChangeList final : public Vst::IParameterChanges
{
public:
    explicit ChangeList (OneChange* onlyChange) : change (onlyChange) {}

    TRINDLE_STACK_OBJECT_REFCOUNT

    int32 PLUGIN_API getParameterCount() override                         { return change != nullptr ? 1 : 0; }
    // Index 0 gives the one change, which is nullptr when the list was built without one; every
    // other index gives nullptr.
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 i) override { return i == 0 ? change : nullptr; }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

private:
    // Not owned: the OneChange must outlive the process call it is passed to.
    OneChange* change;
};

#undef TRINDLE_STACK_OBJECT_REFCOUNT

// The module hosted by hand, as a host that isn't built on the framework does it:
// component and controller from the factory, connected to each other, the
// component set up, activated and processing stereo blocks.
class DirectlyHostedTrindle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT returns from SetUp early, and TearDown then releases only what was
        // created, which is why every pointer starts null and active is set only once processing
        // has started.
        ASSERT_TRUE (module.open (TRINDLE_VST3_BINARY)) << TRINDLE_VST3_BINARY;
        component = module.createComponent();
        ASSERT_NE (component, nullptr);
        ASSERT_EQ (component->initialize (nullptr), kResultOk);

        TUID controllerId {};
        ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
        // The controller is a separate object created from the factory, and the host connects it
        // to the component itself.
        ASSERT_EQ (module.factory->createInstance (controllerId, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)), kResultOk);
        ASSERT_EQ (controller->initialize (nullptr), kResultOk);

        componentPoint = queryFrom<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
        controllerPoint = queryFrom<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
        ASSERT_TRUE (componentPoint != nullptr && controllerPoint != nullptr);
        // Connected in both directions, so messages can pass either way between component and
        // controller.
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);

        processor = queryFrom<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);
        ASSERT_NE (processor, nullptr);

        // Realtime mode, 32-bit float samples, blockSize samples per block, at 48 kHz.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
        ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
        // Only the first audio input and output buses are activated, matching the single stereo
        // bus that process passes.
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        ASSERT_EQ (component->setActive (true), kResultOk);
        processor->setProcessing (true);
        active = true;

        // The controller may list more parameters than the processor's six, such as the bypass
        // parameter found below.
        ASSERT_GE (controller->getParameterCount(), numProcessorParameters);

        for (int32 i = 0; i < numProcessorParameters; ++i)
        {
            Vst::ParameterInfo info {};
            ASSERT_EQ (controller->getParameterInfo (i, info), kResultOk);
            ids[i] = info.id;
        }

        // The framework adds a bypass parameter of its own, after the processor's.
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};

            // Every index is scanned, so the last parameter flagged as bypass wins; an index whose
            // getParameterInfo fails is skipped.
            if (controller->getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsBypass) != 0)
                bypassId = info.id;
        }

        ASSERT_NE (bypassId, Vst::kNoParamId);
    }

    void TearDown() override
    {
        if (active)
        {
            // Processing stops before deactivation, the reverse of SetUp's order.
            processor->setProcessing (false);
            component->setActive (false);
        }

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        // Each of these three came from queryInterface, which adds a reference, so each is
        // released once here, before the objects behind them are terminated.
        for (auto* unknown : { static_cast<FUnknown*> (processor), static_cast<FUnknown*> (componentPoint),
                               static_cast<FUnknown*> (controllerPoint) })
            if (unknown != nullptr)
                unknown->release();

        if (controller != nullptr)
        {
            // terminate comes before the final release, controller before component, the reverse
            // of creation.
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }

        module.close();
    }

    // Runs one block of noise with an optional parameter change; false if any
    // output sample isn't finite.
    bool process (OneChange* change = nullptr)
    {
        // The same buffers serve as input and output, so the plug-in processes in place and the
        // check below reads what it wrote.
        float samples[2][blockSize];
        float* channels[] { samples[0], samples[1] };

        // Noise in [-1, 1): nextFloat gives [0, 1), which is doubled and shifted down by 1.
        for (auto& channel : samples)
            for (auto& s : channel)
                s = random.nextFloat() * 2.0f - 1.0f;

        Vst::AudioBusBuffers bus {};
        bus.numChannels = 2;
        bus.channelBuffers32 = channels;

        // With change nullptr the list reports zero parameters, but the plug-in still receives a
        // non-null list.
        ChangeList changes (change);
        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &bus;
        data.outputs = &bus;
        data.inputParameterChanges = &changes;

        // A failing result is recorded, but the samples are still checked.
        EXPECT_EQ (processor->process (data), kResultOk);

        for (auto& channel : samples)
            for (auto s : channel)
                if (! std::isfinite (s))
                    return false;

        return true;
    }

    // The component's state as a host saves it.
    juce::MemoryBlock savedState()
    {
        // By default the stream tells no size, so getState writes through the plain IBStream, and
        // the data grows to exactly what was written.
        HostTest::BlobStream stream;
        EXPECT_EQ (component->getState (&stream), kResultOk);
        return stream.getData();
    }

    // A parameter's plain value as the processor holds it, from its saved state.
    float savedValue (int index)
    {
        // A null result from xmlOf is reported as a failure and yields 0.
        const auto xml = xmlOf (savedState());

        if (xml == nullptr)
        {
            ADD_FAILURE() << "no state";
            return 0.0f;
        }

        auto* element = xml->getChildByAttribute ("id", parameters[index].id);
        // A parameter missing from the state also reads as 0, but without a failure being
        // recorded.
        return element != nullptr ? (float) element->getDoubleAttribute ("value") : 0.0f;
    }

    Module module;
    // Set only after setProcessing (true), so TearDown stops only what SetUp started.
    bool active = false;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::ParamID ids[numProcessorParameters] {};
    // Stays kNoParamId if no bypass parameter is found, which fails SetUp.
    Vst::ParamID bypassId = Vst::kNoParamId;
    // A fixed seed gives every test the same noise from run to run.
    juce::Random random { 11 };
};
}
