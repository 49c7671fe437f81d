// The plug-in as the framework's VST3 host sees it: parameters, buses, audio,
// bypass and saved state.

#include "HostTestHelpers.h"
#include "RenderSetup.h"

#include <cmath>

namespace
{
// Parameter indices 0 to 5 belong to the processor; index 6 is the bypass parameter added by the
// framework's wrapper, so loops over processor parameters stop here.
constexpr int numProcessorParameters = 6;

// The host's parameter ID for a parameter ID string: the framework's string hash
// (multiplier 31 over the characters) with bit 31 cleared.
juce::uint32 expectedVst3ParamId (const char* id)
{
    // Worked example for "ab": 97, then 97 * 31 + 98 = 3105. The unsigned arithmetic wraps on long
    // IDs instead of overflowing.
    juce::uint32 hash = 0;

    for (auto* c = id; *c != 0; ++c)
        hash = hash * 31u + (juce::uint32) (unsigned char) *c;

    // Clearing bit 31 keeps the ID within 31 bits. It must equal what the host reports for the
    // same string.
    return hash & 0x7fffffffu;
}

juce::uint32 hostParamId (const juce::AudioProcessorParameter& p)
{
    // The host exposes each parameter's ID as a decimal string, read back here as a number. The
    // cast requires every parameter of a hosted instance to be a HostedAudioProcessorParameter.
    return (juce::uint32) static_cast<const juce::HostedAudioProcessorParameter&> (p).getParameterID().getLargeIntValue();
}

juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, int index)
{
    // The index must be in range; there is no bounds check before the dereference.
    return *instance.getParameters()[index];
}

// Each test gets a freshly loaded instance, so parameter values, bus layouts and bypass never
// carry over from one test to the next.
class HostedTrindle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instance = HostTest::loadTrindle();
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        // The instance is destroyed first, so any X error handler the plug-in installed while
        // alive is then replaced by the quiet one.
        instance.reset();
        HostTest::installQuietXErrorHandler();
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

//==============================================================================
TEST_F (HostedTrindle, SixParametersWithHashedIdsThenTheWrappersBypass)
{
    // The expected defaults are normalised values, the same form that getValue returns.
    struct Expected { const char* id; const char* name; float defaultValue; };

    const Expected expected[] = {
        { "param_toy",    "Toy",    0.0f },
        { "param_bit",    "Bit",    1.0f },
        { "param_filter", "Filter", 1.0f },
        { "input",        "Input",  0.5f },
        { "mix",          "Mix",    1.0f },
        { "output",       "Output", 0.5f },
    };

    // Parameter order matters: the checks below pair expected[i] with params[i] by position.
    auto& params = instance->getParameters();

    // The six, the wrapper's bypass, and no program parameter.
    ASSERT_EQ (params.size(), numProcessorParameters + 1);
    EXPECT_EQ (instance->getNumPrograms(), 0);

    // Each of the six must match its name, hashed host ID and default, be automatable and have an
    // empty label.
    for (int i = 0; i < numProcessorParameters; ++i)
    {
        SCOPED_TRACE (expected[i].id);
        EXPECT_EQ (params[i]->getName (100), expected[i].name);
        EXPECT_EQ (hostParamId (*params[i]), expectedVst3ParamId (expected[i].id));
        EXPECT_FLOAT_EQ (params[i]->getDefaultValue(), expected[i].defaultValue);
        EXPECT_FLOAT_EQ (params[i]->getValue(), expected[i].defaultValue);
        EXPECT_TRUE (params[i]->isAutomatable());
        EXPECT_EQ (params[i]->getLabel(), "");
    }

    // The bypass comes after the six, at index 6.
    auto* bypass = params[numProcessorParameters];
    EXPECT_EQ (instance->getBypassParameter(), bypass);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_EQ (hostParamId (*bypass), 0x62797073u); // 'byps', big-endian
    EXPECT_EQ (bypass->getValue(), 0.0f);
}

