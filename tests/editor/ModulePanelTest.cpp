/*
 * Tests the editor's module panel against a real TolvekAudioProcessor, with the content's timer
 * stopped so that each test drives every update itself. The fixture builds a TolvekContent in
 * SetUp and pins its mode-row and common-row areas. Its helpers set and read parameters in plain
 * units for module A (bare ids) or B ("b_" ids), switch the edited module and shown mode, and find
 * row entries by parameter index. Tests check row makeup, rectangles, visibility, colours and
 * rendered pixels. They also cover handle binding in the curve and timing views, the VCA FREE/AUTO
 * rules with their undo steps, and the help texts. Where an update arrives asynchronously, a test
 * calls pumpMessages before checking, and it calls copyState to push values into the state tree
 * and undo history.
 */
#include "editor/Bilingual.h"
#include "editor/TolvekContent.h"
#include "editor/components/TimeSteps.h"
#include "editor/look/Palette.h"
#include "editor/look/UiFont.h"
#include "processor/ParameterLayout.h"
#include "processor/TolvekAudioProcessor.h"
#include "resources/HelpTexts.h"
#include "FixtureProcessor.h"
#include "PixelProbe.h"
#include "TolvekContentHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

namespace juce
{
// Readable rectangles and strings in failure messages; internal, so no other test's printer clashes.
static void PrintTo (const Rectangle<int>& r, std::ostream* os)
{
    *os << r.toString();
}

// gtest finds these overloads by argument-dependent lookup on the juce types, which is why they
// sit in namespace juce and not in the anonymous namespace below.
static void PrintTo (const String& s, std::ostream* os)
{
    *os << s;
}
} // namespace juce

namespace
{
using namespace ModuleParameter;

// -1 lies outside the mode numbers 0 to 6. row() maps it to the module's common row, and loops
// running from commonRow to limiter visit the common row first and then every mode row.
constexpr int commonRow = -1;  // stands for the common row in the tables below
// The same numbers are written to the "mode" parameter by show() and used to index knobRows.
// Because they run from 0 to 6, (mode + 3) % 7 in one test always lands on another valid mode.
constexpr int digital = 0, opto = 1, variMu = 2, fet = 3, vca = 4, pwm = 5, limiter = 6;

// SetUp copies both areas into the content. The expected rectangles in the layout tests follow
// from them: mode-row captions start at y 370, common-row captions at y 494, and columns start at
// x 12. The right edge is at 12 + 656 = 668.
const juce::Rectangle<int> modeRowArea { 12, 370, 656, 100 };
const juce::Rectangle<int> commonRowArea { 12, 494, 656, 100 };

// Anything queued on the message thread, such as asynchronous parameter or attachment updates,
// must be handled before a test reads state back.
void pumpMessages()
{
    // Runs the JUCE dispatch loop for up to 60 ms.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
}

// The one control a row entry shows: toggle, choice or knob.
juce::Component& controlOf (ModuleKnob& entry)
{
    // A toggle or choice wins over the knob. An entry with either still owns a knob member, but
    // the first test shows that only a knob entry's slider is added to the content.
    if (entry.toggle != nullptr)
        return *entry.toggle;

    if (entry.choice != nullptr)
        return *entry.choice;

    return entry.knob;
}

// Follows the same order as controlOf, so the tooltip comes from the control that controlOf would
// return for the same entry.
juce::String tooltipOf (ModuleKnob& entry)
{
    if (entry.toggle != nullptr)
        return entry.toggle->getTooltip();

    if (entry.choice != nullptr)
        return entry.choice->getTooltip();

    return entry.knob.getTooltip();
}

// The text box a slider made for itself.
juce::Label* valueBoxOf (juce::Slider& slider)
{
    // Returns the first Label among the slider's children, or nullptr when the slider has none,
    // for instance with no text box.
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

// Height (first to last row) and brightest pixel of what is drawn over a
// plain background.
struct Ink
{
    // Number of rows from the first to the last row holding an ink pixel; 0 when no pixel
    // qualifies.
    int height = 0;
    // Starts as the background, so it stays the background when no pixel is brighter.
    juce::Colour brightest;
    // Only a strictly brighter pixel replaces the current one, so this is the first brightest
    // pixel in row-major scan order.
    juce::Point<int> brightestAt;
};

Ink inkOf (const juce::Image& image, juce::Colour background)
{
    // Brightness is the sum of red, green and blue, from 0 to 765. A pixel counts as ink only when
    // its sum exceeds the background's by more than 60: against a background summing to 90, a
    // pixel summing to 151 counts and one summing to 150 does not.
    const auto brightness = [] (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };
    int first = -1, last = -1;
    Ink ink { 0, background, {} };

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);

            if (brightness (c) > brightness (background) + 60)
            {
                // first keeps the earliest ink row, while last is overwritten on every ink pixel
                // and ends on the final ink row.
                first = first < 0 ? y : first;
                last = y;
            }

            if (brightness (c) > brightness (ink.brightest))
            {
                ink.brightest = c;
                ink.brightestAt = { x, y };
            }
        }
    }

    // Ink found on rows 3 to 11 gives 11 - 3 + 1 = 9. With no ink, first stays -1 and the height
    // is 0.
    ink.height = first < 0 ? 0 : last - first + 1;
    return ink;
}

juce::String hintOf (int parameterIndex)
{
    // The help table keeps the Spanish and English text of each parameter at consecutive indices k
    // and k + 1, as the HelpTexts test checks. bilingual() joins the two halves into one string,
    // and EveryHintIsBilingual checks that string holds exactly one separator.
    const int k = helpTextIndexOfParameter (parameterIndex);
    return bilingual (helpTexts[k], helpTexts[k + 1]);
}

// Each test gets a fresh processor and content, so parameter values, undo history and layout never
// carry over between tests.
class ModulePanel : public testing::Test
{
protected:
    void SetUp() override
    {
        content = std::make_unique<TolvekContent> (processor);
        // Stopping the timer means nothing changes behind a test's back. A test must call show,
        // setEditedModule or updateModulePanel before it reads the panel.
        content->stopTimer();  // the tests drive every update themselves
        // Layout expectations are computed from these two areas. The narrow-area tests overwrite
        // them again before calling show.
        content->modeRowArea = modeRowArea;
        content->commonRowArea = commonRowArea;
    }

    juce::RangedAudioParameter& parameter (int module, const juce::String& stem)
    {
        // Module 1 is B, whose ids carry the "b_" prefix; any other module number means A. On a
        // failed lookup the message names the stem.
        auto* p = processor.parameters.getParameter ((module == 1 ? "b_" : "") + stem);
        EXPECT_NE (p, nullptr) << stem;
        return *p;
    }

    juce::RangedAudioParameter& parameter (int module, int parameterIndex)
    {
        // moduleParameterIds maps an index to its id stem, so the index must lie between 0 and
        // numModuleParameters - 1.
        return parameter (module, moduleParameterIds[(size_t) parameterIndex]);
    }

