// A host hands back whatever its project holds as the component's state: a blob
// that sets Toy to 25, followed by a trailer that the wrapper wrote or one made up.
// Each is restored through IComponent::setState under a watchdog and a cap on the
// address space; the blob restores, and only a tree that the wrapper writes sets
// the bypass, from either starting state.

#include "DirectHosting.h"
#include "Trailers.h"
#include "../CraftedStates.h"
#include "../Watchdog.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <ostream>

using namespace DirectHosting;
using namespace Trailers;

namespace
{
// A compressed int claiming 2^31 - 1: four bytes follow.
const Bytes mostItems { 4, (char) 0xff, (char) 0xff, (char) 0xff, 0x7f };

// The root, then `depth` trees of type "a" each holding the next: five bytes a level.
Bytes nestedTree (int depth)
{
    auto bytes = text (identifier) + Bytes { 0, 1, 1 };

    for (int i = 0; i < depth; ++i)
        bytes.insert (bytes.end(), { 'a', 0, 0, 1, 1 });

    return bytes;
}

struct Row
{
    const char* name;
    Bytes (*makeTrailer)();
    std::optional<bool> bypass;   // as the restore leaves it; none: as it was
};

void PrintTo (const Row& row, std::ostream* out)   { *out << row.name; }

const Row rows[] = {
    { "WrittenWithBypassOff", [] { return trailer (writtenTree (false)); }, false },
    { "WrittenWithBypassOn",  [] { return trailer (writtenTree (true)); },  true },
    // What the wrapper writes for a processor with a bypass parameter of its own.
    { "WrittenWithoutATree",  [] { return trailer ({}); }, std::nullopt },

    { "SizeField0x7fffffff",  [] { return trailer (writtenTree (true), 0x7fffffff); }, std::nullopt },
    { "SizeField1000",        [] { return trailer (writtenTree (true), 1000); },       std::nullopt },
    { "SizeFieldMinus256",    [] { return trailer (writtenTree (true), -256); },       std::nullopt },

    { "TreeClaimingMostProperties", [] { return trailer (text (identifier) + mostItems); }, std::nullopt },
    { "BypassArrayClaimingMostItems",
      [] { return trailer (text (identifier) + Bytes { 1, 1 } + text ("Bypass") + Bytes { 1, 1, 7 } + mostItems + Bytes { 0 }); },
      std::nullopt },
    { "Tree200000LevelsDeep",        [] { return trailer (nestedTree (200000)); }, std::nullopt },
    { "TreeClaimingMostChildren",    [] { return trailer (text (identifier) + Bytes { 0 } + mostItems); }, std::nullopt },
    // Of the wrapper's form but for one more property: not a tree that it writes.
    { "WrittenTreeWithAnotherProperty",
      [] { return trailer (text (identifier) + Bytes { 1, 2 } + text ("Bypass") + Bytes { 1, 1, 2 }
                           + text ("Other") + Bytes { 1, 1, 2, 0 }); },
      std::nullopt },
};

// Caps the address space at what the process maps now plus `headroom` while it
// lives, so that a restore that reserves or fills gigabytes fails here at once
// instead of taking the machine's memory.
class AddressSpaceCap final
{
public:
    explicit AddressSpaceCap (rlim_t headroom)
    {
        getrlimit (RLIMIT_AS, &previous);
        auto capped = previous;
        capped.rlim_cur = std::min (previous.rlim_max, mappedNow() + headroom);
        setrlimit (RLIMIT_AS, &capped);
    }

    ~AddressSpaceCap()   { setrlimit (RLIMIT_AS, &previous); }

    AddressSpaceCap (const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator= (const AddressSpaceCap&) = delete;

private:
    // The first number in /proc/self/statm: the whole address space, in pages.
    static rlim_t mappedNow()
    {
        std::ifstream statm ("/proc/self/statm");
        rlim_t pages = 0;
        statm >> pages;
        return pages * (rlim_t) sysconf (_SC_PAGESIZE);
    }

    rlimit previous {};
};

class RestoredTrailer : public DirectlyHostedTrindle,
                        public ::testing::WithParamInterface<Row>
{
};
}

TEST_P (RestoredTrailer, RestoresTheBlobAndTakesTheBypassOnlyFromAWrittenTree)
{
    const auto& row = GetParam();
    const auto blob = CraftedStates::blob ("<PARAMETERS>" + CraftedStates::param ("param_toy", "25") + "</PARAMETERS>");
    const auto state = blob + row.makeTrailer();

    for (const bool bypassedBefore : { false, true })
    {
        SCOPED_TRACE (bypassedBefore ? "bypass on before" : "bypass off before");

        // As a host's automation sets them, straight to the processor.
        OneChange toy (ids[0], 0.6), bypass (bypassId, bypassedBefore ? 1.0 : 0.0);
        ASSERT_TRUE (process (&toy));
        ASSERT_TRUE (process (&bypass));
        ASSERT_NE (savedValue (0), 25.0f);
        ASSERT_EQ (writtenBypass (savedState()), bypassedBefore);

        {
            const Watchdog watchdog (std::string ("restoring the trailer ") + row.name);
            const AddressSpaceCap cap (512 << 20);
            HostTest::BlobStream stream ({ state.data(), state.size() }, HostTest::BlobStream::Size::told);
            EXPECT_EQ (component->setState (&stream), kResultTrue);
        }

        EXPECT_EQ (savedValue (0), 25.0f);
        EXPECT_EQ (writtenBypass (savedState()), row.bypass.value_or (bypassedBefore));
    }
}

INSTANTIATE_TEST_SUITE_P (Trailers, RestoredTrailer, ::testing::ValuesIn (rows),
                          [] (const ::testing::TestParamInfo<Row>& info) { return std::string (info.param.name); });