TEST_F (HostedTrindle, HostShowsAndReadsTheParameterTexts)
{
    enum { toy, bit, filter, input, mix, output };

    struct ValueText { int index; float normalised; const char* text; };

    // For the filter, normalised n maps to 100 + 17900 * n^(10/3) Hz. For example, 0.5 gives 100 +
    // 17900 * 0.0992, about 1876, and 0.25 gives about 275.5, shown as 276.
    const ValueText valueToText[] = {
        { filter, 1.0f,  "18.0k" },  // 18000 Hz
        { filter, 0.5f,  "1.9k" },   // 1876 Hz
        { filter, 0.25f, "276" },    // below 1 kHz: whole hertz, no "k"
        { filter, 0.0f,  "100" },
        { toy,    0.0f,  "0" },
        { toy,    0.5f,  "50.0" },
        { toy,    1.0f,  "100.0" },
        { bit,    1.0f,  "100" },
        { bit,    0.0f,  "5.0" },
        { mix,    1.0f,  "100.0" },
        { input,  0.0f,  "-24.0" },
        { input,  0.5f,  "0.0" },
        { output, 1.0f,  "24.0" },
    };

    for (const auto& c : valueToText)
        EXPECT_EQ (parameter (*instance, c.index).getText (c.normalised, 1024), c.text)
            << "parameter " << c.index << " at " << c.normalised;

    // This is the inverse of the filter mapping above: hertz to normalised, with exponent 0.3.
    const auto filterNormalised = [] (double hz) { return std::pow ((hz - 100.0) / 17900.0, 0.3); };

    struct TextValue { int index; const char* text; double normalised; };

    // Example for input: "-6 dB" on a -24 to +24 range gives (-6 + 24) / 48 = 0.375. For toy,
    // "12.5 %" on 0 to 100 gives 0.125.
    const TextValue textToValue[] = {
        { filter, "1.5k",   filterNormalised (1500.0) },
        { filter, "18.0k",  1.0 },
        { filter, "2 kHz",  filterNormalised (2000.0) },
        { filter, "440",    filterNormalised (440.0) },
        { filter, "abc",    0.0 },                     // no number: 100 Hz
        { toy,    "0",      0.0 },
        { toy,    "12.5 %", 0.125 },
        { bit,    "abc",    0.0 },                     // 0 raised to 5
        { bit,    "1e9",    1.0 },
        { input,  "-6 dB",  0.375 },
        { output, "30",     1.0 },                     // clamped to +24
        { mix,    "50",     0.5 },
    };

    for (const auto& c : textToValue)
        EXPECT_NEAR (parameter (*instance, c.index).getValueForText (c.text), c.normalised, 1.0e-5)
            << "parameter " << c.index << " from \"" << c.text << "\"";
}

//==============================================================================
TEST_F (HostedTrindle, StereoBusesByDefaultAndTheLayoutRule)
{
    ASSERT_EQ (instance->getBusCount (true), 1);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);

    using Set = juce::AudioChannelSet;

    struct Case { const char* name; Set in, out; bool accepted; };

    // Only layouts with the same mono or stereo set on both sides are accepted; a mismatch or more
    // than two channels is refused.
    const Case cases[] = {
        { "mono to mono",     Set::mono(),              Set::mono(),              true },
        { "stereo to stereo", Set::stereo(),            Set::stereo(),            true },
        { "mono to stereo",   Set::mono(),              Set::stereo(),            false },
        { "stereo to mono",   Set::stereo(),            Set::mono(),              false },
        { "5.1 to 5.1",       Set::create5point1(),     Set::create5point1(),     false },
        { "LCR to LCR",       Set::createLCR(),         Set::createLCR(),         false },
    };

    for (const auto& c : cases)
    {
        // Each layout has exactly one input bus and one output bus, as the plug-in has by default.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted) << c.name;
    }

    // A refused layout leaves the plug-in where it was; an accepted one sticks.
    EXPECT_FALSE (instance->setBusesLayout ({ { Set::stereo() }, { Set::mono() } }));
    // The refused stereo-to-mono request leaves the default stereo layout in place.
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (instance->setBusesLayout ({ { Set::mono() }, { Set::mono() } }));
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 1);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 1);
}

