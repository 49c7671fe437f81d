// The editor under a real pointer and keyboard: every event comes from outside the process
// through the X server, and the framework dispatches it as it would for a user.

#include "EditorHarness.h"
#include "TestAccess.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <set>

using namespace TrindleGui;

namespace
{
// Each value indexes `controls`, `sliders`, `labels` and `labelAreas` alike. It relies on the
// editor adding its controls in this order, Toy to Output, and on the values running 0 to 5
// without gaps.
enum ControlIndex { toy, bit, filter, input, mix, output };

// `name` labels traces and failure messages, `parameterId` is what `parameterValue` looks up, and
// `defaultValueText` is what the label reads while the control is untouched.
struct ControlInfo
{
    const char* name;
    const char* parameterId;
    const char* defaultValueText;
};

// Indexed by `ControlIndex`, so a row out of order pairs a control with another's parameter and
// text.
constexpr ControlInfo controls[] {
    { "Toy",    "param_toy",    "0.00 %" },
    { "Bit",    "param_bit",    "100.00 %" },
    { "Filter", "param_filter", "18.0 kHz" },
    { "Input",  "input",        "0.0 dB" },
    { "Mix",    "mix",          "100.00 %" },
    { "Output", "output",       "0.0 dB" },
};

// Window position in screen coordinates; `nothing` below works out to (500, 280), which is valid
// only while the editor really opens here, as `SetUp` checks.
const juce::Point<int> windowTopLeft { 100, 80 };

// Open background in the editor, away from every control.
const juce::Point<int> nothing = windowTopLeft + juce::Point<int> { 400, 200 };

//==============================================================================
class RealInput : public ::testing::Test
{
protected:
    // Order matters: park the pointer, open the window, check its parts and position, then prove
    // it receives the pointer. Any failed `ASSERT` here skips the test body.
    void SetUp() override
    {
        // Park the pointer where the window will not be, so that it opens with nothing hovered.
        ASSERT_TRUE (ran ("mousemove --sync 5 5"));

        // `EditorWindow` must be built on the message thread; the `unique_ptr` comes back to the
        // test thread through the future.
        window = onMessageThread ([] { return std::make_unique<EditorWindow> (windowTopLeft); });

        // Six of each, or the type-based sorting in `EditorWindow` found different children and
        // every index used below would point at the wrong part.
        ASSERT_EQ (window->sliders.size(), 6u);
        ASSERT_EQ (window->labels.size(), 6u);
        ASSERT_EQ (window->labelAreas.size(), 6u);
        // Checked because `nothing` is derived from `windowTopLeft` rather than from the editor's
        // real bounds.
        ASSERT_TRUE (onMessageThread ([this] { return window->editor->getScreenPosition() == windowTopLeft; }));

        // Reaching the open background proves the window is mapped and gets the pointer.
        ASSERT_TRUE (moveTo (nothing));
        // Over open background the framework must see the editor itself, not any child.
        ASSERT_TRUE (onMessageThread ([this] { return EditorWindow::componentUnderMouse() == window->editor.get(); }));
    }

    // Releases the button first, so a test that failed mid-drag cannot carry a held button into
    // the next one; its exit code is ignored. The window is then destroyed on the message thread,
    // as `EditorWindow` requires.
    void TearDown() override
    {
        xdotool ("mouseup 1");
        onMessageThread ([this] { window.reset(); });
    }

    //==============================================================================
    juce::Point<int> centreOf (juce::Component* c)
    {
        // Bounds are read on the message thread; the centre is in screen pixels, ready for
        // `xdotool`.
        return onMessageThread ([c] { return c->getScreenBounds().getCentre(); });
    }

    // `localX` pixels from the slider's left edge, halfway down; for example 40 and 150 pick two
    // points along Toy.
    juce::Point<int> sliderPoint (int control, int localX)
    {
        return onMessageThread ([this, control, localX]
        {
            auto* slider = window->sliders[(size_t) control];
            return slider->localPointToGlobal (juce::Point<int> { localX, slider->getHeight() / 2 });
        });
    }

