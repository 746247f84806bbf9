/*
 * Draws the compressor display: a transfer-curve square on the left and a scrolling gain-reduction
 * graph on the right, with alert banners and a safety pill over them. update receives a fresh
 * DisplaySnapshot each tick and keeps it. It then advances the level dot, the readout holds, the
 * history ring and the banner and pill counters, and repaints. paint reads only that stored state,
 * placing everything through getLayout and the levelToX, levelToY and gainReductionToY mappings.
 */
#include "Display.h"

#include "DecimalText.h"
#include "../UserSettings.h"
#include "../look/Palette.h"
#include "../look/UiFont.h"

#include <algorithm>
#include <cmath>

namespace
{
// At the editor's 33 ms tick, a banner lasts about 5 s, and the pill about 2.5 s after the limiter
// last acts.
constexpr int bannerTicks = 150;
constexpr int pillTicks = 75;
// The last 15 ticks of either count fade it out.
constexpr float fadeTicks = 15.0f;

juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// The pulse of the banners and the pill: about 18 ticks per period.
float pulse (int32_t tickCount)
{
    return (float) std::sin (0.35 * (double) tickCount);
}

// The red face of a banner or of the pill on a dark rim 3 px wider all round,
// the rim at alpha 0.85 x fade.
void fillAlertBox (juce::Graphics& g, juce::Rectangle<float> face, float fade, float faceAlpha)
{
    g.setColour (Palette::well.withAlpha (0.85f * fade));
    g.fillRoundedRectangle (face.expanded (3.0f), 4.0f);
    g.setColour (Palette::red.withAlpha (faceAlpha));
    g.fillRoundedRectangle (face, 2.0f);
}
} // namespace

DisplaySnapshot::DisplaySnapshot() noexcept = default;

Display::~Display() = default;

//==============================================================================
void Display::update (const DisplaySnapshot& s)
{
    snapshot = s;

    // The dot rises at once and falls 1.5 dB a tick: at -10 dB with the input at -30, it next sits
    // at -11.5.
    levelDotDb = std::max (s.inputLevelDb, levelDotDb - 1.5f);

    const float edited = s.editedModule == 0 ? s.gainReductionA : s.gainReductionB;
    // Reductions are negative, so min keeps the deepest. The hold then decays by 10% a tick
    // towards 0: -10 becomes -9 when no new reduction arrives, and it never quite reaches 0.
    gainReductionHold = std::min (edited, gainReductionHold * 0.9f);

    // An inactive module writes 0, so its trace goes flat.
    history[0][(size_t) historyIndex] = s.moduleActiveA ? s.gainReductionA : 0.0f;
    history[1][(size_t) historyIndex] = s.moduleActiveB ? s.gainReductionB : 0.0f;

    safetyGainReductionHold = std::min (s.safetyGainReduction, safetyGainReductionHold * 0.95f);

    // After this step historyIndex points at the oldest entry, which is where paint starts.
    historyIndex = (historyIndex + 1) % historyLength;

    // Each tick of real safety action restarts the pill's 75 ticks.
    if (s.safetyGainReduction < -0.05f)
        safetyActiveTicks = pillTicks;
    else if (safetyActiveTicks > 0)
        --safetyActiveTicks;

    // A banner shows when its condition starts (or already holds at the first
    // update), then stays hidden while the condition lasts.
    if (s.safetyOn)
        safetyBannerTicks = 0;
    else if (previousSafetyOn || tickCount == 0)
        safetyBannerTicks = bannerTicks;
    else if (safetyBannerTicks > 0)
        --safetyBannerTicks;

    // The previous state lets the next update spot a change.
    previousSafetyOn = s.safetyOn;

    if (! s.limiterWarning)
        warningBannerTicks = 0;
    else if (! previousWarning || tickCount == 0)
        warningBannerTicks = bannerTicks;
    else if (warningBannerTicks > 0)
        --warningBannerTicks;

    previousWarning = s.limiterWarning;

    // tickCount drives the pulse and marks the first update.
    ++tickCount;
    repaint();
}

