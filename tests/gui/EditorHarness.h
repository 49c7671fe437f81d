#pragma once

#include "PluginProcessor.h"

#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <vector>

// Puts the real editor in a real X window and drives it from outside the process, the way a
// user would: the pointer and keyboard through xdotool, the screen through ImageMagick's import.
namespace TrindleGui
{
//==============================================================================
/** An Xvfb of this process's own, so that no other window can cover the editor or move the
    pointer, whatever display the process was started under. Sets DISPLAY for JUCE and for
    every tool started afterwards.
*/
class PrivateXServer final
{
public:
    PrivateXServer();
    ~PrivateXServer();

    bool isRunning() const noexcept         { return pid > 0 && displayName.isNotEmpty(); }
    juce::String getDisplayName() const     { return displayName; }

private:
    int pid = -1;
    juce::String displayName;

    JUCE_DECLARE_NON_COPYABLE (PrivateXServer)
};

/** Starts the server and JUCE, runs body on a second thread while this thread runs the
    message loop, and returns body's result (or 1 if the server would not start).
*/
int runBesideMessageLoop (const std::function<int()>& body);

/** Runs fn on the message thread, waits for it and returns its result. Never call it from
    the message thread itself.
*/
template <typename Fn>
auto onMessageThread (Fn&& fn) -> std::invoke_result_t<Fn&>
{
    jassert (! juce::MessageManager::getInstance()->isThisTheMessageThread());

    std::packaged_task<std::invoke_result_t<Fn&>()> task (std::ref (fn));
    auto result = task.get_future();
    juce::MessageManager::callAsync ([&task] { task(); });
    return result.get();
}

/** Polls condition on the message thread until it holds; false if it never did within
    the deadline. The deadline only bounds a failure, it is never what a test waits for.
*/
bool waitUntil (const std::function<bool()>& condition, double timeoutSeconds = 20.0);

/** Lets the message thread run what the last input has queued (the framework's fake mouse
    moves after a component shows, hides or restacks).
*/
void settle();

/** Runs xdotool with the given arguments; returns its exit code. */
int xdotool (const juce::String& arguments);

/** What the X server shows in the given screen rectangle (empty image on failure). */
juce::Image captureScreen (juce::Rectangle<int> area);

/** Fraction of pixels whose red, green and blue each differ by at most tolerance. */
double fractionOfMatchingPixels (const juce::Image& a, const juce::Image& b, int tolerance);

//==============================================================================
/** A processor and its editor, put on the desktop as a borderless window. Create, use and
    destroy it on the message thread.
*/
class EditorWindow final
{
public:
    explicit EditorWindow (juce::Point<int> topLeft);
    ~EditorWindow();

    QhTrindleAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    // The controls' parts in the order the editor added them: Toy, Bit, Filter, Input, Mix, Output.
    std::vector<juce::Slider*> sliders;
    std::vector<juce::Label*> labels;
    std::vector<juce::Component*> labelAreas;

    /** The component the framework last saw the pointer over. */
    static juce::Component* componentUnderMouse();

    /** Whether the framework has handled the pointer arriving at this screen point: the
        component it thinks is under the mouse is the one the editor has there, or that
        label's area when the label has just been shown over it.
    */
    bool hasPointerAt (juce::Point<int> screenPoint) const;

    /** The editor's own rendering of a rectangle given in screen coordinates. */
    juce::Image renderOf (juce::Rectangle<int> screenArea) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorWindow)
};

/** Captures a screen rectangle once the screen shows what the editor renders there (the
    window may still be mapping or repainting); an empty image if it never does.
*/
juce::Image captureWhenPainted (EditorWindow& window, juce::Rectangle<int> screenArea);
}
