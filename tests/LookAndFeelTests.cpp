/*
 * Tests two slider look-and-feels by rendering real juce::Slider snapshots and checking single
 * pixels: the horizontal one's track, filled part and thumb, and the small knob's disc, dot and
 * ring. TestSlider attaches a look-and-feel to a slider with no text box and a 0 to 100 range,
 * then renders it at a chosen value. Helpers compare two images, look for any visible pixel, or
 * count pixels near one colour. The expected coordinates follow from the editor's sizes, 193 x 19
 * and 46 x 46. The colour tests check against a plain LookAndFeel_V4 to show which colour IDs each
 * class overrides.
 */
#include "LookAndFeel/HorizontalSliderLookAndFeel.h"
#include "LookAndFeel/SmallKnobLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Opaque ARGB values, compared with getARGB() on pixels and on colours found by ID.
constexpr juce::uint32 grey  = 0xff8a8a8a;
constexpr juce::uint32 black = 0xff000000;
constexpr juce::uint32 white = 0xffffffff;

// A slider laid out as the editor's, with no text box.
struct TestSlider
{
    // An interval of 0 lets the test values 0, 30, 50 and 100 map straight to the proportions 0,
    // 0.3, 0.5 and 1, with no snapping.
    TestSlider (juce::LookAndFeel& lookAndFeel, juce::Slider::SliderStyle style, int width, int height)
    {
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSliderStyle (style);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 100.0, 0.0);
        slider.setBounds (0, 0, width, height);
    }

    // Clears the slider's pointer to the look-and-feel, which the test owns, before the slider
    // goes.
    ~TestSlider() { slider.setLookAndFeel (nullptr); }

    juce::Image render (double value)
    {
        slider.setValue (value, juce::dontSendNotification);
        // dontSendNotification keeps setValue from calling listeners. The snapshot is clipped to
        // the slider's own bounds at scale 1, so image pixels are component pixels and probe
        // coordinates need no scaling.
        return slider.createComponentSnapshot (slider.getLocalBounds(), true, 1.0f);
    }

    juce::Slider slider;
};

// True only if no pixel has any alpha. Used to show that a style is not drawn at all.
bool isTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

// Needs equal bounds and then an exact match on every pixel, with no tolerance, so any change in
// anti-aliasing fails it.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// Counts pixels that are mostly one colour, to find a shape whatever its anti-aliasing.
int countPixels (const juce::Image& image, juce::Colour colour)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            // Each channel must be within 40 and alpha above 200. A pixel at (220, 230, 255) with
            // alpha 210 counts as white; the same pixel at alpha 180 does not.
            if (std::abs (p.getRed() - colour.getRed()) < 40 && std::abs (p.getGreen() - colour.getGreen()) < 40
                && std::abs (p.getBlue() - colour.getBlue()) < 40 && p.getAlpha() > 200)
                ++count;
        }

    return count;
}
}

//==============================================================================
TEST (LookAndFeels, ConstructorsSetTheirColoursOverTheV4Scheme)
{
    HorizontalSliderLookAndFeel horizontal;
    SmallKnobLookAndFeel knob;
    juce::LookAndFeel_V4 plain;

    EXPECT_EQ (horizontal.findColour (juce::Slider::trackColourId).getARGB(),      grey);
    EXPECT_EQ (horizontal.findColour (juce::Slider::backgroundColourId).getARGB(), black);
    EXPECT_EQ (horizontal.findColour (juce::Slider::thumbColourId).getARGB(),      black);

    EXPECT_EQ (knob.findColour (juce::Slider::thumbColourId).getARGB(),               white);
    // The knob's arc colours are white with zero alpha, so its arcs draw nothing visible unless a
    // slider sets its own colour.
    EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderOutlineColourId).getARGB(), 0x00ffffffu);
    EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderFillColourId).getARGB(),    0x00ffffffu);

    // Everything else stays the base scheme's.
    for (auto id : { (int) juce::Slider::textBoxTextColourId, (int) juce::Label::textColourId,
                     (int) juce::ResizableWindow::backgroundColourId })
    {
        // Colours found by IDs the classes do not set must equal the plain scheme's, in both
        // directions.
        EXPECT_EQ (horizontal.findColour (id), plain.findColour (id));
        EXPECT_EQ (knob.findColour (id), plain.findColour (id));
    }

    EXPECT_EQ (knob.findColour (juce::Slider::trackColourId), plain.findColour (juce::Slider::trackColourId));
    EXPECT_EQ (horizontal.findColour (juce::Slider::rotarySliderFillColourId),
               plain.findColour (juce::Slider::rotarySliderFillColourId));
}

