/*
 * Tests the plug-in editor on the message thread. They cover layout and stacking, how each slider,
 * hidden value label and hover area are linked and styled, background painting, value-text
 * formatting, typed entry, hover showing and hiding, and repeated building and deleting. The
 * EditorTest fixture builds a processor, an editor from it, and one controls array taken from that
 * editor, which tests index with the Index enum. Labels start hidden and show their control's
 * name. hoverArea shows a label the way the hover overrides do, and typeInto enters text through
 * the label's own text editor. setParameter and parameterValue work in each parameter's plain
 * units, such as Hz or dB.
 */
#include "EditorTestAccess.h"
#include "ParameterIDs.h"
#include "Watchdog.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <limits>

namespace
{
using Control = EditorAccess::Control;

// The component is both the event and originator component, at position zero, with a click count
// of 1. The hover overrides are called directly with it, since no real pointer exists in these
// tests.
juce::MouseEvent mouseEventFor (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), {}, {},
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, {}, now, 1, false };
}

// Same order as Index, EditorAccess::controls and allParameterIDs. The Index values double as
// array positions.
const juce::String names[] { "Toy", "Bit", "Filter", "Input", "Mix", "Output" };
enum Index { toy, bit, filter, input, mix, output };

// A processor with an editor built the way the framework's wrapper builds it.
class EditorTest : public ::testing::Test
{
protected:
    // Declaration order matters: the processor is built before the editor that uses it, and the
    // editor before the controls taken from it. Destruction runs in reverse, so the editor goes
    // before the processor.
    QhTrindleAudioProcessor processor;
    // The dynamic_cast gives null for any other editor type, and the next member dereferences it.
    std::unique_ptr<QhTrindleAudioProcessorEditor> editor { dynamic_cast<QhTrindleAudioProcessorEditor*> (processor.createEditor()) };
    // Holds references into this editor, so a test that replaces the editor must take a fresh
    // array.
    std::array<Control, 6> controls = EditorAccess::controls (*editor);

    Control& control (Index i)  { return controls[(size_t) i]; }

    // Shows a label as hovering its place does.
    void hoverArea (Index i)    { control (i).area.mouseEnter (mouseEventFor (control (i).area)); }

    // Opens a label's text editor, types into it and closes it with Return.
    void typeInto (Index i, const juce::String& text)
    {
        // Hovering first makes the label visible, as a user would find it.
        auto& label = control (i).label;
        hoverArea (i);
        label.showEditor();
        // A failed ASSERT here returns only from typeInto. The test carries on, and its own
        // expectations then fail.
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText (text, false);
        // Passing false keeps the typed text, as Return does, so the label's edit handling runs.
        label.hideEditor (false);
    }
};
}

//==============================================================================
TEST_F (EditorTest, HasFixedSizeAndLaysOutEveryChild)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 800, 500));
    EXPECT_FALSE (editor->isResizable());

    using R = juce::Rectangle<int>;
    // Pairs of slider and label bounds, in control order. For Toy the label sits 3 px above the
    // slider: 378 + 20 = 398, and the slider starts at 401. The label is also centred over it: 138
    // + 96 / 2 = 186, against 90 + 193 / 2 = 186.5.
    const std::pair<R, R> expected[] {
        { {  90, 401, 193, 19 }, { 138, 378, 96, 20 } },
        { { 304, 401, 193, 19 }, { 352, 378, 96, 20 } },
        { { 517, 401, 193, 19 }, { 565, 378, 96, 20 } },
        { {  24, 420,  46, 46 }, {  24, 397, 46, 20 } },
        { { 727,  23,  46, 46 }, { 727,   0, 46, 20 } },
        { { 730, 420,  46, 46 }, { 730, 397, 46, 20 } },
    };

    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (controls[i].slider.getBounds(), expected[i].first) << names[i];
        EXPECT_EQ (controls[i].label.getBounds(),  expected[i].second) << names[i];
        // Each hover area shares its label's bounds, so it covers the place where the label
        // appears.
        EXPECT_EQ (controls[i].area.getBounds(),   expected[i].second) << names[i];
    }

    // Back to front: slider, hidden label, hover area, control by control.
    ASSERT_EQ (editor->getNumChildComponents(), 18);

    for (int i = 0; i < 6; ++i)
    {
        // 6 controls of 3 children each make the 18 checked above. Each area lies in front of its
        // hidden label, so the area receives the hover.
        EXPECT_EQ (editor->getChildComponent (3 * i),     &controls[(size_t) i].slider) << names[i];
        EXPECT_EQ (editor->getChildComponent (3 * i + 1), &controls[(size_t) i].label) << names[i];
        EXPECT_EQ (editor->getChildComponent (3 * i + 2), &controls[(size_t) i].area) << names[i];
    }

    // Laying out again, at another size, moves nothing.
    editor->setSize (800, 400);
    // Checked against the same table as before the resize.
    EXPECT_EQ (controls[mix].area.getBounds(), expected[mix].second);
    EXPECT_EQ (controls[output].slider.getBounds(), expected[output].first);
}

