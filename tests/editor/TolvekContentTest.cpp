/*
 * Tests the editor's main content component against a fresh processor at the 900 x 640 design
 * size. A table of rectangles pins every child's layout. Other cases check the start-up states,
 * the undo and redo shortcuts, that a mouse press anywhere closes the open undo transaction,
 * module selection, meter callbacks, stored meter properties, and the hints and language buttons.
 * A parameter edit reaches the undo history only when copyState writes it into the tree, so tests
 * that count undo actions flush after each change. Paint tests render the content off screen and
 * probe pixels against the palette; interaction tests click and drag through a HeadlessWindow.
 */
#include "editor/TolvekContent.h"
#include "editor/UserSettings.h"
#include "editor/look/Palette.h"
#include "PixelProbe.h"
#include "TolvekContentHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace
{
// A fresh processor and its content at the design size, as the editor makes it.
class TolvekContentTest : public testing::Test
{
protected:
    // The id must name a parameter of the processor's tree, because getParameter's result is
    // dereferenced without a check.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameters.getParameter (id); }

    // One complete user step: a new transaction, the change, then the
    // parameter state's periodic write into the tree (which records it).
    void changeAsOneStep (const juce::String& id, float normalised)
    {
        // Opening the transaction first keeps this change out of any earlier one, so one undo
        // later reverts exactly this step.
        processor.undoManager.beginNewTransaction();
        parameter (id).setValueNotifyingHost (normalised);
        // Without this write the undo manager records nothing; the parameter holds the new value
        // but the history stays empty.
        flushToUndoHistory();
    }

    // Forces now the write into the tree that the parameter state otherwise makes on its own
    // schedule, so the recorded action lands in whatever transaction is open.
    void flushToUndoHistory() { processor.parameters.copyState(); }

    // Takes a plain routing index and maps it to the parameter's 0..1 range. The tests use 0 as
    // single, 1 as series and 2 as parallel. It opens no transaction and does not flush, so it is
    // not an undo step.
    void setRouting (int routing)
    {
        auto& p = parameter ("routing");
        p.setValueNotifyingHost (p.convertTo0to1 ((float) routing));
    }

    // Declared before content so it is constructed first; content takes it in its constructor.
    TolvekAudioProcessor processor;
    TolvekContent content { processor };
};

//==============================================================================
struct LayoutCase
{
    // Label printed in failure messages.
    const char* element;
    // Reads the rectangle from the content under test, so each case sees the layout made in that
    // fixture's constructor.
    std::function<juce::Rectangle<int> (TolvekContent&)> bounds;
    // Absolute position in content coordinates.
    juce::Rectangle<int> expected;
};

// Makes gtest print each parameterised case by its element name instead of dumping the struct's
// bytes.
void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.element; }

class TolvekContentLayout : public TolvekContentTest,
                            public testing::WithParamInterface<LayoutCase> {};

