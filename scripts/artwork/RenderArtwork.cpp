// Renders the editor's background picture and its mock-up.
//
//   TrindleArtwork skin   <output.png>
//   TrindleArtwork mockup <output.png>
//
// Everything is drawn at twice the editor's size; the layout below is written in editor
// pixels and scaled on drawing. The noise is seeded, so a run gives the same pixels every time.

#include "PluginProcessor.h"

#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr int editorWidth = 800;
constexpr int editorHeight = 500;
constexpr float scale = 2.0f;

//==============================================================================
// The editor's layout: the controls, and their value labels that pop up on hover.
struct Control
{
    const char* caption;
    juce::Rectangle<float> bounds;
    juce::Rectangle<float> label;
    bool isKnob;
};

const Control controls[] {
    { "TOY",    {  90.0f, 401.0f, 193.0f, 19.0f }, { 138.0f, 378.0f, 96.0f, 20.0f }, false },
    { "BIT",    { 304.0f, 401.0f, 193.0f, 19.0f }, { 352.0f, 378.0f, 96.0f, 20.0f }, false },
    { "FILTER", { 517.0f, 401.0f, 193.0f, 19.0f }, { 565.0f, 378.0f, 96.0f, 20.0f }, false },
    { "INPUT",  {  24.0f, 420.0f,  46.0f, 46.0f }, {  24.0f, 397.0f, 46.0f, 20.0f }, true },
    { "MIX",    { 727.0f,  23.0f,  46.0f, 46.0f }, { 727.0f,   0.0f, 46.0f, 20.0f }, true },
    { "OUTPUT", { 730.0f, 420.0f,  46.0f, 46.0f }, { 730.0f, 397.0f, 46.0f, 20.0f }, true },
};

//==============================================================================
namespace palette
{
    const juce::Colour paperTop    { 0xffebe5d8 };
    const juce::Colour paperBottom { 0xffe1d9c9 };
    const juce::Colour plate       { 0xfff4f0e7 };
    const juce::Colour plateEdge   { 0xffcfc6b4 };
    const juce::Colour slot        { 0xffe3ddd0 };
    const juce::Colour ink         { 0xff1d1c1a };
    const juce::Colour softInk     { 0xff6e685d };
    const juce::Colour faintInk    { 0xffbdb4a2 };
    const juce::Colour accent      { 0xffd4512a };
}

struct Fonts
{
    juce::Typeface::Ptr regular = juce::Typeface::createSystemTypefaceFor (BinaryData::DMSansRegular_ttf,
                                                                            (size_t) BinaryData::DMSansRegular_ttfSize);
    juce::Typeface::Ptr bold = juce::Typeface::createSystemTypefaceFor (BinaryData::DMSansBold_ttf,
                                                                         (size_t) BinaryData::DMSansBold_ttfSize);

    juce::Font make (bool isBold, float height, float tracking = 0.0f) const
    {
        return juce::Font (juce::FontOptions (isBold ? bold : regular).withHeight (height).withKerningFactor (tracking));
    }
};

// Draws text with its left end (or centre) on a baseline, so type lines up by its baseline
// rather than by its box.
void drawOnBaseline (juce::Graphics& g, const juce::Font& font, const juce::String& text,
                     float x, float baseline, juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, baseline);
    const auto width = glyphs.getBoundingBox (0, -1, false).getRight();

    auto left = x;
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        left = x - width * 0.5f;
    else if (justification.testFlags (juce::Justification::right))
        left = x - width;

    glyphs.moveRangeOfGlyphs (0, -1, left, 0.0f);
    glyphs.draw (g);
}

//==============================================================================
// The middle of the panel: one wave whose character changes from left to right the way the
// chain changes the sound: clean, pushed off centre and shaped, held in steps, then smoothed.
float shapedWave (float t)
{
    constexpr float cycles = 7.0f;
    const auto phase = t * cycles * juce::MathConstants<float>::twoPi;
    const auto clean = std::sin (phase);

    const auto shapeAmount = juce::jlimit (0.0f, 1.0f, (t - 0.14f) / 0.22f);
    const auto drive = 1.0f + 1.8f * shapeAmount;
    const auto bias = 0.3f * shapeAmount;
    const auto shaped = (std::tanh (drive * clean + bias) - std::tanh (bias)) / std::tanh (drive);

    return juce::jmap (shapeAmount, clean, shaped);
}

