// A host saving the state on a worker thread, as hosts' autosave does, while
// the message thread loads presets, runs Init, switches A/B, restores host
// state and resizes the editor. Built with AddressSanitizer in the fuzz tree:
// a write to the state tree that a save's copy does not exclude frees what
// the copy is reading, and the sanitizer ends the run with a report. Every
// round makes a fixed number of writes; given a round's name, only that round
// runs.
#include "FuzzSupport.h"

#include "processor/StateFormat.h"

#include <atomic>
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

void round (const char* name, int writes, const std::function<void (int)>& write)
{
    if (onlyRound.isNotEmpty() && onlyRound != name)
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