    void setPlain (int module, const juce::String& stem, float plain)
    {
        auto& p = parameter (module, stem);
        // Converts through the parameter's own range, so a test can write a mode number, a time or
        // a level as it appears to the user. For example, show() writes vca as the plain value
        // 4.0.
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    float plainOf (int module, const juce::String& stem)
    {
        auto& p = parameter (module, stem);
        // The inverse of setPlain: reads the normalised value and returns it in the same plain
        // units.
        return p.convertFrom0to1 (p.getValue());
    }

    // Every parameter's normalised value, by id.
    std::map<juce::String, float> allValues()
    {
        // Keyed by paramID. A parameter that is not an AudioProcessorParameterWithID is left out,
        // so changedSince cannot report it.
        std::map<juce::String, float> values;

        for (auto* p : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                values[withId->paramID] = p->getValue();

        return values;
    }

    // The ids whose values differ from `before`.
    std::vector<juce::String> changedSince (const std::map<juce::String, float>& before)
    {
        std::vector<juce::String> changed;

        // Compares exact floats, so any change counts. before.at throws if an id appears that was
        // absent when `before` was taken. The result comes out in the map's id order.
        for (const auto& [id, value] : allValues())
            if (before.at (id) != value)
                changed.push_back (id);

        return changed;
    }

    // Shows the module's VCA row with FREE and AUTO as given and times that
    // snapping would move (2 ms, 450 ms, in both modules), with an empty undo
    // history.
    void startVcaCase (int module, bool freeOn, bool autoOn)
    {
        // The VCA row becomes the shown row before its switches are written.
        show (module, vca);
        setPlain (module, "vca_free", freeOn ? 1.0f : 0.0f);
        setPlain (module, "vca_auto", autoOn ? 1.0f : 0.0f);

        // Both modules get the same times, so a click in one module that moved the other's times
        // would show up in the "other module is left alone" checks.
        for (const int m : { 0, 1 })
        {
            setPlain (m, "vca_att", 2.0f);
            setPlain (m, "vca_rel", 450.0f);
        }

        pumpMessages();
        // Undo history is cleared only after the writes reach the tree. Otherwise the setup itself
        // would become undoable, and the tests' canUndo() == false check after a single undo would
        // fail.
        processor.parameters.copyState();  // writes the parameters into the tree (and history) now
        processor.undoManager.clearUndoHistory();
    }

    void show (int module, int mode)
    {
        // The mode is written before setEditedModule, so the content reads the new mode when it
        // updates for that module.
        setPlain (module, "mode", (float) mode);
        content->setEditedModule (module);
    }

    ModuleKnobRow& row (int module, int mode)
    {
        // commonRow picks the module's common row. Any other value indexes knobRows directly, so
        // it must be a mode from 0 to 6.
        return mode == commonRow ? content->commonRows[(size_t) module]
                                 : content->knobRows[(size_t) module][(size_t) mode];
    }

    ModuleKnob& entry (int module, int mode, int parameterIndex)
    {
        // The EXPECT_EQ records a failure if findKnob hands back an entry for a different
        // parameter.
        auto& knob = findKnob (row (module, mode), parameterIndex);
        EXPECT_EQ (knob.parameterIndex, parameterIndex);
        return knob;
    }

    std::vector<ModuleKnobRow*> allRows (int module)
    {
        std::vector<ModuleKnobRow*> rows;

        // Yields eight rows: the seven mode rows in mode order, then the common row.
        for (int mode = digital; mode <= limiter; ++mode)
            rows.push_back (&row (module, mode));

        rows.push_back (&row (module, commonRow));
        return rows;
    }

    // Declared before content, so the content, which is built on this processor, is destroyed
    // first.
    TolvekAudioProcessor processor;
    std::unique_ptr<TolvekContent> content;
};

TEST_F (ModulePanel, EveryModuleParameterButModeHasOneControlInRowOrder)
{
    // Each entry list gives the left-to-right order of a row, with the caption text expected on
    // each entry.
    const struct { int mode; std::vector<std::pair<int, const char*>> entries; } rows[] = {
        { digital, { { digThreshold, "THRESHOLD" }, { digRatio, "RATIO" }, { digAttack, "ATTACK" },
                     { digRelease, "RELEASE" }, { digKnee, "KNEE" }, { digMakeup, "MAKEUP" } } },
        { opto, { { optoPeakReduction, "REDUCTION" }, { optoGain, "GAIN" }, { optoLimit, "MODE" },
                  { optoDual, "DUAL" }, { optoThreshold2, "2ND THRESH" }, { optoRatio2, "2ND RATIO" } } },
        { variMu, { { muInput, "INPUT" }, { muThreshold, "THRESHOLD" }, { muTimeConstant, "TIME CONST" },
                    { muOutput, "OUTPUT" } } },
        { fet, { { fetInput, "INPUT" }, { fetOutput, "OUTPUT" }, { fetAttack, "ATTACK" }, { fetRelease, "RELEASE" },
                 { fetRatio, "RATIO" } } },
        { vca, { { vcaThreshold, "THRESHOLD" }, { vcaRatio, "RATIO" }, { vcaAttack, "ATTACK" }, { vcaRelease, "RELEASE" },
                 { vcaFreeTimes, "FREE" }, { vcaAutoRelease, "AUTO" }, { vcaMakeup, "MAKEUP" } } },
        { pwm, { { pwmThreshold, "THRESHOLD" }, { pwmRatio, "RATIO" }, { pwmAttack, "ATTACK" }, { pwmRelease, "RELEASE" },
                 { pwmMakeup, "MAKEUP" } } },
        { limiter, { { limGain, "GAIN" }, { limCeiling, "CEILING" }, { limRelease, "RELEASE" },
                     { limLookahead, "LOOKAHEAD" }, { limLink, "LINK" } } },
        { commonRow, { { scHighPass, "SC HP" }, { stereoLink, "LINK" }, { color, "COLOR" }, { mix, "MIX" },
                       { channels, "CHANNELS" }, { externalSidechain, "EXT SC" }, { autoMakeup, "AUTO MAKEUP" } } },
    };

    // Parameters expected to show a toggle or a choice. Every other parameter in the rows shows a
    // knob.
    const std::set<int> toggles { optoDual, vcaFreeTimes, vcaAutoRelease, externalSidechain, autoMakeup };
    const std::set<int> choices { optoLimit, fetRatio, vcaRatio, channels };

    for (int module = 0; module < 2; ++module)
    {
        // A multiset counts repeats, so a parameter placed in two rows makes the final comparison
        // fail.
        std::multiset<int> seen;

        for (const auto& expected : rows)
        {
            auto& actual = row (module, expected.mode);
            ASSERT_EQ (actual.size(), expected.entries.size()) << "module " << module << ", row " << expected.mode;

            for (size_t k = 0; k < actual.size(); ++k)
            {
                auto& knob = *actual[k];
                const auto index = expected.entries[k].first;
                SCOPED_TRACE (testing::Message() << "module " << module << ", " << moduleParameterIds[(size_t) index]);

                EXPECT_EQ (knob.parameterIndex, index);
                EXPECT_EQ (knob.caption.getText(), expected.entries[k].second);
                EXPECT_EQ (knob.toggle != nullptr, toggles.count (index) == 1);
                EXPECT_EQ (knob.choice != nullptr, choices.count (index) == 1);
                // A slider attachment exists exactly for knob entries, and a button attachment
                // exactly for toggles. Choices have neither.
                EXPECT_EQ (knob.sliderAttachment != nullptr, knob.toggle == nullptr && knob.choice == nullptr);
                EXPECT_EQ (knob.buttonAttachment != nullptr, knob.toggle != nullptr);

                if (knob.toggle != nullptr)
                {
                    // A toggle repeats its caption as its own button text.
                    EXPECT_EQ (knob.toggle->getButtonText(), expected.entries[k].second);
                }

                // Only a knob entry's slider is a child of the content.
                EXPECT_EQ (knob.knob.getParentComponent() == content.get(), knob.toggle == nullptr && knob.choice == nullptr);
                seen.insert (index);
            }
        }

        std::multiset<int> everyButMode;

        // Starts at 1 because index 0 is the mode parameter, which has its own choice and is in no
        // row.
        for (int index = 1; index < numModuleParameters; ++index)
            everyButMode.insert (index);

        // Each index from 1 to numModuleParameters - 1 must appear exactly once across all eight
        // rows of the module.
        EXPECT_EQ (seen, everyButMode) << "module " << module;
    }
}

TEST_F (ModulePanel, ControlsFollowTheirOwnModulesParameters)
{
    for (int module = 0; module < 2; ++module)
    {
        const int other = 1 - module;

        for (auto* r : allRows (module))
        {
            for (auto& knob : *r)
            {
                SCOPED_TRACE (testing::Message() << "module " << module << ", " << moduleParameterIds[(size_t) knob->parameterIndex]);
                auto& mine = parameter (module, knob->parameterIndex);
                auto& theirs = parameter (other, knob->parameterIndex);
                // The other module is set first to 0, then this module to 1. A control bound to
                // the wrong module would then show off or its minimum.
                theirs.setValueNotifyingHost (0.0f);
                mine.setValueNotifyingHost (1.0f);

                if (knob->toggle != nullptr)
                {
                    // The swap that follows must turn the toggle off. This checks that the toggle
                    // tracks its own parameter in both directions and ignores the other module's.
                    EXPECT_TRUE (knob->toggle->getToggleState());
                    mine.setValueNotifyingHost (0.0f);
                    theirs.setValueNotifyingHost (1.0f);
                    EXPECT_FALSE (knob->toggle->getToggleState());
                }
                else if (knob->choice == nullptr)
                {
                    // The knob's range comes from its parameter, in single precision.
                    const auto& range = mine.getNormalisableRange();
                    // A normalised value of 1 maps to the range end. The tolerance of a millionth
                    // of the span allows for single-precision rounding. Choice entries are not
                    // checked here.
                    EXPECT_NEAR (knob->knob.getValue(), range.end, 1.0e-6 * (range.end - range.start));
                    EXPECT_NEAR (knob->knob.getMinimum(), range.start, 1.0e-6 * (range.end - range.start));
                }
            }
        }
    }
}

TEST_F (ModulePanel, RowWidthsAndAutomaticChoiceWidths)
{
    // Knobs take 84 px columns. For example, digital's six knobs give 6 × 84 = 504. VCA gives 4 ×
    // 84 + 120 (RATIO) + 64 (FREE) + 0 (AUTO) = 520. The common row gives 4 × 84 + 170 (CHANNELS)
    // = 506.
    const struct { int mode; int width; } rowWidths[] = {
        { digital, 504 }, { opto, 456 }, { variMu, 336 }, { fet, 538 }, { vca, 520 }, { pwm, 420 }, { limiter, 420 },
        { commonRow, 506 },
    };

    // What each choice would get on its own, and the column it has.
    const struct { int mode; int index; int automatic; int width; } choiceWidths[] = {
        { fet, fetRatio, 202, 202 },
        { vca, vcaRatio, 120, 120 },
        { opto, optoLimit, 120, 120 },
        { commonRow, channels, 198, 170 },
    };

    for (int module = 0; module < 2; ++module)
    {
        for (const auto& c : rowWidths)
            EXPECT_EQ (content->getRowWidth (row (module, c.mode)), c.width) << "module " << module << ", row " << c.mode;

        for (const auto& c : choiceWidths)
        {
            auto& knob = entry (module, c.mode, c.index);
            ASSERT_NE (knob.choice, nullptr);
            EXPECT_EQ (getChoiceColumnWidth (*knob.choice), c.automatic) << moduleParameterIds[(size_t) c.index];
            EXPECT_EQ (knob.width, c.width) << moduleParameterIds[(size_t) c.index];
        }

        // Stacked entries add no column.
        EXPECT_EQ (entry (module, opto, optoDual).width, 0);
        // FREE opens a 64 px column of its own, and AUTO is stacked under it with width 0.
        EXPECT_EQ (entry (module, vca, vcaFreeTimes).width, 64);
        EXPECT_EQ (entry (module, vca, vcaAutoRelease).width, 0);
    }
}

TEST_F (ModulePanel, PlacesCaptionsAndControlsInColumns)
{
    enum Part { caption, control };
    // Columns advance by each entry's width from x 12. For example, optoLimit starts at 12 + 84 +
    // 84 = 180 and vcaFreeTimes at 12 + 84 + 120 + 84 + 84 = 384. A caption takes the top 14 px of
    // the row, and a knob the remaining 86. Choices and toggles are inset 6 px on each side: a 120
    // px column gives a 108 px control at x + 6.
    const struct { int mode; int index; Part part; juce::Rectangle<int> bounds; bool visible; } cases[] = {
        { digital, digThreshold, caption, { 12, 370, 84, 14 }, true },
        { digital, digThreshold, control, { 12, 384, 84, 86 }, true },
        { digital, digRatio, caption, { 96, 370, 84, 14 }, true },
        { digital, digAttack, control, { 180, 384, 84, 86 }, true },
        { digital, digRelease, control, { 264, 384, 84, 86 }, true },
        { digital, digKnee, control, { 348, 384, 84, 86 }, true },
        { digital, digMakeup, caption, { 432, 370, 84, 14 }, true },
        { digital, digMakeup, control, { 432, 384, 84, 86 }, true },

        { opto, optoLimit, caption, { 180, 370, 120, 14 }, true },
        { opto, optoLimit, control, { 186, 400, 108, 24 }, true },
        { opto, optoDual, control, { 186, 431, 108, 22 }, true },
        { opto, optoDual, caption, {}, false },
        { opto, optoThreshold2, caption, { 300, 370, 84, 14 }, true },

        { fet, fetRatio, caption, { 348, 370, 202, 14 }, true },
        { fet, fetRatio, control, { 354, 415, 190, 24 }, true },

        { vca, vcaRatio, control, { 102, 415, 108, 24 }, true },
        { vca, vcaFreeTimes, control, { 390, 401, 52, 22 }, true },
        { vca, vcaAutoRelease, control, { 390, 431, 52, 22 }, true },
        { vca, vcaFreeTimes, caption, { 384, 370, 64, 14 }, false },  // the strip is still given up
        { vca, vcaAutoRelease, caption, {}, false },
        { vca, vcaMakeup, caption, { 448, 370, 84, 14 }, true },

        { digital, channels, caption, { 348, 494, 170, 14 }, true },
        { digital, channels, control, { 354, 524, 158, 24 }, true },
        { digital, externalSidechain, control, { 354, 555, 61, 22 }, true },
        { digital, externalSidechain, caption, {}, false },
        { digital, autoMakeup, control, { 419, 555, 93, 22 }, true },
        { digital, autoMakeup, caption, {}, false },
    };

    for (int module = 0; module < 2; ++module)
    {
        for (const auto& c : cases)
        {
            show (module, c.mode);
            // Common-row parameters have indices below digThreshold, so their entries are looked
            // up in the common row while the given mode is shown.
            const bool inCommonRow = c.index < digThreshold;
            auto& knob = entry (module, inCommonRow ? commonRow : c.mode, c.index);
            // The cast gives both branches of the conditional the type juce::Component&.
            juce::Component& component = c.part == caption ? static_cast<juce::Component&> (knob.caption) : controlOf (knob);
            SCOPED_TRACE (testing::Message() << "module " << module << ", " << moduleParameterIds[(size_t) c.index]
                                             << (c.part == caption ? " caption" : " control"));

            // An empty rectangle in the table means only visibility is checked.
            if (! c.bounds.isEmpty())
            {
                EXPECT_EQ (component.getBounds(), c.bounds);
            }

            EXPECT_EQ (component.isVisible(), c.visible);
        }
    }
}

// The value box under a knob, as the knob draws it inside the panel: the look
// and feel's panel strip inset 4 px, and its text colour and size.
TEST_F (ModulePanel, KnobValueBoxesShowTheLookAndFeelsStripAndText)
{
    for (int module = 0; module < 2; ++module)
    {
        SCOPED_TRACE (testing::Message() << "module " << module);
        show (module, digital);
        auto& knob = entry (module, digital, digThreshold).knob;
        // Located through the slider's children, so the check reaches the label the knob actually
        // draws.
        auto* box = valueBoxOf (knob);
        ASSERT_NE (box, nullptr);
        ASSERT_FALSE (box->getText().isEmpty());

        const auto area = box->getBounds();
        // The knob is rendered over Palette::well. Two px inside the box edge must still show
        // well, and 6 px inside must show the panel strip, which gives the 4 px inset on both
        // sides.
        const auto image = renderComponent (knob, Palette::well);
        EXPECT_TRUE (pixelIs (image, area.getX() + 2, area.getCentreY(), Palette::well)) << "left inset";
        EXPECT_TRUE (pixelIs (image, area.getX() + 6, area.getY() + 2, Palette::panel)) << "strip";
        EXPECT_TRUE (pixelIs (image, area.getRight() - 6, area.getBottom() - 3, Palette::panel)) << "strip";
        EXPECT_TRUE (pixelIs (image, area.getRight() - 2, area.getCentreY(), Palette::well)) << "right inset";

        // The same text in `text`, plain, 11.5 high, where the label puts it.
        const auto expected = renderImage (area.getWidth(), area.getHeight(), Palette::panel, [&] (juce::Graphics& g)
        {
            g.setColour (Palette::text);
            g.setFont (plainUiFont (11.5f));
            // The reference uses the label's own text, border and justification, so only the font
            // and colour differ between the two images if the look and feel misbehaves.
            g.drawFittedText (box->getText(), box->getBorderSize().subtractedFrom (box->getLocalBounds()),
                              box->getJustificationType(), 1, 1.0f);
        });

        const auto drawnBox = image.getClippedImage (area);
        const auto drawn = inkOf (drawnBox, Palette::panel);
        const auto wanted = inkOf (expected, Palette::panel);
        // Guards the comparison below: had the reference drawn nothing, two zero heights would
        // match.
        ASSERT_GT (wanted.height, 4);
        EXPECT_EQ (drawn.height, wanted.height) << "text height in pixels";
        // The colour is taken where the knob's own text is brightest and compared with the
        // reference's brightest colour, with a tolerance of 3.
        EXPECT_TRUE (pixelIs (drawnBox, drawn.brightestAt.x, drawn.brightestAt.y, wanted.brightest, 3)) << "text colour";
    }
}

// While the user types a value: the same strip, with the look and feel's
// 1-px outline inside the insets and nothing of the text editor's own.
TEST_F (ModulePanel, KnobValueBoxKeepsItsStripWithAThinOutlineWhileEdited)
{
    show (0, digital);
    // The content stays in a HeadlessWindow for the rest of the test, and the editor must have
    // keyboard focus before rendering, as the assertion below checks.
    HeadlessWindow window (*content);
    auto& knob = entry (0, digital, digThreshold).knob;
    knob.showTextBox();
    auto* box = valueBoxOf (knob);
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (box->isBeingEdited());
    ASSERT_TRUE (box->getCurrentTextEditor()->hasKeyboardFocus (true));

    const auto area = box->getBounds();
    const auto image = renderComponent (knob, Palette::well);
    // The outline is the text colour at half alpha, composed over the panel colour by over(), so
    // the expected pixel is an opaque blend.
    const auto outline = over (Palette::panel, Palette::text.withAlpha (0.5f));
    EXPECT_TRUE (pixelIs (image, area.getX() + 1, area.getY() + 1, Palette::well)) << "left inset";
    EXPECT_TRUE (pixelIs (image, area.getX() + 10, area.getY(), outline)) << "top edge of the outline";
    EXPECT_TRUE (pixelIs (image, area.getX() + 6, area.getY() + 2, Palette::panel)) << "strip inside the outline";
    EXPECT_TRUE (pixelIs (image, area.getRight() - 6, area.getBottom() - 3, Palette::panel)) << "strip inside the outline";
    EXPECT_TRUE (pixelIs (image, area.getRight() - 2, area.getCentreY(), Palette::well)) << "right inset";

    // Closes the editor and discards its text before the window and content go away.
    knob.hideTextBox (true);
}

TEST_F (ModulePanel, HeadingsAndViewsFollowTheShownRow)
{
    // The curve view starts 12 px after the shown row and runs to x 668. For digital that is 12 +
    // 504 + 12 = 528 with width 668 - 528 = 140. FET leaves only 106 px.
    const struct { int mode; juce::Rectangle<int> slope; bool slopeVisible; } cases[] = {
        { digital, { 528, 372, 140, 96 }, true },
        { opto, { 480, 372, 188, 96 }, true },
        { variMu, { 360, 372, 308, 96 }, true },
        { fet, { 562, 372, 106, 96 }, false },   // 106 px is too narrow
        { vca, { 544, 372, 124, 96 }, true },
        { pwm, { 444, 372, 224, 96 }, true },
        { limiter, { 444, 372, 224, 96 }, false },  // never for a limiter
    };

    for (int module = 0; module < 2; ++module)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "module " << module << ", mode " << c.mode);
            show (module, c.mode);

            // The mode heading sits 18 px above the mode row's captions, at y 352, and is exactly
            // as wide as the shown row.
            EXPECT_EQ (content->modeHeadingArea,
                       juce::Rectangle<int> (12, 352, content->getRowWidth (row (module, c.mode)), 14));
            // The common heading and the timing view do not depend on the mode. The timing view
            // starts at 12 + 506 + 12 = 530 and fills the remaining 138 px up to x 668.
            EXPECT_EQ (content->commonHeadingArea, juce::Rectangle<int> (12, 476, 506, 14));
            EXPECT_EQ (content->slopeView.getBounds(), c.slope);
            EXPECT_EQ (content->slopeView.isVisible(), c.slopeVisible);
            EXPECT_EQ (content->timingView.getBounds(), juce::Rectangle<int> (530, 496, 138, 96));
            EXPECT_TRUE (content->timingView.isVisible());
        }
    }
}

