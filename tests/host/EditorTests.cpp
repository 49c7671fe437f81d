// The editor as a host shows it: opened through the VST3 view in a real X
// window, then read back from the screen.

#include "HostTestHelpers.h"
#include "RenderSetup.h"

namespace
{
// A screen capture in plain RGB.
struct Screen
{
    int width = 0, height = 0;
    std::vector<juce::uint8> rgb;

    juce::Colour at (int x, int y) const
    {
        const auto* p = rgb.data() + 3 * ((size_t) y * (size_t) width + (size_t) x);
        return juce::Colour (p[0], p[1], p[2]);
    }
};

// Reads a binary PPM (P6, 8 bits per sample).
Screen readPpm (const juce::File& file)
{
    juce::MemoryBlock data;
    Screen screen;

    if (! file.loadFileAsData (data))
        return screen;

    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    size_t pos = 0;

    const auto nextToken = [&]
    {
        juce::String token;

        for (;;)
        {
            while (pos < data.getSize() && juce::CharacterFunctions::isWhitespace ((char) bytes[pos]))
                ++pos;

            if (pos < data.getSize() && bytes[pos] == '#')
                while (pos < data.getSize() && bytes[pos] != '\n')
                    ++pos;
            else
                break;
        }

        while (pos < data.getSize() && ! juce::CharacterFunctions::isWhitespace ((char) bytes[pos]))
            token << (char) bytes[pos++];

        return token;
    };

    if (nextToken() != "P6")
        return screen;

    const auto width = nextToken().getIntValue();
    const auto height = nextToken().getIntValue();
    const auto maxValue = nextToken().getIntValue();
    ++pos; // the single white space before the samples

    const auto size = (size_t) width * (size_t) height * 3;

    if (maxValue != 255 || width <= 0 || height <= 0 || pos + size > data.getSize())
        return screen;

    screen.width = width;
    screen.height = height;
    screen.rgb.assign (bytes + pos, bytes + pos + size);
    return screen;
}

Screen captureScreen()
{
    juce::TemporaryFile capture (".ppm");
    juce::ChildProcess import;

    if (! import.start (juce::StringArray { "import", "-window", "root", "-depth", "8",
                                            "ppm:" + capture.getFile().getFullPathName() }))
    {
        ADD_FAILURE() << "could not run import";
        return {};
    }

    const auto log = import.readAllProcessOutput();
    EXPECT_EQ (import.getExitCode(), 0u) << log;
    return readPpm (capture.getFile());
}

int maxChannelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed()   - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue()  - (int) b.getBlue()));
}

bool isBlackish (juce::Colour c)                     { return maxChannelDifference (c, juce::Colours::black) <= 40; }
bool isTrackGrey (juce::Colour c)                    { return maxChannelDifference (c, juce::Colour (0xff8a8a8a)) <= 24; }

// A hosted instance with its editor open in a borderless window at the screen's top left.
class HostEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instance = HostTest::loadTrindle();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->hasEditor());

        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (false);
    }

    void TearDown() override
    {
        editor.reset();
        instance.reset();
        HostTest::pumpMessages (100);
        HostTest::installQuietXErrorHandler();
    }

    // The screen position of a point in editor pixels.
    juce::Point<int> onScreen (int x, int y) const   { return editor->getScreenPosition() + juce::Point<int> (x, y); }

    juce::Colour editorPixel (const Screen& screen, int x, int y) const
    {
        const auto p = onScreen (x, y);
        return screen.at (p.x, p.y);
    }

    // Lets the host and the plug-in handle their window events, then captures the
    // screen, until the capture shows what `ready` looks for. Gives up after a
    // generous bound and returns the last capture for the test to judge.
    template <typename Predicate>
    Screen captureWhen (Predicate&& ready)
    {
        Screen screen;

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            HostTest::pumpMessages (200);
            screen = captureScreen();

            if (screen.width >= 800 && screen.height >= 500 && ready (screen))
                break;
        }

        return screen;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// The editor's controls and their value labels, in editor pixels.
const juce::Rectangle<int> controlAreas[] = {
    { 90, 401, 193, 19 }, { 304, 401, 193, 19 }, { 517, 401, 193, 19 },
    { 24, 420, 46, 46 },  { 727, 23, 46, 46 },   { 730, 420, 46, 46 },
    { 138, 378, 96, 20 }, { 352, 378, 96, 20 },  { 565, 378, 96, 20 },
    { 24, 397, 46, 20 },  { 727, 0, 46, 20 },    { 730, 397, 46, 20 },
};

bool nearAControl (juce::Point<int> p)
{
    for (auto& area : controlAreas)
        if (area.expanded (6).contains (p))
            return true;

    return false;
}
}

