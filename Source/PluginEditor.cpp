#include "PluginEditor.h"
#include "ParameterIDs.h"

#include <BinaryData.h>

#include <cmath>

//==============================================================================
QhTrindleAudioProcessorEditor::QhTrindleAudioProcessorEditor (QhTrindleAudioProcessor& p,
                                                              juce::AudioProcessorValueTreeState& state)
    : AudioProcessorEditor (p),
      valueTreeState (state)
{
    initialiseControls();

    // Lays the children out through resized().
    setSize (800, 500);
}

QhTrindleAudioProcessorEditor::~QhTrindleAudioProcessorEditor()
{
    // Cut the link to the parameters first, so nothing a host does from here
    // on reaches a slider or a label that is being torn down.
    toyAttachment.reset();
    bitAttachment.reset();
    filterAttachment.reset();
    inputAttachment.reset();
    mixAttachment.reset();
    outputAttachment.reset();

    for (auto* slider : { &toySlider, &bitSlider, &filterSlider, &inputSlider, &mixSlider, &outputSlider })
        slider->removeListener (this);

    // The look-and-feels are members declared after the sliders and so die first.
    for (auto* slider : { &toySlider, &bitSlider, &filterSlider, &inputSlider, &mixSlider, &outputSlider })
        slider->setLookAndFeel (nullptr);
}

//==============================================================================
void QhTrindleAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The cache decodes the picture only when it doesn't hold it already.
    const auto background = juce::ImageCache::getFromMemory (BinaryData::Trindle_Skin_png,
                                                             BinaryData::Trindle_Skin_pngSize);

    g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

void QhTrindleAudioProcessorEditor::resized()
{
    const auto place = [] (juce::Slider& slider, juce::Rectangle<int> sliderBounds,
                           juce::Label& label, juce::Rectangle<int> labelBounds,
                           juce::Component& area)
    {
        slider.setBounds (sliderBounds);
        label.setBounds (labelBounds);
        area.setBounds (label.getBounds());
    };

    place (toySlider,    {  90, 401, 193, 19 }, toyLabel,    { 138, 378, 96, 20 }, toyLabelArea);
    place (bitSlider,    { 304, 401, 193, 19 }, bitLabel,    { 352, 378, 96, 20 }, bitLabelArea);
    place (filterSlider, { 517, 401, 193, 19 }, filterLabel, { 565, 378, 96, 20 }, filterLabelArea);
    place (inputSlider,  {  24, 420,  46, 46 }, inputLabel,  {  24, 397, 46, 20 }, inputLabelArea);
    place (mixSlider,    { 727,  23,  46, 46 }, mixLabel,    { 727,   0, 46, 20 }, mixLabelArea);
    place (outputSlider, { 730, 420,  46, 46 }, outputLabel, { 730, 397, 46, 20 }, outputLabelArea);
}

