// What hosts other than the framework's own do: talk to the component and the
// controller directly and send any double as a parameter value or any state, or
// open the editor on a thread that the plug-in's framework doesn't take for its
// message thread. Every call that could hang runs under a watchdog.

#include "HostTestHelpers.h"
#include "../CraftedStates.h"
#include "../Watchdog.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/gui/iplugview.h>

#include <cmath>
#include <limits>

namespace
{
using namespace Steinberg;

constexpr int numProcessorParameters = 6;
constexpr int blockSize = 256;

struct ParameterInfo
{
    const char* id;
    float start, end;
    const char* startText;   // as a host shows it
};

const ParameterInfo parameters[] = {
    { "param_toy",    0.0f,   100.0f,   "0" },
    { "param_bit",    5.0f,   100.0f,   "5.0" },
    { "param_filter", 100.0f, 18000.0f, "100" },
    { "input",        -24.0f, 24.0f,    "-24.0" },
    { "mix",          0.0f,   100.0f,   "0" },
    { "output",       -24.0f, 24.0f,    "-24.0" },
};

juce::String fromUtf16 (const Vst::TChar* text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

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
    int32 PLUGIN_API getPointCount() override           { return 1; }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& pointValue) override
    {
        if (index != 0)
            return kResultFalse;

        sampleOffset = 0;
        pointValue = value;
        return kResultTrue;
    }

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
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 i) override { return i == 0 ? change : nullptr; }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

private:
    OneChange* change;
};

#undef TRINDLE_STACK_OBJECT_REFCOUNT

template <typename Interface>
Interface* queryFrom (FUnknown* object, const TUID iid)
{
    void* result = nullptr;
    return object != nullptr && object->queryInterface (iid, &result) == kResultOk ? static_cast<Interface*> (result)
                                                                                   : nullptr;
}

// The module hosted by hand, as a host that isn't built on the framework does it:
// component and controller from the factory, connected to each other, the
// component set up, activated and processing stereo blocks.
class DirectlyHostedTrindle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (library.open (TRINDLE_VST3_BINARY)) << TRINDLE_VST3_BINARY;

        auto entry = reinterpret_cast<bool (*) (void*)> (library.getFunction ("ModuleEntry"));
        exitModule = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*)()> (library.getFunction ("GetPluginFactory"));
        ASSERT_TRUE (entry != nullptr && exitModule != nullptr && getFactory != nullptr);
        ASSERT_TRUE (entry (library.getNativeHandle()));
        entered = true;

        factory = getFactory();
        ASSERT_NE (factory, nullptr);

        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info {};

            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
        }

        ASSERT_NE (component, nullptr);
        ASSERT_EQ (component->initialize (nullptr), kResultOk);

        TUID controllerId {};
        ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
        ASSERT_EQ (factory->createInstance (controllerId, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)), kResultOk);
        ASSERT_EQ (controller->initialize (nullptr), kResultOk);

        componentPoint = queryFrom<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
        controllerPoint = queryFrom<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
        ASSERT_TRUE (componentPoint != nullptr && controllerPoint != nullptr);
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);

        processor = queryFrom<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);
        ASSERT_NE (processor, nullptr);

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
        ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        ASSERT_EQ (component->setActive (true), kResultOk);
        processor->setProcessing (true);
        active = true;

        ASSERT_GE (controller->getParameterCount(), numProcessorParameters);

        for (int32 i = 0; i < numProcessorParameters; ++i)
        {
            Vst::ParameterInfo info {};
            ASSERT_EQ (controller->getParameterInfo (i, info), kResultOk);
            ids[i] = info.id;
        }
    }

    void TearDown() override
    {
        if (active)
        {
            processor->setProcessing (false);
            component->setActive (false);
        }

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        for (auto* unknown : { static_cast<FUnknown*> (processor), static_cast<FUnknown*> (componentPoint),
                               static_cast<FUnknown*> (controllerPoint) })
            if (unknown != nullptr)
                unknown->release();

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }

        if (factory != nullptr)
            factory->release();

        if (entered)
            exitModule();

        library.close();
        HostTest::installQuietXErrorHandler();
    }

    // Runs one block of noise with an optional parameter change; false if any
    // output sample isn't finite.
    bool process (OneChange* change = nullptr)
    {
        float samples[2][blockSize];
        float* channels[] { samples[0], samples[1] };

        for (auto& channel : samples)
            for (auto& s : channel)
                s = random.nextFloat() * 2.0f - 1.0f;

        Vst::AudioBusBuffers bus {};
        bus.numChannels = 2;
        bus.channelBuffers32 = channels;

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

        EXPECT_EQ (processor->process (data), kResultOk);

        for (auto& channel : samples)
            for (auto s : channel)
                if (! std::isfinite (s))
                    return false;

        return true;
    }

    // A parameter's plain value as the processor holds it, from its saved state.
    float savedValue (int index)
    {
        HostTest::BlobStream stream;
        EXPECT_EQ (component->getState (&stream), kResultOk);
        const auto& state = stream.getData();
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

        if (xml == nullptr)
        {
            ADD_FAILURE() << "no state";
            return 0.0f;
        }

        auto* element = xml->getChildByAttribute ("id", parameters[index].id);
        return element != nullptr ? (float) element->getDoubleAttribute ("value") : 0.0f;
    }

    juce::DynamicLibrary library;
    bool (*exitModule)() = nullptr;
    bool entered = false, active = false;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::ParamID ids[numProcessorParameters] {};
    juce::Random random { 11 };
};