TEST_P (TolvekContentLayout, EveryElementHasItsDesignRectangle)
{
    const auto& c = GetParam();
    // Every expected rectangle is absolute within the 900 x 640 design size, so each case first
    // confirms that size. The two mode choices share one rectangle because only the edited
    // module's choice is visible.
    EXPECT_EQ (content.getLocalBounds(), juce::Rectangle<int> (0, 0, 900, 640));
    EXPECT_EQ (c.bounds (content), c.expected) << c.element;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (DesignSpace, TolvekContentLayout, testing::Values (
    LayoutCase { "titleArea",         [] (TolvekContent& c) { return c.titleArea; },                     { 12, 12, 150, 30 } },
    LayoutCase { "titleButton",       [] (TolvekContent& c) { return c.titleButton.getBounds(); },       { 12, 12, 134, 30 } },
    LayoutCase { "routingChoice",     [] (TolvekContent& c) { return c.routingChoice.getBounds(); },     { 162, 12, 270, 30 } },
    LayoutCase { "blendArea",         [] (TolvekContent& c) { return c.blendArea; },                     { 456, 12, 190, 30 } },
    LayoutCase { "blendSlider",       [] (TolvekContent& c) { return c.blendSlider.getBounds(); },       { 476, 16, 150, 22 } },
    LayoutCase { "presetsButton",     [] (TolvekContent& c) { return c.presetsButton.getBounds(); },     { 660, 12, 140, 30 } },
    LayoutCase { "bypassButton",      [] (TolvekContent& c) { return c.bypassButton.getBounds(); },      { 808, 12, 80, 30 } },
    LayoutCase { "selectorA",         [] (TolvekContent& c) { return c.selectorA.getBounds(); },         { 12, 50, 44, 28 } },
    LayoutCase { "selectorB",         [] (TolvekContent& c) { return c.selectorB.getBounds(); },         { 60, 50, 44, 28 } },
    LayoutCase { "mode choice A",     [] (TolvekContent& c) { return c.modeChoices[0]->getBounds(); },   { 116, 50, 772, 28 } },
    LayoutCase { "mode choice B",     [] (TolvekContent& c) { return c.modeChoices[1]->getBounds(); },   { 116, 50, 772, 28 } },
    LayoutCase { "display",           [] (TolvekContent& c) { return c.display.getBounds(); },           { 12, 86, 656, 258 } },
    LayoutCase { "modeRowArea",       [] (TolvekContent& c) { return c.modeRowArea; },                   { 12, 370, 656, 100 } },
    LayoutCase { "commonRowArea",     [] (TolvekContent& c) { return c.commonRowArea; },                 { 12, 494, 656, 100 } },
    LayoutCase { "meters",            [] (TolvekContent& c) { return c.meters.getBounds(); },            { 676, 86, 212, 508 } },
    LayoutCase { "undoButton",        [] (TolvekContent& c) { return c.undoButton.getBounds(); },        { 12, 604, 46, 24 } },
    LayoutCase { "redoButton",        [] (TolvekContent& c) { return c.redoButton.getBounds(); },        { 62, 604, 46, 24 } },
    LayoutCase { "compareAButton",    [] (TolvekContent& c) { return c.compareAButton.getBounds(); },    { 124, 604, 30, 24 } },
    LayoutCase { "compareBButton",    [] (TolvekContent& c) { return c.compareBButton.getBounds(); },    { 158, 604, 30, 24 } },
    LayoutCase { "copyButton",        [] (TolvekContent& c) { return c.copyButton.getBounds(); },        { 192, 604, 48, 24 } },
    LayoutCase { "warningLabel",      [] (TolvekContent& c) { return c.warningLabel.getBounds(); },      { 314, 604, 148, 24 } },
    LayoutCase { "safetyButton",      [] (TolvekContent& c) { return c.safetyButton.getBounds(); },      { 468, 604, 92, 24 } },
    LayoutCase { "ditherCaptionArea", [] (TolvekContent& c) { return c.ditherCaptionArea; },             { 568, 604, 52, 24 } },
    LayoutCase { "ditherChoice",      [] (TolvekContent& c) { return c.ditherChoice.getBounds(); },      { 628, 604, 170, 24 } },
    LayoutCase { "languageButton",    [] (TolvekContent& c) { return c.languageButton.getBounds(); },    { 814, 604, 40, 24 } },
    LayoutCase { "hintsButton",       [] (TolvekContent& c) { return c.hintsButton.getBounds(); },       { 858, 604, 30, 24 } }));
// clang-format on

TEST_F (TolvekContentTest, NoChildCoversTheEmptySlotOfTheBottomRow)
{
    // The gap the table leaves between copyButton (ending at x 240) and warningLabel (starting at
    // x 314).
    const juce::Rectangle<int> emptySlot (256, 604, 52, 24);

    for (auto* child : content.getChildren())
    {
        // Hidden children may overlap the slot; only what can be seen or clicked is checked.
        if (child->isVisible())
        {
            EXPECT_FALSE (child->getBounds().intersects (emptySlot)) << child->getBounds().toString();
        }
    }
}

TEST_F (TolvekContentTest, StartsWithTheDocumentedVisibilityAndToggleStates)
{
    // Each listed component must be visible right after construction; the message prints its
    // bounds to tell failures apart.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &content.routingChoice, &content.ditherChoice, &content.display, &content.meters, &content.timingView,
             &content.blendSlider, &content.presetsButton, &content.bypassButton, &content.safetyButton,
             &content.selectorA, &content.selectorB, &content.undoButton, &content.redoButton, &content.compareAButton,
             &content.compareBButton, &content.copyButton, &content.languageButton, &content.hintsButton,
             &content.titleButton })
        EXPECT_TRUE (c->isVisible()) << c->getBounds().toString();

    // The warning starts hidden. Only module A's mode choice shows, since editedModule starts at
    // 0.
    EXPECT_FALSE (content.warningLabel.isVisible());
    EXPECT_FALSE (content.modeChoices[1]->isVisible());
    EXPECT_TRUE (content.modeChoices[0]->isVisible());  // shown by the first layout

    EXPECT_TRUE (content.selectorA.getToggleState());
    EXPECT_FALSE (content.selectorB.getToggleState());
    EXPECT_EQ (content.editedModule, 0);
    EXPECT_FALSE (content.bypassButton.getToggleState());
    EXPECT_TRUE (content.safetyButton.getToggleState());  // "guard" is on by default
    // Hints come from persistent user settings rather than a fixed default, so both the button and
    // the tooltip window must follow whatever areHintsShown reports.
    EXPECT_EQ (content.hintsButton.getToggleState(), areHintsShown());
    EXPECT_EQ (content.tooltipWindow != nullptr, areHintsShown());
    // The emblem is created with the content; the paint tests later reset it to check drawing
    // without it.
    EXPECT_NE (content.logo, nullptr);

    // Opening the editor is no edit.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (TolvekContentTest, BypassAndSafetyButtonsToggleTheirParameters)
{
    // triggerClick delivers the click through the message loop, so the dispatch loop must run
    // before the parameters change.
    content.bypassButton.triggerClick();
    content.safetyButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // Raw values above 0.5 read as on. Guard starts on, so one click turns it off while bypass
    // turns on.
    EXPECT_TRUE (processor.parameters.getRawParameterValue ("bypass")->load() > 0.5f);
    EXPECT_FALSE (processor.parameters.getRawParameterValue ("guard")->load() > 0.5f);
}

