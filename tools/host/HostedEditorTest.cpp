// The plug-in's editor in real windows of our host, on a real (virtual) X
// display: what it draws where, host resizes, repeated opening and closing,
// two editors at once, and an open editor while audio runs and the host
// automates parameters. The screenshots are kept as CI artefacts in
// <build>/tools/artefacts.
#include "EditorWindow.h"
#include "HostedTolvek.h"
#include "X11Screen.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#if __has_include(<valgrind/valgrind.h>)
 #include <valgrind/valgrind.h>
#else
 #define RUNNING_ON_VALGRIND 0
#endif

#ifndef TOLVEK_ARTEFACT_DIR
 #define TOLVEK_ARTEFACT_DIR "artefacts"
#endif

namespace
{
// Palette of the editor, and the emblem's gold.
constexpr juce::uint32 well = 0xff0b0d10;
constexpr juce::uint32 background = 0xff13161b;
constexpr juce::uint32 panel = 0xff1e232a;
constexpr juce::uint32 text = 0xffe8ecf1;
constexpr juce::uint32 orange = 0xffff7a33;
constexpr juce::uint32 gold = 0xffd7b579;

constexpr int designWidth = 900;
constexpr int designHeight = 640;

// Screen positions: side by side, and away from the pointer, which stays in
// the screen's bottom right corner so no control shows a hover state.
const juce::Point<int> firstPlace { 0, 0 };
const juce::Point<int> secondPlace { 920, 0 };

juce::File artefact (const juce::String& name)
{
    return juce::File (TOLVEK_ARTEFACT_DIR).getChildFile (name);
}

// A point of the 900 x 640 design space, read from a capture of the editor at
// any size: the content is the design scaled by width / 900.
juce::Colour designPixel (const juce::Image& capture, int x, int y)
{
    const double scale = capture.getWidth() / static_cast<double> (designWidth);
    return capture.getPixelAt (static_cast<int> ((x + 0.5) * scale), static_cast<int> ((y + 0.5) * scale));
}

testing::AssertionResult near (juce::Colour actual, juce::uint32 expected, int tolerance = 3)
{
    const juce::Colour wanted (expected);
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (close (actual.getRed(), wanted.getRed()) && close (actual.getGreen(), wanted.getGreen())
        && close (actual.getBlue(), wanted.getBlue()))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "0x" << actual.toDisplayString (false) << " instead of 0x"
                                       << wanted.toDisplayString (false);
}

// Pixels of a design rectangle within `tolerance` of a colour.
int countNear (const juce::Image& capture, juce::Rectangle<int> designArea, juce::uint32 colour, int tolerance)
{
    const double scale = capture.getWidth() / static_cast<double> (designWidth);
    const auto area = designArea.toDouble() * scale;
    int count = 0;

    for (int y = static_cast<int> (area.getY()); y < static_cast<int> (area.getBottom()); ++y)
        for (int x = static_cast<int> (area.getX()); x < static_cast<int> (area.getRight()); ++x)
            if (near (capture.getPixelAt (x, y), colour, tolerance))
                ++count;

    return count;
}

struct Probe
{
    const char* what;
    int x, y;  // design pixels
    juce::uint32 colour;
};

// Places whose colour the layout fixes for a freshly opened editor with no
// audio: a blank, black or misplaced window fails most of them.
constexpr Probe idleProbes[] = {
    { "content background in the free slot of the bottom row", 282, 616, well },
    { "content background between routing and blend", 444, 27, well },
    { "hidden limiter warning", 388, 606, well },
    { "display frame", 18, 215, background },
    { "transfer curve well", 36, 110, well },
    { "gain-reduction history well", 500, 250, well },
    { "meter column frame", 681, 336, background },
    { "empty IN meter bar", 729, 320, well },
    { "selected SCALE 24 box", 777, 543, text },
    { "unselected SCALE 12 box", 745, 543, panel },
    { "module A selector, on", 20, 77, orange },
    { "module B selector, off", 68, 77, panel },
};

void expectIdleEditor (const juce::Image& capture)
{
    for (const auto& probe : idleProbes)
        EXPECT_TRUE (near (designPixel (capture, probe.x, probe.y), probe.colour))
            << probe.what << " at (" << probe.x << ", " << probe.y << ") of a " << capture.getWidth() << " px wide capture";

    const double area = std::pow (capture.getWidth() / static_cast<double> (designWidth), 2.0);
    EXPECT_GE (countNear (capture, { 50, 12, 112, 30 }, text, 12), static_cast<int> (40 * area)) << "the title TOLVEK";
    EXPECT_GE (countNear (capture, { 12, 12, 30, 30 }, gold, 12), static_cast<int> (60 * area)) << "the emblem";
}

// The limiter-ceiling warning label: red (pulsing alpha) over the background.
testing::AssertionResult warningShown (const juce::Image& capture)
{
    const auto c = designPixel (capture, 388, 606);

    if (c.getRed() >= 120 && c.getRed() >= 2 * c.getGreen() && c.getRed() >= 2 * c.getBlue())
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "warning label pixel is 0x" << c.toDisplayString (false);
}

// What an editor that closes badly leaves behind in the process and on the
// X server.
struct Footprint
{
    int windows = 0;
    int files = 0;
    int threads = 0;
    long residentKiB = 0;
};

int entriesIn (const char* folder)
{
    return juce::File (folder).getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");
}

Footprint measure()
{
    Footprint f;
    f.windows = X11Screen::countWindows();
    f.files = entriesIn ("/proc/self/fd");
    f.threads = entriesIn ("/proc/self/task");

    const auto statm = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), false);
    f.residentKiB = statm[1].getLargeIntValue() * sysconf (_SC_PAGESIZE) / 1024;
    return f;
}