float steppedWave (float t, float stepAmount)
{
    if (stepAmount <= 0.0f)
        return shapedWave (t);

    // Hold the wave for a while, and round it to a few levels.
    constexpr float holdLength = 1.0f / 260.0f;
    const auto held = shapedWave (std::floor (t / holdLength) * holdLength);
    const auto levels = 5.0f;
    const auto rounded = std::round (held * levels) / levels;
    return juce::jmap (stepAmount, shapedWave (t), rounded);
}

// The low-pass, drawn as a moving average over a few held steps: the corners round off.
float filteredWave (float t)
{
    constexpr int taps = 48;
    constexpr float width = 6.0f / 260.0f;
    float sum = 0.0f;

    for (int k = 0; k < taps; ++k)
        sum += steppedWave (t + width * ((float) k / (float) (taps - 1) - 0.5f), 1.0f);

    return 0.9f * sum / (float) taps;
}

juce::Path makeWavePath (juce::Rectangle<float> area)
{
    juce::Path path;
    constexpr int points = 2400;

    for (int i = 0; i <= points; ++i)
    {
        const auto t = (float) i / (float) points;
        const auto stepAmount = t < 0.46f ? 0.0f : 1.0f;
        const auto smoothAmount = juce::jlimit (0.0f, 1.0f, (t - 0.74f) / 0.05f);
        const auto y = smoothAmount > 0.0f ? juce::jmap (smoothAmount, steppedWave (t, stepAmount), filteredWave (t))
                                           : steppedWave (t, stepAmount);

        // The wave fades in and out at the ends of the panel.
        const auto envelope = juce::jmax (0.0f, std::sin (juce::MathConstants<float>::pi * t));
        const auto px = area.getX() + t * area.getWidth();
        const auto py = area.getCentreY() - y * 0.5f * area.getHeight() * std::pow (envelope, 0.35f);

        if (i == 0)
            path.startNewSubPath (px, py);
        else
            path.lineTo (px, py);
    }

    return path;
}