TEST_F (HostedTrindle, NoLatencyAndNoTail)
{
    // Latency is queried after prepareToPlay, because a processor may set it there.
    instance->prepareToPlay (RenderSetup::sampleRate, RenderSetup::maximumBlockSize);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    instance->releaseResources();
}

//==============================================================================
// Audio through the VST3 against the processor called directly.

struct RenderCase
{
    const char* name;
    int numChannels;
    // The values are in parameter index order, so they can be written straight to parameter
    // (instance, i).
    std::array<float, numProcessorParameters> normalised; // Toy, Bit, Filter, Input, Mix, Output
};

// renderCases[1] is reused by the bypass test as settings that surely change the signal. For
// "inputPlus12_outMinus12", 0.75 on the -24 to +24 dB range gives +12 and 0.25 gives -12.
const RenderCase renderCases[] = {
    { "defaults",             2, { 0.0f, 1.0f, 1.0f,  0.5f,  1.0f,  0.5f } },
    { "toy100_bit5_mix50",    2, { 1.0f, 0.0f, 1.0f,  0.5f,  0.5f,  0.5f } },
    { "filter276Hz",          2, { 0.0f, 1.0f, 0.25f, 0.5f,  1.0f,  0.5f } },
    { "inputPlus12_outMinus12", 2, { 0.0f, 1.0f, 1.0f,  0.75f, 1.0f,  0.25f } },
    { "mono_defaults",        1, { 0.0f, 1.0f, 1.0f,  0.5f,  1.0f,  0.5f } },
    { "mono_everything",      1, { 0.5f, 0.5f, 0.5f,  0.625f, 0.75f, 0.375f } },
};

// A sweep with some noise, different on each channel; channel after channel.
std::vector<float> makeInput (int numChannels, int numSamples)
{
    // The samples are planar: channel 0's numSamples samples, then channel 1's.
    std::vector<float> samples ((size_t) (numChannels * numSamples));
    // The fixed seed makes the noise repeat from run to run. The same vector is fed to both
    // renders.
    juce::Random random (0x7e57);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        double phase = 0.0;

        for (int n = 0; n < numSamples; ++n)
        {
            // The sweep runs from 60 Hz at the first sample toward 60 * 200 = 12000 Hz at the
            // last. Channel 1 is scaled by 1.25, so it runs 75 to 15000 Hz.
            const auto frequency = 60.0 * std::pow (200.0, (double) n / numSamples) * (1.0 + 0.25 * ch);
            // Accumulating the phase, rather than computing frequency times time, keeps the sweep
            // free of jumps as the frequency changes.
            phase += juce::MathConstants<double>::twoPi * frequency / RenderSetup::sampleRate;
            // The peak is at most 0.6 + 0.15 = 0.75, so the input never clips.
            samples[(size_t) (ch * numSamples + n)] = (float) (0.6 * std::sin (phase))
                                                       + 0.15f * (random.nextFloat() * 2.0f - 1.0f);
        }
    }

    return samples;
}

std::vector<float> renderWithReference (const RenderCase& c, const std::vector<float>& input)
{
    // Both temporary files are deleted when this function returns.
    juce::TemporaryFile inFile, outFile;

    if (! RenderSetup::writeSamples (inFile.getFile().getFullPathName().toStdString(), input))
    {
        ADD_FAILURE() << "could not write " << inFile.getFile().getFullPathName();
        return {};
    }

    // The reference renderer's arguments are the channel count, the six normalised values in index
    // order, then the input and output paths.
    juce::StringArray args { TRINDLE_REFERENCE_RENDER, juce::String (c.numChannels) };

    // Nine significant digits are enough to reproduce any float exactly, so the reference sees
    // bit-identical settings.
    for (auto v : c.normalised)
        args.add (juce::String::formatted ("%.9g", (double) v));

    args.add (inFile.getFile().getFullPathName());
    args.add (outFile.getFile().getFullPathName());

    juce::ChildProcess child;

    if (! child.start (args))
    {
        ADD_FAILURE() << "could not start " << args.joinIntoString (" ");
        return {};
    }

    // This waits for the child to finish, so its exit code and output file are complete
    // afterwards.
    const auto log = child.readAllProcessOutput();
    EXPECT_EQ (child.getExitCode(), 0u) << log;
    // On any failure an empty vector comes back, and the size assertion in the caller then fails.
    return RenderSetup::readSamples (outFile.getFile().getFullPathName().toStdString());
}