TEST_F (ModulePanel, CurveViewNeedsAtLeast120PixelsBesideTheRow)
{
    // DIGITAL's row is 504 wide, and 12 px separate it from the view.
    const struct { int areaWidth; bool visible; } cases[] = { { 636, true }, { 635, false }, { 100, false } };

    for (const auto& c : cases)
    {
        content->modeRowArea = modeRowArea.withWidth (c.areaWidth);
        show (0, digital);
        EXPECT_EQ (content->slopeView.isVisible(), c.visible) << c.areaWidth;
        // With an area only 100 wide, the view is hidden and its width is clamped at 0, never
        // negative.
        EXPECT_GE (content->slopeView.getWidth(), 0);
    }
}

TEST_F (ModulePanel, NarrowRowGivesItsLastColumnsWhatIsLeft)
{
    // 340 px: four 84 px knobs, then 4 px for CHANNELS and nothing for its split line.
    content->commonRowArea = commonRowArea.withWidth (340);
    show (0, opto);

    // MIX stays a full 84 px knob, ending at x 348, since 12 + 4 × 84 = 348.
    EXPECT_EQ (entry (0, commonRow, mix).knob.getBounds(), juce::Rectangle<int> (264, 508, 84, 86));
    EXPECT_EQ (entry (0, commonRow, channels).caption.getBounds(), juce::Rectangle<int> (348, 494, 4, 14));
    EXPECT_EQ (entry (0, commonRow, channels).choice->getWidth(), 0);
    EXPECT_EQ (entry (0, commonRow, externalSidechain).toggle->getBounds(), juce::Rectangle<int> (354, 555, 0, 22));
    // AUTO MAKEUP, at x 353, starts 1 px left of EXT SC because both have width 0.
    EXPECT_EQ (entry (0, commonRow, autoMakeup).toggle->getBounds(), juce::Rectangle<int> (353, 555, 0, 22));
    EXPECT_EQ (content->commonHeadingArea, juce::Rectangle<int> (12, 476, 506, 14));
    // The timing view keeps the x position computed from the full 506 px row, but the area now
    // ends at 12 + 340 = 352, so its width is 0.
    EXPECT_EQ (content->timingView.getBounds(), juce::Rectangle<int> (530, 496, 0, 96));
}

