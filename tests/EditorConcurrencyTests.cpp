#include "EditorTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace juce::detail
{
// The framework's own message pump; declared here since no header exposes it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
void dispatchPendingMessages()
{
    while (juce::detail::dispatchNextMessageOnSystemQueue (true)) {}
}

struct ChangeCounter final : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++changes; }
    int changes = 0;
};
}

// A host automating every parameter from its own thread while the message
// thread opens and closes editors: the attachments hand each change over to the
// message thread, and a deleted editor receives none.
TEST (EditorConcurrency, EditorsComeAndGoWhileAnotherThreadAutomates)
{
    QhTrindleAudioProcessor processor;
    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };

    std::thread automation ([&]
    {
        juce::Random random (1);

        while (! stop)
        {
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());

            ++rounds;
        }
    });

    for (int i = 0; i < 40; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& typed = dynamic_cast<QhTrindleAudioProcessorEditor&> (*editor);
        auto controls = EditorAccess::controls (typed);

        // Shown labels are reformatted on every change that arrives.
        controls[(size_t) (i % 6)].area.mouseEnter (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                                                      {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                                      &controls[0].area, &controls[0].area,
                                                                      {}, {}, {}, 1, false));
        ChangeCounter counter;
        controls[(size_t) (i % 6)].slider.addListener (&counter);

        // Wait for a whole round of automation made while this editor lives,
        // then take in what it queued.
        const auto roundAtStart = rounds.load();

        while (rounds.load() < roundAtStart + 2)
            std::this_thread::yield();

        dispatchPendingMessages();
        EXPECT_GT (counter.changes, 0);
        EXPECT_TRUE (controls[(size_t) (i % 6)].label.getText().containsAnyOf ("0123456789"));

        // Typed entry from the message thread races the automation too.
        controls[(size_t) ((i + 1) % 6)].label.setText ("50", juce::dontSendNotification);
        controls[(size_t) ((i + 1) % 6)].label.textWasEdited();

        controls[(size_t) (i % 6)].slider.removeListener (&counter);

        // Deleted with changes still queued for it, as the wrapper closes a view.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        dispatchPendingMessages();
    }

    stop = true;
    automation.join();
    dispatchPendingMessages();
}