// Runs a -6 dBFS sine through an instance on a thread of its own, in
// host-sized blocks and about twice as fast as real time, until stopped.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& instanceToRun)
        : instance (instanceToRun), thread ([this] { run(); })
    {
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };  // every output sample so far

private:
    void run()
    {
        const auto sine = Signals::sine (2, HostedTolvek::blockSize * 94, 0.5f, 1000.0, HostedTolvek::sampleRate);
        juce::AudioBuffer<float> block (2, HostedTolvek::blockSize);

        for (int start = 0; running.load(); start = (start + HostedTolvek::blockSize) % sine.getNumSamples())
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, sine, c, start, HostedTolvek::blockSize);

            const auto out = HostedTolvek::process (instance, block);

            for (int c = 0; c < out.getNumChannels(); ++c)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    if (! std::isfinite (out.getSample (c, i)))
                        finite = false;

            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    juce::AudioPluginInstance& instance;
    std::atomic<bool> running { true };
    std::thread thread;  // last: starts once everything above exists
};

class HostedEditor : public testing::Test
{
protected:
    void SetUp() override
    {
        // Far from every window the tests open.
        X11Screen::movePointer ({ 1919, 1279 });
    }
};

TEST_F (HostedEditor, DrawsItsLayoutAtScaleOneAndOneAndAHalf)
{
    struct Case
    {
        int width, height;
        const char* file;
    };

    const Case cases[] = {
        { 900, 640, "editor-1.0x.png" },
        { 1350, 960, "editor-1.5x.png" },
    };

    auto instance = HostedTolvek::create();
    EditorWindow window (*instance, firstPlace);
    EXPECT_EQ (window.editor().getWidth(), designWidth) << "a fresh instance opens at its design size";
    EXPECT_EQ (window.editor().getHeight(), designHeight);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        window.resize (c.width, c.height);
        EXPECT_EQ (window.editor().getWidth(), c.width);
        EXPECT_EQ (window.editor().getHeight(), c.height);

        const auto capture = window.captureSettled();
        EXPECT_TRUE (X11Screen::savePng (capture, artefact (c.file)));
        ASSERT_EQ (capture.getWidth(), c.width);
        ASSERT_EQ (capture.getHeight(), c.height);

        expectIdleEditor (capture);
    }
}

TEST_F (HostedEditor, HostResizesKeepTheAspectRatioWithinTheLimits)
{
    struct Case
    {
        int requestedWidth, requestedHeight;
        int minimumWidth, maximumWidth;
    };

    // The window keeps 900:640 and stays within 0.75 and 2 times that size.
    const Case cases[] = {
        { 1200, 700, 675, 1800 },
        { 300, 200, 675, 675 },
        { 4000, 3000, 1800, 1800 },
        { 1125, 800, 1125, 1125 },
    };

    auto instance = HostedTolvek::create();
    EditorWindow window (*instance, firstPlace);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.requestedWidth) + " x " + juce::String (c.requestedHeight));
        window.resize (c.requestedWidth, c.requestedHeight);

        const auto w = window.editor().getWidth();
        const auto h = window.editor().getHeight();
        EXPECT_GE (w, c.minimumWidth);
        EXPECT_LE (w, c.maximumWidth);
        EXPECT_NEAR (w / static_cast<double> (h), 900.0 / 640.0, 0.005);
        EXPECT_GE (h, 480);
        EXPECT_LE (h, 1280);
    }
}