TEST_F (ModulePanel, ShowsOnlyTheEditedModulesModeRowAndCommonRow)
{
    for (int module = 0; module < 2; ++module)
    {
        for (int mode = digital; mode <= limiter; ++mode)
        {
            show (module, mode);
            // Showing the other module leaves it as the edited module. That is why
            // setEditedModule(module) follows, to check that the edited module's own mode decides
            // the shown row.
            show (1 - module, (mode + 3) % 7);  // the other module's mode must not matter
            content->setEditedModule (module);
            EXPECT_EQ (content->shownMode, mode);
            EXPECT_TRUE (content->modeChoices[(size_t) module]->isVisible());
            EXPECT_FALSE (content->modeChoices[(size_t) (1 - module)]->isVisible());

            for (int i = 0; i < 2; ++i)
            {
                for (int rowMode = commonRow; rowMode <= limiter; ++rowMode)
                {
                    // An entry is visible only in the edited module, and only in its shown mode
                    // row or its common row.
                    const bool shown = i == module && (rowMode == mode || rowMode == commonRow);

                    for (auto& knob : row (i, rowMode))
                    {
                        SCOPED_TRACE (testing::Message() << "editing " << module << " in mode " << mode << "; module " << i
                                                         << ", " << moduleParameterIds[(size_t) knob->parameterIndex]);
                        EXPECT_EQ (controlOf (*knob).isVisible(), shown);

                        // Stacked entries and toggles never show a caption.
                        EXPECT_EQ (knob->caption.isVisible(), shown && knob->slot < 2 && knob->toggle == nullptr);
                    }
                }
            }
        }
    }
}