//==============================================================================
void QhTrindleAudioProcessorEditor::initialiseControls()
{
    labelFont = createLabelFont (BinaryData::DMSansRegular_ttf, (size_t) BinaryData::DMSansRegular_ttfSize);

    struct ControlSettings
    {
        HoverableSlider& slider;
        std::unique_ptr<SliderAttachment>& attachment;
        HoverableLabel& label;
        LabelHoverArea& area;
        juce::LookAndFeel& lookAndFeel;
        juce::Slider::SliderStyle style;
        double minimum, maximum, initialValue;
        const char* suffix;
        const juce::String& parameterID;
        const juce::String& name;
    };

    constexpr auto horizontal = juce::Slider::LinearHorizontal;
    constexpr auto knob       = juce::Slider::RotaryHorizontalVerticalDrag;

    const ControlSettings controls[] {
        { toySlider,    toyAttachment,    toyLabel,    toyLabelArea,    horizontalSliderLookAndFeel, horizontal,   0.0,   100.0,     0.0, " %",  ParameterIDs::toy,    ParameterNames::toy },
        { bitSlider,    bitAttachment,    bitLabel,    bitLabelArea,    horizontalSliderLookAndFeel, horizontal,   5.0,   100.0,   100.0, " %",  ParameterIDs::bit,    ParameterNames::bit },
        { filterSlider, filterAttachment, filterLabel, filterLabelArea, horizontalSliderLookAndFeel, horizontal, 100.0, 18000.0, 18000.0, " Hz", ParameterIDs::filter, ParameterNames::filter },
        { inputSlider,  inputAttachment,  inputLabel,  inputLabelArea,  smallKnobLookAndFeel,        knob,       -24.0,    24.0,     0.0, " dB", ParameterIDs::input,  ParameterNames::input },
        { mixSlider,    mixAttachment,    mixLabel,    mixLabelArea,    smallKnobLookAndFeel,        knob,         0.0,   100.0,   100.0, " %",  ParameterIDs::mix,    ParameterNames::mix },
        { outputSlider, outputAttachment, outputLabel, outputLabelArea, smallKnobLookAndFeel,        knob,       -24.0,    24.0,     0.0, " dB", ParameterIDs::output, ParameterNames::output },
    };

    for (const auto& c : controls)
    {
        c.slider.setLookAndFeel (&c.lookAndFeel);
        c.slider.setSliderStyle (c.style);
        c.slider.setRange (c.minimum, c.maximum, 0.0);
        // No notification: one still pending when the attachment below exists would
        // reach it and write this value into the parameter.
        c.slider.setValue (c.initialValue, juce::dontSendNotification);
        c.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        c.slider.setTextValueSuffix (c.suffix);
        c.slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentWhite);
        addAndMakeVisible (c.slider);

        // Takes the parameter's range, default and current value over.
        c.attachment = std::make_unique<SliderAttachment> (valueTreeState, c.parameterID, c.slider);

        c.label.setText (c.name, juce::dontSendNotification);
        c.label.setJustificationType (juce::Justification::centred);
        c.label.setEditable (true, true, false);
        c.label.setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.7f));
        c.label.setColour (juce::Label::textColourId, juce::Colours::white);
        c.label.setFont (labelFont);
        addChildComponent (c.label);

        // Above its hidden label, so the label's place reacts to the mouse.
        addAndMakeVisible (c.area);
    }

    for (auto* slider : { &toySlider, &bitSlider, &filterSlider, &inputSlider, &mixSlider, &outputSlider })
        slider->addListener (this);

    updateValueLabels();
}

juce::Font QhTrindleAudioProcessorEditor::createLabelFont (const void* fontData, size_t fontDataSize)
{
    // Font options made from a null typeface would dereference it, so font data
    // that yields no typeface leaves the labels on the default font.
    if (auto typeface = juce::Typeface::createSystemTypefaceFor (fontData, fontDataSize))
        return juce::Font (juce::FontOptions (typeface));

    return juce::Font (juce::FontOptions());
}

void QhTrindleAudioProcessorEditor::updateValueLabels()
{
    const auto percent  = [] (double v) { return formatTwoDecimals ((float) v) + " %"; };
    const auto decibels = [] (double v) { return juce::String (v, 1) + " dB"; };
    const auto hertz    = [] (double v)
    {
        return v >= 1000.0 ? juce::String (v / 1000.0, 1) + " kHz"
                           : juce::String ((int) v) + " Hz";
    };

    const auto refresh = [] (HoverableSlider& slider, HoverableLabel& label, auto&& toText)
    {
        // Hidden, idle labels keep their text: automating them costs nothing.
        if (label.isVisible() || slider.isMouseOver (false) || slider.isMouseButtonDown (false))
            label.setText (toText (slider.getValue()), juce::dontSendNotification);
    };

    refresh (toySlider,    toyLabel,    percent);
    refresh (bitSlider,    bitLabel,    percent);
    refresh (filterSlider, filterLabel, hertz);
    refresh (inputSlider,  inputLabel,  decibels);
    refresh (mixSlider,    mixLabel,    percent);
    refresh (outputSlider, outputLabel, decibels);
}

juce::String QhTrindleAudioProcessorEditor::formatTwoDecimals (float value)
{
    // Keeps tiny negative values from showing as "-0.00".
    const auto hundredths = value * 100.0f;

    if (-0.5f < hundredths && hundredths < 0.5f)
        return "0.00";

    return juce::String ((double) value, 2);
}

void QhTrindleAudioProcessorEditor::sliderValueChanged (juce::Slider*)
{
    // Any change rewrites every label that can be seen, whichever slider moved.
    updateValueLabels();
}

//==============================================================================
void QhTrindleAudioProcessorEditor::showLabel (HoverableLabel* label)
{
    if (label == nullptr || label->isVisible())
        return;

    label->setVisible (true);
    updateValueLabels();
    label->toFront (false);
}