//==============================================================================
enum class Effect { undo, redo, none };

struct KeyCase
{
    // Label printed in failure messages.
    const char* what;
    juce::KeyPress key;
    // Whether keyPressed should return true.
    bool consumed;
    // Which history move the key should cause.
    Effect effect;
};

void PrintTo (const KeyCase& c, std::ostream* os) { *os << c.what; }

class TolvekContentKeys : public TolvekContentTest,
                          public testing::WithParamInterface<KeyCase> {};

TEST_P (TolvekContentKeys, UndoAndRedoShortcuts)
{
    const auto& c = GetParam();

    // History: blend 50 -> 20 -> 80, then one undo: 20 now, 80 redoable.
    changeAsOneStep ("blend", 0.2f);
    changeAsOneStep ("blend", 0.8f);
    // After this undo the history has one step to undo (back to 50) and one to redo (to 80).
    processor.undoManager.undo();
    auto* blend = processor.parameters.getRawParameterValue ("blend");
    ASSERT_FLOAT_EQ (blend->load(), 20.0f);

    EXPECT_EQ (content.keyPressed (c.key), c.consumed);

    // Undo reverts the 20 step to the initial 50, redo reapplies 80, and an ignored key leaves 20.
    const float expected = c.effect == Effect::undo ? 50.0f : c.effect == Effect::redo ? 80.0f : 20.0f;
    EXPECT_FLOAT_EQ (blend->load(), expected);
}

// Plain flag values, combined with | to build each KeyPress's modifiers.
const auto ctrl = juce::ModifierKeys::ctrlModifier;
const auto shift = juce::ModifierKeys::shiftModifier;
const auto alt = juce::ModifierKeys::altModifier;

// Lower-case letters are what X11 reports for Ctrl+Z and Ctrl+Y.
// clang-format off
INSTANTIATE_TEST_SUITE_P (Shortcuts, TolvekContentKeys, testing::Values (
    KeyCase { "Ctrl+Z undoes",            juce::KeyPress ('Z', ctrl, 0),                 true,  Effect::undo },
    KeyCase { "Ctrl+Shift+Z redoes",      juce::KeyPress ('Z', ctrl | shift, 0),         true,  Effect::redo },
    KeyCase { "Ctrl+Y redoes",            juce::KeyPress ('Y', ctrl, 0),                 true,  Effect::redo },
    KeyCase { "Ctrl+Shift+Y redoes",      juce::KeyPress ('Y', ctrl | shift, 0),         true,  Effect::redo },
    KeyCase { "Ctrl+Alt+Z still undoes",  juce::KeyPress ('Z', ctrl | alt, 0),           true,  Effect::undo },
    KeyCase { "Ctrl+z undoes",            juce::KeyPress ('z', ctrl, 0),                 true,  Effect::undo },
    KeyCase { "Ctrl+y redoes",            juce::KeyPress ('y', ctrl, 0),                 true,  Effect::redo },
    KeyCase { "Ctrl+Shift+z redoes",      juce::KeyPress ('z', ctrl | shift, 0),         true,  Effect::redo },
    KeyCase { "z alone passes on",        juce::KeyPress ('z', juce::ModifierKeys(), 0), false, Effect::none },
    KeyCase { "Z alone passes on",        juce::KeyPress ('Z', juce::ModifierKeys(), 0), false, Effect::none },
    KeyCase { "Shift+Z passes on",        juce::KeyPress ('Z', shift, 0),                false, Effect::none },
    KeyCase { "Alt+Y passes on",          juce::KeyPress ('Y', alt, 0),                  false, Effect::none },
    KeyCase { "Ctrl+X passes on",         juce::KeyPress ('X', ctrl, 0),                 false, Effect::none }));
