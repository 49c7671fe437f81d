// Counts heap allocations on the thread that processes audio. This executable
// replaces malloc and the global operator new/delete, so it stands on its own
// and is not built with sanitizers (which replace them too).

#include "TestAccess.h"
#include "ParameterIDs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
std::atomic<int> heapCalls { 0 };
thread_local bool countingThisThread = false;

inline void noteHeapCall() noexcept
{
    if (countingThisThread)
        heapCalls.fetch_add (1, std::memory_order_relaxed);
}

void* allocate (std::size_t size)
{
    noteHeapCall();

    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteHeapCall();

    if (auto* p = __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// Counts the heap calls made on this thread while it lives.
struct ScopedHeapCount
{
    ScopedHeapCount()   { heapCalls = 0; countingThisThread = true; }
    ~ScopedHeapCount()  { countingThisThread = false; }

    int calls() const   { return heapCalls.load(); }
};
}

// JUCE's buffers take their memory from malloc, the standard containers from new.
extern "C"
{
    void* malloc (size_t size)                  { noteHeapCall(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size)    { noteHeapCall(); return __libc_calloc (count, size); }
    void* realloc (void* p, size_t size)        { noteHeapCall(); return __libc_realloc (p, size); }
    void free (void* p)                         { if (p != nullptr) noteHeapCall(); __libc_free (p); }
}

void* operator new (std::size_t size)                                   { return allocate (size); }
void* operator new[] (std::size_t size)                                 { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a)               { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)             { return allocateAligned (size, a); }

void operator delete (void* p) noexcept                                 { free (p); }
void operator delete[] (void* p) noexcept                               { free (p); }
void operator delete (void* p, std::size_t) noexcept                    { free (p); }
void operator delete[] (void* p, std::size_t) noexcept                  { free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept          { free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept        { free (p); }
void operator delete (void* p, std::align_val_t) noexcept               { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept             { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept  { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { free (p); }

namespace
{
void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}
}

// Keeps the other tests honest: the counter must see what the audio path must not do.
TEST (Realtime, CounterSeesAllocations)
{
    ScopedHeapCount count;
    juce::AudioBuffer<float> buffer (1, 64);
    EXPECT_GT (count.calls(), 0);
}

// Every band of every parameter, at a rate where the cutoff limit applies and
// at a common one. New Filter, Input and Output values are taken over inside
// processBlock, so that hand-off is counted too.
TEST (Realtime, ProcessBlockAllocatesNothing)
{
    const float toys[]    = { 0.0f, 0.1f, 0.2f, 50.0f, 100.0f };
    const float bits[]    = { 5.0f, 50.0f, 99.3f, 99.4f, 99.8f, 99.9f, 100.0f };
    const float filters[] = { 100.0f, 18000.0f };
    const float gains[]   = { -24.0f, 24.0f };
    const float mixes[]   = { 0.0f, 50.0f, 100.0f };

    for (const auto rate : { 32000.0, 48000.0 })
    {
        QhTrindleAudioProcessor p;
        p.prepareToPlay (rate, 256);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);

        for (auto toy : toys) for (auto bit : bits) for (auto filter : filters)
        for (auto input : gains) for (auto mix : mixes) for (auto output : gains)
        {
            setParameter (p, ParameterIDs::toy, toy);
            setParameter (p, ParameterIDs::bit, bit);
            setParameter (p, ParameterIDs::filter, filter);
            setParameter (p, ParameterIDs::input, input);
            setParameter (p, ParameterIDs::mix, mix);
            setParameter (p, ParameterIDs::output, output);
            fillWithNoise (buffer, random);

            int calls = 0;
            {
                ScopedHeapCount count;
                p.processBlock (buffer, midi);
                calls = count.calls();
            }

            ASSERT_EQ (calls, 0) << rate << " Hz: Toy " << toy << ", Bit " << bit << ", Filter " << filter
                                 << ", Input " << input << ", Mix " << mix << ", Output " << output;
            ASSERT_TRUE (allFinite (buffer));
        }
    }
}

// A block longer than the prepared size, and an empty one, take no memory either.
TEST (Realtime, OversizeAndEmptyBlocksAllocateNothing)
{
    QhTrindleAudioProcessor p;
    p.prepareToPlay (44100.0, 128);
    setParameter (p, ParameterIDs::toy, 100.0f);
    setParameter (p, ParameterIDs::bit, 20.0f);
    setParameter (p, ParameterIDs::mix, 50.0f);

    juce::AudioBuffer<float> oversize (2, 128 * 7 + 33), empty (2, 0);
    juce::MidiBuffer midi;
    juce::Random random (2);
    fillWithNoise (oversize, random);

    int calls = 0;
    {
        ScopedHeapCount count;
        p.processBlock (oversize, midi);
        p.processBlock (empty, midi);
        calls = count.calls();
    }

    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (allFinite (oversize));
}