//==============================================================================
// 193 x 19: the layout passes x 9, width 175, so positions run 9 to 184, the
// track is (13, 7.5, 167, 4) and the 17.1-pixel thumb is held between 13 and 180.
TEST (HorizontalSliderLookAndFeel, DrawsTrackFilledPartAndThumbAtTheEditorsSize)
{
    HorizontalSliderLookAndFeel lookAndFeel;
    TestSlider s (lookAndFeel, juce::Slider::LinearHorizontal, 193, 19);

    const auto layout = lookAndFeel.getSliderLayout (s.slider);
    // The layout has to be pinned first, since every probe position below is derived from this x 9
    // and width 175.
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (9, 0, 175, 19));

    struct Probe { int x, y; juce::uint32 argb; };
    struct Case { double value; std::vector<Probe> probes; };

    // A probe whose ARGB is 0 means transparency is expected there. Any other value must match
    // exactly.
    const Case cases[] {
        // Minimum: thumb held at 13, no filled part, grey track beyond it.
        { 0.0,   { { 13, 9, black }, { 6, 9, black }, { 2, 9, 0 }, { 100, 9, grey }, { 177, 9, grey },
                   { 183, 9, 0 }, { 100, 6, 0 }, { 100, 12, 0 } } },
        // Middle: position 96.5; filled part left of it, track right of it, thumb spans y 0.95 to 18.05.
        { 50.0,  { { 50, 9, black }, { 150, 9, grey }, { 96, 2, black }, { 96, 17, black },
                   { 96, 0, 0 }, { 12, 9, 0 }, { 181, 9, 0 }, { 50, 6, 0 }, { 150, 12, 0 } } },
        // Maximum: thumb held at 180, the whole track filled.
        { 100.0, { { 100, 9, black }, { 14, 9, black }, { 187, 9, black }, { 190, 9, 0 }, { 11, 9, 0 } } },
    };

    for (const auto& c : cases)
    {
        const auto image = s.render (c.value);

        for (const auto& p : c.probes)
        {
            const auto pixel = image.getPixelAt (p.x, p.y);

            // Alpha below 0x20 allows a faint anti-aliased fringe at the edge of a shape that
            // should not reach this pixel.
            if (p.argb == 0)
                EXPECT_LT (pixel.getAlpha(), 0x20) << "value " << c.value << " at " << p.x << ", " << p.y;
            else
                EXPECT_EQ (pixel.getARGB(), p.argb) << "value " << c.value << " at " << p.x << ", " << p.y;
        }
    }
}