// clang-format on

TEST_F (TolvekContentTest, ShortcutsWithNothingToDoStillConsumeTheKey)
{
    // The history is empty, so neither key can change anything.
    ASSERT_FALSE (processor.undoManager.canUndo());
    // The shortcut is still consumed and is not passed on to other key listeners.
    EXPECT_TRUE (content.keyPressed (juce::KeyPress ('Z', ctrl, 0)));
    EXPECT_TRUE (content.keyPressed (juce::KeyPress ('Y', ctrl, 0)));
}

//==============================================================================
// Where a press lands: the content itself or one of its (nested) children.
struct PressCase
{
    // Label printed in failure messages.
    const char* where;
    // Computed from the content at run time, so child positions come from the actual layout.
    std::function<juce::Point<int> (TolvekContent&)> point;
};

void PrintTo (const PressCase& c, std::ostream* os) { *os << c.where; }

class TolvekContentPress : public TolvekContentTest,
                           public testing::WithParamInterface<PressCase> {};

TEST_P (TolvekContentPress, EveryPressClosesTheRunningUndoStep)
{
    // Clicks go through this window, so it must wrap the content before any press.
    HeadlessWindow window (content);

    changeAsOneStep ("blend", 0.3f);
    // The one action is the flushed blend change, still in the open transaction.
    ASSERT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), 1);

    window.click (GetParam().point (content));

    // Zero means the press began a fresh transaction, so the next edit becomes a separate undo
    // step.
    EXPECT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Anywhere, TolvekContentPress, testing::Values (
    PressCase { "background (empty slot)", [] (TolvekContent&)   { return juce::Point<int> (282, 616); } },
    PressCase { "title gap",               [] (TolvekContent&)   { return juce::Point<int> (155, 27); } },
    PressCase { "display",                 [] (TolvekContent& c) { return c.display.getBounds().getCentre(); } },
    PressCase { "timing view",             [] (TolvekContent& c) { return c.timingView.getBounds().getCentre(); } },
    PressCase { "meters",                  [] (TolvekContent& c) { return c.meters.getBounds().getCentre(); } },
    PressCase { "selector of the shown A", [] (TolvekContent& c) { return c.selectorA.getBounds().getCentre(); } },
    PressCase { "a knob of the panel",     [] (TolvekContent& c)
        {
            // Finds the first visible knob in row 0 of the current mode.
            for (const auto& entry : c.knobRows[0][(size_t) c.shownMode])
                if (entry->knob.isVisible())
                    return entry->knob.getBounds().getCentre();
            // Falls back to the origin when no knob in that row is visible.
            return juce::Point<int>();
        } }));
// clang-format on

TEST_F (TolvekContentTest, WithoutAPressTheUndoStepStaysOpen)
{
    // The blend change opens a transaction; the dither change below joins it because no press or
    // new transaction comes between them.
    changeAsOneStep ("blend", 0.3f);
    parameter ("dither").setValueNotifyingHost (1.0f);
    flushToUndoHistory();

    // Both changes form one step.
    EXPECT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), 2);
    // A single undo reverts both values to their starting 50 and 0.
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("blend")->load(), 50.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("dither")->load(), 0.0f);
}

