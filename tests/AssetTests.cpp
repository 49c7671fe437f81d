/*
 * Checks the embedded assets byte by byte: both pictures must be PNGs whose IHDR chunk says 1600
 * by 1000, 8-bit RGB, not interlaced. The brief must be UTF-8 with no byte-order mark, ending in
 * CRLF, with every LF after a CR and every CR before an LF. readPngHeader reads only the fixed
 * first 33 bytes.
 */
#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
// The defaults match no real header, so a buffer that is too short or lacks the signature fails
// every field check.
struct PngHeader
{
    bool hasSignature = false;
    uint32_t width = 0, height = 0;
    int bitDepth = -1, colourType = -1, interlace = -1;
};

uint32_t readBigEndian32 (const unsigned char* p)
{
    return (uint32_t (p[0]) << 24) | (uint32_t (p[1]) << 16) | (uint32_t (p[2]) << 8) | uint32_t (p[3]);
}

// The IHDR chunk always comes first, right after the 8-byte signature.
PngHeader readPngHeader (const char* data, int size)
{
    static const unsigned char signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    PngHeader header;

    // 33 bytes is the 8-byte signature plus IHDR's 4-byte length, 4-byte type, 13 data bytes and
    // 4-byte CRC.
    if (size < 33 || std::string (data, 8) != std::string (reinterpret_cast<const char*> (signature), 8))
        return header;

    header.hasSignature = readBigEndian32 (bytes + 8) == 13 && std::string (data + 12, 4) == "IHDR";
    header.width = readBigEndian32 (bytes + 16);
    header.height = readBigEndian32 (bytes + 20);
    // IHDR data starts at byte 16: width at 16, height at 20, bit depth at 24, colour type at 25,
    // interlace at 28.
    header.bitDepth = bytes[24];
    header.colourType = bytes[25];
    header.interlace = bytes[28];
    return header;
}
}

TEST (EmbeddedAssets, PicturesAreTwiceTheEditorInEightBitRgbWithoutInterlace)
{
    const struct { const char* name; const char* data; int size; } pictures[] {
        { "skin",    BinaryData::Trindle_Skin_png,    BinaryData::Trindle_Skin_pngSize },
        { "mock-up", BinaryData::Trindle_Mockup_png,  BinaryData::Trindle_Mockup_pngSize },
    };

    for (const auto& picture : pictures)
    {
        SCOPED_TRACE (picture.name);
        const auto header = readPngHeader (picture.data, picture.size);

        // A failed assertion ends the whole test, so a picture without a header skips the field
        // checks.
        ASSERT_TRUE (header.hasSignature);
        EXPECT_EQ (header.width, 1600u);
        EXPECT_EQ (header.height, 1000u);
        EXPECT_EQ (header.bitDepth, 8);
        EXPECT_EQ (header.colourType, 2);   // RGB, no alpha, no palette
        EXPECT_EQ (header.interlace, 0);
    }
}

TEST (EmbeddedAssets, BriefIsUtf8WithCrlfLineEndsOnly)
{
    const std::string text (BinaryData::Trindle_Brief_txt, (size_t) BinaryData::Trindle_Brief_txtSize);

    ASSERT_FALSE (text.empty());
    EXPECT_NE (text.rfind ("\r\n"), std::string::npos);
    EXPECT_EQ (text.substr (text.size() - 2), "\r\n");
    // A non-zero compare means the first three bytes are not a byte-order mark.
    EXPECT_NE (text.compare (0, 3, "\xef\xbb\xbf"), 0) << "no byte-order mark";

    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\n')
            EXPECT_TRUE (i > 0 && text[i - 1] == '\r') << "bare LF at byte " << i;
        if (text[i] == '\r')
            EXPECT_TRUE (i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at byte " << i;
    }

    // Every byte sequence must be well-formed UTF-8.
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = (unsigned char) text[i];
        // The top bits give the length, so 0xe2 >> 4 is 0xe, three bytes. A continuation byte or
        // 0xf8 and above in lead position gives 0.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        ASSERT_NE (length, 0u) << "bad lead byte at " << i;
        ASSERT_LE (i + length, text.size()) << "truncated sequence at " << i;

        for (size_t k = 1; k < length; ++k)
            ASSERT_EQ ((unsigned char) text[i + k] & 0xc0, 0x80) << "bad continuation at " << i + k;

        i += length;
    }
}
