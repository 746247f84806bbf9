// A host saving the state on a worker thread, as hosts' autosave does, while
// the message thread loads presets, runs Init, switches A/B, restores host
// state and resizes the editor; and a host restoring from a thread of its
// own while the message thread writes automated values into the tree. Built
// with ThreadSanitizer in a tree of its own: two threads touching the state
// tree or the undo history with nothing ordering them end the run with a
// report, whether or not they collided this time. Every round makes a fixed
// number of writes; given a round's name, only that round runs.
#include "FuzzSupport.h"

#include "processor/StateFormat.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace
{
using namespace fuzzsupport;

// Saves the state in a loop for as long as it lives.
class SavingThread
{
public:
    explicit SavingThread (TolvekAudioProcessor& p)
        : thread ([this, &p]
          {
              while (! stopped.load())
              {
                  juce::MemoryBlock chunk;
                  p.getStateInformation (chunk);
                  saves.fetch_add (1);
              }
          })
    {
        // The writes start only once saving has.
        while (saves.load() == 0)
            std::this_thread::yield();
    }

    ~SavingThread()
    {
        stopped.store (true);
        thread.join();
    }

    std::atomic<bool> stopped { false };
    std::atomic<int> saves { 0 };

private:
    std::thread thread;  // last: starts once the counters exist
};

// Empty, or the one round to run (the program's argument).
juce::String onlyRound;

bool runs (const char* round)
{
    return onlyRound.isEmpty() || onlyRound == round;
}

void round (const char* name, int writes, const std::function<void (int)>& write)
{
    if (! runs (name))
        return;

    int saves = 0;

    {
        SavingThread saver (processor());

        for (int i = 0; i < writes; ++i)
            write (i);

        saves = saver.saves.load();
    }

    std::printf ("%s: %d writes against %d saves\n", name, writes, saves);
    require (saves > 1, "the saving thread ran during the writes");
}

// Counts the parameter values the message thread writes into the tree.
struct MessageThreadWrites : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            count.fetch_add (1);
    }

    std::atomic<int> count { 0 };
};

// A host restoring from its UI thread before it has attached its run loop:
// on Linux the framework's message thread is then a thread of its own, whose
// parameter-state timer writes the host's automation into the tree, through
// the undo manager, while the restore replaces the tree and clears the undo
// history. The automation arrives as the VST3 wrapper hands it over in
// process(), and a host save runs beside it all.
void restoresBesideTheMessageThread (const char* name, int restores, const juce::MemoryBlock& chunkA,
                                     const juce::MemoryBlock& chunkB)
{
    if (! runs (name))
        return;

    auto& p = processor();
    MessageThreadWrites flushed;
    p.parameters.state.addListener (&flushed);
    std::atomic<bool> restoring { true };
    int saves = 0;

    {
        SavingThread saver (p);

        std::thread automation ([&]
        {
            const auto& all = p.getParameters();

            for (int i = 0; restoring.load(); ++i)
                for (auto* parameter : all)
                    parameter->setValueNotifyingHost (static_cast<float> (i % 64) / 63.0f);
        });

        std::thread host ([&]
        {
            for (int i = 0; i < restores; ++i)
            {
                const auto& chunk = i % 2 == 0 ? chunkA : chunkB;
                p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));

                // A host does other work between restores. Back to back,
                // the next restore's own steps soon order the last one, for
                // the sanitizer, before the timer's next flush (measured:
                // half the runs then missed an unguarded clear); in the
                // pauses the timer, every 20 ms while values change, meets
                // a restore at every phase.
                std::this_thread::sleep_for (std::chrono::milliseconds (1 + i % 23));
            }

            restoring.store (false);
        });

        while (restoring.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        host.join();
        automation.join();
        saves = saver.saves.load();
    }

    p.parameters.state.removeListener (&flushed);
    std::printf ("%s: %d restores against %d values written by the message thread and %d saves\n",
                 name, restores, flushed.count.load(), saves);
    require (flushed.count.load() > 0, "the message thread wrote automated values during the restores");
    require (saves > 1, "the saving thread ran during the restores");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 1)
        onlyRound = argv[1];

    auto& p = processor();

    const auto presetA = scratchFolder().getChildFile ("A.tpreset");
    const auto presetB = scratchFolder().getChildFile ("B.tpreset");
    require (p.savePreset (presetA), "preset A written");
    p.parameters.getParameter ("dig_th")->setValueNotifyingHost (0.25f);
    require (p.savePreset (presetB), "preset B written");

    const auto chunkA = saveChunk (p);
    p.setStateProperty (StateProperty::presetName, "Restored");
    const auto chunkB = saveChunk (p);

    round ("preset load", 4000, [&] (int i)
    {
        require (p.loadPreset (i % 2 == 0 ? presetA : presetB), "preset loads");
    });
    require (onlyRound.isNotEmpty() || p.getPresetName() == "B", "the last preset's name is in use");

    round ("Init after a preset load", 10000, [&] (int i)
    {
        if (i % 2 == 0)
            require (p.loadPreset (presetA), "preset loads");
        else
            p.resetToDefaults();
    });
    require (onlyRound.isNotEmpty() || p.getPresetName().isEmpty(), "Init clears the preset name");

    round ("A/B copy and switch", 4000, [&] (int i)
    {
        if (i % 8 == 0)
            p.copySettingsToOtherSlot();

        p.switchSettingsSlot (i % 2 == 0 ? 1 : 0);
    });

    round ("host restore", 4000, [&] (int i)
    {
        const auto& chunk = i % 2 == 0 ? chunkA : chunkB;
        p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    });
    require (onlyRound.isNotEmpty() || p.getPresetName() == "Restored", "the last restored chunk is in use");

    restoresBesideTheMessageThread ("host restore beside the message thread", 500, chunkA, chunkB);

    // The editor's properties are numbers, rewritten in place: only adding
    // one to a tree whose property storage is full (it grows in steps of
    // eight) moves memory a save could be reading. A restored state from a
    // later version, with properties this one does not know, fills it.
    for (int i = 1; i <= 6; ++i)
        p.setStateProperty (juce::Identifier ("later" + juce::String (i)), i);

    const auto laterChunk = saveChunk (p);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());

        round ("editor size and meter settings after a restore", 10000, [&] (int i)
        {
            if (i % 2 == 0)
            {
                p.setStateInformation (laterChunk.getData(), static_cast<int> (laterChunk.getSize()));
                return;
            }

            const int width = 900 + 9 * (i % 50);
            editor->setSize (width, width * 640 / 900);
            p.setStateProperty (StateProperty::lufsMode, i % 3);
            p.setStateProperty (StateProperty::meterRange, i % 4 == 1 ? 24 : 48);
        });
    }

    std::printf ("no state write met a save half done\n");
    return 0;
}
