/*
 * Paints horizontal sliders only: a rounded 4 px high track inset 4 px from each end, a filled
 * part from its left end to the value, and a round thumb whose diameter is 90% of the height. All
 * three colours are set in the constructor on this look-and-feel.
 */
#include "HorizontalSliderLookAndFeel.h"

HorizontalSliderLookAndFeel::HorizontalSliderLookAndFeel()
{
    setColour (juce::Slider::trackColourId,      juce::Colour::fromString ("FF8a8a8a"));
    setColour (juce::Slider::backgroundColourId, juce::Colour (0xff000000));
    setColour (juce::Slider::thumbColourId,      juce::Colour (0xff000000));
}

void HorizontalSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                    float sliderPos, float, float,
                                                    juce::Slider::SliderStyle style, juce::Slider&)
{
    // Every other style returns with nothing painted.
    if (style != juce::Slider::LinearHorizontal)
        return;

    const auto left    = (float) x + 4.0f;
    const auto right   = (float) (x + width) - 4.0f;
    const auto centreY = (float) height * 0.5f + (float) y;

    // Colours come from this look-and-feel's own table, never from the slider.
    g.setColour (findColour (juce::Slider::trackColourId));
    g.fillRoundedRectangle (left, centreY - 2.0f, right - left, 4.0f, 2.0f);

    // Written out rather than jlimit, which asserts on sliders narrower than the inset.
    const auto pos = sliderPos < left ? left : (sliderPos > right ? right : sliderPos);

    g.setColour (findColour (juce::Slider::backgroundColourId));
    // At the minimum the value sits on the left end, so the filled part has zero width.
    g.fillRoundedRectangle (left, centreY - 2.0f, pos - left, 4.0f, 2.0f);

    // A 20 px high area gives an 18 px thumb, centred on the clamped value.
    const auto diameter = (float) ((double) height * 0.9);

    g.setColour (findColour (juce::Slider::thumbColourId));
    g.fillEllipse (pos - diameter * 0.5f, centreY - diameter * 0.5f, diameter, diameter);
}