// The values a host may send, and where each leaves the parameter: NaN at the
// start of the range, as the parameter's texts without a number do; infinities
// and values beyond 0..1 at the nearer end.
struct Sent
{
    double value;
    double kept;
};

const Sent oddValues[] = {
    { std::numeric_limits<double>::quiet_NaN(), 0.0 },
    { std::numeric_limits<double>::infinity(), 1.0 },
    { -std::numeric_limits<double>::infinity(), 0.0 },
    { 1.5, 1.0 },
    { -0.5, 0.0 },
};

// Calls check (parameter index, odd value) for each parameter and odd value, under a
// watchdog that ends the run if the call never comes back.
template <typename Check>
void forEachOddValue (const char* route, Check&& check)
{
    for (int i = 0; i < numProcessorParameters; ++i)
    {
        for (const auto& sent : oddValues)
        {
            const auto what = juce::String (parameters[i].id) + " sent " + juce::String (sent.value) + " through " + route;
            SCOPED_TRACE (what);
            const Watchdog watchdog (what.toStdString());
            check (i, sent);
        }
    }
}

float keptValue (int index, const Sent& sent)
{
    return sent.kept == 0.0 ? parameters[index].start : parameters[index].end;
}
}

TEST_F (DirectlyHostedTrindle, OddValuesThroughTheControllerComeBack)
{
    forEachOddValue ("the controller", [this] (int i, const Sent& sent)
    {
        ASSERT_EQ (controller->setParamNormalized (ids[i], 0.6), kResultOk);
        ASSERT_TRUE (process());

        controller->setParamNormalized (ids[i], sent.value);
        EXPECT_TRUE (process()) << "output not finite";
        EXPECT_EQ (savedValue (i), keptValue (i, sent));

        // The controller keeps what it was sent before the plug-in sees it; of
        // the odd values, only a NaN stays as it came.
        if (! std::isnan (sent.value))
            EXPECT_EQ (controller->getParamNormalized (ids[i]), sent.kept);
    });
}

TEST_F (DirectlyHostedTrindle, OddValuesThroughProcessComeBack)
{
    forEachOddValue ("process", [this] (int i, const Sent& sent)
    {
        OneChange start (ids[i], 0.6);
        ASSERT_TRUE (process (&start));

        OneChange change (ids[i], sent.value);
        EXPECT_TRUE (process (&change)) << "output not finite";
        EXPECT_TRUE (process()) << "output not finite";
        EXPECT_EQ (savedValue (i), keptValue (i, sent));

        const auto readBack = controller->getParamNormalized (ids[i]);
        EXPECT_TRUE (readBack >= 0.0 && readBack <= 1.0) << readBack;
    });
}