TEST_F (TolvekContentTest, TwoKnobDragsAreUndoneOneUndoClickEachSecondFirst)
{
    HeadlessWindow window (content);

    // Holds the first two visible knobs of row 0 in the shown mode.
    std::vector<ModuleKnob*> knobs;
    for (const auto& entry : content.knobRows[0][(size_t) content.shownMode])
        if (entry->knob.isVisible() && knobs.size() < 2)
            knobs.push_back (entry.get());
    ASSERT_EQ (knobs.size(), 2u);

    // Reads the processor's live value for the parameter each knob controls.
    auto valueOf = [this] (const ModuleKnob* k) { return processor.parameterValues[(size_t) k->parameterIndex]->load(); };
    const float first0 = valueOf (knobs[0]);
    const float second0 = valueOf (knobs[1]);

    // Each drag starts with a press, which closes the previous transaction, so each drag becomes
    // its own undo step once flushed.
    window.drag (knobs[0]->knob.getBounds().getCentre(), -60);
    flushToUndoHistory();
    window.drag (knobs[1]->knob.getBounds().getCentre(), 60);
    flushToUndoHistory();

    const float first1 = valueOf (knobs[0]);
    const float second1 = valueOf (knobs[1]);
    // If a drag left its value unchanged, the undo checks below would pass without testing
    // anything.
    ASSERT_NE (first1, first0);
    ASSERT_NE (second1, second0);

    const auto undo = content.undoButton.getBounds().getCentre();

    // This click is itself a press; the open transaction holding the second drag is closed and
    // then undone, leaving the first knob unchanged.
    window.click (undo);
    EXPECT_FLOAT_EQ (valueOf (knobs[1]), second0);
    EXPECT_FLOAT_EQ (valueOf (knobs[0]), first1);

    window.click (undo);
    EXPECT_FLOAT_EQ (valueOf (knobs[0]), first0);

    // Redo reapplies only the first drag; the second stays undone.
    window.click (content.redoButton.getBounds().getCentre());
    EXPECT_FLOAT_EQ (valueOf (knobs[0]), first1);
    EXPECT_FLOAT_EQ (valueOf (knobs[1]), second0);
}

TEST_F (TolvekContentTest, CompareButtonsSwitchTheSettingsSlot)
{
    HeadlessWindow window (content);

    // currentSlot is 1 for B and 0 for A.
    window.click (content.compareBButton.getBounds().getCentre());
    EXPECT_EQ (processor.currentSlot, 1);
    window.click (content.compareAButton.getBounds().getCentre());
    EXPECT_EQ (processor.currentSlot, 0);
}

//==============================================================================
TEST_F (TolvekContentTest, SelectingBShowsModuleBInBlue)
{
    HeadlessWindow window (content);
    // The centre of a selector's bottom row, where the selected selector's bar is drawn.
    const auto onBarOf = [] (juce::Button& b) { return juce::Point<int> (b.getBounds().getCentreX(), b.getBottom() - 1); };

    // Rendered over the well colour, so unpainted pixels read as background.
    auto before = renderComponent (content, Palette::well);
    EXPECT_TRUE (pixelIs (before, onBarOf (content.selectorA).x, onBarOf (content.selectorA).y, Palette::orange));

    window.click (content.selectorB.getBounds().getCentre());

    EXPECT_EQ (content.editedModule, 1);
    EXPECT_TRUE (content.selectorB.getToggleState());
    EXPECT_FALSE (content.selectorA.getToggleState());
    EXPECT_TRUE (content.modeChoices[1]->isVisible());
    EXPECT_FALSE (content.modeChoices[0]->isVisible());

    auto after = renderComponent (content, Palette::well);
    EXPECT_TRUE (pixelIs (after, onBarOf (content.selectorB).x, onBarOf (content.selectorB).y, Palette::blue));
    // Once B is selected, A's bar is no longer drawn in orange.
    EXPECT_FALSE (pixelIs (after, onBarOf (content.selectorA).x, onBarOf (content.selectorA).y, Palette::orange));

    // A second click keeps B.
    window.click (content.selectorB.getBounds().getCentre());
    // Clicking the selected module's button does not deselect it.
    EXPECT_EQ (content.editedModule, 1);
    EXPECT_TRUE (content.selectorB.getToggleState());

    window.click (content.selectorA.getBounds().getCentre());
    EXPECT_EQ (content.editedModule, 0);
    EXPECT_TRUE (content.modeChoices[0]->isVisible());
}

//==============================================================================
TEST_F (TolvekContentTest, MeterCallbacksStoreTheirChoicesWithoutUndo)
{
    // Each callback is called directly, as the meters would call it.
    content.meters.onLufsModeChange (2);
    content.meters.onRangeChange (48);
    content.meters.onReset();

    // The choices are stored as plain properties on the state tree. They are not parameters, so
    // canUndo stays false.
    EXPECT_EQ ((int) processor.parameters.state.getProperty ("lufsMode"), 2);
    EXPECT_EQ ((int) processor.parameters.state.getProperty ("meterRange"), 48);
    // Reset only sets a flag on the processor for the audio side to pick up.
    EXPECT_TRUE (processor.resetLoudnessRequested.load());
    EXPECT_FALSE (processor.undoManager.canUndo());
}