TEST_F (HostedTrindle, AudioMatchesTheProcessorCalledDirectlyBitForBit)
{
    // Only the channel count varies between cases; the sample count is the same for both renders.
    constexpr int numSamples = 9000;

    for (const auto& c : renderCases)
    {
        SCOPED_TRACE (c.name);

        // A new instance per case makes filter and other internal state start from scratch, as it
        // does in the reference renderer.
        instance = HostTest::loadTrindle();
        ASSERT_NE (instance, nullptr);

        const auto set = c.numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        // The layout must be set before prepareToPlay so the processor prepares for the channel
        // count it will render.
        ASSERT_TRUE (instance->setBusesLayout ({ { set }, { set } }));
        instance->prepareToPlay (RenderSetup::sampleRate, RenderSetup::maximumBlockSize);

        // Parameters are set after preparing and before rendering, so the whole render runs with
        // the case's settings.
        for (int i = 0; i < numProcessorParameters; ++i)
            parameter (*instance, i).setValue (c.normalised[(size_t) i]);

        const auto input = makeInput (c.numChannels, numSamples);
        const auto hosted = RenderSetup::render (*instance, input, c.numChannels);
        instance->releaseResources();

        const auto direct = renderWithReference (c, input);
        ASSERT_EQ (direct.size(), hosted.size());

        // Same code, same inputs, same blocks: nothing may differ, not even in the last bit.
        size_t mismatches = 0, first = 0;

        // Counting down leaves first at the lowest mismatching index. memcmp compares bits, so
        // even -0 against 0 counts as a difference.
        for (size_t i = direct.size(); i-- > 0;)
            if (std::memcmp (&direct[i], &hosted[i], sizeof (float)) != 0)
                ++mismatches, first = i;

        EXPECT_EQ (mismatches, 0u) << "first at sample " << first << ": direct " << direct[first]
                                   << ", hosted " << hosted[first];

        // And the settings did something: the output is not the input.
        EXPECT_NE (hosted, input);
    }
}

TEST_F (HostedTrindle, WrappersBypassPassesTheInputUnchanged)
{
    // Stereo runs first, then mono, each on its own fresh instance.
    for (int numChannels : { 2, 1 })
    {
        SCOPED_TRACE (numChannels);

        instance = HostTest::loadTrindle();
        ASSERT_NE (instance, nullptr);
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        ASSERT_TRUE (instance->setBusesLayout ({ { set }, { set } }));
        instance->prepareToPlay (RenderSetup::sampleRate, RenderSetup::maximumBlockSize);

        // Settings that change every sample, then the wrapper's bypass on top.
        for (int i = 0; i < numProcessorParameters; ++i)
            parameter (*instance, i).setValue (renderCases[1].normalised[(size_t) i]);

        // Bypass is set last, on top of settings that would otherwise change every sample.
        instance->getBypassParameter()->setValue (1.0f);

        const auto input = makeInput (numChannels, 5000);
        // The output must equal the input exactly, not merely nearly.
        EXPECT_EQ (RenderSetup::render (*instance, input, numChannels), input);

        // Bypass off again: the effect is back.
        instance->getBypassParameter()->setValue (0.0f);
        // The same input is rendered again on the same prepared instance, now with bypass off.
        EXPECT_NE (RenderSetup::render (*instance, input, numChannels), input);
        instance->releaseResources();
    }
}

//==============================================================================
// Saved state through IComponent::getState.

const char* const defaultXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PARAM id=\"input\" value=\"0.0\"/>"
    "<PARAM id=\"mix\" value=\"100.0\"/><PARAM id=\"output\" value=\"0.0\"/>"
    "<PARAM id=\"param_bit\" value=\"100.0\"/><PARAM id=\"param_filter\" value=\"18000.0\"/>"
    "<PARAM id=\"param_toy\" value=\"0.0\"/></PARAMETERS>";

