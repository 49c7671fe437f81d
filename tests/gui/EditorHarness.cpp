#include "EditorHarness.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TrindleGui
{
//==============================================================================
PrivateXServer::PrivateXServer()
{
    int displayPipe[2];

    if (pipe (displayPipe) != 0)
        return;

    pid = fork();

    if (pid == 0)
    {
        // The server must not outlive a test process that crashes.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        close (displayPipe[0]);

        if (auto devNull = open ("/dev/null", O_WRONLY); devNull >= 0)
        {
            dup2 (devNull, STDOUT_FILENO);
            dup2 (devNull, STDERR_FILENO);
        }

        const auto fd = std::to_string (displayPipe[1]);
        execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                "-nolisten", "tcp", "-noreset", static_cast<char*> (nullptr));
        _exit (127);
    }

    close (displayPipe[1]);

    // Xvfb writes the display number it picked, then a newline, once it accepts clients.
    std::string number;
    pollfd reader { displayPipe[0], POLLIN, 0 };

    while (pid > 0 && poll (&reader, 1, 30000) > 0)
    {
        char c = 0;

        if (read (displayPipe[0], &c, 1) != 1 || c == '\n')
            break;

        number += c;
    }

    close (displayPipe[0]);

    if (! number.empty())
    {
        displayName = ":" + juce::String (number);
        setenv ("DISPLAY", displayName.toRawUTF8(), 1);

        // A window manager would have created these; the framework uses them on every new
        // window without checking, and a bare server refuses an atom that does not exist.
        if (auto* display = XOpenDisplay (displayName.toRawUTF8()))
        {
            for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_STATE", "WM_CHANGE_STATE",
                                "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE" })
                XInternAtom (display, name, False);

            XCloseDisplay (display);
        }
    }
}

PrivateXServer::~PrivateXServer()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
    }
}

int runBesideMessageLoop (const std::function<int()>& body)
{
    PrivateXServer server;

    if (! server.isRunning())
    {
        std::fprintf (stderr, "Could not start Xvfb\n");
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    int result = 1;

    std::thread worker ([&]
    {
        result = body();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });

    juce::MessageManager::getInstance()->runDispatchLoop();
    worker.join();
    return result;
}

//==============================================================================
namespace
{
// The editor's X window, while one is open.
std::atomic<unsigned long> wakeTarget { 0 };

// The framework waits for its X connection to become readable before it handles events,
// but its painting reads the connection too (for the shared-memory completion events), and
// so can pull a pointer event into Xlib's queue where nothing looks at it until the next
// event arrives. A user's next pointer move is that event; a test has none, so it sends the
// window an empty client message, which the framework reads and ignores.
void wakeEventLoop()
{
    static std::mutex lock;
    static Display* display = nullptr;
    const std::scoped_lock scoped (lock);

    if (display == nullptr)
        display = XOpenDisplay (nullptr);

    const auto window = wakeTarget.load();

    if (display == nullptr || window == 0)
        return;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "TRINDLE_TEST_WAKE", False);
    event.xclient.format = 32;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
}
}

bool waitUntil (const std::function<bool()>& condition, double timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now()
                        + std::chrono::milliseconds (juce::roundToInt (timeoutSeconds * 1000.0));

    for (;;)
    {
        if (onMessageThread (condition))
            return true;

        if (std::chrono::steady_clock::now() > deadline)
            return false;

        wakeEventLoop();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

void settle()
{
    // Each round trip runs what the previous one queued; a fake move can queue another.
    for (int i = 0; i < 4; ++i)
        onMessageThread ([] {});
}

int xdotool (const juce::String& arguments)
{
    const auto status = std::system (("xdotool " + arguments).toRawUTF8());
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

juce::Image captureScreen (juce::Rectangle<int> area)
{
    juce::TemporaryFile file (".png");
    const auto command = "import -silent -window root -crop "
                       + juce::String (area.getWidth()) + "x" + juce::String (area.getHeight())
                       + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY())
                       + " +repage png:" + file.getFile().getFullPathName().quoted();

    if (std::system (command.toRawUTF8()) != 0)
        return {};

    auto image = juce::ImageFileFormat::loadFrom (file.getFile());
    return image.getBounds() == area.withZeroOrigin() ? image : juce::Image();
}

double fractionOfMatchingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (! a.isValid() || a.getBounds() != b.getBounds())
        return 0.0;

    int matching = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

            if (std::abs (p.getRed() - q.getRed()) <= tolerance
                && std::abs (p.getGreen() - q.getGreen()) <= tolerance
                && std::abs (p.getBlue() - q.getBlue()) <= tolerance)
                ++matching;
        }
    }

    return matching / static_cast<double> (a.getWidth() * a.getHeight());
}

//==============================================================================
EditorWindow::EditorWindow (juce::Point<int> topLeft)
    : editor (processor.createEditorIfNeeded())
{
    // Sliders, labels and areas are told apart by type; their order among their own kind
    // is the order they were added in, since only labels are ever restacked.
    for (auto* child : editor->getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            sliders.push_back (slider);
        else if (auto* label = dynamic_cast<juce::Label*> (child))
            labels.push_back (label);
        else
            labelAreas.push_back (child);
    }

    editor->setTopLeftPosition (topLeft);
    editor->addToDesktop (0);   // no title bar or border: the window is exactly the editor
    editor->setVisible (true);
    wakeTarget = (unsigned long) (juce::pointer_sized_uint) editor->getWindowHandle();
}

EditorWindow::~EditorWindow()
{
    wakeTarget = 0;

    // The editor goes before its processor.
    editor.reset();
}

juce::Component* EditorWindow::componentUnderMouse()
{
    return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
}

bool EditorWindow::hasPointerAt (juce::Point<int> screenPoint) const
{
    auto* target = editor->getComponentAt (editor->getLocalPoint (nullptr, screenPoint));
    auto* current = componentUnderMouse();

    if (target == nullptr || current == nullptr)
        return false;

    if (current == target)
        return true;

    // A label shown from its area under a resting pointer lies in front of the area, but the
    // framework moves the pointer onto it only with the next pointer event.
    for (size_t i = 0; i < labels.size(); ++i)
        if (target == labels[i] && current == labelAreas[i])
            return true;

    return false;
}

juce::Image EditorWindow::renderOf (juce::Rectangle<int> screenArea) const
{
    return editor->createComponentSnapshot (editor->getLocalArea (nullptr, screenArea), true, 1.0f);
}

juce::Image captureWhenPainted (EditorWindow& window, juce::Rectangle<int> screenArea)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    do
    {
        auto rendered = onMessageThread ([&] { return window.renderOf (screenArea); });
        auto captured = captureScreen (screenArea);

        if (fractionOfMatchingPixels (captured, rendered, 2) == 1.0)
            return captured;

        wakeEventLoop();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    while (std::chrono::steady_clock::now() < deadline);

    return {};
}
}