void QhTrindleAudioProcessorEditor::hideLabel (juce::Component* component)
{
    if (component != nullptr && component->isVisible())
        component->setVisible (false);
}

//==============================================================================
QhTrindleAudioProcessorEditor::HoverableSlider::HoverableSlider (QhTrindleAudioProcessorEditor* ownerEditor,
                                                                 HoverableLabel* labelToShow)
    : owner (ownerEditor), linkedLabel (labelToShow)
{
}

// The base's enter and exit only serve the pop-up value display, which is off.
void QhTrindleAudioProcessorEditor::HoverableSlider::mouseEnter (const juce::MouseEvent&)
{
    if (owner != nullptr && linkedLabel != nullptr)
        owner->showLabel (linkedLabel);
}

void QhTrindleAudioProcessorEditor::HoverableSlider::mouseExit (const juce::MouseEvent&)
{
    // A drag that leaves the slider keeps the label up.
    if (owner != nullptr && linkedLabel != nullptr && ! isMouseButtonDown (false))
        owner->hideLabel (linkedLabel);
}

void QhTrindleAudioProcessorEditor::HoverableSlider::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);

    if (owner != nullptr && linkedLabel != nullptr)
        owner->showLabel (linkedLabel);
}

void QhTrindleAudioProcessorEditor::HoverableSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);

    if (owner != nullptr && linkedLabel != nullptr && ! isMouseOver (false))
        owner->hideLabel (linkedLabel);
}

//==============================================================================
QhTrindleAudioProcessorEditor::HoverableLabel::HoverableLabel (QhTrindleAudioProcessorEditor* ownerEditor,
                                                               juce::Slider* sliderToSet)
    : juce::Label ({}, {}), owner (ownerEditor), linkedSlider (sliderToSet)
{
}

void QhTrindleAudioProcessorEditor::HoverableLabel::mouseEnter (const juce::MouseEvent&)
{
    if (owner != nullptr)
        owner->showLabel (this);
}

void QhTrindleAudioProcessorEditor::HoverableLabel::mouseExit (const juce::MouseEvent&)
{
    if (owner != nullptr && ! isBeingEdited())
        owner->hideLabel (this);
}

void QhTrindleAudioProcessorEditor::HoverableLabel::textWasEdited()
{
    if (linkedSlider == nullptr)
        return;

    const auto typed = getText();
    auto number = typed.replace (" %", {})
                       .replace (" kHz", {})
                       .replace (" Hz", {})
                       .replace (" dB", {})
                       .trim()
                       .getDoubleValue();

    // "nan" reads as a text without a number, as the parameters' own texts do.
    if (std::isnan (number))
        number = 0.0;

    if (typed.contains ("kHz"))
        number *= 1000.0;

    // The slider limits the number to its range and, through its attachment,
    // sets the parameter; an unchanged value notifies nobody.
    linkedSlider->setValue (number, juce::sendNotificationSync);
}

void QhTrindleAudioProcessorEditor::HoverableLabel::editorShown (juce::TextEditor* textEditor)
{
    juce::Label::editorShown (textEditor);

    if (owner != nullptr)
        owner->showLabel (this);
}

void QhTrindleAudioProcessorEditor::HoverableLabel::editorAboutToBeHidden (juce::TextEditor* textEditor)
{
    juce::Label::editorAboutToBeHidden (textEditor);

    // The open editor covered the label, so a mouse resting there is over the
    // editor; the area beneath then brings the label back on its next enter.
    if (owner != nullptr && ! isMouseOver (false))
        owner->hideLabel (this);
}

//==============================================================================
QhTrindleAudioProcessorEditor::LabelHoverArea::LabelHoverArea (QhTrindleAudioProcessorEditor* ownerEditor,
                                                               HoverableLabel* labelToShow)
    : owner (ownerEditor), linkedLabel (labelToShow)
{
}

void QhTrindleAudioProcessorEditor::LabelHoverArea::mouseEnter (const juce::MouseEvent&)
{
    if (owner != nullptr && linkedLabel != nullptr)
        owner->showLabel (linkedLabel);
}

void QhTrindleAudioProcessorEditor::LabelHoverArea::mouseExit (const juce::MouseEvent&)
{
    if (owner != nullptr && linkedLabel != nullptr
        && ! linkedLabel->isBeingEdited() && ! linkedLabel->isMouseOver (false))
        owner->hideLabel (linkedLabel);
}
