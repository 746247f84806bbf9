/*
 * Checks how the plugin editor sizes its window from the "uiScale" property in the processor's
 * parameter state. The window opens at that scale times the 900 by 640 design size, limited to
 * between 0.75 (675 by 480) and 2 (1800 by 1280); a missing, non-finite or non-numeric value gives
 * either scale 1 or the lower limit. The content component always keeps its design bounds and is
 * scaled by an affine transform. Host resizes and constrained user resizes store the new scale
 * without adding an undo step. Further tests check that createEditor returns this editor and that
 * each live editor is counted in openEditorCount.
 */
#include "editor/TolvekAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace
{
double storedScale (TolvekAudioProcessor& processor)
{
    // A missing property gives a void var, which converts to 0.0, so the "absent" case has to read
    // back a value written by the editor itself.
    return (double) processor.parameters.state.getProperty ("uiScale");
}

//==============================================================================
struct OpeningCase
{
    const char* what;
    // A void value means the test sets no property before the editor is built, so the editor's
    // default is what gets tested.
    juce::var uiScale;  // void: not stored
    int width;
    int height;
};

// Lets googletest name each instance by its description instead of dumping the struct's bytes.
void PrintTo (const OpeningCase& c, std::ostream* os) { *os << c.what; }

class EditorOpening : public testing::TestWithParam<OpeningCase> {};

TEST_P (EditorOpening, SizeFollowsTheStoredScaleWithinTheLimits)
{
    const auto& c = GetParam();
    TolvekAudioProcessor processor;

    // The property must be in place before construction, because the editor reads it when it
    // opens.
    if (! c.uiScale.isVoid())
        processor.parameters.state.setProperty ("uiScale", c.uiScale, nullptr);

    TolvekAudioProcessorEditor editor (processor);

    EXPECT_EQ (editor.getWidth(), c.width);
    EXPECT_EQ (editor.getHeight(), c.height);

    // The content keeps its design size and is scaled as a whole.
    EXPECT_EQ (editor.content.getBounds(), juce::Rectangle<int> (0, 0, 900, 640));
    // The transform's factor is the opened width over the design width, e.g. 1125 / 900 = 1.25 for
    // the "1.25" case.
    EXPECT_EQ (editor.content.getTransform(), juce::AffineTransform::scale ((float) c.width / 900.0f));

    // What is stored is the scale of the size actually opened.
    EXPECT_DOUBLE_EQ (storedScale (processor), (double) ((float) c.width * (1.0f / 900.0f)));
    // Writing the scale while opening must leave nothing to undo.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (UiScale, EditorOpening, testing::Values (
    OpeningCase { "absent",            juce::var(),  900,  640 },
    OpeningCase { "1.25",              1.25,         1125, 800 },
    OpeningCase { "3 is limited to 2", 3.0,          1800, 1280 },
    OpeningCase { "0.5 is limited",    0.5,          675,  480 },
    OpeningCase { "text counts as 0",  "big",        675,  480 },
    OpeningCase { "nan opens at 1",    "nan",        900,  640 },
    OpeningCase { "inf opens at 1",    "inf",        900,  640 }));
// clang-format on

TEST (EditorWindow, AHostResizeScalesTheContentAndStoresTheScale)
{
    TolvekAudioProcessor processor;
    TolvekAudioProcessorEditor editor (processor);
    const auto metersBefore = editor.content.meters.getBounds();

    // 1350 / 900 and 960 / 640 are both 1.5, so this is an exact aspect-ratio resize.
    editor.setSize (1350, 960);

    EXPECT_DOUBLE_EQ (storedScale (processor), 1.5);
    EXPECT_EQ (editor.content.getTransform(), juce::AffineTransform::scale (1.5f));
    EXPECT_EQ (editor.content.getBounds(), juce::Rectangle<int> (0, 0, 900, 640));
    // The child layout is unchanged, which shows that a resize only changes the content's
    // transform.
    EXPECT_EQ (editor.content.meters.getBounds(), metersBefore);
    EXPECT_FALSE (processor.undoManager.canUndo());

    // The next editor opens at the stored size.
    TolvekAudioProcessorEditor second (processor);
    EXPECT_EQ (second.getWidth(), 1350);
    EXPECT_EQ (second.getHeight(), 960);
}

struct ConstrainCase
{
    const char* what;
    juce::Rectangle<int> requested;
    juce::Rectangle<int> expected;
};

void PrintTo (const ConstrainCase& c, std::ostream* os) { *os << c.what; }

class EditorConstrained : public testing::TestWithParam<ConstrainCase> {};

TEST_P (EditorConstrained, UserResizesKeepTheAspectRatioAndLimits)
{
    const auto& c = GetParam();
    TolvekAudioProcessor processor;
    TolvekAudioProcessorEditor editor (processor);

    // Goes through the editor's constrainer: 4000 by 4000 is cut down to the 2x size 1800 by 1280,
    // and 100 by 100 is raised to the 0.75x size 675 by 480, with 900:640 kept in both cases.
    editor.setBoundsConstrained (c.requested);

    EXPECT_EQ (editor.getBounds(), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Limits, EditorConstrained, testing::Values (
    ConstrainCase { "too large",       { 0, 0, 4000, 4000 }, { 0, 0, 1800, 1280 } },
    ConstrainCase { "too small",       { 0, 0, 100, 100 },   { 0, 0, 675, 480 } },
    ConstrainCase { "keeps 900:640",   { 0, 0, 1440, 1024 }, { 0, 0, 1440, 1024 } }));
// clang-format on

TEST (EditorWindow, CreateEditorMakesThePluginsOwnEditor)
{
    TolvekAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    // The cast yields null if createEditor built any other editor type, and the ASSERT stops the
    // test before that pointer is dereferenced.
    auto* own = dynamic_cast<TolvekAudioProcessorEditor*> (editor.get());
    ASSERT_NE (own, nullptr);
    EXPECT_EQ (&own->audioProcessor, &processor);
    // The content must be a direct child of the editor for its transform to scale it inside the
    // window.
    EXPECT_EQ (own->content.getParentComponent(), own);
}

TEST (EditorWindow, OpenEditorsAreCountedForTheMeters)
{
    TolvekAudioProcessor processor;
    // The count starts at zero while no editor exists.
    ASSERT_EQ (processor.openEditorCount.load(), 0);

    auto first = std::make_unique<TolvekAudioProcessorEditor> (processor);
    auto second = std::make_unique<TolvekAudioProcessorEditor> (processor);
    EXPECT_EQ (processor.openEditorCount.load(), 2);

    // Destroying an editor must decrement the count, one per editor, in any order.
    first.reset();
    EXPECT_EQ (processor.openEditorCount.load(), 1);

    second.reset();
    EXPECT_EQ (processor.openEditorCount.load(), 0);
}
} // namespace