TEST_F (DirectlyHostedTrindle, TextsOfAnyValue)
{
    forEachOddValue ("getParamStringByValue", [this] (int i, const Sent& sent)
    {
        Vst::String128 text {};
        ASSERT_EQ (controller->getParamStringByValue (ids[i], sent.value, text), kResultOk);

        if (sent.kept == 0.0)
            EXPECT_EQ (fromUtf16 (text), parameters[i].startText);
        else
            EXPECT_FALSE (fromUtf16 (text).isEmpty());
    });

    for (int i = 0; i < numProcessorParameters; ++i)
    {
        // "nan" typed into a host's field reads as a text without a number.
        Vst::String128 nan {};
        juce::String ("nan").copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (nan), sizeof (nan));
        Vst::ParamValue value = -1.0;
        ASSERT_EQ (controller->getParamValueByString (ids[i], nan, value), kResultOk);
        EXPECT_TRUE (value >= 0.0 && value <= 1.0) << parameters[i].id << " " << value;
    }
}

//==============================================================================
// Asked for its view, the plug-in builds its editor at once, on the host's thread
// under its own message lock. Until a host run loop is attached, the plug-in's
// framework takes a thread of its own for its message thread, so the sliders get
// their values later, from that thread. Opening and closing the view must leave
// every setting alone.
TEST_F (DirectlyHostedTrindle, OpeningTheViewChangesNoParameter)
{
    // Away from the defaults and from a new slider's 0.
    const double settings[] = { 1.0, 0.25, 0.0, 0.25, 0.5, 0.75 };

    for (int i = 0; i < numProcessorParameters; ++i)
        ASSERT_EQ (controller->setParamNormalized (ids[i], settings[i]), kResultOk);

    ASSERT_TRUE (process());

    float before[numProcessorParameters];

    for (int i = 0; i < numProcessorParameters; ++i)
        before[i] = savedValue (i);

    const auto expectUnchanged = [&] (const char* when)
    {
        // The plug-in's message thread delivers what the editor queued meanwhile.
        juce::Thread::sleep (500);
        ASSERT_TRUE (process());

        for (int i = 0; i < numProcessorParameters; ++i)
        {
            EXPECT_EQ (savedValue (i), before[i]) << parameters[i].id << " " << when;
            EXPECT_EQ (controller->getParamNormalized (ids[i]), settings[i]) << parameters[i].id << " " << when;
        }
    };

    auto* view = controller->createView (Vst::ViewType::kEditor);
    ASSERT_NE (view, nullptr);
    expectUnchanged ("after opening the view");

    view->release();
    expectUnchanged ("after closing the view");
}

// States crafted to keep the framework's XML reader or writer busy for seconds,
// handed to the component as a host hands it a project's state, with the trailer
// the component wrote: each is refused, and the next save is the one before it.
TEST_F (DirectlyHostedTrindle, CraftedStatesChangeNothing)
{
    ASSERT_EQ (controller->setParamNormalized (ids[0], 0.25), kResultOk);
    ASSERT_TRUE (process());

    HostTest::BlobStream saved;
    ASSERT_EQ (component->getState (&saved), kResultOk);
    const auto& before = saved.getData();
    const auto blobSize = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (before.getData(), 4)) + 9;
    ASSERT_LT (blobSize, before.getSize());

    for (const auto& [name, bytes] : CraftedStates::costlyStates())
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock state (bytes.data(), bytes.size());
        state.append (juce::addBytesToPointer (before.getData(), blobSize), before.getSize() - blobSize);

        const Watchdog watchdog (std::string ("restoring and saving ") + name);
        HostTest::BlobStream stream (state);
        component->setState (&stream);

        HostTest::BlobStream after;
        ASSERT_EQ (component->getState (&after), kResultOk);
        EXPECT_EQ (after.getData(), before);
    }
}