// The instance must be a VST3 instance; componentOf gives nullptr otherwise, and that is
// dereferenced here.
juce::MemoryBlock getComponentState (juce::AudioPluginInstance& instance)
{
    HostTest::BlobStream stream;
    EXPECT_EQ (HostTest::componentOf (instance)->getState (&stream), Steinberg::kResultOk);
    return stream.getData();
}

// The component state split into the processor's blob and the wrapper's trailer.
struct SplitState
{
    // The blob holds everything before the trailer's leading word.
    juce::MemoryBlock blob;
    // All bits set, so only a word actually read from the state can equal 0.
    juce::uint64 leadingZero = ~0ull;
    juce::ValueTree privateData;
    // This is the size field as stored in the state, kept for the tests to compare.
    juce::uint64 privateDataSize = 0;
    // This stays false, and the blob empty, when the end marker or the size field does not check
    // out.
    bool hasTrailer = false;
};

juce::uint64 readLittleEndian64 (const char* p)
{
    return juce::ByteOrder::littleEndianInt64 (p);
}

// The trailer is read from the end backwards: the 15-byte magic, an 8-byte little-endian size, the
// tree of that size, and an 8-byte word. Everything before those is the blob.
SplitState split (const juce::MemoryBlock& state)
{
    SplitState s;
    const auto* bytes = static_cast<const char*> (state.getData());
    const auto size = state.getSize();
    const juce::String magic ("JUCEPrivateData");
    const auto magicLength = (size_t) magic.length();

    // There must be room for the magic plus two 8-byte words, and the last 15 bytes must spell the
    // magic.
    if (size < magicLength + 16 || juce::String (juce::CharPointer_UTF8 (bytes + size - magicLength),
                                                 juce::CharPointer_UTF8 (bytes + size)) != magic)
        return s;

    // The size field sits just before the magic.
    s.privateDataSize = readLittleEndian64 (bytes + size - magicLength - 8);

    // The tree and both words must fit in the state; this also keeps treeStart at least 8, so the
    // next reads stay inside the buffer.
    if (s.privateDataSize + magicLength + 16 > size)
        return s;

    // Example: a 300-byte state with a 20-byte tree gives treeStart = 300 - 15 - 8 - 20 = 257.
    const auto treeStart = size - magicLength - 8 - s.privateDataSize;
    s.privateData = juce::ValueTree::readFromData (bytes + treeStart, (size_t) s.privateDataSize);
    // The 8-byte word directly before the tree.
    s.leadingZero = readLittleEndian64 (bytes + treeStart - 8);
    s.blob = juce::MemoryBlock (bytes, treeStart - 8);
    s.hasTrailer = true;
    return s;
}

