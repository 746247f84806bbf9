/*
 * Draws and drives the meter column. The editor calls update once per tick: it folds the new
 * readings into decaying levels, peak holds, reductions and maxima, then asks for a repaint. paint
 * lays out the bands with getLayout, draws the three columns, the scale row and the loudness
 * block, and stores the option rows' click areas. mouseDown then tests a click against those
 * stored areas. Clicks before the first paint find the areas empty, so every click then counts as
 * a reset.
 */
#include "Meters.h"

#include "DecimalText.h"
#include "../look/Palette.h"
#include "../look/UiFont.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float barWidth = 15.0f;
// The second bar of a pair starts this far right of the first.
constexpr float barStep = 18.0f;       // bar width + 3 px gap
constexpr float barPairWidth = 33.0f;  // 15 + 3 + 15
// update sets the hold to 45 and then decrements it in the same call, so the last clipping tick
// and the 43 ticks after it paint red.
constexpr int clipHoldTicks = 45;

// Left and top edges inside, right and bottom edges outside.
bool isInside (juce::Rectangle<float> r, juce::Point<float> p)
{
    return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
}

// Splits the area into thirds. A click area from drawOptionRow is three times box plus gap, so
// each third is one box with its gap. For example, a 96 px area clicked 40 px in gives 40 × 3 / 96
// = 1.25, which is option 1. Callers pass only points that isInside accepted, so the width is
// never zero here.
int optionUnder (juce::Rectangle<float> area, float x)
{
    return juce::jlimit (0, 2, (int) ((x - area.getX()) * 3.0f / area.getWidth()));
}
} // namespace

Meters::~Meters() = default;

//==============================================================================
void Meters::update (const MeterValues& v)
{
    // Falls by the factor 0.82 per tick, about 1.7 dB, unless the new peak is higher. A new peak
    // replaces the level at once.
    inputLevelL = std::max (v.inputPeakL, inputLevelL * 0.82f);
    inputLevelR = std::max (v.inputPeakR, inputLevelR * 0.82f);
    outputLevelL = std::max (v.outputPeakL, outputLevelL * 0.82f);
    outputLevelR = std::max (v.outputPeakR, outputLevelR * 0.82f);

    // The hold marker falls by the factor 0.985 per tick, about 0.13 dB, so it lingers well after
    // the bar drops.
    inputHoldL = std::max (v.inputPeakL, inputHoldL * 0.985f);
    inputHoldR = std::max (v.inputPeakR, inputHoldR * 0.985f);
    outputHoldL = std::max (v.outputPeakL, outputHoldL * 0.985f);
    outputHoldR = std::max (v.outputPeakR, outputHoldR * 0.985f);

    moduleActiveA = v.moduleActiveA;
    moduleActiveB = v.moduleActiveB;

    // Reductions are negative: the factor recovers towards 0, min takes a deeper value at once.
    gainReductionA = moduleActiveA ? std::min (gainReductionA * 0.82f, v.gainReductionA) : 0.0f;
    // An inactive module is forced to 0, so its bar is empty and it adds nothing to the hold
    // below. For example, a level of -6 with a new reading of -2 gives min(-4.92, -2) = -4.92.
    gainReductionB = moduleActiveB ? std::min (gainReductionB * 0.82f, v.gainReductionB) : 0.0f;

    // Only a click outside both option rows brings these back to zero.
    inputMax = std::max (inputMax, std::max (v.inputPeakL, v.inputPeakR));
    outputTruePeakMax = std::max (outputTruePeakMax, v.outputTruePeak);

    // Compared in float, so a true peak of exactly 1.0001 does not count as a clip.
    if (v.outputTruePeak > 1.0001f || v.safetyLimiterActing)
        clipHold = clipHoldTicks;

    // Recovers by the factor 0.94 per tick and jumps at once to the deeper of the two module
    // reductions.
    gainReductionHold = std::min (gainReductionHold * 0.94f, std::min (gainReductionA, gainReductionB));

    // Loudness values are shown as delivered, with no ballistics.
    loudness[0] = v.loudnessMomentary;
    loudness[1] = v.loudnessShortTerm;
    loudness[2] = v.loudnessIntegrated;

    // Decremented after a possible reload, so a tick that clips still counts down once.
    if (clipHold > 0)
        --clipHold;

    repaint();
}

void Meters::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.position;

    // The areas are those of the last paint.
    if (isInside (scaleArea, position))
    {
        static constexpr int ranges[] { 12, 24, 48 };
        // optionUnder is clamped to 0..2, so the index is always inside the table.
        range = ranges[optionUnder (scaleArea, position.x)];

        if (onRangeChange)
            onRangeChange (range);

        repaint();
    }
    else if (isInside (lufsArea, position))
    {
        // Option index 0..2 becomes the mode directly: momentary, short-term, integrated.
        lufsMode = optionUnder (lufsArea, position.x);

        if (onLufsModeChange)
            onLufsModeChange (lufsMode);

        repaint();
    }
    else
    {
        // The next tick repaints.
        inputMax = 0.0f;
        outputTruePeakMax = 0.0f;

        if (onReset)
            onReset();
    }
}

