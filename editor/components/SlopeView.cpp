/*
 * Draws a compressor's static transfer curve with one handle per stage, and turns drags near those
 * handles into parameter writes. Free helpers shared with the timing view lay out the plot and the
 * caption strip, draw handles and captions, and test whether a handle is usable. Both axes map
 * -54..0 dB linearly onto the plot. mouseDown picks a stage and begins gestures, mouseDrag writes
 * through that stage's handles, and mouseUp ends the gestures by the same usability test. A second
 * stage exists only while ratio2 is above ratio.
 */
#include "SlopeView.h"

#include "DecimalText.h"
#include "../look/Palette.h"
#include "../look/UiFont.h"

#include <cmath>
#include <utility>

namespace
{
// At -54 dB a point sits at the plot's left or bottom edge; at 0 dB it sits at the right or top
// edge.
constexpr double floorDb = -54.0;
constexpr double rangeDb = 54.0;
constexpr float captionHeight = 24.0f;
// Height of the caption's top line; the bottom line gets the rest of the strip.
constexpr float captionLineHeight = 11.0f;
} // namespace

void drawHandle (juce::Graphics& g, juce::Point<float> centre, bool active, juce::Colour colour)
{
    if (active)
    {
        g.setColour (colour.withAlpha (0.3f));
        g.fillEllipse (juce::Rectangle<float> (15.0f, 15.0f).withCentre (centre));
    }

    const float dot = active ? 7.0f : 5.0f;
    g.setColour (Palette::text);
    g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (centre));
}

bool isHandleUsable (const ParameterHandle& handle)
{
    // An empty enable function counts as enabled.
    return handle.parameter != nullptr && (! handle.isEnabled || handle.isEnabled());
}

HandleViewAreas getHandleViewAreas (const juce::Component& view)
{
    const auto b = view.getLocalBounds().toFloat();
    // The margins are clamped at zero, so a tiny view gets empty rectangles rather than negative
    // ones.
    const juce::Rectangle<float> inner (8.0f, 6.0f, juce::jmax (0.0f, b.getWidth() - 16.0f), juce::jmax (0.0f, b.getHeight() - 12.0f));
    // For example, a view 100 px high has an inner height of 88, a 24 px caption and a 64 px plot.
    // A view 20 px high gives an inner height of 8, an 8 px caption and no plot.
    const float stripHeight = juce::jmin (inner.getHeight(), captionHeight);

    return { inner.withHeight (juce::jmax (0.0f, inner.getHeight() - captionHeight)),
             { inner.getX(), inner.getBottom() - stripHeight, inner.getWidth(), stripHeight } };
}

void drawHandleViewCaption (juce::Graphics& g, const juce::String& topLine, const juce::String& bottomLine,
                            juce::Rectangle<float> area)
{
    g.setFont (uiFont (9.0f));
    g.setColour (Palette::dim);
    g.drawText (topLine, area.withHeight (captionLineHeight), juce::Justification::centredLeft, true);

    g.setFont (plainUiFont (10.5f));
    g.setColour (Palette::text);
    g.drawText (bottomLine,
                juce::Rectangle<float> (area.getX(), area.getY() + captionLineHeight, area.getWidth(),
                                        juce::jmax (0.0f, area.getHeight() - captionLineHeight)),
                juce::Justification::centredLeft, true);
}

SlopeView::~SlopeView() = default;

juce::Rectangle<float> SlopeView::getPlotArea() const
{
    return getHandleViewAreas (*this).plot;
}

float SlopeView::dbToX (double db) const
{
    const auto plot = getPlotArea();
    // For example, -27 dB lands at the middle of the plot: (-27 + 54) / 54 = 0.5.
    return plot.getX() + plot.getWidth() * (float) ((db - floorDb) / rangeDb);
}

float SlopeView::dbToY (double db) const
{
    const auto plot = getPlotArea();
    // The same fraction measured up from the bottom edge, so equal input and output lie on the
    // diagonal.
    return plot.getBottom() - plot.getHeight() * (float) ((db - floorDb) / rangeDb);
}

juce::String SlopeView::formatRatio (double ratio)
{
    // One decimal, for example "4.0:1".
    return juce::String (ratio, 1) + ":1";
}

int SlopeView::getStageCount() const noexcept
{
    // When ratio2 is not above ratio, only stage 0 is drawn, captioned and draggable.
    return settings.ratio2 > settings.ratio ? 2 : 1;
}

bool SlopeView::isStageActive (int stage) const
{
    // A stage can be dragged if either of its two handles is usable.
    return isHandleUsable (thresholdHandles[stage]) || isHandleUsable (ratioHandles[stage]);
}

double SlopeView::getStageThreshold (int stage) const noexcept
{
    return stage == 0 ? settings.thresholdDb : settings.threshold2Db;
}

double SlopeView::getStageRatio (int stage) const noexcept
{
    return stage == 0 ? settings.ratio : settings.ratio2;
}

int SlopeView::findHandle (float x) const
{
    // Larger than any on-screen distance, so the first active stage always wins. The strict
    // less-than keeps the earlier stage on a tie.
    float best = 1.0e9f;
    int result = -1;

    for (int stage = 0; stage < getStageCount(); ++stage)
    {
        if (! isStageActive (stage))
            continue;

        const float distance = std::abs (x - dbToX (getStageThreshold (stage)));

        if (distance < best)
        {
            best = distance;
            result = stage;
        }
    }

    return result;
}