TEST (HorizontalSliderLookAndFeel, IgnoresSliderColoursEnablementAndOtherStyles)
{
    HorizontalSliderLookAndFeel lookAndFeel;
    TestSlider s (lookAndFeel, juce::Slider::LinearHorizontal, 193, 19);
    // The same slider is rendered each time, so the bounds stay equal and sameImage compares every
    // pixel. Matching the reference shows that colour and enablement come only from the
    // look-and-feel.
    const auto reference = s.render (30.0);

    s.slider.setColour (juce::Slider::trackColourId, juce::Colours::red);
    s.slider.setColour (juce::Slider::thumbColourId, juce::Colours::red);
    s.slider.setColour (juce::Slider::backgroundColourId, juce::Colours::red);
    EXPECT_TRUE (sameImage (s.render (30.0), reference));

    s.slider.setEnabled (false);
    EXPECT_TRUE (sameImage (s.render (30.0), reference));

    for (auto style : { juce::Slider::LinearVertical, juce::Slider::LinearBar, juce::Slider::ThreeValueHorizontal,
                        juce::Slider::Rotary })
    {
        // A fresh slider for each style at the editor's size. A fully transparent image means the
        // look-and-feel draws nothing for that style.
        TestSlider other (lookAndFeel, style, 193, 19);
        EXPECT_TRUE (isTransparent (other.render (30.0))) << "style " << (int) style;
    }
}

//==============================================================================
namespace
{
// Where the dot's centre lies on a 46-pixel knob for a position from 0 to 1 over
// the default rotary range, 1.2 pi to 2.8 pi.
juce::Point<int> dotPixel (float proportion)
{
    // At proportion 0.5 the angle is 2 pi, sin 0 and cos 1, giving (23, 23 − 10.045), which floors
    // to (23, 12), the value checked below. Flooring picks the pixel that holds the centre.
    const auto angle = juce::MathConstants<float>::pi * (1.2f + 1.6f * proportion);
    const auto arcRadius = 10.045455f;
    return { (int) std::floor (23.0f + arcRadius * std::sin (angle)),
             (int) std::floor (23.0f - arcRadius * std::cos (angle)) };
}
}

TEST (SmallKnobLookAndFeel, DrawsDiscDotAndRingAtTheEditorsSize)
{
    SmallKnobLookAndFeel lookAndFeel;
    TestSlider s (lookAndFeel, juce::Slider::RotaryHorizontalVerticalDrag, 46, 46);

    EXPECT_EQ (lookAndFeel.getSliderLayout (s.slider).sliderBounds, juce::Rectangle<int> (0, 0, 46, 46));

    const auto atMin = dotPixel (0.0f), atMid = dotPixel (0.5f), atMax = dotPixel (1.0f);
    EXPECT_EQ (atMid, juce::Point<int> (23, 12));

    struct Case { double value; juce::Point<int> dot; std::vector<juce::Point<int>> blackAt; };
    // In each case the current dot's spot is white. The other two dot spots, the centre and a
    // bottom point stay black, so only one dot is drawn.
    const Case cases[] {
        { 0.0,   atMin, { atMid, atMax, { 23, 23 }, { 23, 40 } } },
        { 50.0,  atMid, { atMin, atMax, { 23, 23 }, { 23, 40 } } },
        { 100.0, atMax, { atMin, atMid, { 23, 23 }, { 23, 40 } } },
    };

    for (const auto& c : cases)
    {
        const auto image = s.render (c.value);

        EXPECT_EQ (image.getPixelAt (c.dot.x, c.dot.y).getARGB(), white) << "value " << c.value;

        // The dot is about 8.3 pixels across: white dominates a 3 x 3 block around it.
        EXPECT_GE (countPixels (image.getClippedImage ({ c.dot.x - 1, c.dot.y - 1, 3, 3 }), juce::Colours::white), 8);

        for (auto p : c.blackAt)
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), black) << "value " << c.value << " at " << p.x << ", " << p.y;

        // Ring: a one-pixel white line on the disc's edge, half over the disc.
        for (auto p : { juce::Point<int> (23, 1), { 1, 23 }, { 44, 23 }, { 23, 44 } })
        {
            const auto ring = image.getPixelAt (p.x, p.y);
            EXPECT_GT (ring.getAlpha(), 240);
            // A red value near 128 with red equal to blue is a neutral grey, where the white line
            // is blended over the black disc.
            EXPECT_NEAR (ring.getRed(), 128, 40) << p.x << ", " << p.y;
            EXPECT_EQ (ring.getRed(), ring.getBlue());
        }

        // Nothing outside the ring.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    }
}