//==============================================================================
Display::Layout Display::getLayout() const
{
    Layout l;
    l.bounds = getLocalBounds().toFloat();

    const auto& b = l.bounds;
    // A 12 px margin on every side, never negative.
    const juce::Rectangle<float> inner (b.getX() + 12.0f, b.getY() + 12.0f,
                                        std::max (0.0f, b.getWidth() - 24.0f), std::max (0.0f, b.getHeight() - 24.0f));

    // The square is as wide as the inner area is tall, capped by its width. Bounds of 600 by 200
    // give an inner 576 by 176 and a 176 px square at (12, 12). The gap is then 14, so the history
    // area starts at x 202 and is 386 wide. Its heading takes 30 px and a 4 px gap follows,
    // leaving 142 px for the graph.
    l.square = { inner.getX(), inner.getY(), std::min (inner.getWidth(), inner.getHeight()), inner.getHeight() };

    const float gap = std::min (inner.getWidth() - l.square.getWidth(), 14.0f);
    l.history = { l.square.getRight() + gap, inner.getY(), inner.getWidth() - l.square.getWidth() - gap, inner.getHeight() };

    auto below = l.history;
    l.heading = below.removeFromTop (std::min (l.history.getHeight(), 30.0f));
    below.removeFromTop (std::min (below.getHeight(), 4.0f));
    l.graph = below;

    return l;
}

float Display::levelToX (double d, juce::Rectangle<float> square)
{
    // -60 dB maps to the left edge, 0 dB to the right and -30 dB to the middle; anything above 0
    // falls past the edge.
    return square.getX() + square.getWidth() * (float) ((d + 60.0) / 60.0);
}

float Display::levelToY (double d, juce::Rectangle<float> square)
{
    return square.getBottom() - square.getHeight() * (float) ((d + 60.0) / 60.0);
}

float Display::gainReductionToY (float gr, juce::Rectangle<float> graph)
{
    // 0 dB sits at the top and -24 dB at the bottom, clamped: -6 sits a quarter down, and any
    // positive value stays at the top.
    return graph.getY() + graph.getHeight() * juce::jlimit (0.0f, 1.0f, gr * (-1.0f / 24.0f));
}

double Display::transferDb (double in) const
{
    const auto& settings = snapshot.settings;
    // Input gain is applied before the reduction is computed, and output gain after it.
    const double x = in + settings.inputGainDb;
    return x + settings.getGainReduction (x) + settings.outputGainDb;
}

//==============================================================================
juce::String Display::headingText() const
{
    return juce::String ("GAIN REDUCTION  ") + (snapshot.editedModule == 0 ? "A" : "B");
}

juce::String Display::readoutText() const
{
    return oneDecimalText (gainReductionHold) + " dB";
}

juce::String Display::pillText() const
{
    // The language is read on each paint, so a change shows at the next repaint.
    const auto title = isEnglishHelp() ? "SAFETY LIMITER ACTIVE" : "LIMITADOR DE SEGURIDAD ACTUANDO";
    return juce::String (title) + "   " + oneDecimalText (safetyGainReductionHold) + " dB";
}

Display::BannerText Display::safetyBannerText (bool english)
{
    if (english)
        return { "SAFETY LIMITER OFF", "The output can go over 0 dB. Watch your monitoring level." };

    return { "LIMITADOR DE SEGURIDAD APAGADO", "La salida puede pasar de 0 dB. Cuida el volumen de escucha." };
}

Display::BannerText Display::warningBannerText (bool english)
{
    if (english)
        return { "LIMITER CEILING NOT GUARANTEED", "Something plays after it or in parallel. Put it last, in SERIES." };

    // Raw UTF-8 bytes, turned into text by utf8() where they are drawn.
    return { "EL TECHO DEL LIMITER NO EST\xc3\x81 GARANTIZADO",
             "Algo suena despu\xc3\xa9s de \xc3\xa9l o en paralelo. Ponlo el \xc3\xbaltimo, en SERIES." };
}

