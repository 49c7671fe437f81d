#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** Draws the editor's knobs: a black disc with a white dot marking the value
    and a thin white ring. The value arcs are kept but coloured transparent.
*/
class SmallKnobLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    SmallKnobLookAndFeel();

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallKnobLookAndFeel)
};