TEST_F (HostedEditor, AReloadedSessionReopensTheEditorAtItsLastSize)
{
    juce::MemoryBlock session;

    {
        auto first = HostedTolvek::create();
        EditorWindow window (*first, firstPlace);
        window.resize (1350, 960);
        first->getStateInformation (session);
    }

    auto reloaded = HostedTolvek::create();
    reloaded->setStateInformation (session.getData(), static_cast<int> (session.getSize()));

    EditorWindow window (*reloaded, firstPlace);
    EXPECT_EQ (window.editor().getWidth(), 1350);
    EXPECT_EQ (window.editor().getHeight(), 960);
    expectIdleEditor (window.captureSettled());
}

TEST_F (HostedEditor, TwoInstancesShowTheirOwnEditorsAtOnce)
{
    auto plain = HostedTolvek::create();
    auto warned = HostedTolvek::create();

    // A LIMITER in PARALLEL: only this instance's editor shows the warning.
    HostedTolvek::set (*warned, "A Mode", HostedTolvek::choice (6, 7));
    HostedTolvek::set (*warned, "Routing", HostedTolvek::choice (2, 3));

    EditorWindow left (*plain, firstPlace);
    EditorWindow right (*warned, secondPlace);

    const auto plainCapture = left.captureSettled();
    const auto warnedCapture = right.captureSettled (1000);  // the warning pulses: never settles
    EXPECT_TRUE (X11Screen::savePng (plainCapture, artefact ("two-editors-left.png")));
    EXPECT_TRUE (X11Screen::savePng (warnedCapture, artefact ("two-editors-right.png")));

    expectIdleEditor (plainCapture);
    EXPECT_FALSE (warningShown (plainCapture));
    EXPECT_TRUE (warningShown (warnedCapture));
}

TEST_F (HostedEditor, OpeningAndClosingRepeatedlyLeavesNothingBehind)
{
    auto a = HostedTolvek::create();
    auto b = HostedTolvek::create();

    // One cycle: A opens, B opens beside it, A closes while B is open, then
    // B closes; every other cycle the editors are resized while open.
    const auto cycle = [&] (bool resize)
    {
        auto first = std::make_unique<EditorWindow> (*a, firstPlace);
        HostedTolvek::pumpMessages (70);  // a couple of timer ticks
        auto second = std::make_unique<EditorWindow> (*b, secondPlace);

        if (resize)
            first->resize (675, 480);

        HostedTolvek::pumpMessages (70);
        first.reset();
        HostedTolvek::pumpMessages (40);
        second.reset();
        HostedTolvek::pumpMessages (40);
    };

    // The first editors load fonts and start the framework's shared services.
    for (int i = 0; i < 3; ++i)
        cycle (i % 2 == 1);

    HostedTolvek::pumpMessages (200);
    const auto before = measure();

    constexpr int cycles = 20;

    for (int i = 0; i < cycles; ++i)
        cycle (i % 2 == 1);

    HostedTolvek::pumpMessages (200);
    const auto after = measure();

    EXPECT_EQ (after.windows, before.windows) << "X windows left on the server";
    EXPECT_EQ (after.files, before.files) << "open file descriptors";
    EXPECT_EQ (after.threads, before.threads);
    // An editor's own backing image alone is 2.3 MB: leaking editors grows by
    // far more than this over 40 of them. Valgrind holds freed memory back
    // (and checks leaks itself), so the size means nothing under it.
    if (! RUNNING_ON_VALGRIND)
    {
        EXPECT_LT (after.residentKiB - before.residentKiB, 8 * 1024)
            << "resident memory grew from " << before.residentKiB << " KiB to " << after.residentKiB << " KiB";
    }

    // Both instances still work after all that.
    const auto output = HostedTolvek::process (*a, Signals::sine (2, 4096, 0.5f, 1000.0, HostedTolvek::sampleRate));
    EXPECT_GT (Signals::peak (output, 0, 0, output.getNumSamples()), 0.1f);

    EditorWindow last (*b, firstPlace);
    expectIdleEditor (last.captureSettled());
}