TEST (SmallKnobLookAndFeel, SliderColoursAndEnablementReachOnlyTheArcsAndDot)
{
    SmallKnobLookAndFeel lookAndFeel;
    TestSlider s (lookAndFeel, juce::Slider::RotaryHorizontalVerticalDrag, 46, 46);

    // The arcs are there but transparent: the gap at the bottom and the arc's
    // path at 9 o'clock look the same.
    const auto plain = s.render (100.0);
    EXPECT_EQ (plain.getPixelAt (13, 23).getARGB(), black);

    s.slider.setColour (juce::Slider::thumbColourId, juce::Colours::lime);
    s.slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);

    const auto dot = dotPixel (1.0f);
    // 10 pixels left of the centre (23, 23), inside the arc's sweep but away from the dot.
    const juce::Point<int> onArc (13, 23);    // 270 degrees, between start and end

    auto enabled = s.render (100.0);
    EXPECT_EQ (enabled.getPixelAt (dot.x, dot.y).getARGB(), juce::Colours::lime.getARGB());
    EXPECT_EQ (enabled.getPixelAt (onArc.x, onArc.y).getARGB(), juce::Colours::red.getARGB());
    // (23, 40) lies in the arc's bottom gap, so a red fill must not reach it.
    EXPECT_EQ (enabled.getPixelAt (23, 40).getARGB(), black);

    // Once disabled, the dot keeps the thumb colour, but the arc goes back to black and no red is
    // left anywhere. The ring stays grey.
    s.slider.setEnabled (false);
    auto disabled = s.render (100.0);
    EXPECT_EQ (disabled.getPixelAt (dot.x, dot.y).getARGB(), juce::Colours::lime.getARGB());
    EXPECT_EQ (disabled.getPixelAt (onArc.x, onArc.y).getARGB(), black);
    EXPECT_EQ (countPixels (disabled, juce::Colours::red), 0);
    EXPECT_NEAR (disabled.getPixelAt (23, 1).getRed(), 128, 40);
}

TEST (SmallKnobLookAndFeel, KnobOfTwentyPixelsOrLessDrawsOnlyDiscAndRing)
{
    SmallKnobLookAndFeel lookAndFeel;

    // Each size has a side of 20 or less, including unequal sides where only one side is that
    // small.
    for (auto size : { juce::Point<int> (20, 20), { 46, 20 }, { 18, 40 } })
    {
        TestSlider s (lookAndFeel, juce::Slider::RotaryHorizontalVerticalDrag, size.x, size.y);
        s.slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
        s.slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::blue);

        const auto image = s.render (50.0);
        const auto centre = image.getBounds().getCentre();

        EXPECT_EQ (image.getPixelAt (centre.x, centre.y).getARGB(), black) << size.toString();
        EXPECT_EQ (countPixels (image, juce::Colours::red), 0);
        EXPECT_EQ (countPixels (image, juce::Colours::blue), 0);

        // Inside the ring, 3 pixels in from the disc's edge, all is black: no dot.
        const auto rx = (float) (size.x - 2) * 0.5f - 3.0f, ry = (float) (size.y - 2) * 0.5f - 3.0f;

        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                // Pixel centres are measured from the image centre and scaled by the radii. A sum
                // of squares below 1 means inside the ellipse.
                const auto dx = ((float) x + 0.5f - (float) size.x * 0.5f) / rx;
                const auto dy = ((float) y + 0.5f - (float) size.y * 0.5f) / ry;

                if (dx * dx + dy * dy < 1.0f)
                    EXPECT_EQ (image.getPixelAt (x, y).getARGB(), black) << size.toString() << " at " << x << ", " << y;
            }

        // A red value above 60 at the top edge shows the ring is still drawn.
        EXPECT_GT (image.getPixelAt (centre.x, 1).getRed(), 60);
    }
}
