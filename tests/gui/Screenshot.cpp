// Saves what the screen shows of the editor, at rest with nothing hovered, as a PNG.

#include "EditorHarness.h"

using namespace TrindleGui;

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s output.png\n", argv[0]);
        return 2;
    }

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    return runBesideMessageLoop ([&]
    {
        // Keep the pointer off the window, or a value label would show.
        if (xdotool ("mousemove --sync 1000 750") != 0)
            return 1;

        auto window = onMessageThread ([] { return std::make_unique<EditorWindow> (juce::Point<int> { 100, 80 }); });
        const auto area = onMessageThread ([&] { return window->editor->getScreenBounds(); });
        const auto picture = captureWhenPainted (*window, area);
        onMessageThread ([&] { window.reset(); });

        if (! picture.isValid())
        {
            std::fprintf (stderr, "The screen never showed the editor\n");
            return 1;
        }

        target.deleteFile();
        juce::FileOutputStream out (target);
        juce::PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (picture, out))
        {
            std::fprintf (stderr, "Could not write %s\n", target.getFullPathName().toRawUTF8());
            return 1;
        }

        std::printf ("%s: %d x %d\n", target.getFullPathName().toRawUTF8(), picture.getWidth(), picture.getHeight());
        return 0;
    });
}