// Real key events from the X server, as a keyboard sends them (X11 reports
// Ctrl+Z with the letter in lower case): one undo step, no more.
TEST_F (HostedEditor, CtrlZOnTheKeyboardUndoesOneStep)
{
    auto instance = HostedTolvek::create();
    EditorWindow window (*instance, firstPlace);
    (void) window.captureSettled();

    auto& threshold = HostedTolvek::parameter (*instance, "A Digital Threshold");
    const auto backgroundPoint = window.screenArea().getPosition() + juce::Point<int> { 282, 616 };

    // A press on the editor's background closes the running undo step (and
    // gives the editor the keyboard focus); the host then moves the knob, and
    // asking for the state makes the plug-in record the change at once.
    const auto step = [&] (float value)
    {
        X11Screen::click (backgroundPoint);
        HostedTolvek::pumpMessages (150);
        HostedTolvek::set (*instance, "A Digital Threshold", value);
        HostedTolvek::pumpMessages (200);
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        return threshold.getValue();
    };

    const float afterFirstStep = step (0.25f);
    const float afterSecondStep = step (0.75f);
    ASSERT_GT (afterSecondStep, afterFirstStep + 0.4f);

    X11Screen::pressKeys ({ "Control_L", "z" });

    for (int waited = 0; waited < 3000 && threshold.getValue() == afterSecondStep; waited += 50)
        HostedTolvek::pumpMessages (50);

    HostedTolvek::pumpMessages (200);  // time for a second step back, if the key did two
    EXPECT_FLOAT_EQ (threshold.getValue(), afterFirstStep);
}

TEST_F (HostedEditor, FollowsAudioAndAutomationWhileTheAudioThreadRuns)
{
    auto instance = HostedTolvek::createPrepared();

    AudioThread audio (*instance);

    struct Step
    {
        const char* parameter;
        float value;
    };

    // Every character for both modules, every routing, bypass on and off,
    // thresholds and the blend: the panel rebuilds and the views follow.
    std::vector<Step> automation;

    for (int mode = 0; mode < 7; ++mode)
    {
        automation.push_back ({ "A Mode", HostedTolvek::choice (mode, 7) });
        automation.push_back ({ "B Mode", HostedTolvek::choice (6 - mode, 7) });
        automation.push_back ({ "Routing", HostedTolvek::choice (mode % 3, 3) });
        automation.push_back ({ "A Digital Threshold", static_cast<float> (mode) / 6.0f });
        automation.push_back ({ "Parallel Blend", static_cast<float> (6 - mode) / 6.0f });
        automation.push_back ({ "Bypass", mode == 3 ? 1.0f : 0.0f });
    }

    // Lets the editor's timer run until the audio thread has processed
    // `count` more blocks (however slow the machine), or two seconds pass.
    const auto runWhileAudioProcesses = [&] (int count)
    {
        const int target = audio.blocks.load() + count;

        for (int waited = 0; waited < 2000 && audio.blocks.load() < target; waited += 10)
            HostedTolvek::pumpMessages (10);
    };

    {
        auto window = std::make_unique<EditorWindow> (*instance, firstPlace);
        int step = 0;

        for (const auto& s : automation)
        {
            HostedTolvek::set (*instance, s.parameter, s.value);
            runWhileAudioProcesses (4);

            // Closing and reopening, and resizing, in the middle of it all.
            if (++step % 12 == 0)
            {
                window.reset();
                HostedTolvek::pumpMessages (40);
                window = std::make_unique<EditorWindow> (*instance, firstPlace);
            }
            else if (step % 12 == 6)
            {
                window->resize (step % 24 == 6 ? 1350 : 900, step % 24 == 6 ? 960 : 640);
            }
        }

        window->resize (900, 640);

        // The end state: a LIMITER in PARALLEL, processing.
        HostedTolvek::set (*instance, "Bypass", 0.0f);
        HostedTolvek::set (*instance, "A Mode", HostedTolvek::choice (6, 7));
        HostedTolvek::set (*instance, "Routing", HostedTolvek::choice (2, 3));
        runWhileAudioProcesses (40);

        const auto capture = window->capture();
        EXPECT_TRUE (X11Screen::savePng (capture, artefact ("editor-with-audio.png")));

        EXPECT_TRUE (warningShown (capture));
        EXPECT_FALSE (near (designPixel (capture, 729, 320), well)) << "the IN bar, filled up to -6 dB, covers its middle (-13.5 dB)";
        EXPECT_TRUE (near (designPixel (capture, 282, 616), well));
        EXPECT_TRUE (near (designPixel (capture, 20, 77), orange));
    }

    audio.stop();
    EXPECT_GE (audio.blocks.load(), 4 * static_cast<int> (automation.size()) + 40);
    EXPECT_TRUE (audio.finite.load());
}
} // namespace