struct StoredMeterCase
{
    // A void var means the property is not set at all.
    juce::var lufsMode;
    juce::var meterRange;
    // The value the meters should show after clamping.
    int expectedLufsMode;
    int expectedRange;
};

void PrintTo (const StoredMeterCase& c, std::ostream* os)
{
    *os << "lufsMode " << c.lufsMode.toString() << ", meterRange " << c.meterRange.toString();
}

// This test builds its own processor and content, not the fixture's, because the properties must
// be on the tree before the content is constructed.
class TolvekContentStoredMeters : public testing::TestWithParam<StoredMeterCase> {};

// Unset properties give the defaults 1 and 24. The mode clamps into 0..2 (7 to 2, -3 to 0) and the
// range into 12..48 (100 to 48, 5 to 12), with 30 kept. A non-numeric string reads as 0, which
// clamps to 0 and 12.
TEST_P (TolvekContentStoredMeters, AreReadOnceAndClamped)
{
    const auto& c = GetParam();
    TolvekAudioProcessor processor;

    if (! c.lufsMode.isVoid())
        processor.parameters.state.setProperty ("lufsMode", c.lufsMode, nullptr);
    if (! c.meterRange.isVoid())
        processor.parameters.state.setProperty ("meterRange", c.meterRange, nullptr);

    // The content reads the properties once, here in its constructor.
    TolvekContent content (processor);
    EXPECT_EQ (content.meters.lufsMode, c.expectedLufsMode);
    EXPECT_EQ (content.meters.range, c.expectedRange);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Properties, TolvekContentStoredMeters, testing::Values (
    StoredMeterCase { juce::var(),  juce::var(),    1, 24 },
    StoredMeterCase { 7,            100,            2, 48 },
    StoredMeterCase { -3,           5,              0, 12 },
    StoredMeterCase { 0,            30,             0, 30 },
    StoredMeterCase { "abc",        "abc",          0, 12 }));
// clang-format on

TEST_F (TolvekContentTest, HintsButtonCreatesAndDeletesTheTooltipWindow)
{
    // The handler reads the toggle state, so it is set silently first and the handler is then
    // called directly.
    const bool before = content.hintsButton.getToggleState();

    content.hintsButton.setToggleState (! before, juce::dontSendNotification);
    content.hintsClicked();
    EXPECT_EQ (content.tooltipWindow != nullptr, ! before);
    EXPECT_EQ (areHintsShown(), ! before);

    // Restores the original setting so other tests are unaffected.
    content.hintsButton.setToggleState (before, juce::dontSendNotification);
    content.hintsClicked();
    EXPECT_EQ (content.tooltipWindow != nullptr, before);
    EXPECT_EQ (areHintsShown(), before);
}

TEST_F (TolvekContentTest, LanguageButtonFlipsTheHelpLanguage)
{
    // The language is a global setting, so two clicks leave it as it was.
    const bool before = isEnglishHelp();
    content.languageClicked();
    EXPECT_EQ (isEnglishHelp(), ! before);
    content.languageClicked();
    EXPECT_EQ (isEnglishHelp(), before);
}

//==============================================================================
// Landmarks of the painted layout, rendered without any window.
class TolvekContentPaint : public TolvekContentTest
{
protected:
    // The brightest red channel inside r: how strongly a glyph there is drawn.
    static int brightestRed (const juce::Image& image, juce::Rectangle<int> r)
    {
        // Starts at 0, so an area with no red at all returns 0. The scan is half-open: getRight
        // and getBottom are excluded.
        int best = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getRed());
        return best;
    }

    // Tolerance 0: every pixel of r must exactly match the well colour.
    static bool isAllWell (const juce::Image& image, juce::Rectangle<int> r)
    {
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (! pixelIs (image, x, y, Palette::well, 0))
                    return false;
        return true;
    }

    // The first pixel of the heading rule, scanning its row from the left.
    static int ruleStart (const juce::Image& image, juce::Rectangle<int> heading)
    {
        // Scans the heading's middle row only.
        const int y = heading.getY() + heading.getHeight() / 2;
        // Requires two neighbouring outline pixels, so a lone pixel that happens to match the
        // outline colour does not count as the rule.
        for (int x = heading.getX(); x < heading.getRight(); ++x)
            if (pixelIs (image, x, y, Palette::outline, 0) && pixelIs (image, x + 1, y, Palette::outline, 0))
                return x;
        // -1 when no rule is found in the row.
        return -1;
    }
};