//==============================================================================
juce::String Meters::formatDecibels (float dB)
{
    // levelToDecibels returns -100 for silence, which falls below the -90 cut and reads "-inf".
    return dB >= -90.0f ? oneDecimalText (dB) : juce::String ("-inf");
}

juce::String Meters::gainReductionText() const
{
    return oneDecimalText (gainReductionHold);
}

float Meters::levelToDecibels (float level)
{
    // For example, 0.5 gives about -6.02 dB, while 1e-6 would give -120 and is held at -100.
    return level > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (level)) : -100.0f;
}

int Meters::rangeFromProperty (const juce::var& value)
{
    // Values inside 12..48 pass unchanged, so a stored 30 stays 30. tickTablesFor then uses the 48
    // tables, and paint highlights the 48 box.
    return juce::jlimit (12, 48, value.isVoid() ? 24 : (int) value);
}

int Meters::lufsModeFromProperty (const juce::var& value)
{
    return juce::jlimit (0, 2, value.isVoid() ? 1 : (int) value);
}

const Meters::TickTables& Meters::tickTablesFor (int meterRange)
{
    // Built once, on the first call, and then shared by every later call.
    static const TickTables twelve { { 0, -2, -4, -6, -8, -10, -12 }, { 1, 2, 3, 4, 5 } };
    static const TickTables twentyFour { { 0, -3, -6, -9, -12, -18, -24 }, { 3, 6, 9 } };
    static const TickTables fortyEight { { 0, -6, -12, -18, -24, -36, -48 }, { 6, 12, 18 } };

    if (meterRange == 12)
        return twelve;

    return meterRange == 24 ? twentyFour : fortyEight;
}

Meters::Layout Meters::getLayout() const
{
    Layout l;
    // Bands are taken from the bottom first: loudness, a gap, the scale row, a gap. The remaining
    // left strip becomes the scale column.
    auto area = getLocalBounds().toFloat().reduced (10.0f);

    l.lufsBlock = area.removeFromBottom (34.0f);
    area.removeFromBottom (6.0f);
    l.scaleRow = area.removeFromBottom (18.0f);
    area.removeFromBottom (6.0f);
    l.scaleColumn = area.removeFromLeft (24.0f);

    l.columnArea = area;
    // Measured before the header and letter bands are removed. Those cut only height, so the width
    // is the same either way.
    l.columnWidth = area.getWidth() / 3.0f;

    l.headerBand = area.removeFromTop (38.0f);
    l.letterBand = area.removeFromBottom (14.0f);
    // Insets the bars 4 px at the top and bottom and keeps the height from going negative when the
    // component is small.
    l.barArea = { area.getX(), area.getY() + 4.0f, area.getWidth(), std::max (0.0f, area.getHeight() - 8.0f) };

    // Matches the scale column to the bars, so levelToY puts each label on its line.
    l.scaleColumn.setY (l.barArea.getY());
    l.scaleColumn.setHeight (l.barArea.getHeight());
    return l;
}

float Meters::levelToY (float dB, juce::Rectangle<float> barArea) const
{
    // For range 24 the bottom is -27 dB. -12 dB maps to (-27 + 12) / -27 ≈ 0.56 of the height
    // above the bottom. -100 clamps to the bottom, and +3 clamps to the top.
    const float bottomDb = -1.125f * (float) range;
    return barArea.getBottom() - barArea.getHeight() * juce::jlimit (0.0f, 1.0f, (bottomDb - dB) / bottomDb);
}