//==============================================================================
void Display::paint (juce::Graphics& g)
{
    const auto layout = getLayout();
    const auto& b = layout.bounds;
    const auto& s = layout.square;
    const auto& graph = layout.graph;
    const auto colour = Palette::moduleColour (snapshot.editedModule);

    g.setColour (Palette::background);
    g.fillRoundedRectangle (b, 3.0f);

    g.setColour (Palette::well);
    g.fillRect (s);

    g.setColour (Palette::outline);

    // Grid lines every 12 dB on both axes; the edges stand for -60 and 0.
    for (const double d : { -48.0, -36.0, -24.0, -12.0 })
    {
        g.fillRect (juce::Rectangle<float> (levelToX (d, s), s.getY(), 1.0f, s.getHeight()));
        g.fillRect (juce::Rectangle<float> (s.getX(), levelToY (d, s), s.getWidth(), 1.0f));
    }

    {
        // Curve points above 0 dB output fall outside the square.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (juce::Rectangle<int> (juce::roundToInt (s.getX()), juce::roundToInt (s.getY()),
                                                  juce::roundToInt (s.getWidth()), juce::roundToInt (s.getHeight())));

        g.setColour (Palette::dim.withAlpha (0.4f));
        // The unity line, where output equals input.
        g.drawLine (s.getX(), s.getBottom(), s.getRight(), s.getY(), 1.0f);

        juce::Path curve;

        for (int i = 0; i <= 120; ++i)
        {
            // 121 points from -60 to 0 dB in 0.5 dB steps; i / 120 equals (in + 60) / 60, so x
            // matches levelToX.
            const double in = -60.0 + 0.5 * i;
            const juce::Point<float> point (s.getX() + s.getWidth() * (float) (i / 120.0), levelToY (transferDb (in), s));

            if (i == 0)
                curve.startNewSubPath (point);
            else
                curve.lineTo (point);
        }

        g.setColour (colour);
        g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // The dot shows only above -60 dB and is held to 0 dB at most, so it sits on the curve
        // with its x inside the square.
        if (levelDotDb > -60.0f)
        {
            const double v = std::min ((double) levelDotDb, 0.0);
            const juce::Point<float> centre (levelToX (v, s), levelToY (transferDb (v), s));

            g.setColour (colour.withAlpha (0.25f));
            g.fillEllipse (juce::Rectangle<float> (18.0f, 18.0f).withCentre (centre));
            g.setColour (Palette::text);
            g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (centre));
        }
    }

    g.setFont (uiFont (10.0f));
    g.setColour (Palette::dim);
    g.drawText (headingText(), layout.heading, juce::Justification::centredLeft, true);
    g.setFont (uiFont (24.0f));
    g.setColour (colour);
    g.drawText (readoutText(), layout.heading, juce::Justification::centredRight, true);

    g.setColour (Palette::well);
    g.fillRect (graph);

    g.setFont (plainUiFont (10.0f));

    for (const int p : { -6, -12, -18 })
    {
        const float y = gainReductionToY ((float) p, graph);
        g.setColour (Palette::outline);
        g.fillRect (juce::Rectangle<float> (graph.getX(), y, graph.getWidth(), 1.0f));
        g.setColour (Palette::dim);
        g.drawText (juce::String (p), juce::Rectangle<float> (graph.getX() + 5.0f, y - 13.0f, 30.0f, 12.0f),
                    juce::Justification::centredLeft, true);
    }

    // Any module index other than 0 is treated as B.
    const int edited = snapshot.editedModule == 0 ? 0 : 1;
    const int other = 1 - edited;
    const bool active[2] { snapshot.moduleActiveA, snapshot.moduleActiveB };

    // The area between 0 dB (top) and the trace is the reduction; oldest entry on the left.
    const auto tracePath = [this, &graph] (int m)
    {
        juce::Path p;
        p.startNewSubPath (graph.getX(), graph.getY());

        for (int k = 0; k < historyLength; ++k)
        {
            // k = 0 reads the oldest entry, so the newest lands at the right edge.
            const auto value = history[(size_t) m][(size_t) ((historyIndex + k) % historyLength)];
            p.lineTo (graph.getX() + graph.getWidth() * (float) k / (float) (historyLength - 1), gainReductionToY (value, graph));
        }

        // Closing along the top edge makes the filled area the reduction itself.
        p.lineTo (graph.getRight(), graph.getY());
        p.closeSubPath();
        return p;
    };

    // The other module is stroked first and left unfilled, so the edited module's fill and line
    // are drawn over it.
    if (active[other])
    {
        g.setColour (Palette::moduleColour (other).withAlpha (0.6f));
        g.strokePath (tracePath (other), juce::PathStrokeType (1.3f));
    }

    if (active[edited])
    {
        const auto path = tracePath (edited);
        const auto c = Palette::moduleColour (edited);
        g.setGradientFill (juce::ColourGradient (c.withAlpha (0.1f), graph.getX(), graph.getY(),
                                                 c.withAlpha (0.45f), graph.getX(), graph.getBottom(), false));
        g.fillPath (path);
        g.setColour (c);
        g.strokePath (path, juce::PathStrokeType (1.3f));
    }

    const bool english = isEnglishHelp();

    if (warningBannerTicks > 0)
    {
        const auto text = warningBannerText (english);
        // The warning banner moves down to 96 px when the safety banner takes the 44 px place.
        drawBanner (g, warningBannerTicks, b.getY() + (safetyBannerTicks > 0 ? 96.0f : 44.0f),
                    utf8 (text.title), utf8 (text.message));
    }

    if (safetyBannerTicks > 0)
    {
        const auto text = safetyBannerText (english);
        drawBanner (g, safetyBannerTicks, b.getY() + 44.0f, utf8 (text.title), utf8 (text.message));
    }

    if (safetyActiveTicks > 0)
    {
        // Full strength until the last 15 ticks; with 7 ticks left, n is about 0.47.
        const float n = std::min (1.0f, (float) safetyActiveTicks / fadeTicks);
        const float p = pulse (tickCount);
        // A fixed 330 by 26 pill, centred 30 px above the bottom.
        const auto pill = juce::Rectangle<float> (330.0f, 26.0f).withCentre ({ b.getX() + b.getWidth() / 2.0f, b.getBottom() - 30.0f });

        // The face alpha pulses between 0.64 and 1.0, times the fade.
        fillAlertBox (g, pill, n, n * (0.82f + 0.18f * p));
        g.setColour (Palette::white.withAlpha (n));
        g.setFont (uiFont (11.5f));
        g.drawText (pillText(), pill, juce::Justification::centred, true);
    }
}

void Display::drawBanner (juce::Graphics& g, int ticks, float centreY, const juce::String& title, const juce::String& message) const
{
    const auto b = getLocalBounds().toFloat();
    const float n = std::min (1.0f, (float) ticks / fadeTicks);  // fades over the last 15 ticks
    const float p = pulse (tickCount);
    // At most 560 px wide and always 40 px narrower than the display; 44 px tall.
    const auto box = juce::Rectangle<float> (std::min (b.getWidth() - 40.0f, 560.0f), 44.0f)
                         .withCentre ({ b.getX() + b.getWidth() / 2.0f, centreY });

    fillAlertBox (g, box, n, n * (0.85f + 0.15f * p));

    g.setColour (Palette::white.withAlpha (n));
    g.setFont (uiFont (12.5f));
    g.drawText (title, box.withHeight (24.0f), juce::Justification::centred, true);
    g.setFont (plainUiFont (11.5f));
    // The message area starts 20 px down, so it overlaps the 24 px title area by 4 px.
    g.drawText (message, juce::Rectangle<float> (box.getX(), box.getY() + 20.0f, box.getWidth(), std::max (0.0f, box.getHeight() - 20.0f)),
                juce::Justification::centred, true);
}