TEST_F (EditorTest, LinksEachSliderLabelAndAreaOfOneControl)
{
    for (auto& c : controls)
    {
        // The tests of unlinked hover objects further down show what these objects do when such
        // links are null.
        EXPECT_EQ (c.slider.owner, editor.get());
        EXPECT_EQ (c.label.owner,  editor.get());
        EXPECT_EQ (c.area.owner,   editor.get());

        EXPECT_EQ (c.slider.linkedLabel, &c.label);
        EXPECT_EQ (c.label.linkedSlider, &c.slider);
        EXPECT_EQ (c.area.linkedLabel,   &c.label);
    }
}

TEST_F (EditorTest, SetsUpControlsAndHiddenLabels)
{
    auto& horizontal = EditorAccess::horizontalLookAndFeel (*editor);
    auto& knob = EditorAccess::knobLookAndFeel (*editor);

    // The first three controls are horizontal sliders and the last three are rotary knobs.
    const std::pair<juce::LookAndFeel*, juce::Slider::SliderStyle> looks[] {
        { &horizontal, juce::Slider::LinearHorizontal }, { &horizontal, juce::Slider::LinearHorizontal },
        { &horizontal, juce::Slider::LinearHorizontal }, { &knob, juce::Slider::RotaryHorizontalVerticalDrag },
        { &knob, juce::Slider::RotaryHorizontalVerticalDrag }, { &knob, juce::Slider::RotaryHorizontalVerticalDrag },
    };
    // The same suffixes end the value texts the labels show.
    const char* suffixes[] { " %", " %", " Hz", " dB", " %", " dB" };

    for (size_t i = 0; i < 6; ++i)
    {
        auto& c = controls[i];
        auto* parameter = TestAccess::parameters (processor).getParameter (allParameterIDs[i]);

        EXPECT_EQ (&c.slider.getLookAndFeel(), looks[i].first) << names[i];
        EXPECT_EQ (c.slider.getSliderStyle(), looks[i].second) << names[i];
        EXPECT_EQ (c.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (c.slider.getTextValueSuffix(), suffixes[i]);
        // Alpha 0, so the outline is fully transparent.
        EXPECT_EQ (c.slider.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x00ffffffu);
        EXPECT_TRUE (c.slider.isVisible());
        ASSERT_NE (c.attachment, nullptr);

        // The attachment has handed the slider over to its parameter.
        const auto range = parameter->getNormalisableRange();
        EXPECT_EQ (c.slider.getMinimum(), range.start) << names[i];
        EXPECT_EQ (c.slider.getMaximum(), range.end) << names[i];
        // The default value is normalised to 0..1, so it is converted back through the range
        // before comparing.
        EXPECT_EQ (c.slider.getValue(), range.convertFrom0to1 (parameter->getDefaultValue())) << names[i];

        EXPECT_FALSE (c.label.isVisible()) << names[i];
        EXPECT_EQ (c.label.getText(), names[i]);
        EXPECT_EQ (c.label.getJustificationType(), juce::Justification::centred);
        EXPECT_TRUE (c.label.isEditableOnSingleClick());
        EXPECT_TRUE (c.label.isEditableOnDoubleClick());
        // Losing focus keeps what was typed, rather than discarding it.
        EXPECT_FALSE (c.label.doesLossOfFocusDiscardChanges());
        // Black at alpha 0xb2, that is 178 of 255, or about 70 % opaque.
        EXPECT_EQ (c.label.findColour (juce::Label::backgroundColourId).getARGB(), 0xb2000000u);
        EXPECT_EQ (c.label.findColour (juce::Label::textColourId).getARGB(), 0xffffffffu);
        // Labels use the default look and feel, not the ones the sliders use.
        EXPECT_EQ (&c.label.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
        EXPECT_EQ (c.label.getFont(), EditorAccess::labelFont (*editor));

        EXPECT_TRUE (c.area.isVisible());
        // Not opaque, so the background picture shows through the area.
        EXPECT_FALSE (c.area.isOpaque());
    }

    const auto& font = EditorAccess::labelFont (*editor);
    EXPECT_EQ (font.getTypefaceName(), "DM Sans");
    EXPECT_EQ (font.getTypefaceStyle(), "Regular");
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
}

TEST (EditorLabelFont, FontDataWithoutATypefaceFallsBackToTheDefaultFont)
{
    const char notAFont[] = "not a font";
    const juce::Font defaultFont { juce::FontOptions() };

    // Two cases: bytes that are no font (sizeof counts the terminator, so 11 bytes), and the same
    // pointer with size 0.
    for (auto [data, size] : { std::pair<const void*, size_t> (notAFont, sizeof (notAFont)), { notAFont, 0 } })
    {
        const auto font = EditorAccess::createLabelFont (data, size);
        EXPECT_EQ (font, defaultFont);
        // The fallback font still carries a typeface.
        EXPECT_NE (font.getTypefacePtr(), nullptr);
    }

    const auto dmSans = EditorAccess::createLabelFont (BinaryData::DMSansRegular_ttf, (size_t) BinaryData::DMSansRegular_ttfSize);
    EXPECT_EQ (dmSans.getTypefaceName(), "DM Sans");
}

TEST_F (EditorTest, SlidersAndParametersFollowEachOther)
{
    setParameter (processor, ParameterIDs::filter, 2500.0f);
    // No messages are dispatched, so the attachment must apply a change made on the message thread
    // at once.
    EXPECT_DOUBLE_EQ (control (filter).slider.getValue(), 2500.0);

    // Sent synchronously, so the attachment writes the parameter before the next line reads it.
    control (mix).slider.setValue (40.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::mix), 40.0f);

    // A new editor starts from the current values, with every label hidden.
    hoverArea (mix);
    // Reset first, so the old editor is gone before the new one is built.
    editor.reset();
    editor.reset (dynamic_cast<QhTrindleAudioProcessorEditor*> (processor.createEditor()));
    // The fixture's controls now refer to the deleted editor, so only fresh is used from here on.
    auto fresh = EditorAccess::controls (*editor);

    EXPECT_DOUBLE_EQ (fresh[filter].slider.getValue(), 2500.0);
    EXPECT_DOUBLE_EQ (fresh[mix].slider.getValue(), 40.0);

    for (auto& c : fresh)
        EXPECT_FALSE (c.label.isVisible());
}

//==============================================================================
TEST_F (EditorTest, PaintsTheBackgroundAtHalfSizeUnderTheControls)
{
    const auto skin = juce::ImageFileFormat::loadFrom (BinaryData::Trindle_Skin_png, (size_t) BinaryData::Trindle_Skin_pngSize);
    ASSERT_TRUE (skin.isValid());
    // The skin is twice the editor's 800 x 500 size, so each editor pixel covers 2 x 2 skin
    // pixels.
    ASSERT_EQ (skin.getBounds(), juce::Rectangle<int> (0, 0, 1600, 1000));

    // Bit at 100 makes its whole track black for the probe further down.
    control (bit).slider.setValue (100.0, juce::sendNotificationSync);
    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (snapshot.getBounds(), juce::Rectangle<int> (0, 0, 800, 500));

    // Each editor pixel shows the 2 x 2 block of the picture beneath it.
    // Checked away from the controls and their labels.
    double totalDifference = 0.0;
    int count = 0;

    for (int y = 0; y < 500; y += 3)
        for (int x = 0; x < 800; x += 3)
        {
            // Skips the bottom band, where slider labels start at y 378, and the top-right corner
            // around Mix's knob and its label.
            if (y >= 370 || (x >= 720 && y < 75))
                continue;

            float expected[3] {};

            for (auto [dx, dy] : { std::pair (0, 0), { 1, 0 }, { 0, 1 }, { 1, 1 } })
            {
                const auto p = skin.getPixelAt (2 * x + dx, 2 * y + dy);
                // Each of the four pixels weighs a quarter. Reds of 100, 100, 104 and 104 expect
                // 102.
                expected[0] += p.getRed() * 0.25f;
                expected[1] += p.getGreen() * 0.25f;
                expected[2] += p.getBlue() * 0.25f;
            }

            const auto actual = snapshot.getPixelAt (x, y);
            EXPECT_EQ (actual.getAlpha(), 255);
            totalDifference += std::abs (actual.getRed()   - expected[0])
                             + std::abs (actual.getGreen() - expected[1])
                             + std::abs (actual.getBlue()  - expected[2]);
            // Three channels go into totalDifference for each sampled pixel, so the mean below is
            // per channel.
            count += 3;
        }

    // A mean channel error under 2 of 255 allows for small differences in how the picture is
    // scaled down.
    EXPECT_LT (totalDifference / count, 2.0);

    // Over the picture: Toy's grey track right of its thumb at 0, Bit's track all
    // black at 100, the black knob discs with their white dots and rings.
    const auto at = [&] (int x, int y) { return snapshot.getPixelAt (x, y).getARGB(); };
    // Probe offsets are relative to each control's bounds in the layout table.
    EXPECT_EQ (at (90 + 100, 401 + 9), 0xff8a8a8au);
    EXPECT_EQ (at (90 + 13,  401 + 9), 0xff000000u);
    EXPECT_EQ (at (304 + 100, 401 + 9), 0xff000000u);
    EXPECT_EQ (at (24 + 23, 420 + 12), 0xffffffffu);      // Input at 0 dB: dot at 12 o'clock
    EXPECT_EQ (at (24 + 23, 420 + 33), 0xff000000u);
    EXPECT_EQ (at (727 + 23, 23 + 23), 0xff000000u);
    EXPECT_EQ (at (727 + 28, 23 + 31), 0xffffffffu);      // Mix at 100: dot at 144 degrees
    // Only red is checked, with a wide tolerance, one pixel inside the top of Output's knob
    // bounds.
    EXPECT_NEAR (snapshot.getPixelAt (730 + 23, 420 + 1).getRed(), 128, 40);
}

//==============================================================================
TEST (EditorValueTexts, FormatTwoDecimals)
{
    // Values round to the nearest hundredth: 0.006 gives 0.01 and 0.004 gives 0.00. A negative
    // value that rounds to zero prints without a sign, while -0.25 keeps its sign.
    const std::pair<float, const char*> cases[] {
        { 0.0f, "0.00" }, { 0.004f, "0.00" }, { -0.004f, "0.00" }, { 0.5f, "0.50" },
        { 12.3f, "12.30" }, { 100.0f, "100.00" }, { 0.006f, "0.01" }, { -0.25f, "-0.25" },
    };

    for (auto [value, text] : cases)
        EXPECT_EQ (EditorAccess::formatTwoDecimals (value), text) << value;
}

TEST_F (EditorTest, LabelsShowEachControlsValueText)
{
    struct Case { Index control; float value; const char* text; };
    // Percent texts get two decimals and dB texts one. Filter texts switch units at 1000: 1000
    // reads 1.0 kHz with one decimal, and 999 reads 999 Hz with none.
    const Case cases[] {
        { toy, 0.0f, "0.00 %" }, { toy, 12.3f, "12.30 %" }, { bit, 5.0f, "5.00 %" }, { bit, 100.0f, "100.00 %" },
        { mix, 100.0f, "100.00 %" }, { mix, 0.1f, "0.10 %" },
        { filter, 18000.0f, "18.0 kHz" }, { filter, 2500.0f, "2.5 kHz" }, { filter, 1000.0f, "1.0 kHz" },
        { filter, 999.0f, "999 Hz" }, { filter, 100.0f, "100 Hz" },
        { input, -24.0f, "-24.0 dB" }, { input, 0.0f, "0.0 dB" }, { output, 3.5f, "3.5 dB" }, { output, 24.0f, "24.0 dB" },
    };

    for (const auto& c : cases)
    {
        auto& label = control (c.control).label;
        // Hidden first, so the hover that follows counts as a fresh showing and refreshes the
        // text.
        EditorAccess::hideLabel (*editor, &label);

        // Set by the host while hidden: the label keeps its text until it is shown.
        const auto before = label.getText();
        setParameter (processor, allParameterIDs[c.control], c.value);
        EXPECT_EQ (label.getText(), before);

        hoverArea (c.control);
        EXPECT_TRUE (label.isVisible());
        EXPECT_EQ (label.getText(), c.text) << names[c.control] << " at " << c.value;
    }
}

TEST_F (EditorTest, FirstShowingReplacesTheControlNameWithTheCurrentValue)
{
    setParameter (processor, ParameterIDs::filter, 2500.0f);
    EXPECT_EQ (control (filter).label.getText(), "Filter");

    hoverArea (filter);
    // The first showing replaces the name with the current value.
    EXPECT_EQ (control (filter).label.getText(), "2.5 kHz");

    // Shown labels lie in front of their areas from then on, also once hidden again.
    const auto labelIndex = editor->getIndexOfChildComponent (&control (filter).label);
    // Index 17 is the last of the 18 children, so the label is at the front.
    EXPECT_EQ (labelIndex, 17);
    EXPECT_GT (labelIndex, editor->getIndexOfChildComponent (&control (filter).area));

    control (filter).area.mouseExit (mouseEventFor (control (filter).area));
    EXPECT_FALSE (control (filter).label.isVisible());
    EXPECT_EQ (editor->getIndexOfChildComponent (&control (filter).label), 17);
}

TEST_F (EditorTest, AnySliderChangeRewritesVisibleLabelsOnly)
{
    hoverArea (toy);
    hoverArea (mix);
    control (toy).label.setText ("stale", juce::dontSendNotification);
    control (mix).label.setText ("stale", juce::dontSendNotification);

    // Bit is neither shown label, yet both shown labels are rewritten from their own sliders:
    // Toy's default 0 and Mix's default 100.
    setParameter (processor, ParameterIDs::bit, 50.0f);

    EXPECT_EQ (control (toy).label.getText(), "0.00 %");
    EXPECT_EQ (control (mix).label.getText(), "100.00 %");

    for (auto i : { bit, filter, input, output })
        EXPECT_EQ (control (i).label.getText(), names[i]);
}

TEST_F (EditorTest, SettingTheTextOfALabelBeingEditedClosesItsEditor)
{
    auto& label = control (toy).label;
    hoverArea (toy);
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());
    label.getCurrentTextEditor()->setText ("77", false);

    // Automation of another control rewrites the label and drops what was typed.
    setParameter (processor, ParameterIDs::output, -3.0f);

    // The rewrite closes the editor, so the typed 77 is never committed and Toy stays at 0.
    EXPECT_FALSE (label.isBeingEdited());
    EXPECT_EQ (label.getText(), "0.00 %");
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::toy), 0.0f);
}

