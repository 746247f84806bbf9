// The A/B comparison slots: copy, switch, what each keeps and what it does
// to the undo history, and how host restores and presets leave them alone.
#include "StateTestHelpers.h"

using namespace statetest;

TEST (SettingsSlot, CopyThenSwitchGivesTheCopiedSettingsAndSwitchingBackTheOldOnes)
{
    TolvekAudioProcessor processor;
    testhelpers::setPlain (processor, "dig_th", -30.0f);
    testhelpers::setPlain (processor, "bypass", 1.0f);

    // Copies the live settings, bypass among them, into slot B while A stays current.
    processor.copySettingsToOtherSlot();
    EXPECT_EQ (processor.currentSlot, 0);

    // Edits after the copy are A's alone.
    testhelpers::setPlain (processor, "dig_th", -12.0f);
    testhelpers::setPlain (processor, "routing", 2.0f);
    // Set after the copy, so B's stored tree lacks this property and switching to B removes it
    // from the live state.
    processor.parameters.state.setProperty (StateProperty::uiScale, 1.5, nullptr);

    processor.switchSettingsSlot (1);
    EXPECT_EQ (processor.currentSlot, 1);
    EXPECT_FLOAT_EQ (plain (processor, "dig_th"), -30.0f);
    // B holds routing at 0, its value at the time of the copy, not A's later 2.
    EXPECT_FLOAT_EQ (plain (processor, "routing"), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, "bypass"), 1.0f);
    EXPECT_FALSE (processor.parameters.state.hasProperty (StateProperty::uiScale));

    // B's edits, then back to A as it was at the switch: excluded parameters
    // and UI properties included.
    testhelpers::setPlain (processor, "bypass", 0.0f);
    testhelpers::setPlain (processor, "b_mix", 25.0f);

    // Switching away from B stores B's edits, and A comes back as it was when left; b_mix is still
    // A's unedited 100.
    processor.switchSettingsSlot (0);
    EXPECT_EQ (processor.currentSlot, 0);
    EXPECT_FLOAT_EQ (plain (processor, "dig_th"), -12.0f);
    EXPECT_FLOAT_EQ (plain (processor, "routing"), 2.0f);
    EXPECT_FLOAT_EQ (plain (processor, "bypass"), 1.0f);
    EXPECT_FLOAT_EQ (plain (processor, "b_mix"), 100.0f);
    EXPECT_EQ (static_cast<double> (processor.parameters.state.getProperty (StateProperty::uiScale)), 1.5);

    // Back on B, its edits from before the previous switch return.
    processor.switchSettingsSlot (1);
    EXPECT_FLOAT_EQ (plain (processor, "bypass"), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, "b_mix"), 25.0f);
}

TEST (SettingsSlot, EditingTheLiveStateNeverChangesAStoredSlot)
{
    TolvekAudioProcessor processor;
    testhelpers::setPlain (processor, "dig_th", -30.0f);
    processor.copySettingsToOtherSlot();
    processor.switchSettingsSlot (1);
    // Both stored slots are captured as XML text and compared again after the live edits.
    const auto storedB = processor.getSettingsSlotCopy (1).toXmlString();
    const auto storedA = processor.getSettingsSlotCopy (0).toXmlString();

    testhelpers::setPlain (processor, "dig_th", -5.0f);
    processor.parameters.state.setProperty ("edited", true, nullptr);
    // The comparison runs only after the edits have reached the state tree.
    flushToTree (processor);

    EXPECT_EQ (processor.getSettingsSlotCopy (1).toXmlString(), storedB);
    EXPECT_EQ (processor.getSettingsSlotCopy (0).toXmlString(), storedA);
}

TEST (SettingsSlot, SwitchingToTheCurrentSlotChangesNothing)
{
    TolvekAudioProcessor processor;
    makeLived (processor);
    testhelpers::setPlain (processor, "dig_th", -7.0f);
    flushToTree (processor);
    const auto before = Snapshot::of (processor);
    // Undo history must already exist, so a switch that cleared it would be caught by
    // expectUnchanged.
    ASSERT_GT (before.undoSteps, 0);

    processor.switchSettingsSlot (processor.currentSlot);
    expectUnchanged (before, processor, "switch to the current slot");

    // Only A and B exist.
    for (const int index : { -1, 2 })
    {
        // Out-of-range indices are ignored entirely.
        processor.switchSettingsSlot (index);
        expectUnchanged (before, processor, "index " + std::to_string (index));
    }
}