void drawWaveBand (juce::Graphics& g, const Fonts& fonts)
{
    const juce::Rectangle<float> band { 48.0f, 196.0f, 704.0f, 104.0f };

    // Faint measuring marks behind the wave.
    g.setColour (palette::faintInk.withAlpha (0.55f));
    g.fillRect (juce::Rectangle<float> (band.getX(), band.getCentreY() - 0.25f, band.getWidth(), 0.5f));
    for (int i = 0; i <= 32; ++i)
    {
        const auto x = band.getX() + band.getWidth() * (float) i / 32.0f;
        const auto length = (i % 4 == 0) ? 6.0f : 3.0f;
        g.fillRect (juce::Rectangle<float> (x - 0.25f, band.getCentreY() - length, 0.5f, length * 2.0f));
    }

    const auto wave = makeWavePath (band);

    // The stepped stretch is set off in the accent colour.
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (juce::Rectangle<float> (band.getX() + band.getWidth() * 0.458f, band.getY() - 40.0f,
                                                    band.getWidth() * 0.302f, band.getHeight() + 80.0f).toNearestInt());
        g.setColour (palette::accent);
        g.strokePath (wave, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    {
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (juce::Rectangle<float> (band.getX() + band.getWidth() * 0.458f, band.getY() - 40.0f,
                                                     band.getWidth() * 0.302f, band.getHeight() + 80.0f).toNearestInt());
        g.setColour (palette::ink);
        g.strokePath (wave, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Small stage numbers under the wave: the order in which the chain works.
    const char* stages[] { "01  INPUT", "02  TOY", "03  BIT", "04  FILTER", "05  MIX / OUTPUT" };
    const float stageX[] { 0.03f, 0.22f, 0.50f, 0.76f, 0.97f };
    const auto stageFont = fonts.make (true, 8.5f, 0.12f);
    g.setColour (palette::softInk);
    for (int i = 0; i < 5; ++i)
    {
        const auto justification = i == 0 ? juce::Justification::left
                                 : i == 4 ? juce::Justification::right
                                          : juce::Justification::horizontallyCentred;
        drawOnBaseline (g, stageFont, stages[i], band.getX() + band.getWidth() * stageX[i],
                        band.getBottom() + 34.0f, justification);
    }
}

//==============================================================================
// Scale marks around a knob, over the knob's turning range (216 to 504 degrees from 12 o'clock).
void drawKnobScale (juce::Graphics& g, juce::Rectangle<float> knob)
{
    const auto centre = knob.getCentre();
    constexpr int marks = 11;
    const auto start = juce::MathConstants<float>::pi * 1.2f;
    const auto end = juce::MathConstants<float>::pi * 2.8f;

    for (int i = 0; i < marks; ++i)
    {
        const auto angle = start + (end - start) * (float) i / (float) (marks - 1);
        const bool isMajor = (i == 0 || i == marks / 2 || i == marks - 1);
        const auto inner = 25.0f;
        const auto outer = isMajor ? 29.5f : 27.5f;
        const auto dx = std::sin (angle);
        const auto dy = -std::cos (angle);

        g.setColour (isMajor ? palette::ink : palette::softInk);
        g.drawLine ({ centre.x + dx * inner, centre.y + dy * inner, centre.x + dx * outer, centre.y + dy * outer },
                    isMajor ? 1.3f : 0.9f);
    }

    // A soft seat under the disc.
    g.setColour (palette::ink.withAlpha (0.10f));
    g.fillEllipse (knob.reduced (0.0f).translated (0.0f, 1.2f));
}

// The slot that a horizontal slider sits in.
void drawSliderSlot (juce::Graphics& g, juce::Rectangle<float> slider)
{
    const auto slot = slider.reduced (1.0f, 0.0f);
    g.setColour (palette::slot);
    g.fillRoundedRectangle (slot, slot.getHeight() * 0.5f);
    g.setColour (palette::plateEdge.withAlpha (0.6f));
    g.drawRoundedRectangle (slot.reduced (0.25f), slot.getHeight() * 0.5f, 0.5f);

    // Small end marks below the slot, where the track starts and ends.
    const auto left = slider.getX() + 13.0f;
    const auto right = slider.getX() + 180.0f;
    g.setColour (palette::softInk);
    for (auto x : { left, right })
        g.fillRect (juce::Rectangle<float> (x - 0.4f, slider.getBottom() + 2.5f, 0.8f, 3.0f));
}

void drawCaptions (juce::Graphics& g, const Fonts& fonts)
{
    const auto captionFont = fonts.make (true, 10.5f, 0.16f);
    g.setColour (palette::ink);

    // Every caption sits below its control, clear of the value label that pops up above it.
    for (const auto& control : controls)
    {
        const auto baseline = control.bounds.getBottom() + (control.isKnob ? 15.5f : 19.0f);
        drawOnBaseline (g, captionFont, control.caption, control.bounds.getCentreX(), baseline,
                        juce::Justification::horizontallyCentred);
    }
}

void addGrain (juce::Image& image)
{
    juce::Random random (0x7472696e);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto offset = (float) (random.nextInt (7) - 3) / 255.0f;
            const auto c = pixels.getPixelColour (x, y);
            pixels.setPixelColour (x, y, juce::Colour::fromFloatRGBA (c.getFloatRed() + offset,
                                                                      c.getFloatGreen() + offset,
                                                                      c.getFloatBlue() + offset, 1.0f));
        }
    }
}

juce::Image renderSkin()
{
    juce::Image image (juce::Image::RGB, (int) (editorWidth * scale), (int) (editorHeight * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    const Fonts fonts;

    // Paper.
    g.setGradientFill ({ palette::paperTop, 0.0f, 0.0f, palette::paperBottom, 0.0f, (float) editorHeight, false });
    g.fillAll();

    // The maker's line and the name.
    g.setColour (palette::accent);
    g.fillEllipse (48.0f, 38.0f, 9.0f, 9.0f);
    g.setColour (palette::ink);
    drawOnBaseline (g, fonts.make (true, 12.5f, 0.32f), "QUENHOLT", 64.0f, 46.5f, juce::Justification::left);

    drawOnBaseline (g, fonts.make (true, 88.0f, -0.035f), "Trindle", 44.0f, 128.0f, juce::Justification::left);

    g.setColour (palette::softInk);
    drawOnBaseline (g, fonts.make (false, 15.0f, 0.02f),
                    juce::String::fromUTF8 ("Toy shaper  \xc2\xb7  bit crusher  \xc2\xb7  low-pass"),
                    49.0f, 158.0f, juce::Justification::left);

    drawWaveBand (g, fonts);

    // The control plate along the bottom.
    const juce::Rectangle<float> plateArea { 12.0f, 362.0f, 776.0f, 126.0f };
    g.setColour (palette::ink.withAlpha (0.06f));
    g.fillRoundedRectangle (plateArea.translated (0.0f, 1.5f), 12.0f);
    g.setColour (palette::plate);
    g.fillRoundedRectangle (plateArea, 12.0f);
    g.setColour (palette::plateEdge);
    g.drawRoundedRectangle (plateArea.reduced (0.25f), 12.0f, 0.75f);

    // Thin dividers between the knobs and the sliders.
    g.setColour (palette::plateEdge);
    for (auto x : { 80.0f, 720.0f })
        g.fillRect (juce::Rectangle<float> (x, 380.0f, 0.75f, 90.0f));

    for (const auto& control : controls)
    {
        if (control.isKnob)
            drawKnobScale (g, control.bounds);
        else
            drawSliderSlot (g, control.bounds);
    }

    drawCaptions (g, fonts);

    // Version mark in the bottom-right corner of the panel.
    g.setColour (palette::softInk);
    drawOnBaseline (g, fonts.make (false, 8.0f, 0.1f), "v2.2", 786.0f, 497.0f, juce::Justification::right);

    addGrain (image);
    return image;
}

//==============================================================================
// The mock-up: the real editor at twice its size, with a few settings that show the controls
// in use and one value label up, as when its slider is hovered.
juce::Image renderMockup()
{
    QhTrindleAudioProcessor processor;

    const std::pair<const char*, float> settings[] {
        { "param_toy", 38.0f }, { "param_bit", 62.0f }, { "param_filter", 5200.0f },
        { "input", 3.0f },     { "mix", 80.0f },       { "output", -4.5f },
    };

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            for (const auto& [id, value] : settings)
                if (ranged->getParameterID() == id)
                    ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    if (editor == nullptr)
        return {};

    // Hover the Filter slider, the third slider the editor holds.
    int slidersSeen = 0;
    for (auto* child : editor->getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && ++slidersSeen == 3)
        {
            const auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto centre = slider->getLocalBounds().getCentre().toFloat();
            const juce::MouseEvent hover (source, centre, {}, juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation,
                                          juce::MouseInputSource::defaultRotation,
                                          juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                          slider, slider, juce::Time(), centre, juce::Time(), 0, false);
            slider->mouseEnter (hover);
        }
    }

    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    editor.reset();

    // The snapshot comes with alpha; the file has none.
    juce::Image image (juce::Image::RGB, snapshot.getWidth(), snapshot.getHeight(), true);
    juce::Graphics g (image);
    g.drawImageAt (snapshot, 0, 0);
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! image.isValid())
        return false;

    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}
}

//==============================================================================
int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: TrindleArtwork skin|mockup <output.png>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::String what (argv[1]);
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    juce::Image image;
    if (what == "skin")
        image = renderSkin();
    else if (what == "mockup")
        image = renderMockup();
    else
    {
        std::cerr << "unknown picture: " << what << "\n";
        return 2;
    }

    if (! writePng (image, output))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << output.getFullPathName() << "\n";
    return 0;
}
