/*
 * A test-only accessor that reaches into the editor through static forwarding functions and a
 * Control bundle, so the editor tests can inspect and drive its controls, look-and-feel objects,
 * label font and helpers. controls() gathers each control's slider, label, hover area and
 * attachment pointer in one fixed order, the order the tests' Index enum and allParameterIDs also
 * follow. Every function takes the editor by reference and hands back references into it or calls
 * straight through, so results stay valid only while that editor lives.
 */
#pragma once

#include "PluginEditor.h"
#include "TestAccess.h"

#include <array>

// Reaches the editor's private parts: its controls, hover classes and helpers.
struct QhTrindleAudioProcessorEditorTestAccess
{
    using Editor           = QhTrindleAudioProcessorEditor;
    using HoverableSlider  = Editor::HoverableSlider;
    using HoverableLabel   = Editor::HoverableLabel;
    using LabelHoverArea   = Editor::LabelHoverArea;
    using SliderAttachment = Editor::SliderAttachment;

    // The three objects of one control, with its attachment.
    struct Control
    {
        // References alias the editor's own members, so a Control dangles as soon as its editor is
        // deleted.
        HoverableSlider& slider;
        HoverableLabel& label;
        LabelHoverArea& area;
        // A reference to the editor's owning pointer, so tests can check that an attachment exists
        // without taking it over.
        std::unique_ptr<SliderAttachment>& attachment;
    };

    static std::array<Control, 6> controls (Editor& e)
    {
        // Position i must be the same control that names[i] and allParameterIDs[i] describe in the
        // tests. The outer braces initialise the std::array, and the inner ones its built-in
        // array.
        return { { { e.toySlider,    e.toyLabel,    e.toyLabelArea,    e.toyAttachment },
                   { e.bitSlider,    e.bitLabel,    e.bitLabelArea,    e.bitAttachment },
                   { e.filterSlider, e.filterLabel, e.filterLabelArea, e.filterAttachment },
                   { e.inputSlider,  e.inputLabel,  e.inputLabelArea,  e.inputAttachment },
                   { e.mixSlider,    e.mixLabel,    e.mixLabelArea,    e.mixAttachment },
                   { e.outputSlider, e.outputLabel, e.outputLabelArea, e.outputAttachment } } };
    }

    static HorizontalSliderLookAndFeel& horizontalLookAndFeel (Editor& e)  { return e.horizontalSliderLookAndFeel; }
    static SmallKnobLookAndFeel& knobLookAndFeel (Editor& e)               { return e.smallKnobLookAndFeel; }
    static const juce::Font& labelFont (Editor& e)                         { return e.labelFont; }

    static void updateValueLabels (Editor& e)                    { e.updateValueLabels(); }
    static juce::String formatTwoDecimals (float value)          { return Editor::formatTwoDecimals (value); }
    static juce::Font createLabelFont (const void* data, size_t size)  { return Editor::createLabelFont (data, size); }
    // The tests also call this and hideLabel with nullptr and expect nothing to happen.
    static void showLabel (Editor& e, HoverableLabel* label)     { e.showLabel (label); }
    static void hideLabel (Editor& e, juce::Component* c)        { e.hideLabel (c); }
};

using EditorAccess = QhTrindleAudioProcessorEditorTestAccess;