//==============================================================================
void Meters::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto layout = getLayout();
    const auto& bars = layout.barArea;
    const auto& tables = tickTablesFor (range);

    g.setColour (Palette::background);
    g.fillRoundedRectangle (bounds, 3.0f);

    // Level scale: the lines run under the bars and show only between them.
    g.setFont (plainUiFont (10.0f));
    const auto& scale = layout.scaleColumn;

    for (const int m : tables.levelMarks)
    {
        const float y = levelToY ((float) m, bars);
        g.setColour (Palette::outline);
        // Starts 2 px inside the scale column and runs across all three columns. The bars drawn
        // later cover it, so it shows only in the gaps.
        g.fillRect (juce::Rectangle<float> (scale.getRight() - 2.0f, y, layout.columnArea.getWidth() + 2.0f, 1.0f));
        g.setColour (Palette::dim);
        g.drawText (juce::String (m), juce::Rectangle<float> (scale.getX(), y - 6.0f, scale.getWidth() - 5.0f, 12.0f),
                    juce::Justification::centredRight, true);
    }

    const auto proportion = [&bars] (float y)
    {
        // Gradient stops must lie in 0..1, and a zero-height bar area would otherwise divide by
        // zero.
        return bars.getHeight() > 0.0f ? juce::jlimit (0.0f, 1.0f, (y - bars.getY()) / bars.getHeight()) : 0.0f;
    };

    juce::ColourGradient gradient (Palette::red, 0.0f, bars.getY(), Palette::grey, 0.0f, bars.getBottom(), false);
    gradient.addColour (proportion (levelToY (-3.0f, bars)), Palette::orange);
    // With range 12 the bottom is -13.5 dB, so this stop clamps to 1 and sits on the bottom edge.
    gradient.addColour (proportion (levelToY (-18.0f, bars)), Palette::grey.brighter (0.5f));

    // IN
    {
        const float x = drawColumnHeader (g, layout, 0, "IN", formatDecibels (levelToDecibels (inputMax)), Palette::text, "L", "R");
        drawBar (g, layout, gradient, x, inputLevelL, inputHoldL);
        drawBar (g, layout, gradient, x + barStep, inputLevelR, inputHoldR);
    }

    // GR
    {
        const float x = drawColumnHeader (g, layout, 1, "GR", gainReductionText(), Palette::text, "A", "B");
        const float reduction[2] { gainReductionA, gainReductionB };
        const bool active[2] { moduleActiveA, moduleActiveB };

        for (int i = 0; i < 2; ++i)
        {
            const juce::Rectangle<float> bar (x + barStep * (float) i, bars.getY(), barWidth, bars.getHeight());
            g.setColour (Palette::well);
            g.fillRect (bar);
            g.setColour (Palette::moduleColour (i).withAlpha (active[i] ? 1.0f : 0.15f));
            // Fills downward from the top. The fraction is reduction × -2 / range, so for range 24
            // a reduction of -6 dB fills half the bar and -12 dB fills all of it.
            g.fillRect (bar.withHeight (bars.getHeight() * juce::jlimit (0.0f, 1.0f, reduction[i] * (-2.0f / (float) range))));
        }

        g.setFont (plainUiFont (9.0f));

        for (const int mark : tables.gainReductionMarks)
        {
            // Uses the same factor of 2 / range as the bars, so for range 24 the 3 dB mark lies a
            // quarter of the way down.
            const float y = bars.getY() + bars.getHeight() * (float) mark * 2.0f / (float) range;
            g.setColour (Palette::well);
            g.fillRect (juce::Rectangle<float> (x, y, barPairWidth, 1.0f));
            g.setColour (Palette::dim);
            // Placed just right of the bar pair: 33 px of bars plus a 3 px gap.
            g.drawText (juce::String (mark), juce::Rectangle<float> (x + 36.0f, y - 6.0f, 16.0f, 12.0f),
                        juce::Justification::centredLeft, true);
        }
    }

    // OUT TP
    {
        const auto readoutColour = clipHold > 0 ? Palette::red : Palette::text;
        const float x = drawColumnHeader (g, layout, 2, "OUT TP", formatDecibels (levelToDecibels (outputTruePeakMax)),
                                          readoutColour, "L", "R");
        drawBar (g, layout, gradient, x, outputLevelL, outputHoldL);
        drawBar (g, layout, gradient, x + barStep, outputLevelR, outputHoldR);

        g.setColour (Palette::red.withAlpha (clipHold > 0 ? 1.0f : 0.15f));
        // The clip strip sits in the 4 px inset above the bars and stays faintly visible when
        // idle.
        g.fillRect (juce::Rectangle<float> (x, bars.getY() - 4.0f, barPairWidth, 3.0f));
    }

    // SCALE
    {
        const auto& row = layout.scaleRow;
        g.setColour (Palette::dim);
        g.setFont (uiFont (10.0f));
        g.drawText ("SCALE", juce::Rectangle<float> (row.getX(), row.getY(), 40.0f, row.getHeight()),
                    juce::Justification::centredLeft, true);

        // Any range other than 12 or 24 highlights the third box.
        const int selected = range == 12 ? 0 : (range == 24 ? 1 : 2);
        // Stored for mouseDown, so clicks always match what was last drawn.
        scaleArea = drawOptionRow (g, { row.getX() + 44.0f, row.getY(), std::max (0.0f, row.getWidth() - 44.0f), row.getHeight() },
                                   { "12", "24", "48" }, selected, 30.0f);
    }

    // LUFS
    {
        const auto& block = layout.lufsBlock;
        // Clamped for the name and loudness lookups. drawOptionRow gets the raw value, so a value
        // outside 0..2 highlights no box.
        const int mode = juce::jlimit (0, 2, lufsMode);

        g.setColour (Palette::dim);
        g.setFont (uiFont (10.0f));
        g.drawText ("LUFS", juce::Rectangle<float> (block.getX(), block.getY(), 40.0f, 16.0f), juce::Justification::centredLeft, true);

        lufsArea = drawOptionRow (g, { block.getX() + 44.0f, block.getY(), std::max (0.0f, block.getWidth() - 44.0f), 16.0f },
                                  { "M", "S", "I" }, lufsMode, 20.0f);

        static constexpr const char* names[] { "MOMENTARY", "SHORT TERM", "INTEGRATED" };
        g.setColour (Palette::dim);
        g.setFont (plainUiFont (9.5f));
        g.drawText (names[mode], juce::Rectangle<float> (block.getX(), block.getY() + 18.0f, 110.0f, std::max (0.0f, block.getHeight() - 18.0f)),
                    juce::Justification::centredLeft, true);

        g.setColour (Palette::text);
        g.setFont (uiFont (24.0f));
        g.drawText (formatDecibels (loudness[(size_t) mode]),
                    juce::Rectangle<float> (block.getX() + 110.0f, block.getY(), std::max (0.0f, block.getWidth() - 110.0f), block.getHeight()),
                    juce::Justification::centredRight, true);
    }
}