TEST_F (HostEditor, OpensAt800x500ShowingTheSkin)
{
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 500);

    const juce::File skinFile (TRINDLE_SKIN_PNG);
    ASSERT_TRUE (skinFile.existsAsFile()) << skinFile.getFullPathName();

    const auto skin = juce::ImageFileFormat::loadFrom (skinFile);
    ASSERT_TRUE (skin.isValid());
    ASSERT_EQ (skin.getWidth(), 1600);
    ASSERT_EQ (skin.getHeight(), 1000);

    // Each editor pixel should show the picture's 2 x 2 block beneath it. Only
    // places where the picture is smooth are compared, so that the renderer's
    // choice of filter can't matter. Dark places (the lettering and drawings)
    // must be among them, so that a plain light fill can't pass for the picture.
    struct Comparison
    {
        int compared = 0, matched = 0, darkCompared = 0, darkMatched = 0;
        juce::String misses;

        bool looksRight() const
        {
            return compared >= 200 && matched >= compared * 95 / 100
                && darkCompared >= 20 && darkMatched >= darkCompared * 95 / 100;
        }
    };

    const auto compareWithSkin = [&] (const Screen& screen)
    {
        Comparison result;

        for (int y = 2; y < 500; y += 4)
        {
            for (int x = 2; x < 800; x += 4)
            {
                if (nearAControl ({ x, y }))
                    continue;

                int lo[3] = { 255, 255, 255 }, hi[3] = { 0, 0, 0 }, sum[3] = { 0, 0, 0 };

                for (int sy = 2 * y - 2; sy < 2 * y + 4; ++sy)
                {
                    for (int sx = 2 * x - 2; sx < 2 * x + 4; ++sx)
                    {
                        const auto c = skin.getPixelAt (sx, sy);
                        const int rgb[3] = { c.getRed(), c.getGreen(), c.getBlue() };

                        for (int k = 0; k < 3; ++k)
                        {
                            lo[k] = juce::jmin (lo[k], rgb[k]);
                            hi[k] = juce::jmax (hi[k], rgb[k]);

                            if (sx >= 2 * x && sx < 2 * x + 2 && sy >= 2 * y && sy < 2 * y + 2)
                                sum[k] += rgb[k];
                        }
                    }
                }

                if (hi[0] - lo[0] > 24 || hi[1] - lo[1] > 24 || hi[2] - lo[2] > 24)
                    continue;

                const juce::Colour expected ((juce::uint8) (sum[0] / 4), (juce::uint8) (sum[1] / 4), (juce::uint8) (sum[2] / 4));
                const auto shown = editorPixel (screen, x, y);
                const auto dark = expected.getPerceivedBrightness() < 0.3f;
                ++result.compared;
                result.darkCompared += dark ? 1 : 0;

                if (maxChannelDifference (expected, shown) <= 16)
                {
                    ++result.matched;
                    result.darkMatched += dark ? 1 : 0;
                }
                else if (result.misses.length() < 400)
                {
                    result.misses << "(" << x << "," << y << ") shows " << shown.toDisplayString (false)
                                  << " for " << expected.toDisplayString (false) << "; ";
                }
            }
        }

        return result;
    };

    const auto fitsOnScreen = [&] (const Screen& screen)
    {
        return juce::Rectangle<int> (screen.width, screen.height).contains ({ onScreen (0, 0), onScreen (799, 499) });
    };

    const auto screen = captureWhen ([&] (const Screen& s) { return fitsOnScreen (s) && compareWithSkin (s).looksRight(); });
    ASSERT_TRUE (fitsOnScreen (screen)) << screen.width << " x " << screen.height;

    const auto result = compareWithSkin (screen);
    ASSERT_GE (result.compared, 200) << "too few smooth places in the picture to compare";
    EXPECT_GE (result.matched, result.compared * 95 / 100) << result.matched << " of " << result.compared
                                                           << " match: " << result.misses;
    ASSERT_GE (result.darkCompared, 20) << "too few dark places in the picture to compare";
    EXPECT_GE (result.darkMatched, result.darkCompared * 95 / 100) << result.darkMatched << " of "
                                                                   << result.darkCompared << " dark places match";
}

TEST_F (HostEditor, AutomationMovesTheToySlider)
{
    instance->prepareToPlay (RenderSetup::sampleRate, RenderSetup::maximumBlockSize);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    // Along the middle of the Toy slider's track (editor row 410): black where
    // the track is filled up to the value, grey beyond it. The thumb sits at
    // x 103 for Toy 0, 186.5 for 50 and 270 for 100.
    const auto count = [&] (const Screen& screen, int fromX, int toX, bool (*isColour) (juce::Colour))
    {
        int n = 0;

        for (int x = fromX; x <= toX; ++x)
            n += isColour (editorPixel (screen, x, 410)) ? 1 : 0;

        return n;
    };

    struct Step
    {
        float normalised;
        int blackFrom, blackTo;   // filled part, all black
        int greyFrom, greyTo;     // unfilled part, all track grey
        int thumbX;               // black above the track, inside the thumb
    };

    const Step steps[] = {
        { 0.0f, 0,   -1,  115, 258, 103 },
        { 1.0f, 115, 258, 0,   -1,  270 },
        { 0.5f, 115, 175, 198, 258, 186 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE ("Toy at " + juce::String (step.normalised));

        // Sets Toy the way a host's automation does, and lets a block carry it.
        instance->getParameters()[0]->setValue (step.normalised);
        buffer.clear();
        instance->processBlock (buffer, midi);

        const auto shows = [&] (const Screen& s)
        {
            return count (s, step.blackFrom, step.blackTo, isBlackish) == step.blackTo - step.blackFrom + 1
                && count (s, step.greyFrom, step.greyTo, isTrackGrey) == step.greyTo - step.greyFrom + 1
                && isBlackish (editorPixel (s, step.thumbX, 404));
        };

        const auto screen = captureWhen (shows);
        ASSERT_GE (screen.width, 800);
        EXPECT_EQ (count (screen, step.blackFrom, step.blackTo, isBlackish), step.blackTo - step.blackFrom + 1);
        EXPECT_EQ (count (screen, step.greyFrom, step.greyTo, isTrackGrey), step.greyTo - step.greyFrom + 1);
        EXPECT_TRUE (isBlackish (editorPixel (screen, step.thumbX, 404))) << "thumb";
    }

    instance->releaseResources();
}