TEST_F (ModulePanel, ModuleBIsBlueAndModuleAKeepsItsValuesWhileHidden)
{
    show (0, digital);
    show (1, fet);
    // B is the edited module at this point, so A's knob must still take the new value while
    // hidden.
    setPlain (0, "dig_th", -30.0f);  // changed while A is hidden

    for (int module = 0; module < 2; ++module)
    {
        // Every knob and toggle of A uses orange, and every one of B uses blue.
        const auto colour = module == 0 ? Palette::orange : Palette::blue;

        for (auto* r : allRows (module))
        {
            for (auto& knob : *r)
            {
                if (knob->toggle != nullptr)
                {
                    EXPECT_EQ (knob->toggle->findColour (juce::TextButton::buttonOnColourId), colour);
                    EXPECT_EQ (knob->toggle->findColour (juce::TextButton::textColourOnId), colour);
                }
                else if (knob->choice == nullptr)
                {
                    EXPECT_EQ (knob->knob.findColour (juce::Slider::rotarySliderFillColourId), colour);
                }
            }
        }
    }

    // B's FET ratio choice: the selected segment ("4", the first of five) has its bar in blue.
    auto& ratio = *entry (1, fet, fetRatio).choice;
    ASSERT_TRUE (ratio.isVisible());
    const auto image = renderComponent (ratio, juce::Colours::black);
    // With five equal segments, the first spans the left fifth, so x = width / 10 is its middle.
    // The bottom row of pixels is where its bar is checked.
    EXPECT_TRUE (pixelIs (image, ratio.getWidth() / 10, ratio.getHeight() - 1, Palette::blue));

    show (0, digital);
    auto& threshold = entry (0, digital, digThreshold).knob;
    EXPECT_TRUE (threshold.isVisible());
    // The hidden knob took the value written while A was hidden, so it shows -30 as soon as A is
    // edited again.
    EXPECT_DOUBLE_EQ (threshold.getValue(), -30.0);
}

TEST_F (ModulePanel, RawModeAndRoutingAreTruncatedAndClamped)
{
    const struct { float raw; int mode; } modes[] = { { 3.9f, fet }, { 7.0f, limiter }, { 100.0f, limiter },
                                                       { -0.5f, digital }, { -3.0f, digital }, { 4.0f, vca } };

    for (const auto& c : modes)
    {
        // Writes the raw value straight into the processor's value store, bypassing the
        // parameter's range. The content must truncate and clamp it: 3.9 gives FET (3), 7 and 100
        // give LIMITER, and any negative value gives DIGITAL.
        processor.parameterValues[mode]->store (c.raw);
        content->setEditedModule (0);
        EXPECT_EQ (content->shownMode, c.mode) << c.raw;
        // The row's first caption being visible shows that the row was actually laid out, not just
        // recorded as shownMode.
        EXPECT_TRUE (content->knobRows[0][(size_t) c.mode].front()->caption.isVisible()) << c.raw;
    }

    // Global parameters follow the two modules' parameters in parameterValues, so routing sits at
    // 2 × numModuleParameters plus its global index.
    const auto routing = (size_t) (2 * numModuleParameters + GlobalParameter::routing);
    const struct { float raw; int routing; } routings[] = { { 0.0f, 0 }, { 1.0f, 1 }, { 2.0f, 2 }, { 2.9f, 2 },
                                                            { 5.0f, 2 }, { 1.99f, 1 }, { -1.0f, 0 } };

    for (const auto& c : routings)
    {
        processor.parameterValues[routing]->store (c.raw);
        // updateModulePanel rereads routing without changing the edited module.
        content->updateModulePanel();
        EXPECT_EQ (content->shownRouting, c.routing) << c.raw;
        // The blend slider is enabled only for routing 2. Values of 2 or more clamp to 2, and
        // values below 2 truncate down.
        EXPECT_EQ (content->blendSlider.isEnabled(), c.routing == 2) << c.raw;
    }
}

