/*
 * Draws a choice parameter as a row of equal segments and sets it from presses. The labels are
 * read once from the parameter's value strings when the component is built, so the segment count
 * is fixed from then on. paint reads the current value on every call, and mouseDown writes the
 * pressed segment's index as one complete gesture.
 */
#include "SegmentedChoice.h"

#include "../look/Palette.h"
#include "../look/UiFont.h"

#include <cmath>

SegmentedChoice::SegmentedChoice (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                  juce::Colour accentColour)
    : parameter (state.getParameter (parameterId)),
      accent (accentColour)
{
    jassert (parameter != nullptr);

    if (parameter != nullptr)
        labels = parameter->getAllValueStrings();

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SegmentedChoice::paint (juce::Graphics& g)
{
    const float m = isEnabled() ? 1.0f : 0.35f;
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (bounds, 2.0f);

    const int n = labels.size();

    if (parameter == nullptr || n == 0)
        return;

    const auto& range = parameter->getNormalisableRange();
    // Turns the normalised value back into a plain choice index, clamped first; for example, with
    // three choices a value of 0.5 gives 1.0, which marks segment 1.
    const auto plain = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue())));
    const auto selected = std::lround (plain);

    const float w = bounds.getWidth() / (float) n;
    g.setFont (uiFont (11.0f));

    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<float> segment (bounds.getX() + (float) i * w, bounds.getY(), w, bounds.getHeight());
        auto labelColour = Palette::dim;

        if (i == selected)
        {
            g.setColour (Palette::panel.brighter (0.1f));
            g.fillRect (segment);
            g.setColour (accent.withMultipliedAlpha (m));
            // A 2 px accent bar along the bottom edge of the selected segment.
            g.fillRect (segment.withTop (segment.getBottom() - 2.0f));
            labelColour = accent;
        }

        // The text box is each float edge rounded to whole pixels.
        const juce::Rectangle<int> textArea ((int) std::lround (segment.getX()), (int) std::lround (segment.getY()),
                                             (int) std::lround (segment.getWidth()), (int) std::lround (segment.getHeight()));
        g.setColour (labelColour.withMultipliedAlpha (m));
        g.drawText (labels[i].toUpperCase(), textArea, juce::Justification::centred, true);
    }
}

void SegmentedChoice::mouseDown (const juce::MouseEvent& e)
{
    const int n = labels.size();

    if (! isEnabled() || parameter == nullptr || n == 0 || getWidth() <= 0)
        return;

    // Maps x to a segment index. For example, 3 segments on 120 px with x = 85 give 3*85/120 =
    // 2.125, so segment 2. The clamp keeps presses at or past the edges on the first or last
    // segment.
    const auto i = juce::jlimit (0, n - 1, (int) ((float) n * (float) e.x / (float) getWidth()));
    const auto& range = parameter->getNormalisableRange();

    // Every press is a full gesture, also on the selected segment, so the
    // host sees the user's action.
    parameter->beginChangeGesture();
    // The index is a plain value, so it is snapped and normalised the same way
    // ParameterHandle::set does.
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) i)));
    parameter->endChangeGesture();
    repaint();
}

int SegmentedChoice::getIdealWidth() const
{
    int longest = 0;

    for (const auto& label : labels)
        longest = juce::jmax (longest, label.length());

    // For example, three labels of at most 5 characters give 14 + 40 = 54 px per segment and 162
    // px in all. Each segment is at least 36 px wide.
    return juce::jmax (108, labels.size() * juce::jmax (36, 14 + 8 * longest));
}
