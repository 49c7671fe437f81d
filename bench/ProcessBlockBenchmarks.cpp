// What the audio path costs per sample, against the floor that its design sets:
// the 16x oversampler's up- and down-sampling, and that plus the shaper's tanhf.

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

//==============================================================================
// Counts what prepareToPlay asks of the heap. The framework's buffers come from
// malloc directly, so the C allocator is wrapped, not operator new.
extern "C" void* __libc_malloc (std::size_t);
// These are glibc's own allocator entry points, which the wrappers below forward to, so that
// defining malloc here doesn't call back into itself.
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);

namespace
{
// Off except around the one prepareToPlay call that bytesAllocatedByPrepare measures, so the
// benchmarks' own buffers and the framework's start-up stay out of the count.
std::atomic<bool> countingAllocations { false };
std::atomic<std::size_t> allocatedBytes { 0 };

// Relaxed ordering is enough here: counting is switched on, off and read by the same thread that
// makes the measured call.
void count (std::size_t bytes)
{
    if (countingAllocations.load (std::memory_order_relaxed))
        allocatedBytes.fetch_add (bytes, std::memory_order_relaxed);
}
}

// Each wrapper counts the size asked for, not what the allocator reserves. realloc counts its
// whole new size, and free isn't wrapped, so the total is bytes requested, not bytes held at the
// end.
extern "C" void* malloc (std::size_t size)                   { count (size); return __libc_malloc (size); }
extern "C" void* calloc (std::size_t n, std::size_t size)    { count (n * size); return __libc_calloc (n, size); }
extern "C" void* realloc (void* p, std::size_t size)         { count (size); return __libc_realloc (p, size); }

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

// defaults leaves every parameter where it starts. fullChain sets Toy to 100, Bit to 5 and Mix to
// 50. holdOnly sets Toy to 50 and Bit to 99.5.
enum class Setting { defaults, fullChain, holdOnly };

//==============================================================================
// The same pseudo-random stereo signal for every case.
juce::AudioBuffer<float> makeSignal (int numSamples)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    // A fixed seed, so every case and every run sees the same samples. nextFloat is in [0, 1), so
    // the samples fall in [-0.8, 0.8).
    juce::Random random (20261212);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            signal.setSample (c, i, random.nextFloat() * 1.6f - 0.8f);

    return signal;
}

// Converts a value in the parameter's own unit to the 0..1 range that setValueNotifyingHost takes.
// That call notifies listeners, so the processor's parameterChanged sees the change.
void setPlainValue (QhTrindleAudioProcessor& processor, int index, float value)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void applySetting (QhTrindleAudioProcessor& processor, Setting setting)
{
    // Positions in getParameters(), taken to follow this order.
    enum { toy, bit, filter, input, mix, output };

    switch (setting)
    {
        case Setting::defaults:
            break;
        case Setting::fullChain:
            setPlainValue (processor, toy, 100.0f);
            setPlainValue (processor, bit, 5.0f);
            setPlainValue (processor, mix, 50.0f);
            break;
        case Setting::holdOnly:
            setPlainValue (processor, toy, 50.0f);
            setPlainValue (processor, bit, 99.5f);
            break;
    }
}