TEST_F (ModulePanel, ColorCaptionAndCommonRowEnablementPerMode)
{
    // The COLOR caption is renamed per mode and disabled for DIGITAL and LIMITER. LIMITER also
    // disables every other common-row control.
    const struct { int mode; const char* caption; bool colorEnabled; bool othersEnabled; } cases[] = {
        { digital, "COLOR", false, true },     { opto, "WARM TUBE", true, true }, { variMu, "RICH TUBE", true, true },
        { fet, "TRANSISTOR", true, true },     { vca, "SOFT CLIP", true, true },  { pwm, "GENTLE", true, true },
        { limiter, "COLOR", false, false },
    };

    for (int module = 0; module < 2; ++module)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "module " << module << ", mode " << c.mode);
            show (module, c.mode);
            EXPECT_EQ (entry (module, commonRow, color).caption.getText(), c.caption);

            for (auto& knob : row (module, commonRow))
            {
                const bool expected = knob->parameterIndex == color ? c.colorEnabled : c.othersEnabled;
                EXPECT_EQ (controlOf (*knob).isEnabled(), expected) << moduleParameterIds[(size_t) knob->parameterIndex];
                // Enablement must match between each control and its caption.
                EXPECT_EQ (knob->caption.isEnabled(), expected) << moduleParameterIds[(size_t) knob->parameterIndex];
            }
        }
    }

    // Leaving LIMITER enables the row again.
    show (0, opto);
    EXPECT_TRUE (entry (0, commonRow, channels).choice->isEnabled());
    // Leaving LIMITER enables every common-row control again.
    EXPECT_TRUE (entry (0, commonRow, color).knob.isEnabled());
}

TEST_F (ModulePanel, BindsTheViewHandlesOfTheShownMode)
{
    const struct { int mode; const char* threshold1; const char* threshold2; const char* ratio1; const char* ratio2;
                   const char* attack; const char* release; } cases[] = {
        { digital, "dig_th", "", "dig_ratio", "", "dig_att", "dig_rel" },
        { opto, "opto_pr", "opto_th2", "", "opto_r2", "", "" },
        { variMu, "mu_th", "", "", "", "", "" },
        { fet, "", "", "", "", "fet_att", "fet_rel" },
        { vca, "vca_th", "", "", "", "vca_att", "vca_rel" },
        { pwm, "pwm_th", "", "pwm_ratio", "", "pwm_att", "pwm_rel" },
        { limiter, "", "", "", "", "lim_look", "lim_rel" },
    };

    // An unbound handle yields an empty id.
    const auto boundId = [] (const ParameterHandle& handle) -> juce::String
    { return handle.parameter != nullptr ? handle.parameter->paramID : juce::String(); };

    // An empty stem in the table means the handle must be unbound. Otherwise the stem gets B's
    // prefix when needed.
    const auto expectedId = [] (int module, const char* stem) -> juce::String
    { return *stem == 0 ? juce::String() : (module == 1 ? "b_" : "") + juce::String (stem); };

    // Module B is tested first, so bindings left by B are also checked when A takes over.
    for (int module : { 1, 0 })
    {
        // From every mode to every other: a handle bound before must not survive.
        for (int previous = digital; previous <= limiter; ++previous)
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (testing::Message() << "module " << module << ", mode " << previous << " -> " << c.mode);
                show (module, previous);
                // Showing `previous` first means any binding it left behind must be replaced or
                // cleared by the second show.
                show (module, c.mode);
                auto& slope = content->slopeView;
                auto& timing = content->timingView;

                EXPECT_EQ (boundId (slope.thresholdHandles[0]), expectedId (module, c.threshold1));
                EXPECT_EQ (boundId (slope.thresholdHandles[1]), expectedId (module, c.threshold2));
                EXPECT_EQ (boundId (slope.ratioHandles[0]), expectedId (module, c.ratio1));
                EXPECT_EQ (boundId (slope.ratioHandles[1]), expectedId (module, c.ratio2));
                EXPECT_EQ (boundId (timing.attackHandle), expectedId (module, c.attack));
                EXPECT_EQ (boundId (timing.releaseHandle), expectedId (module, c.release));

                // Only OPTO's thresholds and VCA's times convert; only VCA's release can be switched off.
                EXPECT_EQ ((bool) slope.thresholdHandles[0].toParam, c.mode == opto);
                EXPECT_EQ ((bool) slope.thresholdHandles[1].toParam, c.mode == opto);
                EXPECT_EQ ((bool) timing.attackHandle.toParam, c.mode == vca);
                EXPECT_EQ ((bool) timing.releaseHandle.toParam, c.mode == vca);
                EXPECT_EQ ((bool) timing.releaseHandle.isEnabled, c.mode == vca);
                EXPECT_FALSE ((bool) timing.attackHandle.isEnabled);
            }
        }
    }
}

TEST_F (ModulePanel, OptoHandlesConvertThresholdsToItsParameters)
{
    for (int module = 0; module < 2; ++module)
    {
        show (module, opto);
        auto& slope = content->slopeView;

        slope.thresholdHandles[0].set (-10.0);
        // Handle -10 gives opto_pr 20. The expected values that follow agree with opto_th2 being
        // measured in dB above a first threshold of -opto_pr / 2: -5 - (-10) = 5, then -5 - (-15)
        // = 10.
        EXPECT_FLOAT_EQ (plainOf (module, "opto_pr"), 20.0f) << module;

        setPlain (module, "opto_pr", 20.0f);
        slope.thresholdHandles[1].set (-5.0);
        EXPECT_FLOAT_EQ (plainOf (module, "opto_th2"), 5.0f) << module;

        // The converter reads the reduction at each step, without a rebind.
        setPlain (module, "opto_pr", 30.0f);
        // The handle is set again after opto_pr changes, with no show() in between, so the
        // converter must read opto_pr at the time of the call.
        slope.thresholdHandles[1].set (-5.0);
        EXPECT_FLOAT_EQ (plainOf (module, "opto_th2"), 10.0f) << module;
    }
}