// This builds the processor's blob by hand: a 4-byte magic, the text's length, the text and a zero
// byte.
juce::MemoryBlock makeBlob (const char* xml)
{
    juce::MemoryOutputStream out;
    const auto length = (juce::uint32) std::strlen (xml);
    // writeInt writes little-endian, so these four bytes are the first four checked against head
    // in the default-state test.
    out.writeInt (0x21324356);
    // The length counts the text only, not the zero byte written after it.
    out.writeInt ((int) length);
    out.write (xml, length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Restores a raw component state the way a host does on project load.
void restoreComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    // The raw state is base64-encoded inside an IComponent child of a VST3PluginState element.
    // That is the form in which this function hands state to the framework's host.
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (xml, wrapped);
    instance.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}

TEST_F (HostedTrindle, DefaultStateIsTheBlobFollowedByTheTrailer)
{
    // This is the state of an untouched instance, so every parameter is at its default and bypass
    // is off.
    const auto state = getComponentState (*instance);
    const auto s = split (state);
    ASSERT_TRUE (s.hasTrailer) << state.toBase64Encoding();

    const auto expectedBlob = makeBlob (defaultXml);
    // 281 = 4 magic + 4 length + text + 1 zero byte, so the default XML text is 272 bytes.
    ASSERT_EQ (expectedBlob.getSize(), 281u);
    EXPECT_EQ (s.blob, expectedBlob) << s.blob.toString();

    const unsigned char head[] = { 0x56, 0x43, 0x32, 0x21, 0x10, 0x01, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (s.blob.getData(), head, sizeof (head)), 0);

    // The word before the tree must be zero.
    EXPECT_EQ (s.leadingZero, 0u);
    EXPECT_TRUE (s.privateData.hasType ("JUCEPrivateData")) << s.privateData.toXmlString();
    EXPECT_EQ (s.privateData.getNumProperties(), 1);
    ASSERT_TRUE (s.privateData.hasProperty ("Bypass"));
    EXPECT_TRUE (s.privateData.getProperty ("Bypass").isBool());
    EXPECT_FALSE ((bool) s.privateData.getProperty ("Bypass"));

    // The size field counts exactly the tree's stream form.
    juce::MemoryOutputStream tree;
    s.privateData.writeToStream (tree);
    EXPECT_EQ (s.privateDataSize, (juce::uint64) tree.getDataSize());
    // The total is the blob, the 8-byte leading word, the tree, the 8-byte size field and the
    // 15-byte magic.
    EXPECT_EQ (state.getSize(), 281u + 8u + tree.getDataSize() + 8u + 15u);
}

TEST_F (HostedTrindle, StateRestoresAllSixParametersAndTheBypassInANewInstance)
{
    // Filter 0.25 is about 276 Hz and input 0.75 is +12 dB; the blob checks below expect exactly
    // these values.
    const float settings[] = { 0.123f, 0.0f, 0.25f, 0.75f, 0.5f, 0.375f };

    for (int i = 0; i < numProcessorParameters; ++i)
        parameter (*instance, i).setValue (settings[i]);

    instance->getBypassParameter()->setValue (1.0f);
    // This gives the host's timers time to pass the new values and the bypass on before the state
    // is read.
    HostTest::pumpMessages (100);

    const auto saved = getComponentState (*instance);
    const auto s = split (saved);
    ASSERT_TRUE (s.hasTrailer);
    // The bypass is stored only in the trailer, not in the blob.
    EXPECT_TRUE ((bool) s.privateData.getProperty ("Bypass"));

    // The blob holds the new values.
    const auto blobXml = juce::AudioProcessor::getXmlFromBinary (s.blob.getData(), (int) s.blob.getSize());
    ASSERT_NE (blobXml, nullptr);
    EXPECT_EQ (blobXml->getChildByAttribute ("id", "param_filter")->getStringAttribute ("value"), "276.0");
    EXPECT_EQ (blobXml->getChildByAttribute ("id", "input")->getStringAttribute ("value"), "12.0");

    std::vector<juce::String> texts;

    for (int i = 0; i < numProcessorParameters; ++i)
        texts.push_back (parameter (*instance, i).getCurrentValueAsText());

    // The first instance is released before the restored one is loaded, so only one instance
    // exists at a time.
    instance.reset();

    auto restored = HostTest::loadTrindle();
    ASSERT_NE (restored, nullptr);
    restoreComponentState (*restored, saved);

    for (int i = 0; i < numProcessorParameters; ++i)
    {
        auto& p = parameter (*restored, i);
        EXPECT_EQ (p.getCurrentValueAsText(), texts[(size_t) i]) << p.getName (100);
        // The tolerance allows values that come back slightly off after passing through their
        // saved text.
        EXPECT_NEAR (p.getValue(), settings[i], 1.0e-3) << p.getName (100);
    }

    EXPECT_EQ (restored->getBypassParameter()->getValue(), 1.0f);

    // Saved again, the new instance gives back the very same bytes.
    EXPECT_EQ (getComponentState (*restored), saved);

    // Restoring the default state clears the bypass and every setting.
    const auto defaults = HostTest::loadTrindle();
    ASSERT_NE (defaults, nullptr);
    const auto defaultState = getComponentState (*defaults);
    restoreComponentState (*restored, defaultState);
    EXPECT_EQ (restored->getBypassParameter()->getValue(), 0.0f);
    // Restoring must reproduce the default bytes exactly, trailer included.
    EXPECT_EQ (getComponentState (*restored), defaultState);
}
}