float Meters::drawColumnHeader (juce::Graphics& g, const Layout& layout, int column, const juce::String& title,
                                const juce::String& readout, juce::Colour readoutColour,
                                const char* firstLetter, const char* secondLetter) const
{
    const float columnX = layout.columnArea.getX() + (float) column * layout.columnWidth;
    const juce::Rectangle<float> head (columnX, layout.headerBand.getY(), layout.columnWidth, layout.headerBand.getHeight());

    g.setColour (Palette::dim);
    g.setFont (uiFont (10.0f));
    g.drawText (title, head.withHeight (12.0f), juce::Justification::centred, true);

    g.setColour (readoutColour);
    g.setFont (uiFont (16.0f));
    g.drawText (readout, juce::Rectangle<float> (head.getX(), head.getY() + 13.0f, head.getWidth(), std::max (0.0f, head.getHeight() - 13.0f)),
                juce::Justification::centred, true);

    // The pair of bars is centred in the column.
    const float barsX = columnX + layout.columnWidth / 2.0f - barWidth - 1.5f;
    const auto& letters = layout.letterBand;

    g.setColour (Palette::dim);
    g.setFont (plainUiFont (10.0f));
    g.drawText (firstLetter, juce::Rectangle<float> (barsX, letters.getY(), barWidth, letters.getHeight()), juce::Justification::centred, true);
    g.drawText (secondLetter, juce::Rectangle<float> (barsX + barStep, letters.getY(), barWidth, letters.getHeight()), juce::Justification::centred, true);

    return barsX;
}

void Meters::drawBar (juce::Graphics& g, const Layout& layout, const juce::ColourGradient& gradient,
                      float x, float level, float hold) const
{
    const auto& bars = layout.barArea;

    g.setColour (Palette::well);
    g.fillRect (juce::Rectangle<float> (x, bars.getY(), barWidth, bars.getHeight()));

    const float top = levelToY (levelToDecibels (level), bars);
    g.setGradientFill (gradient);
    // Floored at zero, so a level at or below the scale bottom draws nothing.
    g.fillRect (juce::Rectangle<float> (x, top, barWidth, std::max (0.0f, bars.getBottom() - top)));

    // Drawn on every paint; at the floor it lies on the bar's bottom edge.
    g.setColour (Palette::text);
    // A 2 px marker centred on the hold level.
    g.fillRect (juce::Rectangle<float> (x, levelToY (levelToDecibels (hold), bars) - 1.0f, barWidth, 2.0f));
}

juce::Rectangle<float> Meters::drawOptionRow (juce::Graphics& g, juce::Rectangle<float> row,
                                              std::initializer_list<const char*> labels, int selected, float boxWidth)
{
    g.setFont (uiFont (10.0f));
    int i = 0;

    for (const auto* label : labels)
    {
        const juce::Rectangle<float> box (row.getX() + (float) i * (boxWidth + 2.0f), row.getY(), boxWidth, row.getHeight());
        const bool isSelected = i == selected;

        g.setColour (isSelected ? Palette::panel.brighter (0.1f) : Palette::panel);
        g.fillRoundedRectangle (box, 2.0f);

        if (isSelected)
        {
            g.setColour (Palette::text);
            g.fillRect (box.withTop (box.getBottom() - 2.0f));
        }

        g.setColour (isSelected ? Palette::text : Palette::dim);
        g.drawText (label, box, juce::Justification::centred, true);
        ++i;
    }

    // Includes the 2 px gap after the last box, so each third returned to optionUnder is exactly
    // one box plus its gap.
    return row.withWidth ((float) labels.size() * (boxWidth + 2.0f));
}