TEST_F (ModulePanel, VcaTimesSnapUnlessFree)
{
    // Without FREE, attack 2 ms snaps to 3 ms and 0.2 ms to 0.3 ms, and release 450 ms snaps to
    // 600 ms and 424 ms to 300 ms. With FREE, the values pass unchanged.
    const struct { bool free; double attackIn, attackOut, releaseIn, releaseOut; } cases[] = {
        { false, 2.0, 3.0, 450.0, 600.0 },
        { false, 0.2, 0.3, 424.0, 300.0 },
        { true, 2.0, 2.0, 450.0, 450.0 },
    };

    for (int module = 0; module < 2; ++module)
    {
        show (module, vca);
        auto& attackKnob = entry (module, vca, vcaAttack).knob;
        auto& releaseKnob = entry (module, vca, vcaRelease).knob;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "module " << module << ", free " << c.free << ", " << c.attackIn);
            setPlain (module, "vca_free", c.free ? 1.0f : 0.0f);
            // The other module's FREE is always the opposite of this module's, so reading the
            // wrong module's switch would flip every result.
            setPlain (1 - module, "vca_free", c.free ? 0.0f : 1.0f);  // the other module's switch must not matter

            // The knob, as the user turns it, and the timing view's handles alike.
            EXPECT_DOUBLE_EQ (attackKnob.snapValue (c.attackIn, juce::Slider::absoluteDrag), c.attackOut);
            EXPECT_DOUBLE_EQ (releaseKnob.snapValue (c.releaseIn, juce::Slider::absoluteDrag), c.releaseOut);

            content->timingView.attackHandle.set (c.attackIn);
            content->timingView.releaseHandle.set (c.releaseIn);
            // The tolerances of 1e-4 ms and 1e-3 ms allow for the round trip through the
            // normalised value.
            EXPECT_NEAR (plainOf (module, "vca_att"), c.attackOut, 1.0e-4);
            EXPECT_NEAR (plainOf (module, "vca_rel"), c.releaseOut, 1.0e-3);
        }
    }
}

TEST_F (ModulePanel, VcaReleaseHandleIsLockedWhileAutoIsOn)
{
    for (int module = 0; module < 2; ++module)
    {
        show (module, vca);
        auto& timing = content->timingView;
        // The default value of vca_auto must be on for the locked case to be tested at all.
        ASSERT_GT (plainOf (module, "vca_auto"), 0.5f) << "AUTO is on by default";

        EXPECT_FALSE (isHandleUsable (timing.releaseHandle));
        EXPECT_TRUE (isHandleUsable (timing.attackHandle));

        setPlain (module, "vca_auto", 0.0f);
        // Turning AUTO off frees the handle with no show() in between, so its usability must be
        // checked at the time of use.
        EXPECT_TRUE (isHandleUsable (timing.releaseHandle));  // read live, no rebind
    }
}

struct VcaClickCase
{
    // Case name used in failure messages.
    const char* name;
    // FREE and AUTO as set before the click.
    bool freeBefore, autoBefore;
    bool clickFree;  // else AUTO is clicked
    // Expected switch states after the click.
    bool freeAfter, autoAfter;
    float attackAfter, releaseAfter;  // from 2 ms and 450 ms
    std::vector<juce::String> otherSwitchEvents;  // what the switch not clicked reports
};

// The ways a user clicks a switch: directly, or through a screen reader's
// "press" or "toggle" (what Windows UI Automation's Toggle pattern calls).
struct UserClick
{
    const char* name;
    // Performs the click on the given switch.
    void (*click) (UserToggle&);
};

void invokeAccessibilityAction (UserToggle& toggle, juce::AccessibilityActionType action)
{
    // A fresh accessibility handler is created for each call. The ASSERT returns early from this
    // helper when the switch has no handler.
    const auto handler = toggle.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_TRUE (handler->getActions().invoke (action));
}

const UserClick userClicks[] = {
    { "click", [] (UserToggle& t) { t.triggerClick(); } },
    { "screen reader press", [] (UserToggle& t) { invokeAccessibilityAction (t, juce::AccessibilityActionType::press); } },
    { "screen reader toggle", [] (UserToggle& t) { invokeAccessibilityAction (t, juce::AccessibilityActionType::toggle); } },
};

TEST_F (ModulePanel, VcaFreeAndAutoRules)
{
    // The switch that is not clicked, when it changes, must report one complete gesture that sets
    // it to 0.
    const std::vector<juce::String> oneGestureOff { "begin", "value 0", "end" };
    const std::vector<juce::String> nothing;

    const VcaClickCase cases[] = {
        { "FREE on turns AUTO off", false, true, true, true, false, 2.0f, 450.0f, oneGestureOff },
        { "FREE off snaps the times", true, false, true, false, false, 3.0f, 600.0f, nothing },
        { "AUTO on turns FREE off and snaps", true, false, false, false, true, 3.0f, 600.0f, oneGestureOff },
        { "AUTO off changes nothing else", false, true, false, false, false, 2.0f, 450.0f, nothing },
    };

    for (const auto& how : userClicks)
    {
        for (int module = 0; module < 2; ++module)
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (testing::Message() << how.name << ", module " << module << ": " << c.name);
                startVcaCase (module, c.freeBefore, c.autoBefore);
                const auto before = allValues();

                auto& clicked = *entry (module, vca, c.clickFree ? vcaFreeTimes : vcaAutoRelease).toggle;
                // Records from before the click, so every gesture event the click causes on the
                // other switch is captured.
                ParameterRecorder otherSwitch (parameter (module, c.clickFree ? "vca_auto" : "vca_free"));

                how.click (clicked);
                pumpMessages();
                // Copying the state into the tree now makes the click's changes part of the undo
                // history before the undo below.
                processor.parameters.copyState();  // writes the parameters into the undo history now

                EXPECT_EQ (plainOf (module, "vca_free") > 0.5f, c.freeAfter);
                EXPECT_EQ (plainOf (module, "vca_auto") > 0.5f, c.autoAfter);
                EXPECT_EQ (entry (module, vca, vcaFreeTimes).toggle->getToggleState(), c.freeAfter);
                EXPECT_EQ (entry (module, vca, vcaAutoRelease).toggle->getToggleState(), c.autoAfter);
                EXPECT_NEAR (plainOf (module, "vca_att"), c.attackAfter, 1.0e-4);
                EXPECT_NEAR (plainOf (module, "vca_rel"), c.releaseAfter, 1.0e-3);
                EXPECT_EQ (otherSwitch.events, c.otherSwitchEvents);

                // The other module is left alone.
                EXPECT_NEAR (plainOf (1 - module, "vca_att"), 2.0f, 1.0e-4);
                EXPECT_NEAR (plainOf (1 - module, "vca_rel"), 450.0f, 1.0e-3);

                // The click and what it changed are one undo step.
                processor.undoManager.undo();
                pumpMessages();
                // A single undo must restore every parameter, and nothing must remain to undo.
                // Together these show the click and its side effects were one undo step.
                EXPECT_EQ (changedSince (before), std::vector<juce::String>());
                EXPECT_FALSE (processor.undoManager.canUndo());
            }
        }
    }
}

// The rules are the user's: a switch moved by the host, by undo, by a preset,
// a settings slot or a restored state changes nothing else.
TEST_F (ModulePanel, VcaSwitchesMovedFromOutsideChangeNothingElse)
{
    const struct { const char* name; bool freeBefore, autoBefore; const char* stem; float to; } cases[] = {
        { "FREE on while AUTO is on", false, true, "vca_free", 1.0f },
        { "FREE off", true, false, "vca_free", 0.0f },
        { "AUTO on while FREE is on", true, false, "vca_auto", 1.0f },
        { "AUTO off", false, true, "vca_auto", 0.0f },
    };

    for (const bool fromHostThread : { true, false })
    {
        for (int module = 0; module < 2; ++module)
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (testing::Message() << (fromHostThread ? "host thread" : "message thread") << ", module "
                                                 << module << ": " << c.name);
                startVcaCase (module, c.freeBefore, c.autoBefore);
                const auto before = allValues();
                auto& moved = parameter (module, c.stem);

                if (fromHostThread)
                    std::thread ([&] { moved.setValueNotifyingHost (c.to); }).join();
                else
                    moved.setValueNotifyingHost (c.to);

                pumpMessages();
                processor.parameters.copyState();

                // Only the moved switch may differ. The FREE/AUTO rules and time snapping must not
                // run for changes coming from outside the panel.
                EXPECT_EQ (changedSince (before), std::vector<juce::String> { moved.paramID });

                // Undoing it moves the switch back, and only the switch; the
                // history holds the one change, and the redo stays.
                processor.undoManager.undo();
                pumpMessages();
                processor.parameters.copyState();
                EXPECT_EQ (changedSince (before), std::vector<juce::String>());
                EXPECT_FALSE (processor.undoManager.canUndo());
                // The redo must remain, so the undo itself must not have written a new change into
                // the history.
                EXPECT_TRUE (processor.undoManager.canRedo());
            }
        }
    }
}

