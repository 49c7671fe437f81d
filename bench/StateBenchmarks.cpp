// What a restore and the save after it cost: for the default state, and for the
// costliest states that the restore guard accepts at each of its limits.

#include "PluginProcessor.h"
#include "StateText.h"
#include "../tests/CraftedStates.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using namespace CraftedStates;

std::vector<char> defaultState()
{
    QhTrindleAudioProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto* bytes = static_cast<const char*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

// An element with as many attributes as an element may hold.
const std::string fullElement = "<x" + attributes ((std::size_t) StateText::maximumAttributes) + "/>";

// As many of those as `room` bytes of text take.
std::size_t fullElementsIn (std::size_t room)    { return room / fullElement.size(); }

// The state with `more` added at the end of its root.
std::vector<char> appended (const std::vector<char>& state, const std::string& more)
{
    std::string text (state.data() + 8);
    text.insert (text.rfind ("</PARAMETERS>"), more);
    return envelope (text);
}

void restoreAndSave (benchmark::State& state, const std::vector<char>& blob)
{
    // A refused state would only time the guard.
    if (! StateText::safeXmlText (blob.data(), (int) blob.size()).has_value())
    {
        state.SkipWithError ("the state is refused");
        return;
    }

    QhTrindleAudioProcessor processor;
    const auto start = defaultState();
    juce::MemoryBlock saved;

    for (auto _ : state)
    {
        // Each restore meets the process's name pool as a first restore does.
        state.PauseTiming();
        processor.setStateInformation (start.data(), (int) start.size());
        juce::StringPool::getGlobalPool().garbageCollect();
        state.ResumeTiming();

        processor.setStateInformation (blob.data(), (int) blob.size());
        processor.getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getData());
    }

    state.counters["state bytes"] = (double) blob.size();
    state.counters["saved bytes"] = (double) saved.getSize();
}

constexpr auto maxElements = (std::size_t) StateText::maximumElements;
constexpr auto maxTotalDepth = (std::size_t) StateText::maximumTotalDepth;
constexpr auto deepestChain = (std::size_t) StateText::maximumNesting - 2;

// The states are built when their case runs, after main has started the framework.
template <typename MakeState>
void registerCase (const char* name, MakeState makeState)
{
    benchmark::RegisterBenchmark (name, [makeState] (benchmark::State& state) { restoreAndSave (state, makeState()); })
        ->Unit (benchmark::kMicrosecond);
}

const int registered = []
{
    registerCase ("BM_RestoreAndSave_Default", [] { return defaultState(); });
    registerCase ("BM_RestoreAndSave_SizeReferences",
                  [] { return envelope (textWrittenAs (StateText::maximumTextSize, "&#9;", 4)); });
    registerCase ("BM_RestoreAndSave_SizeCharacters",
                  [] { return envelope (textWrittenAs (StateText::maximumTextSize, "\xe2\x82\xac", 8)); });
    registerCase ("BM_RestoreAndSave_Elements",
                  [] { return blob ("<PARAMETERS>" + repeated ("<a/>", maxElements - 7) + "</PARAMETERS>"); });
    registerCase ("BM_RestoreAndSave_ElementPairs", [] { return withSix (repeated ("<a><b/></a>", (maxElements - 7) / 2)); });
    registerCase ("BM_RestoreAndSave_Attributes", []
    {
        const auto room = StateText::maximumTextSize - (declaration + "<PARAMETERS></PARAMETERS>" + sixLongValues()).size();
        return withSix (repeated (fullElement, fullElementsIn (room)));
    });
    registerCase ("BM_RestoreAndSave_Names",
                  [] { return withSix (distinctElements ((std::size_t) StateText::maximumNames - 4)); });
    registerCase ("BM_RestoreAndSave_Depth", [] { return depthsAddingUpTo (maxTotalDepth, deepestChain); });

    // The costliest mix found: the depths at their limit, and the rest of the text
    // taken by elements of as many attributes as an element may hold, each beside
    // the parameters and so two deep.
    registerCase ("BM_RestoreAndSave_DepthAndAttributes", []
    {
        const auto count = fullElementsIn (StateText::maximumTextSize - depthsAddingUpTo (maxTotalDepth, deepestChain).size());
        return appended (depthsAddingUpTo (maxTotalDepth - 2 * count, deepestChain), repeated (fullElement, count));
    });
    return 0;
}();
}
