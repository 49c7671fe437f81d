// What a VST3 host reads from the module before it creates anything: the
// exported entry points, the factory and its three classes.

#include "HostTestHelpers.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <array>
#include <set>

namespace
{
using namespace Steinberg;

// Reads the SDK's 16-bit characters as UTF-16, up to the terminating null.
juce::String fromUtf16 (const char16* text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

// The SDK keeps a class ID in its non-COM byte order on Linux: each 32-bit
// word big-endian, one after another.
std::array<uint32, 4> wordsOf (const TUID cid)
{
    // Reads the 16 bytes as four big-endian words: bytes 0 to 3 form words[0], with byte 0 in its
    // top eight bits.
    std::array<uint32, 4> words {};

    for (size_t w = 0; w < 4; ++w)
        for (size_t b = 0; b < 4; ++b)
            words[w] = (words[w] << 8) | (uint8) cid[w * 4 + b];

    return words;
}

// Packs the first character into the top byte, the same order wordsOf reads in, so the results
// compare directly; the fifth char is the literal's terminating null.
constexpr uint32 fourCC (const char (&code)[5])
{
    return ((uint32) (uint8) code[0] << 24) | ((uint32) (uint8) code[1] << 16)
         | ((uint32) (uint8) code[2] << 8) | (uint32) (uint8) code[3];
}

// Opens the module the way a Linux host does: dlopen, ModuleEntry, GetPluginFactory.
class FactoryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // On failure the binary's path is streamed, to show which file failed to open.
        ASSERT_TRUE (library.open (TRINDLE_VST3_BINARY)) << TRINDLE_VST3_BINARY;

        using EntryFn = bool (*) (void*);
        using FactoryFn = IPluginFactory* (*)();

        // The three symbols a Linux VST3 host looks up; if any is missing, the checks below fail
        // SetUp.
        auto entry = reinterpret_cast<EntryFn> (library.getFunction ("ModuleEntry"));
        exitFn = reinterpret_cast<ExitFn> (library.getFunction ("ModuleExit"));
        auto getFactory = reinterpret_cast<FactoryFn> (library.getFunction ("GetPluginFactory"));

        ASSERT_NE (entry, nullptr);
        ASSERT_NE (exitFn, nullptr);
        ASSERT_NE (getFactory, nullptr);
        // ModuleEntry receives the library's native handle. entered is set only once it succeeds,
        // so TearDown calls ModuleExit only to balance a successful entry.
        ASSERT_TRUE (entry (library.getNativeHandle()));
        entered = true;

        factory = getFactory();
        ASSERT_NE (factory, nullptr);

        // Each successful query adds a reference, which TearDown releases along with the factory
        // itself.
        void* f2 = nullptr;
        void* f3 = nullptr;
        ASSERT_EQ (factory->queryInterface (IPluginFactory2_iid, &f2), kResultOk);
        ASSERT_EQ (factory->queryInterface (IPluginFactory3_iid, &f3), kResultOk);
        factory2 = static_cast<IPluginFactory2*> (f2);
        factory3 = static_cast<IPluginFactory3*> (f3);
    }

    void TearDown() override
    {
        // The newest interface is released first and the factory last, all before ModuleExit and
        // before the library is closed.
        for (auto* unknown : { static_cast<FUnknown*> (factory3), static_cast<FUnknown*> (factory2),
                               static_cast<FUnknown*> (factory) })
            if (unknown != nullptr)
                unknown->release();

        if (entered)
            EXPECT_TRUE (exitFn());

        library.close();
        HostTest::installQuietXErrorHandler();
    }

    using ExitFn = bool (*)();

    juce::DynamicLibrary library;
    ExitFn exitFn = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    IPluginFactory2* factory2 = nullptr;
    IPluginFactory3* factory3 = nullptr;
};
}

