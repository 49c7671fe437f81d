// What hosts hand the bundle in shapes of their own: a saved state through a stream
// that gives it up in parts and may tell a wrong size, a track name as long as the
// VST3 SDK's own attribute list holds, and numbers with exponents of any length in
// a state or a value text. Read past its buffer, a long name shows only in the
// sanitizer tree, as does an exponent that overflows while it is read.

#include "DirectHosting.h"
#include "Trailers.h"
#include "../CraftedStates.h"

#include <pluginterfaces/vst/ivstchannelcontextinfo.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace DirectHosting;
using namespace Trailers;

namespace
{
enum class StateLength { under4KB, over4KB };

void PrintTo (StateLength length, std::ostream* out)   { *out << (length == StateLength::under4KB ? "under 4 KB" : "over 4 KB"); }

// The blob's six values, in the fixture's order of parameters, and the blob.
const float blobValues[] { 20.0f, 20.0f, 1000.0f, 6.0f, 20.0f, -6.0f };

Bytes blobOf (StateLength length)
{
    return CraftedStates::withSix (length == StateLength::under4KB ? "" : CraftedStates::repeated ("<a/>", 2500));
}

// None: the stream doesn't tell its size; otherwise how far the size it tells is off.
using SizeTold = std::optional<int>;
using Shape = std::tuple<StateLength, int, SizeTold>;

class StreamShape : public DirectlyHostedTrindle,
                    public ::testing::WithParamInterface<Shape>
{
};

std::string nameOf (const ::testing::TestParamInfo<Shape>& info)
{
    const auto& [length, readsAtMost, sizeTold] = info.param;
    auto name = std::string (length == StateLength::under4KB ? "Under4KB" : "Over4KB")
              + "ReadsOfAtMost" + std::to_string (readsAtMost);

    if (! sizeTold.has_value())
        return name + "SizeUntold";

    return name + (*sizeTold == 0 ? "SizeToldExactly" : *sizeTold > 0 ? "SizeTold10TooLarge" : "SizeTold10TooSmall");
}
}

TEST_P (StreamShape, RestoresTheBlobAndTheBypassWhereTheWholeTrailerIsRead)
{
    const auto& [length, readsAtMost, sizeTold] = GetParam();
    const auto state = blobOf (length) + trailer (writtenTree (true));
    ASSERT_EQ (state.size() > 4096, length == StateLength::over4KB);

    ASSERT_EQ (writtenBypass (savedState()), false);
    ASSERT_NE (savedValue (0), blobValues[0]);

    HostTest::BlobStream stream ({ state.data(), state.size() },
                                 sizeTold.has_value() ? HostTest::BlobStream::Size::told : HostTest::BlobStream::Size::untold);
    stream.readingAtMost (readsAtMost).tellingSizeOffBy (sizeTold.value_or (0));
    EXPECT_EQ (component->setState (&stream), kResultTrue);

    for (int i = 0; i < numProcessorParameters; ++i)
        EXPECT_EQ (savedValue (i), blobValues[i]) << parameters[i].id;

    // A size told too small cuts the trailer short: the bypass stays as it was.
    EXPECT_EQ (writtenBypass (savedState()), sizeTold.value_or (0) >= 0);
}

INSTANTIATE_TEST_SUITE_P (HostStreams, StreamShape,
                          ::testing::Combine (::testing::Values (StateLength::under4KB, StateLength::over4KB),
                                              ::testing::Values (1, 100, 256, 4096),
                                              ::testing::Values (SizeTold(), SizeTold (0), SizeTold (10), SizeTold (-10))),
                          nameOf);

namespace
{
// A track's name kept as the VST3 SDK's host attribute list keeps it, with its
// terminator, and copied out only as far as the caller's buffer goes: a name of
// 128 units or more arrives without one.
class TrackNameList final : public Vst::IAttributeList
{
public:
    explicit TrackNameList (int numUnits) : name ((size_t) numUnits, u'a')
    {
        name.push_back (0);
    }

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override   { *obj = nullptr; return kNoInterface; }
    uint32 PLUGIN_API addRef() override                                  { return 1; }
    uint32 PLUGIN_API release() override                                 { return 1; }

    tresult PLUGIN_API getString (AttrID id, Vst::TChar* string, uint32 sizeInBytes) override
    {
        if (std::string (id) != Vst::ChannelContext::kChannelNameKey)
            return kResultFalse;

        std::memcpy (string, name.data(), std::min<size_t> (name.size() * sizeof (Vst::TChar), sizeInBytes));
        return kResultTrue;
    }