void SlopeView::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (findHandle (e.position.x) >= 0 ? juce::MouseCursor::DraggingHandCursor
                                                   : juce::MouseCursor::NormalCursor);
}

void SlopeView::mouseDown (const juce::MouseEvent& e)
{
    // Only x picks the stage; the y of the press plays no part.
    dragStage = findHandle (e.position.x);

    if (dragStage < 0)
        return;

    // mouseDrag scales from the ratio at press time, not from the value it keeps rewriting.
    dragStartRatio = getStageRatio (dragStage);

    // Gestures begin only on the stage's handles that are usable at the press.
    if (isHandleUsable (thresholdHandles[dragStage]))
        thresholdHandles[dragStage].parameter->beginChangeGesture();

    if (isHandleUsable (ratioHandles[dragStage]))
        ratioHandles[dragStage].parameter->beginChangeGesture();
}

void SlopeView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStage < 0)
        return;

    const auto plot = getPlotArea();

    // A zero-width plot has no threshold under the mouse; the ratio still follows.
    if (isHandleUsable (thresholdHandles[dragStage]) && plot.getWidth() > 0.0f)
        thresholdHandles[dragStage].set ((e.position.x - plot.getX()) / plot.getWidth() * 54.0f - 54.0f);

    if (isHandleUsable (ratioHandles[dragStage]))
        ratioHandles[dragStage].set (dragStartRatio * std::exp (0.025 * e.getDistanceFromDragStartY()));
}

void SlopeView::mouseUp (const juce::MouseEvent&)
{
    if (dragStage < 0)
        return;

    if (isHandleUsable (thresholdHandles[dragStage]))
        thresholdHandles[dragStage].parameter->endChangeGesture();

    if (isHandleUsable (ratioHandles[dragStage]))
        ratioHandles[dragStage].parameter->endChangeGesture();

    // No stage is dragged now, so a drag or release without a new press does nothing.
    dragStage = -1;
}

void SlopeView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto [plot, caption] = getHandleViewAreas (*this);
    const auto colour = Palette::moduleColour (moduleIndex);
    const int stages = getStageCount();

    g.setColour (Palette::background);
    g.fillRoundedRectangle (bounds, 3.0f);

    {
        // Clips the grid, curve and handles to the plot; the clip is restored at the end of the
        // block.
        const juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (juce::Rectangle<int> (juce::roundToInt (plot.getX()), juce::roundToInt (plot.getY()),
                                                  juce::roundToInt (plot.getWidth()), juce::roundToInt (plot.getHeight())));

        g.setColour (Palette::well);
        g.fillRect (plot);

        g.setColour (Palette::outline);
        // Vertical grid lines every 12 dB.
        for (double db : { -48.0, -36.0, -24.0, -12.0 })
            g.fillRect (juce::Rectangle<float> (dbToX (db), plot.getY(), 1.0f, plot.getHeight()));

        g.setColour (Palette::dim.withAlpha (0.4f));
        // The 1:1 reference line from bottom left to top right.
        g.drawLine (plot.getX(), plot.getBottom(), plot.getRight(), plot.getY(), 1.0f);

        juce::Path curve;
        for (int i = 0; i <= 80; ++i)
        {
            // 81 points over -54..0 dB in 0.675 dB steps. The x factor i/80 is the same position
            // dbToX would give for this level.
            const double level = -54.0 + 0.675 * i;
            const juce::Point<float> point (plot.getX() + plot.getWidth() * (float) (0.0125 * i),
                                            dbToY (level + settings.getGainReduction (level)));

            if (i == 0)
                curve.startNewSubPath (point);
            else
                curve.lineTo (point);
        }

        g.setColour (colour);
        g.strokePath (curve, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        for (int stage = 0; stage < stages; ++stage)
        {
            const double threshold = getStageThreshold (stage);
            // Each stage's handle sits on the curve at its threshold, with a halo only while the
            // stage is active.
            drawHandle (g, { dbToX (threshold), dbToY (threshold + settings.getGainReduction (threshold)) },
                        isStageActive (stage), colour);
        }
    }

    auto captionOf = [this] (int stage)
    {
        // The top line is the threshold with one decimal in dB; the bottom line is the ratio.
        return std::make_pair (oneDecimalText (getStageThreshold (stage)) + " dB", formatRatio (getStageRatio (stage)));
    };

    if (stages == 2)
    {
        // Two stages split the strip into equal halves, with stage 0 on the left.
        const float half = caption.getX() + caption.getWidth() * 0.5f;
        const auto [top1, bottom1] = captionOf (0);
        const auto [top2, bottom2] = captionOf (1);
        drawCaption (g, top1, bottom1, caption.withWidth (caption.getWidth() * 0.5f));
        drawCaption (g, top2, bottom2,
                     { half, caption.getY(), juce::jmax (0.0f, caption.getRight() - half), caption.getHeight() });
    }
    else
    {
        const auto [top, bottom] = captionOf (0);
        drawCaption (g, top, bottom, caption);
    }
}

void SlopeView::drawCaption (juce::Graphics& g, const juce::String& topLine, const juce::String& bottomLine,
                             juce::Rectangle<float> area)
{
    drawHandleViewCaption (g, topLine, bottomLine, area);
}