TEST_F (TolvekContentPaint, HeaderEmblemAndTitleSitInTheTitleArea)
{
    // Rendered over black, so any pixel the content does not paint shows black, not well.
    const auto image = renderComponent (content, juce::Colours::black);

    // Background, the gold emblem ring at the left of its 30 px square, the title from x 50.
    EXPECT_TRUE (pixelIs (image, 5, 5, Palette::well, 0));
    // Checked with a tolerance of 2.
    EXPECT_TRUE (pixelIs (image, 16, 27, juce::Colour (0xffd7b579u), 2));
    // The 6 px gap from the end of the 30 px emblem square (x 42) to the title's start at x 50
    // stays empty.
    EXPECT_TRUE (isAllWell (image, { 43, 12, 6, 30 }));
    // A red above 0xd0 shows the title's glyphs are drawn at full strength.
    EXPECT_GT (brightestRed (image, { 50, 12, 112, 30 }), 0xd0);
    // The 8 px strip from the title area's bottom at y 42 down to the selectors at y 50.
    EXPECT_TRUE (isAllWell (image, { 12, 42, 150, 8 }));
}

TEST_F (TolvekContentPaint, WithoutTheEmblemItsSquareStaysEmptyAndTheTitleStays)
{
    // With no emblem, painting leaves its square empty and still draws the title.
    content.logo.reset();
    const auto image = renderComponent (content, juce::Colours::black);

    EXPECT_TRUE (isAllWell (image, { 12, 12, 30, 30 }));
    EXPECT_GT (brightestRed (image, { 50, 12, 112, 30 }), 0xd0);
}

TEST_F (TolvekContentPaint, DisplayAndMeterColumnHaveTheirEdgesWhereLaidOut)
{
    const auto image = renderComponent (content, juce::Colours::black);
    const int y = 200;

    // The display panel runs from x 12 to 668, the meters from 676 to 888.
    EXPECT_TRUE (pixelIs (image, 11, y, Palette::well, 0));
    // The panel's first column is x 12, as laid out.
    EXPECT_TRUE (pixelIs (image, 12, y, Palette::background, 0));
    EXPECT_TRUE (pixelIs (image, 667, y, Palette::background));
    // The 8 px gap between the display (ending at 668) and the meters (starting at 676) shows the
    // well.
    EXPECT_TRUE (isAllWell (image, { 668, 86, 8, 508 }));
    EXPECT_TRUE (pixelIs (image, 676, y, Palette::background, 0));
    EXPECT_TRUE (pixelIs (image, 887, y, Palette::background));
    EXPECT_TRUE (pixelIs (image, 888, y, Palette::well, 0));
    // The 10 px gap between the bottom of both panels at y 594 and the bottom row at y 604.
    EXPECT_TRUE (isAllWell (image, { 12, 594, 876, 10 }));
}

TEST_F (TolvekContentPaint, BottomRowButtonsGapsAndDitherCaption)
{
    const auto image = renderComponent (content, juce::Colours::black);
    const int y = 606;

    // Button faces (brighter when on, as SAFETY is); the gaps and the empty slot show the background.
    EXPECT_TRUE (pixelIs (image, 14, y, Palette::panel, 0));
    EXPECT_TRUE (isAllWell (image, { 58, 604, 4, 24 }));
    EXPECT_TRUE (pixelIs (image, 64, y, Palette::panel, 0));
    // x 194 lies inside copy. x 240..314 covers the gap, the empty slot and the hidden warning
    // label.
    EXPECT_TRUE (pixelIs (image, 194, y, Palette::panel, 0));
    EXPECT_TRUE (isAllWell (image, { 240, 604, 74, 24 }));
    // x 470 lies inside the safety button, which is on at start, so its face is the brighter panel
    // colour.
    EXPECT_TRUE (pixelIs (image, 470, y, Palette::panel.brighter (0.1f), 0));
    EXPECT_TRUE (pixelIs (image, 816, y, Palette::panel, 0));

    // "DITHER" right-aligned in its caption area, in the dim colour.
    EXPECT_GT (brightestRed (image, { 600, 604, 20, 24 }), Palette::dim.getRed() - 12);
    EXPECT_LE (brightestRed (image, { 600, 604, 20, 24 }), Palette::dim.getRed() + 2);
    // The gap to the dither choice at x 628 and the gap after the safety button (ending at 560)
    // stay empty.
    EXPECT_TRUE (isAllWell (image, { 620, 604, 8, 24 }));
    EXPECT_TRUE (isAllWell (image, { 560, 604, 8, 24 }));
}