void processBlockCase (benchmark::State& state, Setting setting)
{
    // The block size from the Arg calls below: 64, 512 or 2048.
    const auto blockSize = (int) state.range (0);
    QhTrindleAudioProcessor processor;
    applySetting (processor, setting);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto signal = makeSignal (blockSize);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    // Every case copies the signal in, so the copy cancels out of the ratios.
    for (auto _ : state)
    {
        for (int c = 0; c < numChannels; ++c)
            buffer.copyFrom (c, 0, signal, c, 0, blockSize);

        processor.processBlock (buffer, midi);
        // Keeps the compiler from dropping the processing as unused.
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Items are channel-samples: a 512-sample stereo block counts 1024 per iteration.
    state.SetItemsProcessed (state.iterations() * blockSize * numChannels);
}

// The oversampler alone, configured as each channel's, with an optional shaper
// that spends 16 tanhf per input sample.
void oversamplerFloor (benchmark::State& state, bool withTanh)
{
    const auto blockSize = (int) state.range (0);

    std::unique_ptr<juce::dsp::Oversampling<float>> oversamplers[numChannels];
    for (auto& o : oversamplers)
    {
        // One channel and factor 4, which is 2^4 = 16x oversampling through half-band equiripple
        // FIR stages. The last two arguments are max quality on and integer latency off.
        o = std::make_unique<juce::dsp::Oversampling<float>> (
            1, 4, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
        // Sizes the internal buffers for the block size, outside the timed loop.
        o->initProcessing ((size_t) blockSize);
    }

    const auto signal = makeSignal (blockSize);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (auto _ : state)
    {
        for (int c = 0; c < numChannels; ++c)
            buffer.copyFrom (c, 0, signal, c, 0, blockSize);

        // Flushes denormals for the iteration, so decaying filter state doesn't fall onto slow
        // denormal arithmetic.
        juce::ScopedNoDenormals noDenormals;

        for (int c = 0; c < numChannels; ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            // Wraps the channel's samples in place, with no copy.
            juce::dsp::AudioBlock<float> block (&samples, 1, (size_t) blockSize);
            // The oversampled block holds 16 times the input: 512 samples become 8192, so the
            // shaper below runs 16 tanhf per input sample.
            auto up = oversamplers[c]->processSamplesUp (block);

            if (withTanh)
            {
                auto* x = up.getChannelPointer (0);
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    x[i] = 0.8f * tanhf (2.0f * (x[i] + 0.2f));
            }

            // Filters and decimates back into block, which is the buffer's own channel.
            oversamplers[c]->processSamplesDown (block);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize * numChannels);
}

void prepareToPlayCase (benchmark::State& state)
{
    for (auto _ : state)
    {
        // Only prepareToPlay is timed. Construction and destruction run with the timer paused.
        state.PauseTiming();
        auto processor = std::make_unique<QhTrindleAudioProcessor>();
        state.ResumeTiming();

        processor->prepareToPlay (sampleRate, 512);

        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
}

//==============================================================================
void BM_Defaults (benchmark::State& s)       { processBlockCase (s, Setting::defaults); }
void BM_FullChain (benchmark::State& s)      { processBlockCase (s, Setting::fullChain); }
void BM_HoldOnly (benchmark::State& s)       { processBlockCase (s, Setting::holdOnly); }
void BM_OversamplerFloor (benchmark::State& s) { oversamplerFloor (s, false); }
void BM_OversamplerTanhFloor (benchmark::State& s) { oversamplerFloor (s, true); }

BENCHMARK (BM_Defaults)->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK (BM_FullChain)->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK (BM_HoldOnly)->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK (BM_OversamplerFloor)->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK (BM_OversamplerTanhFloor)->Arg (64)->Arg (512)->Arg (2048);
// This case has no Arg, so its name holds no slash and the summary reporter skips it.
BENCHMARK (prepareToPlayCase)->Name ("BM_PrepareToPlay")->Unit (benchmark::kMicrosecond);

//==============================================================================
// Keeps the CPU time per channel-sample of every processBlock-sized case.
class SummaryReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            // With repetitions, only their median counts.
            const auto isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";

            // Errored runs are dropped, and so are aggregates other than the median. A later entry
            // for the same name and block size overwrites an earlier one.
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && ! isMedian))
                continue;

            const auto name = run.benchmark_name();
            const auto slash = name.find ('/');
            if (slash == std::string::npos)
                continue;

            // A name such as "BM_FullChain/512" gives the key "BM_FullChain" and the block size
            // 512.
            const auto blockSize = std::stoi (name.substr (slash + 1));
            const auto nsPerIteration = run.GetAdjustedCPUTime();   // in the default unit, ns
            // For example, 20000 ns per 512-sample stereo block gives 20000 / 1024, about 19.5 ns
            // per sample.
            nsPerSample[name.substr (0, slash)][blockSize] = nsPerIteration / (blockSize * numChannels);
        }
    }

    void printSummary() const
    {
        // Every ratio is taken against both floors, so without them nothing is printed.
        if (nsPerSample.count ("BM_OversamplerFloor") == 0 || nsPerSample.count ("BM_OversamplerTanhFloor") == 0)
            return;

        std::printf ("\n%-24s %6s %12s %14s %12s %14s\n", "case", "block", "ns/sample",
                     "real-time x", "/ floor", "/ floor+tanh");

        for (const auto* name : { "BM_Defaults", "BM_FullChain", "BM_HoldOnly",
                                  "BM_OversamplerFloor", "BM_OversamplerTanhFloor" })
        {
            if (nsPerSample.count (name) == 0)
                continue;

            for (const auto& [blockSize, ns] : nsPerSample.at (name))
            {
                const auto floor = nsPerSample.at ("BM_OversamplerFloor").at (blockSize);
                const auto tanhFloor = nsPerSample.at ("BM_OversamplerTanhFloor").at (blockSize);
                // Seconds of stereo audio per CPU second on one core.
                const auto realTime = 1.0e9 / (ns * numChannels * sampleRate);

                // name + 3 drops the "BM_" prefix. At 19.5 ns per sample the real-time factor is
                // 1e9 / (19.5 * 2 * 48000), about 534.
                std::printf ("%-24s %6d %12.2f %14.1f %12.3f %14.3f\n", name + 3, blockSize, ns,
                             realTime, ns / floor, ns / tanhFloor);
            }
        }
    }

private:
    std::map<std::string, std::map<int, double>> nsPerSample;
};

// Bytes requested while prepareToPlay runs with a mono or stereo layout. The stereo figure minus
// the mono figure gives the cost of one more channel.
std::size_t bytesAllocatedByPrepare (int channels)
{
    QhTrindleAudioProcessor processor;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // The layout is set before prepareToPlay, so the prepare sizes its per-channel state for this
    // channel count.
    processor.setBusesLayout (layout);

    allocatedBytes = 0;
    countingAllocations = true;
    processor.prepareToPlay (sampleRate, 512);
    countingAllocations = false;
    return allocatedBytes.load();
}
}

int main (int argc, char** argv)
{
    // Sets up the framework for the whole run, before any processor is built.
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    // Prints after all benchmarks have run, once every case's figures are in.
    reporter.printSummary();

    const auto mono = bytesAllocatedByPrepare (1);
    const auto stereo = bytesAllocatedByPrepare (2);
    std::printf ("\nprepareToPlay at 48 kHz, 512 samples: %zu bytes for 2 channels, %zu bytes per added channel\n",
                 stereo, stereo - mono);

    benchmark::Shutdown();
    return 0;
}
