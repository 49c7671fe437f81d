// What hosts other than the framework's own do: talk to the component and the
// controller directly and send any double as a parameter value or any state, or
// open the editor on a thread that the plug-in's framework doesn't take for its
// message thread. Every call that could hang runs under a watchdog.

#include "DirectHosting.h"
#include "../CraftedStates.h"
#include "../Watchdog.h"

#include <pluginterfaces/gui/iplugview.h>

#include <cmath>
#include <limits>

using namespace DirectHosting;

namespace
{
juce::String fromUtf16 (const Vst::TChar* text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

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
