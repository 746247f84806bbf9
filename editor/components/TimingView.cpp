/*
 * Plots a module's attack (or lookahead) curve on the left and its release curve on the right,
 * each on a log time axis, and lets a drag in either part set that part's time through its handle.
 * getLayout splits the shared plot at 42% of its width. axesOf turns that split into two axes with
 * a 4 px gap, and the axis mappers, paint and mouseDrag all take their positions from it.
 * mouseDown picks a handle by the side of the split, begins a gesture and applies the press at
 * once; mouseUp ends the gesture.
 */
#include "TimingView.h"

#include "SlopeView.h"

#include "../look/Palette.h"

#include <cmath>

namespace
{
constexpr double span = 30000.0;  // both axes cover a factor of 30000
constexpr double attackStartMs = 0.01;
constexpr float axisGap = 4.0f;

// Log of the span: the length of each axis in natural-log units.
const double logSpan = std::log (span);

struct Axes
{
    float attackStart, attackWidth, releaseStart, releaseWidth;
};

Axes axesOf (const TimingLayout& layout)
{
    // The attack axis runs from the plot's left edge to the split. The release axis starts 4 px
    // after the split and ends at the plot's right edge.
    const float releaseStart = layout.split + axisGap;
    return { layout.plot.getX(), layout.split - layout.plot.getX(),
             releaseStart, layout.plot.getRight() - releaseStart };
}
} // namespace

TimingView::~TimingView() = default;

TimingLayout TimingView::getLayout() const
{
    const auto plot = getHandleViewAreas (*this).plot;
    return { plot, plot.getX() + 0.42f * plot.getWidth() };
}

float TimingView::attackAxisX (const TimingLayout& layout, double ms)
{
    const auto axes = axesOf (layout);
    // Clamped to 0.01..300 ms, exactly one span. For example, 1 ms lands at log(100)/log(30000) ≈
    // 0.45 of the attack width.
    const double u = std::log (juce::jlimit (attackStartMs, 300.0, ms) / attackStartMs) / logSpan;
    return axes.attackStart + axes.attackWidth * (float) u;
}

float TimingView::releaseAxisX (const TimingLayout& layout, double ms)
{
    const auto axes = axesOf (layout);
    // 1 ms sits at the axis start and 30000 ms at its end; for example, 100 ms lands at about 0.45
    // of the width.
    const double u = std::log (juce::jlimit (1.0, span, ms)) / logSpan;
    return axes.releaseStart + axes.releaseWidth * (float) u;
}

double TimingView::attackCurve (double t) const
{
    if (limiterMode)
    {
        // Smoothstep: full reduction exactly when the lookahead has passed.
        const double a = juce::jlimit (0.0, 1.0, t / attackMs);
        return (3.0 - 2.0 * a) * a * a;
    }

    // A one-pole rise that reaches 1 - 1/e ≈ 0.63 at t = attackMs.
    return 1.0 - std::exp (-t / attackMs);
}

double TimingView::releaseCurve (double t) const
{
    // The share of reduction still left, falling from 1 at t = 0.
    const double first = std::exp (-t / releaseMs);

    if (release2Ms > 0.0)
        return 0.5 * (first + std::exp (-t / release2Ms));

    return first;
}

juce::String TimingView::formatTime (double ms)
{
    // For example, 1234 gives "1.2 s", 0.5 gives "0.50 ms", 3.4 gives "3.4 ms" and 37.4 gives "37
    // ms".
    if (ms >= 1000.0)
        return juce::String (ms / 1000.0, 1) + " s";

    if (ms < 1.0)
        return juce::String (ms, 2) + " ms";

    if (ms < 10.0)
        return juce::String (ms, 1) + " ms";

    return juce::String (juce::roundToInt (ms)) + " ms";
}

ParameterHandle* TimingView::findHandle (float x)
{
    // An x at or right of the split, the gap included, goes to the release handle.
    auto& handle = x < getLayout().split ? attackHandle : releaseHandle;
    return isHandleUsable (handle) ? &handle : nullptr;
}

void TimingView::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (findHandle (e.position.x) != nullptr ? juce::MouseCursor::LeftRightResizeCursor
                                                         : juce::MouseCursor::NormalCursor);
}

void TimingView::mouseDown (const juce::MouseEvent& e)
{
    draggedHandle = findHandle (e.position.x);

    if (draggedHandle == nullptr)
        return;

    // findHandle returns only usable handles, so parameter is bound here.
    draggedHandle->parameter->beginChangeGesture();

    // A click already moves the time to the mouse.
    mouseDrag (e);
}