    tresult PLUGIN_API getInt (AttrID, int64&) override                          { return kResultFalse; }
    tresult PLUGIN_API getFloat (AttrID, double&) override                       { return kResultFalse; }
    tresult PLUGIN_API getBinary (AttrID, const void*&, uint32&) override        { return kResultFalse; }
    tresult PLUGIN_API setInt (AttrID, int64) override                           { return kResultFalse; }
    tresult PLUGIN_API setFloat (AttrID, double) override                        { return kResultFalse; }
    tresult PLUGIN_API setString (AttrID, const Vst::TChar*) override            { return kResultFalse; }
    tresult PLUGIN_API setBinary (AttrID, const void*, uint32) override          { return kResultFalse; }

private:
    std::vector<Vst::TChar> name;
};

class TrackName : public DirectlyHostedTrindle,
                  public ::testing::WithParamInterface<int>
{
};
}

TEST_P (TrackName, IsReadWithinItsBuffer)
{
    auto* listener = queryFrom<Vst::ChannelContext::IInfoListener> (controller, Vst::ChannelContext::IInfoListener_iid);
    ASSERT_NE (listener, nullptr);

    TrackNameList list (GetParam());
    EXPECT_EQ (listener->setChannelContextInfos (&list), kResultOk);
    listener->release();
}

INSTANTIATE_TEST_SUITE_P (HostTrackNames, TrackName, ::testing::Values (127, 128, 200),
                          [] (const ::testing::TestParamInfo<int>& info) { return std::to_string (info.param) + "Units"; });

namespace
{
// A number written with an exponent of any length, and what it reads as.
struct NumberText
{
    const char* text;
    double number;
};

constexpr auto infinity = std::numeric_limits<double>::infinity();

const NumberText numberTexts[] = {
    { "1e4294967297",           infinity },
    { "1e-4294967295",          0.0 },
    { "1e99999999999999999999", infinity },
    { "-1e4294967297",          -infinity },
    { "1e400",                  infinity },
    { "1e-400",                 0.0 },
    { "1e1",                    10.0 },
};

class NumberWithAnExponent : public DirectlyHostedTrindle,
                             public ::testing::WithParamInterface<NumberText>
{
protected:
    // Where the number lands in parameter i's range.
    static float plainValue (int i)
    {
        return (float) juce::jlimit ((double) parameters[i].start, (double) parameters[i].end, GetParam().number);
    }

    static Vst::ParamValue normalisedValue (int i)
    {
        const auto& p = parameters[i];

        // Filter's skew leaves only its ends here.
        if (std::string (p.id) == "param_filter")
            return plainValue (i) > p.start ? 1.0 : 0.0;

        return (plainValue (i) - p.start) / (p.end - p.start);
    }
};

void PrintTo (const NumberText& number, std::ostream* out)   { *out << '"' << number.text << '"'; }

std::string textNameOf (const ::testing::TestParamInfo<NumberText>& info)
{
    std::string name;

    for (auto* c = info.param.text; *c != 0; ++c)
        name += *c == '-' ? std::string ("Minus") : std::string (1, *c);

    return name;
}
}

// The number in a project's state, and in a host's value text: the same reader takes both.
TEST_P (NumberWithAnExponent, ReadsAsTheNumberItWrites)
{
    const auto state = CraftedStates::blob ("<PARAMETERS>" + CraftedStates::allSix (GetParam().text) + "</PARAMETERS>");
    HostTest::BlobStream stream ({ state.data(), state.size() });
    ASSERT_EQ (component->setState (&stream), kResultTrue);

    for (int i = 0; i < numProcessorParameters; ++i)
        EXPECT_EQ (savedValue (i), plainValue (i)) << parameters[i].id;

    // What it saves reloads the same values, over others.
    const auto saved = savedState();
    const auto others = CraftedStates::withSix ("");
    HostTest::BlobStream othersStream ({ others.data(), others.size() });
    ASSERT_EQ (component->setState (&othersStream), kResultTrue);
    HostTest::BlobStream savedStream (saved);
    ASSERT_EQ (component->setState (&savedStream), kResultTrue);

    for (int i = 0; i < numProcessorParameters; ++i)
        EXPECT_EQ (savedValue (i), plainValue (i)) << parameters[i].id << " after a reload";

    Vst::String128 text {};
    juce::String (GetParam().text).copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (text), sizeof (text));

    for (int i = 0; i < numProcessorParameters; ++i)
    {
        Vst::ParamValue value = -1.0;
        ASSERT_EQ (controller->getParamValueByString (ids[i], text, value), kResultOk) << parameters[i].id;
        EXPECT_NEAR (value, normalisedValue (i), 1.0e-6) << parameters[i].id;
    }
}

INSTANTIATE_TEST_SUITE_P (ValueTexts, NumberWithAnExponent, ::testing::ValuesIn (numberTexts), textNameOf);