TEST_F (ModulePanel, SwitchParameterOffIsAlwaysOneWholeGesture)
{
    setPlain (0, "vca_auto", 0.0f);
    ParameterRecorder recorder (parameter (0, "vca_auto"));

    // Even though vca_auto is already off, the call still records a whole gesture.
    content->switchParameterOff ("vca_auto");  // already off: still written
    // An unknown id records nothing on vca_auto and lets the test continue.
    content->switchParameterOff ("no_such_parameter");

    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "begin", "value 0", "end" }));

    content->setEditedModule (1);
    // getModuleParameter resolves an index against the edited module, so after setEditedModule(1)
    // it returns B's parameter.
    EXPECT_EQ (content->getModuleParameter (vcaAutoRelease), &parameter (1, "vca_auto"));
    // Indices outside 0 to numModuleParameters - 1 give nullptr at both ends.
    EXPECT_EQ (content->getModuleParameter (numModuleParameters), nullptr);
    EXPECT_EQ (content->getModuleParameter (-1), nullptr);
}

TEST (HelpTexts, QuotedRowsAreExact)
{
    const struct { const char* key; const char* spanish; const char* english; } rows[] = {
        { "color", "Saturación propia de este modo. A 0 % el compresor es limpio. El nombre del mando dice qué carácter añade.",
          "This mode's own saturation. At 0 % the compressor is clean. The knob's name tells you which character it adds." },
        { "ext_sc",
          "El compresor reacciona a la señal del sidechain externo en vez de a la propia. Hay que enviarle esa señal desde el DAW; sin ella no comprime.",
          "The compressor reacts to the external sidechain signal instead of its own. You must route that signal from your DAW; without it there is no compression." },
        { "opto_th2", "A cuántos dB por encima del primer umbral empieza el segundo tramo.",
          "How many dB above the first threshold the second section starts." },
        { "opto_r2", "Ratio del segundo tramo. Solo actúa si es más firme que el del primero.",
          "Ratio of the second section. It only acts when firmer than the first one." },
        { "mu_tc",
          "Constante de tiempo, de 1 (la más rápida) a 6. Las posiciones 5 y 6 son automáticas: sueltan rápido los picos sueltos y despacio lo sostenido.",
          "Time constant, from 1 (fastest) to 6. Positions 5 and 6 are automatic: quick release on isolated peaks, slow on sustained material." },
        { "vca_att", "Ataque. Salta entre las posiciones clásicas; con FREE se mueve libre.",
          "Attack. Snaps to the classic positions; with FREE it moves freely." },
        { "vca_rel", "Liberación. Salta entre las posiciones clásicas; con FREE se mueve libre. Con AUTO la decide el compresor.",
          "Release. Snaps to the classic positions; with FREE it moves freely. With AUTO the compressor decides." },
        { "vca_free", "Deja mover ATTACK y RELEASE a cualquier valor en vez de saltar entre posiciones fijas. Apaga AUTO.",
          "Lets ATTACK and RELEASE take any value instead of snapping to fixed positions. Turns AUTO off." },
        { "vca_auto",
          "Liberación automática, dependiente de la música: rápida tras un pico suelto, lenta en pasajes densos. Apaga FREE.",
          "Automatic, programme-dependent release: fast after an isolated peak, slow on dense passages. Turns FREE off." },
    };

    for (const auto& r : rows)
    {
        int index = -1;

        // A linear search over the id list; if an id appeared twice, the last match would win.
        for (size_t i = 0; i < moduleParameterIds.size(); ++i)
            if (juce::String (moduleParameterIds[i]) == r.key)
                index = (int) i;

        ASSERT_GE (index, 0) << r.key;
        EXPECT_STREQ (helpTexts[helpTextIndexOfParameter (index)], r.spanish) << r.key;
        EXPECT_STREQ (helpTexts[helpTextIndexOfParameter (index) + 1], r.english) << r.key;
    }

    const char* const captionsAndHeadings[] = {
        "COLOR", "WARM TUBE", "RICH TUBE", "TRANSISTOR", "SOFT CLIP", "GENTLE", "COLOR",
        "DIGITAL  \xc2\xb7  CLEAN", "OPTO", "VARI-MU", "FET", "VCA", "PWM", "LIMITER  \xc2\xb7  BRICKWALL TRUE PEAK",
    };

    // The first 14 entries are the seven per-mode COLOR captions in mode order, then the seven
    // mode headings.
    for (int i = 0; i < 14; ++i)
        EXPECT_STREQ (helpTexts[i], captionsAndHeadings[i]) << i;

    // The literal holds non-ASCII bytes, so it is read as UTF-8. It is split into two literals
    // because a hex escape would otherwise run on into the following 'd', which is itself a hex
    // digit.
    EXPECT_TRUE (juce::String::fromUTF8 (helpTexts[14]).startsWith ("Tipo de compresor de este m\xc3\xb3" "dulo."));
    EXPECT_TRUE (juce::String (helpTexts[15]).startsWith ("Compressor type for this module."));
}

TEST_F (ModulePanel, EveryHintIsBilingual)
{
    const auto isBilingual = [] (const juce::String& text) -> testing::AssertionResult
    {
        int separators = 0;

        // Counts separator characters one by one, so a hint with two separators fails even if both
        // halves have text.
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            separators += *p == bilingualSeparator ? 1 : 0;

        if (separators != 1)
            return testing::AssertionFailure() << separators << " separators in \"" << text << "\"";

        // Both halves must have text after trimming.
        if (bilingualHalf (text, false).trim().isEmpty() || bilingualHalf (text, true).trim().isEmpty())
            return testing::AssertionFailure() << "an empty half in \"" << text << "\"";

        return testing::AssertionSuccess();
    };

    // Covers every index, including the mode parameter that no row shows.
    for (int index = 0; index < numModuleParameters; ++index)
        EXPECT_TRUE (isBilingual (hintOf (index))) << moduleParameterIds[(size_t) index];

    // Each control carries the hint of its own parameter.
    for (int module = 0; module < 2; ++module)
        for (auto* r : allRows (module))
            for (auto& knob : *r)
                EXPECT_EQ (tooltipOf (*knob), hintOf (knob->parameterIndex)) << moduleParameterIds[(size_t) knob->parameterIndex];

    // The mode choices' hint is the table's first row.
    EXPECT_EQ (content->modeChoices[0]->getTooltip(), hintOf (mode));
}
} // namespace