void TimingView::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedHandle == nullptr)
        return;

    const auto axes = axesOf (getLayout());
    const bool attack = draggedHandle == &attackHandle;
    const float start = attack ? axes.attackStart : axes.releaseStart;
    const float width = attack ? axes.attackWidth : axes.releaseWidth;

    // An axis without width has no time under the mouse.
    if (! (width > 0.0f))
        return;

    // Inverts the axis mapping. For example, x at a quarter of the attack width gives 0.01 *
    // 30000^0.25 ≈ 0.13 ms. The clamp pins x beyond an axis end to that end's time.
    const double u = juce::jlimit (0.0f, 1.0f, (e.position.x - start) / width);
    draggedHandle->set ((attack ? attackStartMs : 1.0) * std::pow (span, u));
}

void TimingView::mouseUp (const juce::MouseEvent&)
{
    // Ends the gesture only while the handle is still bound.
    if (draggedHandle != nullptr && draggedHandle->parameter != nullptr)
        draggedHandle->parameter->endChangeGesture();

    draggedHandle = nullptr;
}

void TimingView::paint (juce::Graphics& g)
{
    const auto layout = getLayout();
    const auto& plot = layout.plot;
    const auto axes = axesOf (layout);
    const float left = plot.getX(), top = plot.getY(), right = plot.getRight(), height = plot.getHeight();
    const float split = layout.split;
    const auto colour = Palette::moduleColour (moduleIndex);

    g.setColour (Palette::background);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    g.setColour (Palette::well);
    // The attack well ends 1 px before the split and the release well starts 3 px after it,
    // leaving a bare strip at the split.
    g.fillRect (juce::Rectangle<float> (juce::jmin (left, split - 1.0f), top, juce::jmax (0.0f, split - 1.0f - left), height));
    g.fillRect (juce::Rectangle<float> (split + 3.0f, top, juce::jmax (0.0f, right - (split + 3.0f)), height));

    g.setColour (Palette::outline);
    for (double ms : { 0.1, 1.0, 10.0, 100.0 })
        g.fillRect (juce::Rectangle<float> (attackAxisX (layout, ms), top, 1.0f, height));
    for (double ms : { 10.0, 100.0, 1000.0, 10000.0 })
        g.fillRect (juce::Rectangle<float> (releaseAxisX (layout, ms), top, 1.0f, height));

    juce::Path attackPath, releasePath;
    // 51 samples at f = 0..1. w runs from 1 to 30000, so the attack samples 0.01..300 ms and the
    // release samples 1..30000 ms, matching their axes.
    for (int i = 0; i <= 50; ++i)
    {
        const float f = (float) (0.02 * i);
        const double w = std::pow (span, (double) f);
        const juce::Point<float> attackPoint (axes.attackStart + axes.attackWidth * f,
                                              top + height * (float) attackCurve (attackStartMs * w));
        const juce::Point<float> releasePoint (axes.releaseStart + axes.releaseWidth * f,
                                               top + height * (float) releaseCurve (w));

        if (i == 0)
        {
            attackPath.startNewSubPath (attackPoint);
            releasePath.startNewSubPath (releasePoint);
        }
        else
        {
            attackPath.lineTo (attackPoint);
            releasePath.lineTo (releasePoint);
        }
    }

    const juce::PathStrokeType stroke (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (colour);
    g.strokePath (attackPath, stroke);
    g.strokePath (releasePath, stroke);

    // The handles sit on the curves at the set times.
    const double attackLevel = limiterMode ? 1.0 : 1.0 - std::exp (-1.0);
    // releaseCurve at t = releaseMs, where the first exponential is e^-1.
    const double releaseLevel = release2Ms > 0.0 ? 0.5 * std::exp (-releaseMs / release2Ms) + 0.5 * std::exp (-1.0)
                                                 : std::exp (-1.0);
    drawHandle (g, { attackAxisX (layout, attackMs), top + height * (float) attackLevel },
                isHandleUsable (attackHandle), colour);
    drawHandle (g, { releaseAxisX (layout, releaseMs), top + height * (float) releaseLevel },
                isHandleUsable (releaseHandle), colour);

    // Each part's caption under it: its name over its time.
    const auto caption = getHandleViewAreas (*this).caption;
    const float releaseStart = split + axisGap;

    auto releaseText = formatTime (releaseMs);
    // A second release is appended, for example "100 ms + 1.2 s".
    if (release2Ms > 0.0)
        releaseText += " + " + formatTime (release2Ms);

    // The attack caption spans from the caption's left edge to the split. The release caption
    // spans from the release axis start to the right edge.
    drawHandleViewCaption (g, limiterMode ? "LOOKAHEAD" : "ATTACK", formatTime (attackMs),
                           { juce::jmin (caption.getX(), split), caption.getY(),
                             juce::jmax (0.0f, split - caption.getX()), caption.getHeight() });
    drawHandleViewCaption (g, "RELEASE", releaseText,
                           { releaseStart, caption.getY(), juce::jmax (0.0f, caption.getRight() - releaseStart),
                             caption.getHeight() });
}