    // Diagnostic text for failures: what the framework thinks is under the mouse, what the editor
    // has at the point, and where the mouse source believes the pointer is.
    std::string describePointer (juce::Point<int> screenPoint)
    {
        // Capturing by reference is fine here because `onMessageThread` blocks until the lambda
        // has run.
        return onMessageThread ([&]
        {
            // `typeid` names are implementation-specific; bounds are relative to each component's
            // parent.
            auto name = [] (juce::Component* c) -> std::string { return c == nullptr ? "none" : typeid (*c).name() + std::string (" ") + c->getBounds().toString().toStdString(); };
            auto* target = window->editor->getComponentAt (window->editor->getLocalPoint (nullptr, screenPoint));
            return "under the mouse " + name (EditorWindow::componentUnderMouse()) + ", there " + name (target)
                 + ", live " + juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().toString().toStdString();
        });
    }

    // Turns `xdotool`'s exit code into a gtest result whose failure message names the command.
    static ::testing::AssertionResult ran (const juce::String& xdotoolArguments)
    {
        if (xdotool (xdotoolArguments) == 0)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "xdotool " << xdotoolArguments << " failed";
    }

    // `--sync` makes `xdotool` wait until the X server has moved the pointer, but not until JUCE
    // has handled the move.
    static juce::String moveArguments (juce::Point<int> screenPoint)
    {
        return "mousemove --sync " + juce::String (screenPoint.x) + " " + juce::String (screenPoint.y);
    }

