#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** Draws the editor's horizontal sliders: a thin rounded grey track, a black
    filled part up to the value and a round black thumb.
*/
class HorizontalSliderLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    HorizontalSliderLookAndFeel();

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalSliderLookAndFeel)
};