//==============================================================================
TEST_F (EditorTest, TypedTextSetsTheParameter)
{
    struct Case { Index control; const char* typed; float expected; };
    // Values outside a range are clamped. "3 KHZ" is read as 3 Hz and clamped to Filter's 100 Hz
    // low end, while "3 kHz" is 3000. Toy's "1 kHz" becomes 1000 and is clamped to 100. Text
    // without a number reads as 0 and is brought into range, giving 100 for Filter and 5 for Bit.
    // Huge exponents clamp to the range's end.
    const Case cases[] {
        { filter, "2.5 kHz", 2500.0f }, { filter, "2.5kHz", 2500.0f }, { filter, "440 Hz", 440.0f },
        { filter, "3 KHZ", 100.0f }, { filter, "3 kHz", 3000.0f }, { filter, "abc", 100.0f },
        { input, "-6 dB", -6.0f }, { output, " 12.5 ", 12.5f }, { toy, "50 %", 50.0f }, { mix, "50%", 50.0f },
        { toy, "1 kHz", 100.0f }, { bit, "abc", 5.0f }, { bit, "-20", 5.0f },
        { toy, "1e4294967297 %", 100.0f }, { mix, "1e-4294967295", 0.0f },
    };

    for (const auto& c : cases)
    {
        // Start each case away from the value it expects.
        setParameter (processor, allParameterIDs[c.control], c.control == filter ? 18000.0f : 10.0f);

        typeInto (c.control, c.typed);

        EXPECT_FLOAT_EQ (parameterValue (processor, allParameterIDs[c.control]), c.expected)
            << names[c.control] << " typed " << c.typed;
        EXPECT_FLOAT_EQ ((float) control (c.control).slider.getValue(), c.expected);
        // Committing the text also closes the label's editor.
        EXPECT_FALSE (control (c.control).label.isBeingEdited());
    }
}

