/*
 * Checks that SnapSlider runs its snap callback on values typed into its text box but not on
 * values set by code, and that with no callback set it behaves like a plain slider.
 */
#include "editor/components/SnapSlider.h"
#include "editor/components/TimeSteps.h"

#include <gtest/gtest.h>

namespace
{
// The text box is the slider's only child once the slider has one.
juce::Label& textBoxOf (juce::Slider& slider)
{
    auto* box = dynamic_cast<juce::Label*> (slider.getChildComponent (0));
    EXPECT_NE (box, nullptr);
    return *box;
}

TEST (SnapSlider, SnapsTypedValuesButNotValuesSetFromOutside)
{
    SnapSlider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
    slider.setRange (0.1, 30.0);
    // snapAttackTime turns a typed 4 ms into 3 ms, because 4 lies below the 3/10 boundary at about
    // 5.477 ms.
    slider.snap = [] (double ms) { return snapAttackTime (ms); };

    slider.setValue (0.2, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.2) << "a value set from outside is not snapped";

    textBoxOf (slider).setText ("4", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (slider.getValue(), 3.0) << "a typed value is snapped";
}

TEST (SnapSlider, WithoutSnapBehavesAsAPlainSlider)
{
    SnapSlider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
    slider.setRange (0.1, 30.0);

    // With no snap set, snapValue is expected to give back its input unchanged.
    EXPECT_DOUBLE_EQ (slider.snapValue (4.0, juce::Slider::absoluteDrag), 4.0);

    textBoxOf (slider).setText ("4", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (slider.getValue(), 4.0);
}
} // namespace
