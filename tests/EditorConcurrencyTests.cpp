#include "EditorTestAccess.h"
#include "ParameterIDs.h"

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

        // The queue may hand an update over a little later than it was posted when
        // the machine is busy, so keep taking messages in for a while.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        do
        {
            dispatchPendingMessages();
            std::this_thread::yield();
        }
        while (counter.changes == 0 && juce::Time::getMillisecondCounter() < deadline);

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

// Some hosts build the editor on a thread that the plug-in's framework doesn't
// take for its message thread; the attachments then hand the sliders their
// parameters' values later, through the message thread. Opening, showing and
// closing an editor, on either thread, must change no parameter.
TEST (EditorConcurrency, BuildingTheEditorOnAnyThreadChangesNoParameter)
{
    // Away from both the defaults and a new slider's 0.
    const Settings settings { 37.5f, 42.1f, 777.0f, -7.3f, 61.2f, 5.5f };

    for (const bool onMessageThread : { true, false })
    {
        SCOPED_TRACE (onMessageThread ? "built on the message thread" : "built on another thread");

        QhTrindleAudioProcessor processor;
        apply (processor, settings);
        float values[6];

        for (size_t i = 0; i < 6; ++i)
            values[i] = parameterValue (processor, allParameterIDs[i]);

        std::unique_ptr<juce::AudioProcessorEditor> editor;

        if (onMessageThread)
        {
            editor.reset (processor.createEditorIfNeeded());
        }
        else
        {
            std::atomic<bool> built { false };

            std::thread builder ([&]
            {
                const juce::MessageManagerLock lock;
                editor.reset (processor.createEditorIfNeeded());
                built = true;
            });

            // The lock is granted through the message thread, which goes on dispatching.
            while (! built)
                if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
                    std::this_thread::yield();

            builder.join();
        }

        ASSERT_NE (editor, nullptr);
        dispatchPendingMessages();

        auto controls = EditorAccess::controls (dynamic_cast<QhTrindleAudioProcessorEditor&> (*editor));

        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ (parameterValue (processor, allParameterIDs[i]), values[i]) << allParameterIDs[i];
            EXPECT_EQ ((float) controls[i].slider.getValue(), values[i]) << allParameterIDs[i];

            // Shown, each label carries its control's current value.
            EditorAccess::showLabel (dynamic_cast<QhTrindleAudioProcessorEditor&> (*editor), &controls[i].label);
        }

        const char* texts[] { "37.50 %", "42.10 %", "777 Hz", "-7.3 dB", "61.20 %", "5.5 dB" };

        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ (controls[i].label.getText(), texts[i]) << allParameterIDs[i];

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        dispatchPendingMessages();

        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ (parameterValue (processor, allParameterIDs[i]), values[i]) << allParameterIDs[i];
    }
}
