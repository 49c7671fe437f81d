/*
 * Declares the editor and three nested component classes that keep a value label up while its
 * control, the label or the label's place is hovered, held or edited. Each HoverableSlider,
 * HoverableLabel and LabelHoverArea holds a pointer back to the editor and to its partner, and
 * reports its mouse and edit events to showLabel and hideLabel. The label also sends typed numbers
 * back to its slider. A SliderAttachment binds each slider to its parameter, and the editor
 * listens to all six sliders to refresh the labels.
 */
#pragma once

#include "PluginProcessor.h"
#include "LookAndFeel/HorizontalSliderLookAndFeel.h"
#include "LookAndFeel/SmallKnobLookAndFeel.h"

#include <memory>

//==============================================================================
/** The plug-in's fixed-size window: a background picture, three horizontal
    sliders, three knobs and a value label for each control that shows while
    the control or the label's place is hovered, held or being edited.
*/
class QhTrindleAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                            public juce::Slider::Listener
{
public:
    // The value tree state is held by reference, so it has to outlive the editor; the processor
    // passes its own.
    QhTrindleAudioProcessorEditor (QhTrindleAudioProcessor&, juce::AudioProcessorValueTreeState&);
    ~QhTrindleAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;

private:
    friend struct QhTrindleAudioProcessorEditorTestAccess;

    // Declared ahead so that HoverableSlider can point to a label.
    class HoverableLabel;

    //==============================================================================
    /** A control that shows its value label while hovered or held. */
    class HoverableSlider final : public juce::Slider
    {
    public:
        HoverableSlider (QhTrindleAudioProcessorEditor* ownerEditor, HoverableLabel* labelToShow);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        // A null owner or label turns this slider's label handling off, since every override
        // checks both.
        QhTrindleAudioProcessorEditor* owner = nullptr;
        HoverableLabel* linkedLabel = nullptr;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverableSlider)
    };

    //==============================================================================
    /** A value label that stays up while hovered or edited, and passes typed
        values on to its slider.
    */
    class HoverableLabel final : public juce::Label
    {
    public:
        HoverableLabel (QhTrindleAudioProcessorEditor* ownerEditor, juce::Slider* sliderToSet);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

        void textWasEdited() override;
        void editorShown (juce::TextEditor*) override;
        void editorAboutToBeHidden (juce::TextEditor*) override;

        QhTrindleAudioProcessorEditor* owner = nullptr;
        // A null slider makes textWasEdited ignore typed text.
        juce::Slider* linkedSlider = nullptr;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverableLabel)
    };

    //==============================================================================
    /** An invisible zone over a label's place, so the place reacts to the
        mouse while the label itself is hidden.
    */
    class LabelHoverArea final : public juce::Component
    {
    public:
        LabelHoverArea (QhTrindleAudioProcessorEditor* ownerEditor, HoverableLabel* labelToShow);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

        QhTrindleAudioProcessorEditor* owner = nullptr;
        HoverableLabel* linkedLabel = nullptr;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelHoverArea)
    };

    //==============================================================================
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    void initialiseControls();
    // Falls back to the default font when the data yields no typeface.
    static juce::Font createLabelFont (const void* fontData, size_t fontDataSize);
    // Rewrites only labels that are visible or whose slider is hovered or held.
    void updateValueLabels();
    // Values within ±0.005 read as 0.00: −0.004 is −0.4 hundredths and so gives "0.00".
    static juce::String formatTwoDecimals (float value);

    // Does nothing for a null or already visible label. Otherwise it shows the label, refreshes
    // the texts and brings it to the front.
    void showLabel (HoverableLabel* label);
    void hideLabel (juce::Component* component);

    //==============================================================================
    HoverableSlider toySlider    { this, &toyLabel },
                    bitSlider    { this, &bitLabel },
                    filterSlider { this, &filterLabel },
                    inputSlider  { this, &inputLabel },
                    mixSlider    { this, &mixLabel },
                    outputSlider { this, &outputLabel };

    // Filled in initialiseControls once each slider has been set up.
    std::unique_ptr<SliderAttachment> toyAttachment, bitAttachment, filterAttachment,
                                      inputAttachment, mixAttachment, outputAttachment;

    // Each label gets the address of its slider, which is constructed earlier.
    HoverableLabel toyLabel    { this, &toySlider },
                   bitLabel    { this, &bitSlider },
                   filterLabel { this, &filterSlider },
                   inputLabel  { this, &inputSlider },
                   mixLabel    { this, &mixSlider },
                   outputLabel { this, &outputSlider };

    // Added to the editor after their labels, so each area sits above its hidden label until
    // showLabel brings the label to the front.
    LabelHoverArea toyLabelArea    { this, &toyLabel },
                   bitLabelArea    { this, &bitLabel },
                   filterLabelArea { this, &filterLabel },
                   inputLabelArea  { this, &inputLabel },
                   mixLabelArea    { this, &mixLabel },
                   outputLabelArea { this, &outputLabel };

    // Each look-and-feel serves three controls, assigned in initialiseControls.
    HorizontalSliderLookAndFeel horizontalSliderLookAndFeel;
    SmallKnobLookAndFeel smallKnobLookAndFeel;

    juce::AudioProcessorValueTreeState& valueTreeState;

    // Holds the default font until initialiseControls replaces it.
    juce::Font labelFont { juce::FontOptions() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QhTrindleAudioProcessorEditor)
};