TEST_F (TolvekContentPaint, BlendLettersFadeOutsideParallel)
{
    struct Case
    {
        int routing;
        int minRed;
        int maxRed;
    };

    // Full orange (red 255) in PARALLEL; at a quarter (alpha byte 64) over the well otherwise.
    const int quarterRed = over (Palette::well, Palette::orange.withAlpha ((juce::uint8) 64)).getRed();

    // Routing 2 is parallel; 1 and 0 must both show the faded letters.
    for (const auto c : { Case { 2, 250, 255 }, Case { 1, quarterRed - 8, quarterRed + 2 }, Case { 0, quarterRed - 8, quarterRed + 2 } })
    {
        setRouting (c.routing);
        // Called directly so the panel reflects the new routing before rendering.
        content.updateModulePanel();
        const auto image = renderComponent (content, juce::Colours::black);
        // The left 14 px of the blend area, before the slider starts at x 476, where the letters
        // are drawn.
        const auto red = brightestRed (image, { 456, 12, 14, 30 });

        EXPECT_GE (red, c.minRed) << "routing " << c.routing;
        EXPECT_LE (red, c.maxRed) << "routing " << c.routing;
    }
}

TEST_F (TolvekContentPaint, SectionHeadingsCarryTheirRulesToTheRowEnd)
{
    const auto image = renderComponent (content, juce::Colours::black);

    for (const auto& heading : { content.modeHeadingArea, content.commonHeadingArea })
    {
        // The rule checks assume a heading wide enough to hold both text and rule.
        ASSERT_GT (heading.getWidth(), 100);
        const int y = heading.getY() + heading.getHeight() / 2;

        // The rule ends 6 px before the area's end and is one pixel high.
        EXPECT_TRUE (pixelIs (image, heading.getRight() - 7, y, Palette::outline, 0));
        EXPECT_TRUE (pixelIs (image, heading.getRight() - 6, y, Palette::well, 0));
        EXPECT_TRUE (pixelIs (image, heading.getRight() - 7, y - 1, Palette::well, 0));
        EXPECT_TRUE (pixelIs (image, heading.getRight() - 7, y + 1, Palette::well, 0));

        // The text starts 6 px in, in module A's orange at alpha 217.
        EXPECT_TRUE (isAllWell (image, { heading.getX(), heading.getY(), 6, heading.getHeight() }));
        // A red above 0xc0 just after the 6 px indent shows the heading text.
        EXPECT_GT (brightestRed (image, { heading.getX() + 6, heading.getY(), 40, heading.getHeight() }), 0xc0);
    }
}

TEST_F (TolvekContentPaint, TooNarrowAHeadingGetsNoRule)
{
    // Narrowed to 40 px, the heading leaves no room for a rule.
    content.modeHeadingArea = content.modeHeadingArea.withWidth (40);
    const auto image = renderComponent (content, juce::Colours::black);

    // -1 means the whole middle row has no pair of outline pixels.
    EXPECT_EQ (ruleStart (image, content.modeHeadingArea), -1);
}

TEST_F (TolvekContentPaint, ModuleBInSingleRoutingSaysItIsOff)
{
    // The suffix lengthens the mode heading's text, so its rule starts later.
    const auto ruleStartFor = [this] (int module, int routing)
    {
        // Each call sets routing and module, updates the panel, then renders afresh.
        setRouting (routing);
        content.editedModule = module;
        content.updateModulePanel();
        return ruleStart (renderComponent (content, juce::Colours::black), content.modeHeadingArea);
    };

    // Module A: routing 1 (series) and routing 0 (single).
    const int aSeries = ruleStartFor (0, 1);
    const int aSingle = ruleStartFor (0, 0);
    const int bSeries = ruleStartFor (1, 1);
    const int bSingle = ruleStartFor (1, 0);

    // Both series headings must have a rule, or the comparisons below would mean nothing.
    ASSERT_GT (aSeries, 0);
    ASSERT_GT (bSeries, 0);
    // Module A's heading is the same in single routing.
    EXPECT_EQ (aSingle, aSeries);
    // "  ·  OFF (ROUTING SINGLE)" at 9.5 px is well over 100 px wide.
    EXPECT_GT (bSingle, bSeries + 100);
}
} // namespace