// The leading-number reader takes "nan" for not-a-number; typed into a label it
// reads as a text without a number, which the slider brings into its range.
TEST_F (EditorTest, TypedNaNReadsAsNoNumber)
{
    // Text without a number reads as 0, which each range then clamps. Bit rises to 5 and Filter to
    // 100, while 0 already lies inside Input's and Output's ranges.
    const float noNumber[] { 0.0f, 5.0f, 100.0f, 0.0f, 0.0f, 0.0f };
    const float awayFromIt[] { 12.0f, 12.0f, 1200.0f, 12.0f, 12.0f, 12.0f };

    for (auto typed : { "nan", "NaN", "-nan", "nan dB" })
    {
        for (auto i : { toy, bit, filter, input, mix, output })
        {
            setParameter (processor, allParameterIDs[i], awayFromIt[i]);

            {
                // Scoped so the watchdog lives only around the typing.
                const Watchdog watchdog (juce::String ("typing " + juce::String (typed) + " into " + names[i]).toStdString());
                typeInto (i, typed);
            }

            EXPECT_EQ (parameterValue (processor, allParameterIDs[i]), noNumber[i]) << names[i] << " typed " << typed;
            EXPECT_EQ (control (i).slider.getValue(), noNumber[i]);
        }
    }

    // The values TestAccess::mirrors reports for the processor agree with the parameters.
    const auto mirrors = TestAccess::mirrors (processor);

    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (mirrors[i], noNumber[i]) << names[i];
}

