/*
 * Serves component state in tests as a host's stream would: writes grow a juce::MemoryBlock, and
 * read, write and seek share one position. The two chainable setters make it act like awkward host
 * streams, with reads that hand over fewer bytes than asked and a told size that differs from the
 * bytes held. Whether it offers ISizeableStream at all is fixed at construction, so a test picks
 * the framework's read path by passing Size::told or keeping the default.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ibstream.h>

#include <cstring>
#include <limits>

namespace HostTest
{
// A growable in-memory IBStream, as a host hands to getState and setState. Most
// hosts' streams also tell their size, which takes the plug-in's framework down
// another read path: it then copies the state into a block of exactly that size.
class BlobStream final : public Steinberg::IBStream,
                         public Steinberg::ISizeableStream
{
public:
    // Decides whether queryInterface hands out ISizeableStream; an untold stream answers only as
    // IBStream.
    enum class Size { untold, told };

    BlobStream() = default;
    // Starts at position 0 over the given bytes, ready for setState to read them.
    explicit BlobStream (juce::MemoryBlock initial, Size sizeIs = Size::untold)
        : data (std::move (initial)), tellsSize (sizeIs == Size::told) {}

    const juce::MemoryBlock& getData() const noexcept   { return data; }

    // As some hosts' streams do: hand over at most so many bytes a read, and tell a
    // size that is off from what the stream holds.
    BlobStream& readingAtMost (Steinberg::int32 numBytes) noexcept     { readLimit = numBytes; return *this; }
    // A positive offset tells more bytes than are held and a negative one fewer; getStreamSize
    // adds it to the real size.
    BlobStream& tellingSizeOffBy (Steinberg::int64 numBytes) noexcept  { sizeError = numBytes; return *this; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IBStream_iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown_iid))
        {
            addRef();
            *obj = static_cast<Steinberg::IBStream*> (this);
            return Steinberg::kResultOk;
        }

        // Only a told stream exposes a size, so a default-constructed stream keeps the framework
        // on the path that reads without knowing the size.
        if (tellsSize && Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::ISizeableStream_iid))
        {
            addRef();
            *obj = static_cast<Steinberg::ISizeableStream*> (this);
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    // Lives on the test's stack, so the reference count only has to be plausible.
    Steinberg::uint32 PLUGIN_API addRef() override    { return ++refCount; }
    Steinberg::uint32 PLUGIN_API release() override   { return --refCount; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        // Bytes left after the position. The count is clamped to this, to the request and to
        // readLimit, so with 300 bytes left and readLimit 100, a request for 256 hands over 100.
        const auto available = (Steinberg::int64) data.getSize() - position;
        const auto n = (Steinberg::int32) juce::jlimit ((Steinberg::int64) 0, available, (Steinberg::int64) juce::jmin (numBytes, readLimit));
        std::memcpy (buffer, static_cast<const char*> (data.getData()) + position, (size_t) n);
        // A short read still returns kResultOk; the caller learns the count only through
        // numBytesRead.
        position += n;

        if (numBytesRead != nullptr)
            *numBytesRead = n;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;

        // A write past the end, including one after seeking beyond it, grows the block, and
        // setSize with true zero-fills any gap.
        const auto end = (size_t) position + (size_t) numBytes;

        if (end > data.getSize())
            data.setSize (end, true);

        std::memcpy (static_cast<char*> (data.getData()) + position, buffer, (size_t) numBytes);
        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        // Any mode other than current or end counts from the start, so kIBSeekSet and unknown
        // modes both take base 0.
        const auto base = mode == kIBSeekCur ? position : mode == kIBSeekEnd ? (Steinberg::int64) data.getSize() : 0;

        // Seeking past the end is allowed; only a negative target is refused, and it leaves the
        // position unchanged.
        if (base + pos < 0)
            return Steinberg::kInvalidArgument;

        position = base + pos;

        if (result != nullptr)
            *result = position;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kInvalidArgument;

        *pos = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        // With sizeError 0 this is the held size; 1000 bytes told off by -10 gives 990.
        size = (Steinberg::int64) data.getSize() + sizeError;
        return Steinberg::kResultOk;
    }

    // The stream only grows through write.
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override   { return Steinberg::kNotImplemented; }

private:
    juce::MemoryBlock data;
    Steinberg::int64 position = 0, sizeError = 0;
    // No limit by default, so a read hands over everything left, up to the request.
    Steinberg::int32 readLimit = std::numeric_limits<Steinberg::int32>::max();
    // Starts at 1 for an object that lives on the stack; addRef and release only count.
    Steinberg::uint32 refCount = 1;
    bool tellsSize = false;
};
}