    // Moves the pointer and waits until the framework has dispatched the move.
    ::testing::AssertionResult moveTo (juce::Point<int> screenPoint)
    {
        // Moving the X pointer is not enough; this also waits until the framework's idea of the
        // hovered component matches the point.
        if (auto moved = ran (moveArguments (screenPoint)); ! moved)
            return moved;

        // Uses `waitUntil`'s default 20-second limit.
        if (waitUntil ([&] { return window->hasPointerAt (screenPoint); }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the editor never saw the pointer at " << screenPoint.toString()
                                             << ": " << describePointer (screenPoint);
    }

    // Shows a label from its place, then moves the pointer a pixel so that the framework puts
    // it on the label, which now lies in front of the area.
    ::testing::AssertionResult moveOntoShownLabel (int control)
    {
        // Goes to the area's centre so the area shows the label, then checks that exactly this
        // label is shown.
        auto* label = window->labels[(size_t) control];
        const auto place = centreOf (window->labelAreas[(size_t) control]);

        if (auto moved = moveTo (place); ! moved)
            return moved;

        if (auto shown = shownLabelsBecome ({ control }); ! shown)
            return shown;

        // A move to the same point would produce no event, so it moves one pixel right; the
        // framework re-hit-tests and now finds the label in front of the area.
        const auto nudged = place + juce::Point<int> { 1, 0 };

        if (auto moved = ran (moveArguments (nudged)); ! moved)
            return moved;

        // Tested directly rather than with `hasPointerAt`, which would also accept the area
        // underneath.
        if (waitUntil ([label] { return EditorWindow::componentUnderMouse() == label; }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the pointer never reached the shown label: " << describePointer (nudged);
    }

    ::testing::AssertionResult press()
    {
        // Waits on the main mouse source's drag state, which becomes true once the framework has
        // handled the button press.
        if (auto pressed = ran ("mousedown 1"); ! pressed)
            return pressed;

        if (waitUntil ([] { return juce::Desktop::getInstance().getMainMouseSource().isDragging(); }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the editor never saw the button go down";
    }

    ::testing::AssertionResult release()
    {
        // Waits until the framework has handled the button release.
        if (auto released = ran ("mouseup 1"); ! released)
            return released;

        if (waitUntil ([] { return ! juce::Desktop::getInstance().getMainMouseSource().isDragging(); }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the editor never saw the button come up";
    }

    // Clicks a label's place and waits for its text editor to open and take the keyboard.
    ::testing::AssertionResult openEditor (int control)
    {
        // Reaches the label itself first, since the click must land on the shown label and not on
        // its area.
        auto* label = window->labels[(size_t) control];

        if (auto onLabel = moveOntoShownLabel (control); ! onLabel)
            return onLabel;

        // Presses and releases at the pointer's current place, on the label.
        if (auto clicked = ran ("click 1"); ! clicked)
            return clicked;

        // Requires keyboard focus as well as an open editor, since `xdotool`'s typing goes to the
        // focused window and JUCE then routes it to the focused component.
        if (waitUntil ([label]
            {
                auto* editor = label->getCurrentTextEditor();
                return editor != nullptr && editor->hasKeyboardFocus (false);
            }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the label's editor did not open with the keyboard focus";
    }

    ::testing::AssertionResult typeIntoEditor (int control, const juce::String& text)
    {
        // The text is shell-quoted because `xdotool` runs through `std::system`; keys are sent 20
        // ms apart. Success needs the editor's whole text to equal `text`, so whatever it held on
        // opening must have been replaced by the typing.
        auto* label = window->labels[(size_t) control];

        if (auto typed = ran ("type --delay 20 " + text.quoted()); ! typed)
            return typed;

        if (waitUntil ([label, text]
            {
                auto* editor = label->getCurrentTextEditor();
                return editor != nullptr && editor->getText() == text;
            }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the editor never showed the typed " << text;
    }

    // Presses a key that closes the label's editor.
    ::testing::AssertionResult pressKeyClosingEditor (int control, const char* keyName)
    {
        // `keyName` is a key name as `xdotool` takes it, such as "Return" or "Escape"; success is
        // the label no longer being edited.
        auto* label = window->labels[(size_t) control];

        if (auto pressed = ran (juce::String ("key ") + keyName); ! pressed)
            return pressed;

        if (waitUntil ([label] { return ! label->isBeingEdited(); }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << keyName << " did not close the label's editor";
    }

    juce::Component* componentUnderMouse()
    {
        return onMessageThread ([] { return EditorWindow::componentUnderMouse(); });
    }

    // Indices of the visible labels, all read in one message-thread call so they come from the
    // same moment.
    std::set<int> shownLabels()
    {
        return onMessageThread ([this]
        {
            std::set<int> shown;

            for (size_t i = 0; i < window->labels.size(); ++i)
                if (window->labels[i]->isVisible())
                    shown.insert ((int) i);

            return shown;
        });
    }

    ::testing::AssertionResult shownLabelsBecome (const std::set<int>& expected)
    {
        // Every label is checked, so an extra shown label fails as surely as a missing one;
        // `expected` is copied into the polled lambda.
        const auto matches = waitUntil ([this, expected]
        {
            for (size_t i = 0; i < window->labels.size(); ++i)
                if (window->labels[i]->isVisible() != (expected.count ((int) i) > 0))
                    return false;

            return true;
        });

        if (matches)
            return ::testing::AssertionSuccess();

        // The failure message takes a fresh reading, naming the labels shown after the wait ran
        // out.
        auto failure = ::testing::AssertionFailure() << "shown labels stayed {";

        for (auto i : shownLabels())
            failure << " " << controls[i].name;

        return failure << " }";
    }

    juce::String labelText (int control)
    {
        return onMessageThread ([this, control] { return window->labels[(size_t) control]->getText(); });
    }

    bool isBeingEdited (int control)
    {
        return onMessageThread ([this, control] { return window->labels[(size_t) control]->isBeingEdited(); });
    }

    float parameter (int control)
    {
        // Compared below with plain values such as 2500 and 100, within 0.01.
        return onMessageThread ([this, control] { return parameterValue (window->processor, controls[control].parameterId); });
    }

    // Created in `SetUp` and reset in `TearDown`, both on the message thread.
    std::unique_ptr<EditorWindow> window;
};

//==============================================================================
TEST_F (RealInput, HoveringASliderOrItsLabelsPlaceShowsOnlyThatLabelAndLeavingHidesIt)
{
    // Nothing is shown yet, because `SetUp` parked the pointer at (5, 5) before the window
    // existed.
    EXPECT_EQ (shownLabels(), std::set<int> {});

    for (int control = toy; control <= output; ++control)
    {
        SCOPED_TRACE (controls[control].name);
        auto* area = window->labelAreas[(size_t) control];
        auto* label = window->labels[(size_t) control];

        // The label's place first: the label then shows its value, not the name it starts with.
        ASSERT_TRUE (moveTo (centreOf (area)));
        ASSERT_TRUE (shownLabelsBecome ({ control }));
        EXPECT_EQ (labelText (control), controls[control].defaultValueText);

        // Leaving in one move: the area, still under the pointer, sees it leave off the label.
        ASSERT_EQ (componentUnderMouse(), area);
        ASSERT_TRUE (moveTo (nothing));
        ASSERT_TRUE (shownLabelsBecome ({}));

        // Hovering the slider itself shows the same label with the same text.
        ASSERT_TRUE (moveTo (centreOf (window->sliders[(size_t) control])));
        ASSERT_TRUE (shownLabelsBecome ({ control }));
        EXPECT_EQ (labelText (control), controls[control].defaultValueText);

        ASSERT_TRUE (moveTo (nothing));
        ASSERT_TRUE (shownLabelsBecome ({}));

        // Once the pointer has moved onto the shown label, leaving the label hides it.
        ASSERT_TRUE (moveOntoShownLabel (control));
        // The nudge onto the label must not show any other label or hide this one.
        EXPECT_EQ (shownLabels(), std::set<int> { control });
        ASSERT_EQ (componentUnderMouse(), label);
        ASSERT_TRUE (moveTo (nothing));
        ASSERT_TRUE (shownLabelsBecome ({}));
    }
}

TEST_F (RealInput, DraggingASliderKeepsItsLabelWhileHeldAndReleasingOutsideHidesIt)
{
    // 40 pixels in, on Toy's slider, which starts at 0.00 %.
    ASSERT_TRUE (moveTo (sliderPoint (toy, 40)));
    ASSERT_TRUE (shownLabelsBecome ({ toy }));

    ASSERT_TRUE (press());
    // The press alone moves Toy above 0, so the drag starts from a known rise.
    ASSERT_TRUE (waitUntil ([this] { return parameterValue (window->processor, "param_toy") > 0.0f; }));
    const auto pressedValue = parameter (toy);

    ASSERT_TRUE (moveTo (sliderPoint (toy, 150)));
    // Moving right, to 150 pixels in, must raise the value further.
    ASSERT_TRUE (waitUntil ([&] { return parameterValue (window->processor, "param_toy") > pressedValue; }));
    EXPECT_EQ (shownLabels(), std::set<int> { toy });
    // The label uses the same format as the slider's value, with two decimals and " %".
    EXPECT_EQ (labelText (toy), onMessageThread ([this] { return juce::String (window->sliders[toy]->getValue(), 2) + " %"; }));

    // Off the slider, still held: the drag runs on to the end of the range and the label stays.
    ASSERT_TRUE (ran (moveArguments (nothing)));
    // Waits on the parameter reaching 100, the top of Toy's range, rather than on where the
    // framework sees the pointer.
    ASSERT_TRUE (waitUntil ([this] { return parameterValue (window->processor, "param_toy") == 100.0f; }));
    // Lets queued fake moves run first, so the label check cannot pass just because they have not
    // run yet.
    settle();
    EXPECT_EQ (shownLabels(), std::set<int> { toy });
    EXPECT_EQ (labelText (toy), "100.00 %");

    ASSERT_TRUE (release());
    ASSERT_TRUE (shownLabelsBecome ({}));
    EXPECT_EQ (parameter (toy), 100.0f);
}

TEST_F (RealInput, TypedValuesSetTheParameterAndTheLabelShowsTheValueAsLimited)
{
    // `parameterValue` is what the processor should hold after the typed `typed` is committed, and
    // `labelText` is what the label shows afterwards.
    struct Case { int control; const char* typed; float parameterValue; const char* labelText; };

    // The comments give the reading, then the limit: "3 KHZ" reads as 3, which the range raises to
    // 100 Hz.
    const Case cases[] {
        { filter, "2.5 kHz", 2500.0f, "2.5 kHz" },
        { filter, "3 KHZ",   100.0f,  "100 Hz" },     // case-sensitive unit: 3, limited to the range
        { toy,    "1 kHz",   100.0f,  "100.00 %" },   // kHz multiplies on any label: 1000, limited
        { input,  "6 dB",    6.0f,    "6.0 dB" },
        { input,  "nan",     0.0f,    "0.0 dB" },     // not a number reads as no number: 0
        { bit,    "NaN",     5.0f,    "5.00 %" },     // 0, limited to the range
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (controls[c.control].name) + " <- " + c.typed);
        const Watchdog watchdog ((juce::String ("typing ") + c.typed + " into " + controls[c.control].name).toStdString(),
                                 std::chrono::seconds (120));

        // Each case goes through open, type and Return; any failed step ends the whole test.
        ASSERT_TRUE (openEditor (c.control));
        ASSERT_TRUE (typeIntoEditor (c.control, c.typed));
        ASSERT_TRUE (pressKeyClosingEditor (c.control, "Return"));

        // Return commits the typed value to the parameter.
        EXPECT_NEAR (parameter (c.control), c.parameterValue, 0.01f);

        // The editor covered the label, so closing it hid the label; the pointer still rests on
        // the label's place, whose area shows it again with the value as the slider took it.
        ASSERT_TRUE (waitUntil ([&] { return window->labels[(size_t) c.control]->isVisible()
                                          && window->labels[(size_t) c.control]->getText() == c.labelText; }))
            << "label reads " << labelText (c.control) << ", shown: " << shownLabels().size();

        // Leaves with every label hidden, since the next case's `moveOntoShownLabel` needs only
        // its own label shown.
        ASSERT_TRUE (moveTo (nothing));
        ASSERT_TRUE (shownLabelsBecome ({}));
    }
}

TEST_F (RealInput, AnOpenLabelEditorStaysWhereverThePointerGoesAndAClickElsewhereCommitsAndHidesIt)
{
    ASSERT_TRUE (openEditor (filter));

    // Background, the label's own slider and another slider: none may close the editor or show a
    // second label.
    for (auto elsewhere : { nothing, centreOf (window->sliders[filter]), centreOf (window->sliders[bit]) })
    {
        SCOPED_TRACE (elsewhere.toString());
        ASSERT_TRUE (moveTo (elsewhere));
        // Fake moves queued by the move run before the checks.
        settle();
        EXPECT_TRUE (isBeingEdited (filter));
        EXPECT_EQ (shownLabels(), std::set<int> { filter });
    }

    // Typing still reaches the editor although the pointer is elsewhere, because focus stayed with
    // it.
    ASSERT_TRUE (typeIntoEditor (filter, "440 Hz"));
    ASSERT_TRUE (moveTo (nothing));
    // A click on the background, not a key, commits 440 Hz and closes the editor.
    ASSERT_TRUE (ran ("click 1"));
    ASSERT_TRUE (waitUntil ([this] { return ! window->labels[filter]->isBeingEdited(); }));
    ASSERT_TRUE (shownLabelsBecome ({}));
    EXPECT_NEAR (parameter (filter), 440.0f, 0.01f);
}

TEST_F (RealInput, EscapeDiscardsTheTypedTextAndAPressOnTheSliderShowsTheHiddenLabel)
{
    ASSERT_TRUE (openEditor (toy));
    ASSERT_TRUE (typeIntoEditor (toy, "42"));

    // The open editor holds the label modal, so the slider now under the pointer sees no hover.
    ASSERT_TRUE (moveTo (centreOf (window->sliders[toy])));
    // Escape closes without committing, so Toy keeps its default 0 below.
    ASSERT_TRUE (pressKeyClosingEditor (toy, "Escape"));
    ASSERT_TRUE (shownLabelsBecome ({}));
    // Rechecked after `settle`, so that no queued fake move brings the label back.
    settle();
    EXPECT_EQ (shownLabels(), std::set<int> {});
    EXPECT_EQ (parameter (toy), 0.0f);

    // The pointer rests on the slider with the label hidden: pressing shows it.
    ASSERT_TRUE (press());
    // The press alone shows the label, with no hover before it.
    ASSERT_TRUE (shownLabelsBecome ({ toy }));
    ASSERT_TRUE (waitUntil ([this] { return parameterValue (window->processor, "param_toy") > 0.0f; }));
    EXPECT_EQ (labelText (toy), onMessageThread ([this] { return juce::String (window->sliders[toy]->getValue(), 2) + " %"; }));

    // Released over the slider, the label stays.
    ASSERT_TRUE (release());
    settle();
    // After `settle`, the label must still be shown, since the pointer remains over the slider.
    EXPECT_EQ (shownLabels(), std::set<int> { toy });

    ASSERT_TRUE (moveTo (nothing));
    ASSERT_TRUE (shownLabelsBecome ({}));
}

TEST_F (RealInput, AShownLabelIsTheBackgroundUnderBlackAtAlpha178WithWhiteText)
{
    // The label's screen bounds, captured while it is hidden, give the plain background as the
    // reference.
    const auto labelArea = onMessageThread ([this] { return window->labels[filter]->getScreenBounds(); });

    const auto hidden = captureWhenPainted (*window, labelArea);
    ASSERT_TRUE (hidden.isValid()) << "the screen never showed the editor";

    ASSERT_TRUE (moveTo (centreOf (window->sliders[filter])));
    ASSERT_TRUE (shownLabelsBecome ({ filter }));
    const auto shown = captureWhenPainted (*window, labelArea);
    ASSERT_TRUE (shown.isValid()) << "the screen never showed the label";

    // Kept beside the test binary as evidence of what the label looked like on screen.
    juce::PNGImageFormat png;
    // Written to the working directory. The position reset and truncation keep a file left from an
    // earlier run from keeping old bytes, since a JUCE `FileOutputStream` opens an existing file
    // at its end.
    juce::FileOutputStream evidence (juce::File::getCurrentWorkingDirectory().getChildFile ("filter-label-on-screen.png"));

    if (evidence.openedOk())
    {
        evidence.setPosition (0);
        evidence.truncate();
        png.writeImageToStream (shown, evidence);
    }

    // Share of the background left under black at alpha 178: 1 − 178/255 ≈ 0.302. A channel of 200
    // should become about 60.4.
    const auto veil = 1.0f - 178.0f / 255.0f;
    // Pixel counts for the checks below: `veiled` background, `measurable` reference, loose and
    // full white text, and any pixel darker than the veil allows.
    int veiled = 0, measurable = 0, white = 0, fullWhite = 0, darkerThanVeil = 0;

    for (int y = 0; y < shown.getHeight(); ++y)
    {
        for (int x = 0; x < shown.getWidth(); ++x)
        {
            const auto before = hidden.getPixelAt (x, y), after = shown.getPixelAt (x, y);
            int matchingChannels = 0;

            for (auto [b, a] : { std::pair { before.getRed(), after.getRed() },
                                 std::pair { before.getGreen(), after.getGreen() },
                                 std::pair { before.getBlue(), after.getBlue() } })
            {
                const auto expected = b * veil;
                matchingChannels += std::abs (a - expected) <= 2.0f ? 1 : 0;
                // Any channel more than 2 below the veiled value counts, whether the cause is a
                // pixel darker than the veil or text.
                darkerThanVeil += a < expected - 2.0f ? 1 : 0;
            }

            // A pixel counts as veiled only if all three channels are within 2 of 0.302 times the
            // background.
            veiled += matchingChannels == 3 ? 1 : 0;
            // A background channel of 60 veils to about 18, which is bright enough to measure;
            // darker references would make the veil check meaningless.
            measurable += juce::jmax (before.getRed(), before.getGreen(), before.getBlue()) >= 60 ? 1 : 0;

            // Under the veil nothing is brighter than 78, so bright pixels are the text; the
            // small font is anti-aliased, so most of its pixels are white only in part.
            const auto darkest = juce::jmin (after.getRed(), after.getGreen(), after.getBlue());
            const auto brightest = juce::jmax (after.getRed(), after.getGreen(), after.getBlue());
            // A greyish pixel brighter than 150 cannot be veiled background, which reaches at most
            // 77.
            white += (darkest > 150 && brightest - darkest < 30) ? 1 : 0;
            fullWhite += darkest > 240 ? 1 : 0;
        }
    }

    const auto pixels = shown.getWidth() * shown.getHeight();
    // More than half the reference must be bright enough to measure, more than 70% must match the
    // veil, at least 40 pixels must be text, and at least one must be fully white.
    ASSERT_GT (measurable, pixels / 2) << "the background under the label is too dark to show the veil";
    EXPECT_EQ (darkerThanVeil, 0);
    EXPECT_GT (veiled, pixels * 7 / 10) << "most of the label is the darkened background";
    EXPECT_GE (white, 40) << "the text is white";
    EXPECT_GE (fullWhite, 1) << "the text reaches full white";
}
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Listing the tests only prints their names, so no X server or message loop is started.
    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    // The tests run on a worker thread while this thread runs the message loop. The result is
    // gtest's code, or 1 if Xvfb could not start.
    return runBesideMessageLoop ([] { return RUN_ALL_TESTS(); });
}