// A host's NaN reaches an open editor through the slider attachment, which hands
// the slider the value as sent: the slider and its label follow the parameter.
TEST_F (EditorTest, HostNaNLeavesTheSlidersOnTheParameters)
{
    // The texts expected once NaN arrives: the low end of each control's range.
    const char* startTexts[] { "0.00 %", "5.00 %", "100 Hz", "-24.0 dB", "0.00 %", "-24.0 dB" };

    for (auto i : { toy, bit, filter, input, mix, output })
    {
        setParameter (processor, allParameterIDs[i], i == filter ? 1200.0f : 12.0f);
        // Shown before the NaN, so the change rewrites a visible label.
        hoverArea (i);

        {
            const Watchdog watchdog ((names[i] + " sent NaN").toStdString());
            TestAccess::parameters (processor).getParameter (allParameterIDs[i])
                ->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        }

        EXPECT_EQ (control (i).slider.getValue(), parameterValue (processor, allParameterIDs[i])) << names[i];
        EXPECT_EQ (control (i).label.getText(), startTexts[i]) << names[i];
    }
}

TEST_F (EditorTest, TypingTheCurrentValueNotifiesNothing)
{
    struct Counter final : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++calls; }
        int calls = 0;
    } counter;

    setParameter (processor, ParameterIDs::toy, 50.0f);
    control (toy).slider.addListener (&counter);

    // The value is already 50, so the slider doesn't change and notifies no listener.
    typeInto (toy, "50");
    EXPECT_EQ (counter.calls, 0);

    // The editor closed with the mouse elsewhere, so the label is hidden holding
    // the typed text; showing it brings the value text back.
    EXPECT_FALSE (control (toy).label.isVisible());
    hoverArea (toy);
    // Showing the label again turns the typed "50" back into the formatted value text.
    EXPECT_EQ (control (toy).label.getText(), "50.00 %");

    typeInto (toy, "25");
    EXPECT_EQ (counter.calls, 1);
    control (toy).slider.removeListener (&counter);
}

