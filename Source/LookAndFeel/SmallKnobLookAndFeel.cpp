/*
 * Paints rotary sliders as a disc with a thin white ring, a background arc and a value arc in the
 * slider's outline and fill colours, and a dot on the arc at the value's angle. The constructor
 * makes the dot white and both arc colours transparent, so the arcs stay invisible unless a slider
 * sets its own colours. Slider layout is taken from LookAndFeel_V2.
 */
#include "SmallKnobLookAndFeel.h"

SmallKnobLookAndFeel::SmallKnobLookAndFeel()
{
    setColour (juce::Slider::thumbColourId,               juce::Colours::white);
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentWhite);
    setColour (juce::Slider::rotarySliderFillColourId,    juce::Colours::transparentWhite);
}

void SmallKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPosProportional, float rotaryStartAngle,
                                             float rotaryEndAngle, juce::Slider& slider)
{
    // The disc and ring fill the component whatever x and y the layout passes.
    g.setColour (juce::Colour::fromString ("FF000000"));
    g.fillEllipse (1.0f, 1.0f, (float) (width - 2), (float) (height - 2));

    // Looked up through the slider, so a colour set on one knob changes that knob.
    const auto outline = slider.findColour (juce::Slider::rotarySliderOutlineColourId);
    const auto fill    = slider.findColour (juce::Slider::rotarySliderFillColourId);

    // For a 46 by 46 area the bounds shrink to 26 by 26. That gives a radius of 26 / 2.2 ≈ 11.8, a
    // line width of min(8, 5.9) = 5.9, an arc radius of about 10.0 and a dot about 8.3 px wide.
    const auto bounds  = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (10.0f);
    const auto centreX = bounds.getWidth()  * 0.5f + bounds.getX();
    const auto centreY = bounds.getHeight() * 0.5f + bounds.getY();

    const auto radius    = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.2f;
    // Proportion 0 gives the start angle and 1 the end angle, with values between placed linearly.
    const auto toAngle   = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto lineW     = juce::jmin (8.0f, radius * 0.5f);
    const auto arcRadius = radius - lineW * 0.3f;

    const juce::PathStrokeType stroke (lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path backgroundArc;
    backgroundArc.addCentredArc (centreX, centreY, arcRadius, arcRadius, 0.0f,
                                 rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (outline);
    g.strokePath (backgroundArc, stroke);

    // A disabled knob shows only the background arc and the dot.
    if (slider.isEnabled())
    {
        juce::Path valueArc;
        valueArc.addCentredArc (centreX, centreY, arcRadius, arcRadius, 0.0f,
                                rotaryStartAngle, toAngle, true);
        g.setColour (fill);
        g.strokePath (valueArc, stroke);
    }

    const auto thumbW = lineW * 1.4f;
    // Arc angles run clockwise from twelve o'clock, while cos and sin start at three o'clock,
    // hence the quarter-turn shift.
    const juce::Point<float> thumbPoint (centreX + arcRadius * std::cos (toAngle - juce::MathConstants<float>::halfPi),
                                         centreY + arcRadius * std::sin (toAngle - juce::MathConstants<float>::halfPi));

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (juce::Rectangle<float> (thumbW, thumbW).withCentre (thumbPoint));

    // The ring is drawn last, on top of the disc, arcs and dot.
    g.setColour (juce::Colours::white);
    g.drawEllipse (1.0f, 1.0f, (float) (width - 2), (float) (height - 2), 1.0f);
}

juce::Slider::SliderLayout SmallKnobLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return juce::LookAndFeel_V2::getSliderLayout (slider);
}