TEST_F (FactoryFixture, FactoryInfoNamesTheVendorAndIsUnicode)
{
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Quenholt");
    // Compared as a whole value, so any extra flag set alongside also fails.
    EXPECT_EQ (info.flags, 16);
}

TEST_F (FactoryFixture, ThreeClassesInIndexOrder)
{
    struct Expected
    {
        const char* category;
        const char* subCategories;
        uint32 middleWord;
    };

    // In index order: the component, then the controller, then a class with no subcategories.
    const Expected expected[] = {
        { "Audio Module Class",         "Fx", 0x9182FAEB },
        { "Component Controller Class", "Fx", 0x1234ABCD },
        { "Plugin Compatibility Class", "",   0xC0DEF00D },
    };

    // Exactly three, so the loop below visits every class.
    ASSERT_EQ (factory->countClasses(), 3);

    for (int32 i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (expected[i].category);

        PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);
        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_STREQ (info.name, "Trindle");
        EXPECT_STREQ (info.subCategories, expected[i].subCategories);
        EXPECT_STREQ (info.vendor, "Quenholt");
        EXPECT_STREQ (info.version, "2.2.0");
        EXPECT_STREQ (info.sdkVersion, "VST 3.7.12");
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);

        // Only the second word differs between the classes; the other three words are the same for
        // all of them.
        const auto words = wordsOf (info.cid);
        EXPECT_EQ (words[0], 0xABCDEF01u);
        EXPECT_EQ (words[1], expected[i].middleWord);
        EXPECT_EQ (words[2], fourCC ("Qnhl"));
        EXPECT_EQ (words[3], fourCC ("Tqrx"));

        // The plain and the Unicode descriptions agree with the extended one.
        PClassInfo plain {};
        ASSERT_EQ (factory->getClassInfo (i, &plain), kResultOk);
        // cid is a raw byte array, so it is compared with memcmp rather than as a string.
        EXPECT_EQ (std::memcmp (plain.cid, info.cid, sizeof (TUID)), 0);
        EXPECT_STREQ (plain.category, expected[i].category);
        EXPECT_STREQ (plain.name, "Trindle");

        PClassInfoW wide {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &wide), kResultOk);
        EXPECT_EQ (std::memcmp (wide.cid, info.cid, sizeof (TUID)), 0);
        // PClassInfoW holds its strings as UTF-16, except subCategories, which stays char and is
        // checked with STREQ.
        EXPECT_EQ (fromUtf16 (wide.name), "Trindle");
        EXPECT_EQ (fromUtf16 (wide.vendor), "Quenholt");
        EXPECT_EQ (fromUtf16 (wide.version), "2.2.0");
        EXPECT_EQ (fromUtf16 (wide.sdkVersion), "VST 3.7.12");
        EXPECT_STREQ (wide.subCategories, expected[i].subCategories);
        EXPECT_EQ (wide.classFlags, 0u);
    }
}

TEST (ModuleExports, OnlyTheThreeVst3EntryPoints)
{
    juce::ChildProcess nm;
    // --defined-only leaves out symbols the binary imports, so only the ones it exports are
    // listed.
    ASSERT_TRUE (nm.start (juce::StringArray { "nm", "-D", "--defined-only", TRINDLE_VST3_BINARY }));
    const auto listing = nm.readAllProcessOutput();
    ASSERT_EQ (nm.getExitCode(), 0u) << listing;

    // Lines read "address type name".
    std::set<juce::String> names;

    for (auto& line : juce::StringArray::fromLines (listing))
    {
        auto tokens = juce::StringArray::fromTokens (line, false);

        // Lines without exactly three tokens, such as blank ones, are skipped.
        if (tokens.size() == 3)
            names.insert (tokens[2]);
    }

    // Compared as sets, so any extra exported name or any missing one fails, and the full listing
    // is printed.
    EXPECT_EQ (names, (std::set<juce::String> { "GetPluginFactory", "ModuleEntry", "ModuleExit" })) << listing;
}