//==============================================================================
// The hover overrides, called as the framework's mouse dispatch would. With no
// real pointer here, the mouse is never over any component nor pressed on one.
TEST_F (EditorTest, HoverEventsShowAndHideTheLabel)
{
    auto& c = control (input);
    const auto eventFor = [] (juce::Component& component) { return mouseEventFor (component); };

    // std::function lets lambdas of different types share one array.
    struct Step { const char* what; std::function<void()> event; bool visibleAfter; };
    const Step steps[] {
        { "slider enter",        [&] { c.slider.mouseEnter (eventFor (c.slider)); },    true },
        { "slider exit",         [&] { c.slider.mouseExit (eventFor (c.slider)); },     false },
        { "slider down",         [&] { c.slider.mouseDown (eventFor (c.slider)); },     true },
        { "slider up outside",   [&] { c.slider.mouseUp (eventFor (c.slider)); },       false },
        { "area enter",          [&] { c.area.mouseEnter (eventFor (c.area)); },        true },
        { "area exit",           [&] { c.area.mouseExit (eventFor (c.area)); },         false },
        { "label enter",         [&] { c.label.mouseEnter (eventFor (c.label)); },      true },
        { "label exit",          [&] { c.label.mouseExit (eventFor (c.label)); },       false },
        { "label enter again",   [&] { c.label.mouseEnter (eventFor (c.label)); },      true },
        { "editor opens",        [&] { c.label.showEditor(); },                          true },
        { "label exit editing",  [&] { c.label.mouseExit (eventFor (c.label)); },       true },
        { "area exit editing",   [&] { c.area.mouseExit (eventFor (c.area)); },         true },
        { "editor closes",       [&] { c.label.hideEditor (true); },                     false },
    };

    // With no pointer over anything, a slider's mouseUp hides the label. While the editor is open,
    // no exit hides it, and closing the editor does.
    for (const auto& step : steps)
    {
        // Setting a text would close an open editor.
        if (! c.label.isBeingEdited())
            c.label.setText ("stale", juce::dontSendNotification);

        // Remembered so a step that newly shows the label can be told apart from one that leaves
        // it visible. Input's default 0 dB gives the text checked below.
        const auto wasVisible = c.label.isVisible();

        step.event();

        EXPECT_EQ (c.label.isVisible(), step.visibleAfter) << step.what;

        // Showing refreshes the text; nothing else does.
        if (! wasVisible && step.visibleAfter)
            EXPECT_EQ (c.label.getText(), "0.0 dB") << step.what;
        else
            EXPECT_NE (c.label.getText(), "0.0 dB") << step.what;

        // Hovering one control never shows another control's label.
        for (auto& other : controls)
            if (&other.label != &c.label)
                EXPECT_FALSE (other.label.isVisible()) << step.what;
    }
}