TEST (SettingsSlot, FirstSwitchToANeverStoredSlotKeepsTheSettingsAndClearsTheHistory)
{
    TolvekAudioProcessor processor;
    userEdit (processor, "dig_th", -22.0f);
    userEdit (processor, "guard", 0.0f);
    processor.parameters.state.setProperty (StateProperty::presetName, "Live", nullptr);
    // The live parameter values and the state tree are captured to show that the switch changes
    // neither.
    const auto values = allPlainValues (processor);
    const auto tree = liveTreeText (processor);
    // Undo history exists and B is empty before the switch.
    ASSERT_TRUE (processor.undoManager.canUndo());
    ASSERT_FALSE (processor.getSettingsSlotCopy (1).isValid());

    processor.switchSettingsSlot (1);

    EXPECT_EQ (processor.currentSlot, 1);
    EXPECT_EQ (allPlainValues (processor), values);
    EXPECT_EQ (liveTreeText (processor), tree);
    // Even with nothing to load, the switch clears the undo history.
    EXPECT_FALSE (processor.undoManager.canUndo());

    // A was stored on the way; B is still empty until the next switch stores it.
    EXPECT_TRUE (processor.getSettingsSlotCopy (0).isValid());
    EXPECT_FALSE (processor.getSettingsSlotCopy (1).isValid());
}

TEST (SettingsSlot, HostRestoreWhileBIsCurrentKeepsBothSlots)
{
    TolvekAudioProcessor processor;
    testhelpers::setPlain (processor, "dig_th", -40.0f);
    processor.switchSettingsSlot (1);  // A stored with -40
    testhelpers::setPlain (processor, "dig_th", -20.0f);
    const auto storedA = processor.getSettingsSlotCopy (0).toXmlString();

    TolvekAudioProcessor project;
    testhelpers::setPlain (project, "dig_th", -3.0f);
    // The restore lands in the live state as B; stored A is untouched, and B stays unstored until
    // the next switch away.
    restoreChunk (processor, saveChunk (project));

    EXPECT_EQ (processor.currentSlot, 1);
    EXPECT_FLOAT_EQ (plain (processor, "dig_th"), -3.0f);
    EXPECT_EQ (processor.getSettingsSlotCopy (0).toXmlString(), storedA);
    EXPECT_FALSE (processor.getSettingsSlotCopy (1).isValid());

    // The project is edited as B; A brings back the settings from before the restore.
    processor.switchSettingsSlot (0);
    EXPECT_FLOAT_EQ (plain (processor, "dig_th"), -40.0f);
    // The switch to A stored the restored project as B, which this switch back brings in.
    processor.switchSettingsSlot (1);
    EXPECT_FLOAT_EQ (plain (processor, "dig_th"), -3.0f);
}

TEST (SettingsSlot, SwitchToAStoredSlotClearsTheHistoryAndCopyKeepsIt)
{
    TolvekAudioProcessor processor;
    // Switching to B and back stores both slots, so the final switch below goes to a stored slot.
    processor.switchSettingsSlot (1);
    processor.switchSettingsSlot (0);
    userEdit (processor, "dig_th", -9.0f);
    const int steps = undoSteps (processor);
    ASSERT_EQ (steps, 1);

    // Copying overwrites B with A's −9 but neither clears the single undo step nor moves off A.
    processor.copySettingsToOtherSlot();
    EXPECT_EQ (undoSteps (processor), steps);
    EXPECT_EQ (processor.currentSlot, 0);

    processor.switchSettingsSlot (1);
    EXPECT_EQ (undoSteps (processor), 0);
    EXPECT_FLOAT_EQ (plain (processor, "dig_th"), -9.0f);
}

TEST (SettingsSlot, PresetsInitAndHostSavesLeaveTheSlotsAlone)
{
    TemporaryFolder folder;
    const auto file = folder / "Slots.tpreset";

    TolvekAudioProcessor processor;
    testhelpers::setPlain (processor, "dig_th", -40.0f);
    // The switch to B stores A at −40; the switch back stores B at −20, and A then continues live
    // at −30.
    processor.switchSettingsSlot (1);
    testhelpers::setPlain (processor, "dig_th", -20.0f);
    processor.switchSettingsSlot (0);
    testhelpers::setPlain (processor, "dig_th", -30.0f);

    const auto slotA = processor.getSettingsSlotCopy (0).toXmlString();
    const auto slotB = processor.getSettingsSlotCopy (1).toXmlString();

    // The operations run in order on the same processor, so the preset load reads the file the
    // save just wrote, and both slots are checked after each one.
    const struct
    {
        const char* name;
        std::function<void()> operation;
    } operations[] = {
        { "preset save", [&] { EXPECT_TRUE (processor.savePreset (file)); } },
        { "preset load", [&] { EXPECT_TRUE (processor.loadPreset (file)); } },
        { "Init", [&] { processor.resetToDefaults(); } },
        { "host save", [&] { juce::ignoreUnused (saveChunk (processor)); } },
    };

    for (const auto& op : operations)
    {
        op.operation();
        EXPECT_EQ (processor.currentSlot, 0) << op.name;
        EXPECT_EQ (processor.getSettingsSlotCopy (0).toXmlString(), slotA) << op.name;
        EXPECT_EQ (processor.getSettingsSlotCopy (1).toXmlString(), slotB) << op.name;
    }
}