TEST_F (EditorTest, ShowingAVisibleLabelNeitherRefreshesNorRestacks)
{
    hoverArea (toy);
    hoverArea (bit);
    // Bit was shown last, so its label is at the front.
    ASSERT_EQ (editor->getIndexOfChildComponent (&control (bit).label), 17);

    control (toy).label.setText ("stale", juce::dontSendNotification);
    EditorAccess::showLabel (*editor, &control (toy).label);

    EXPECT_EQ (control (toy).label.getText(), "stale");
    // Showing Toy's already visible label neither moves it in front of Bit's nor rewrites its
    // "stale" text.
    EXPECT_EQ (editor->getIndexOfChildComponent (&control (bit).label), 17);

    // Null pointers do nothing.
    EditorAccess::showLabel (*editor, nullptr);
    EditorAccess::hideLabel (*editor, nullptr);
}

TEST_F (EditorTest, UnlinkedHoverObjectsOnlyDoTheirBaseWork)
{
    // Null links. The area gets the editor as owner but no label.
    EditorAccess::HoverableSlider slider (nullptr, nullptr);
    EditorAccess::HoverableLabel label (nullptr, nullptr);
    EditorAccess::LabelHoverArea area (editor.get(), nullptr);

    slider.setRange (0.0, 10.0);
    slider.setBounds (0, 0, 100, 20);
    label.setVisible (true);

    slider.mouseEnter (mouseEventFor (slider));
    slider.mouseDown (mouseEventFor (slider));
    slider.mouseUp (mouseEventFor (slider));
    slider.mouseExit (mouseEventFor (slider));
    area.mouseEnter (mouseEventFor (area));
    area.mouseExit (mouseEventFor (area));
    label.mouseExit (mouseEventFor (label));
    label.setText ("5", juce::dontSendNotification);
    label.textWasEdited();

    // Nothing hid the free label, and the editor's own labels stayed hidden.
    EXPECT_TRUE (label.isVisible());

    for (auto& c : controls)
        EXPECT_FALSE (c.label.isVisible());
}

//==============================================================================
TEST (EditorLifetime, BuildsAndDeletesRepeatedlyInAnyState)
{
    QhTrindleAudioProcessor processor;

    for (int i = 0; i < 20; ++i)
    {
        // createEditorIfNeeded makes the processor report this editor as its active one.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor.get());

        auto controls = EditorAccess::controls (*dynamic_cast<QhTrindleAudioProcessorEditor*> (editor.get()));

        // Leave some with a label shown, or one being edited.
        if (i % 3 != 0)
            controls[(size_t) (i % 6)].area.mouseEnter (mouseEventFor (controls[0].area));

        if (i % 3 == 2)
            controls[(size_t) (i % 6)].label.showEditor();

        // Changed while the editor lives, with a label possibly shown or being edited.
        setParameter (processor, ParameterIDs::mix, (float) i);

        // As the framework's wrapper closes a view.
        processor.editorBeingDeleted (editor.get());
        editor.reset();

        EXPECT_EQ (processor.getActiveEditor(), nullptr);

        // The parameters go on without any editor.
        setParameter (processor, ParameterIDs::mix, 50.0f);
        // The parameter still holds the value set with no editor present.
        EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIDs::mix), 50.0f);
    }
}
