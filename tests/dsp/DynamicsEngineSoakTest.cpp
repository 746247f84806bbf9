#include "DynamicsEngine.h"
#include "dsp/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// A user's session in fast-forward: programme-like audio at several sample
// rates through the engine while seeded random settings arrive every block,
// with the automation, character switches, routing changes, bypass, dither
// and safety-limiter toggles a session would have, at extreme values too.
//
// What must hold throughout:
// - nothing non-finite ever leaves the engine;
// - applySettings and processSample never allocate;
// - the output's true peak stays at 0 dBTP wherever the safety limiter is
//   promised to act: it has been on for twice its latency (so every sample
//   leaving it was measured while it was on), bypass has been off for 50 ms
//   (the dry crossfade, which is not limited, has decayed below 1e-17) and
//   dither is off (it adds up to one step on purpose). Reconfiguration fades
//   only scale the limited signal down, so they need no exclusion.
//
// How close to 0 dBTP depends on the rate. The limiter holds the peak its own
// detector reads. At 44.1 and 48 kHz that detector's 256-tap pre-stage
// resolves the whole band, and an independent, longer reference finds
// nothing above 0.1 dB. At 96 kHz its pre-stage has 64 taps and at 192 kHz
// there is none (2x oversampling only), so it under-reads energy near Nyquist.
// Band-limited programme never has much there, but fast-attack, high-ratio
// modules on a hot mix are waveshapers whose products fill the band up to
// Nyquist; such sessions read up to about 0.5 dB over 0 dBTP against an exact
// band-limited (DFT) interpolation. Above 50 kHz the bound is therefore 1 dB,
// still far below what a late gain, a leaking bypass or an unlimited path
// would produce.

namespace
{
constexpr double pi = 3.141592653589793;

// Platform-independent random numbers (the standard distributions are not).
class Random
{
public:
    explicit Random (uint64_t seed) : state (seed * 0x9E3779B97F4A7C15ull + 1) {}

    uint64_t next()
    {
        // splitmix64
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    double uniform() { return static_cast<double> (next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform (double lo, double hi) { return lo + (hi - lo) * uniform(); }
    bool chance (double p) { return uniform() < p; }
    int integer (int lo, int hi) { return lo + static_cast<int> (next() % static_cast<uint64_t> (hi - lo + 1)); }

    // Log-uniform, for times and frequencies.
    double logUniform (double lo, double hi) { return lo * std::pow (hi / lo, uniform()); }

    // Mostly inside the range, sometimes exactly at one of its ends.
    double ranged (double lo, double hi)
    {
        const double u = uniform();
        return u < 0.1 ? lo : u > 0.9 ? hi : uniform (lo, hi);
    }

private:
    uint64_t state;
};

// Synthesised programme: tonal voices with harmonics, drum-like noise bursts,
// clicks, sweeps, quiet passages and silence, in segments of changing level
// and stereo image, band-limited to 20 kHz as recordings are at every rate
// (what the engine's own nonlinearities add above that is its own).
// Everything is computed per sample with no allocation.
class Programme
{
public:
    Programme (double sampleRate, uint64_t seed)
        : fs (sampleRate), topHz (std::min (20000.0, 0.45 * sampleRate)), random (seed)
    {
        clickLowPass = lowPassCoeff (topHz * 0.6);
        newSegment();
    }

    void next (double& left, double& right, double& sidechainLeft, double& sidechainRight)
    {
        if (--segmentLeft <= 0)
            newSegment();

        double l = 0.0, r = 0.0;

        for (auto& v : voices)
        {
            if (v.amplitude == 0.0)
                continue;
            // Rotating phasors: cheap, and exact enough over a segment.
            const double c = v.cosine * v.stepCos - v.sine * v.stepSin;
            v.sine = v.cosine * v.stepSin + v.sine * v.stepCos;
            v.cosine = c;
            v.amplitude *= v.decay;
            l += v.amplitude * v.panLeft * v.sine;
            r += v.amplitude * v.panRight * (v.sine * v.stereoCos + v.cosine * v.stereoSin);
        }

        if (--untilHit <= 0)
        {
            hitLevel = random.uniform (0.2, 1.0);
            untilHit = static_cast<int> (fs * random.uniform (0.08, 0.6));
            hitDecay = std::exp (-1.0 / (fs * random.uniform (0.01, 0.3)));
            hitLowPass = lowPassCoeff (random.logUniform (60.0, topHz));
        }
        hitLevel *= hitDecay;
        hitLeft.process (random.uniform (-1.0, 1.0), hitLowPass);
        hitRight.process (random.uniform (-1.0, 1.0), hitLowPass);
        l += hitLevel * hitLeft.out * drums;
        r += hitLevel * (0.8 * hitLeft.out + 0.2 * hitRight.out) * drums;

        if (sweep)
        {
            sweepPhase += 2.0 * pi * sweepFreq / fs;
            sweepFreq = std::min (sweepFreq * sweepRate, topHz);
            l += 0.5 * std::sin (sweepPhase);
            r += 0.5 * std::sin (sweepPhase + 0.3);
        }

        // Clicks through a steep low-pass: sharp, but no wider than a recording's band.
        const double click = clicks && random.chance (20.0 / fs) ? random.uniform (-4.0, 4.0) : 0.0;
        clickFilter.process (click, clickLowPass);
        l += clickFilter.out;
        r -= 0.5 * clickFilter.out;

        left = level * l;
        right = level * r;

        switch (sidechainKind)
        {
            case 0: sidechainLeft = sidechainRight = 0.0; break;
            case 1: sidechainLeft = left; sidechainRight = right; break;
            default: sidechainLeft = hitLevel * hitLeft.out; sidechainRight = -0.5 * sidechainLeft; break;
        }
    }

private:
    // Two cascaded one-pole low-passes.
    struct LowPass
    {
        double a = 0.0, out = 0.0;
        void process (double x, double k)
        {
            a += (x - a) * k;
            out += (a - out) * k;
        }
    };

    [[nodiscard]] double lowPassCoeff (double hz) const { return 1.0 - std::exp (-2.0 * pi * hz / fs); }

    struct Voice
    {
        double amplitude = 0.0, decay = 1.0, sine = 0.0, cosine = 1.0, stepSin = 0.0, stepCos = 1.0;
        double panLeft = 1.0, panRight = 1.0, stereoSin = 0.0, stereoCos = 1.0;
    };

    void newSegment()
    {
        segmentLeft = static_cast<int> (fs * random.uniform (0.3, 3.0));
        const double kind = random.uniform();

        // Level in dB over the segment's nominal full scale: mostly moderate,
        // sometimes very quiet, sometimes hot (above 0 dBFS), sometimes silent.
        double levelDb = random.uniform (-24.0, 0.0);
        if (kind < 0.1)
            levelDb = random.uniform (-70.0, -40.0);
        else if (kind > 0.8)
            levelDb = random.uniform (0.0, 9.0);
        level = kind > 0.1 && kind < 0.15 ? 0.0 : std::pow (10.0, levelDb / 20.0);

        const double root = random.logUniform (40.0, 400.0);
        const int harmonicsLimit = random.integer (1, 12);
        int k = 0;
        for (auto& v : voices)
        {
            const int harmonic = 1 + (k % harmonicsLimit);
            const double freq = root * harmonic * (k < harmonicsLimit ? 1.0 : random.uniform (1.2, 3.0));
            ++k;
            if (freq >= topHz || random.chance (0.2))
            {
                v.amplitude = 0.0;
                continue;
            }
            v.amplitude = random.uniform (0.05, 0.3) / harmonic;
            v.decay = std::exp (-1.0 / (fs * random.logUniform (0.05, 20.0)));
            const double phase = random.uniform (0.0, 2.0 * pi);
            v.sine = std::sin (phase);
            v.cosine = std::cos (phase);
            v.stepSin = std::sin (2.0 * pi * freq / fs);
            v.stepCos = std::cos (2.0 * pi * freq / fs);
            const double pan = random.uniform (0.0, 1.0);
            v.panLeft = std::cos (0.5 * pi * pan) * 1.4;
            v.panRight = std::sin (0.5 * pi * pan) * 1.4;
            const double width = random.chance (0.2) ? pi : random.uniform (0.0, 0.5);  // sometimes out of phase
            v.stereoSin = std::sin (width);
            v.stereoCos = std::cos (width);
        }

        drums = random.chance (0.7) ? random.uniform (0.2, 1.0) : 0.0;
        clicks = random.chance (0.1);
        sweep = random.chance (0.1);
        sweepFreq = 20.0;
        sweepRate = std::pow (topHz / 20.0, 1.0 / static_cast<double> (segmentLeft));
        sidechainKind = random.integer (0, 2);
    }

    double fs;
    double topHz;  // recordings carry next to nothing above 20 kHz, whatever the rate
    Random random;
    std::array<Voice, 10> voices {};
    int segmentLeft = 0;
    double level = 0.0, drums = 0.0;
    int untilHit = 0;
    double hitLevel = 0.0, hitDecay = 0.0, hitLowPass = 0.1, clickLowPass = 0.1;
    LowPass hitLeft, hitRight, clickFilter;
    bool clicks = false, sweep = false;
    double sweepPhase = 0.0, sweepFreq = 20.0, sweepRate = 1.0;
    int sidechainKind = 0;
};

// Settings as the parameter ranges and the character mapping can produce them.
CompressorSettings randomCompressor (Random& r)
{
    CompressorSettings c;
    c.inputGainDb = r.chance (0.5) ? 0.0 : r.ranged (-12.0, 36.0);
    c.outputGainDb = r.ranged (-36.0, 40.0);  // makeup, output gain and auto makeup
    c.thresholdDb = r.ranged (-60.0, 0.0);
    c.ratio = r.chance (0.05) ? 1000.0 : r.ranged (1.0, 40.0);
    c.kneeDb = r.ranged (0.0, 24.0);
    if (r.chance (0.3))
    {
        c.threshold2Db = c.thresholdDb + r.ranged (0.0, 30.0);
        c.ratio2 = r.ranged (3.0, 30.0);
        c.knee2Db = 2.0;
    }
    c.attackMs = r.chance (0.05) ? 0.0 : r.logUniform (0.02, 100.0);
    c.releaseMs = r.logUniform (10.0, 5000.0);
    c.release2Ms = r.chance (0.3) ? r.logUniform (1500.0, 15000.0) : 0.0;
    c.mix = r.ranged (0.0, 1.0);
    c.link = r.ranged (0.0, 1.0);
    c.externalSidechain = r.chance (0.2);
    c.drive = r.chance (0.4) ? 0.0 : r.ranged (0.0, 3.0);
    c.asymmetry = r.ranged (0.0, 0.3);
    return c;
}

LimiterSettings randomLimiter (Random& r)
{
    LimiterSettings l;
    l.inputGainDb = r.ranged (0.0, 24.0);
    l.ceilingDb = r.ranged (-12.0, 0.0);
    l.releaseMs = r.logUniform (1.0, 1000.0);
    l.lookaheadMs = r.ranged (0.5, 8.0);
    l.link = r.ranged (0.0, 1.0);
    return l;
}

void randomiseModule (ModuleSettings& m, Random& r)
{
    m.mode = r.integer (0, 6);
    m.compressor = randomCompressor (r);
    m.limiter = randomLimiter (r);
    m.sidechainHighPassHz = r.chance (0.5) ? 20.0 : r.logUniform (20.0, 500.0);
    m.channelMode = r.integer (0, 2);
}

// One block's changes: continuous automation often, switches now and then,
// and occasionally everything at once, as a preset load or A/B switch does.
void evolve (EngineSettings& s, Random& r)
{
    if (r.chance (0.002))
    {
        s.routing = r.integer (0, 2);
        randomiseModule (s.modules[0], r);
        randomiseModule (s.modules[1], r);
        s.parallelBlend = r.ranged (0.0, 1.0);
        return;
    }

    for (auto& m : s.modules)
    {
        if (r.chance (0.1))
        {
            // A knob being turned: one field of the running character.
            const auto fresh = randomCompressor (r);
            switch (r.integer (0, 5))
            {
                case 0: m.compressor.thresholdDb = fresh.thresholdDb; break;
                case 1: m.compressor.outputGainDb = fresh.outputGainDb; break;
                case 2: m.compressor.attackMs = fresh.attackMs; m.compressor.releaseMs = fresh.releaseMs; break;
                case 3: m.compressor.mix = fresh.mix; m.compressor.drive = fresh.drive; break;
                case 4: m.compressor.inputGainDb = fresh.inputGainDb; m.compressor.link = fresh.link; break;
                default: m.limiter = randomLimiter (r); break;
            }
        }
        if (r.chance (0.01))
            m.compressor = randomCompressor (r);
        if (r.chance (0.01))
            m.mode = r.integer (0, 6);
        if (r.chance (0.01))
            m.channelMode = r.integer (0, 2);
        if (r.chance (0.01))
            m.sidechainHighPassHz = r.logUniform (20.0, 500.0);
    }

    if (r.chance (0.008))
        s.routing = r.integer (0, 2);
    if (r.chance (0.05))
        s.parallelBlend = r.ranged (0.0, 1.0);
    // A/B listening: bypass goes on now and then and comes back off soon.
    s.bypass = s.bypass ? ! r.chance (0.05) : r.chance (0.003);
    if (r.chance (0.01))
        s.ditherBits = r.chance (0.75) ? 0 : r.chance (0.5) ? 16 : 24;
    if (r.chance (0.005))
        s.safetyLimiter = r.chance (0.85);
}

std::size_t randomBlockSize (Random& r)
{
    static constexpr std::size_t common[] = { 1, 7, 32, 64, 128, 256, 441, 480, 512, 1024 };
    return r.chance (0.7) ? common[r.integer (0, 9)] : static_cast<std::size_t> (r.integer (1, 2048));
}

// The reference true-peak meter, built independently of the engine's detector
// and longer than it: a 256-tap Kaiser-windowed half-band filter doubles the
// rate (flat to within 0.001 dB up to 0.48 fs), then a 32-tap windowed sinc
// adds 8 phases between the doubled samples, 16 points per input sample in all.
// A short single-stage interpolator misreads programme that carries energy
// close to Nyquist, such as a saturated, heavily limited mix.
class TruePeakReference
{
public:
    static constexpr int halfBandTaps = 128;   // per side
    static constexpr int phases = 8;
    static constexpr int sincHalf = 16;        // per side, at the doubled rate
    // Input samples on each side of an interval that the measurement reads.
    static constexpr int reach = halfBandTaps + sincHalf / 2 + 1;

    explicit TruePeakReference (const std::vector<float>& signal) : x (signal), midpoints (signal.size(), 0.0f)
    {
        double sum = 0.0;
        for (int j = 0; j < halfBandTaps; ++j)
        {
            const double d = j + 0.5;
            halfBand[static_cast<std::size_t> (j)] = sinc (d) * kaiser (d / halfBandTaps, 10.0);
            sum += 2.0 * halfBand[static_cast<std::size_t> (j)];
        }
        for (auto& h : halfBand)
            h /= sum;

        for (int p = 1; p < phases; ++p)
        {
            const double t = static_cast<double> (p) / phases;
            double phaseSum = 0.0;
            auto& row = interpolator[static_cast<std::size_t> (p)];
            for (int j = 0; j < 2 * sincHalf; ++j)
            {
                const double d = static_cast<double> (sincHalf - 1 - j) + t;
                row[static_cast<std::size_t> (j)] = sinc (d) * kaiser (d / sincHalf, 8.0);
                phaseSum += row[static_cast<std::size_t> (j)];
            }
            double l1 = 0.0;
            for (auto& c : row)
            {
                c /= phaseSum;
                l1 += std::fabs (c);
            }
            largestGain = std::max (largestGain, l1);
        }

        // midpoints[k] lies halfway between x[k] and x[k + 1].
        for (std::size_t k = halfBandTaps; k + halfBandTaps < x.size(); ++k)
        {
            double mid = 0.0;
            for (std::size_t j = 0; j < halfBandTaps; ++j)
                mid += halfBand[j] * (static_cast<double> (x[k - j]) + static_cast<double> (x[k + 1 + j]));
            midpoints[k] = static_cast<float> (mid);
        }
    }

    // Largest magnitude from x[n] up to x[n + 1]; valid for reach <= n < size - reach.
    // Returns early with the stream's own peak when no interpolated point can
    // reach `floor`.
    [[nodiscard]] double peakAfter (std::size_t n, double floor) const
    {
        // Doubled-rate stream around the interval: y[2i] = x[first + i], y[2i + 1] its midpoint.
        constexpr int margin = sincHalf / 2 + 1;
        std::array<double, 4 * margin + 2> y {};
        const std::size_t first = n - margin;
        double local = 0.0;
        for (std::size_t i = 0; i < y.size() / 2; ++i)
        {
            y[2 * i] = x[first + i];
            y[2 * i + 1] = midpoints[first + i];
            local = std::max ({ local, std::fabs (y[2 * i]), std::fabs (y[2 * i + 1]) });
        }

        const std::size_t at = 2 * margin;  // y[at] is x[n]
        double peak = std::max ({ std::fabs (y[at]), std::fabs (y[at + 1]), std::fabs (y[at + 2]) });
        if (local * largestGain < floor)
            return peak;

        for (std::size_t m = at; m <= at + 1; ++m)
            for (std::size_t p = 1; p < phases; ++p)
            {
                double v = 0.0;
                for (std::size_t j = 0; j < 2 * sincHalf; ++j)
                    v += interpolator[p][j] * y[m + 1 + j - sincHalf];
                peak = std::max (peak, std::fabs (v));
            }
        return peak;
    }

private:
    static double sinc (double d) { return d == 0.0 ? 1.0 : std::sin (pi * d) / (pi * d); }

    static double kaiser (double position, double beta)
    {
        const auto besselI0 = [] (double v)
        {
            double sum = 1.0, term = 1.0;
            for (int k = 1; k < 60; ++k)
            {
                term *= (v / (2.0 * k)) * (v / (2.0 * k));
                sum += term;
            }
            return sum;
        };
        return besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - position * position))) / besselI0 (beta);
    }

    const std::vector<float>& x;
    std::vector<float> midpoints;
    std::array<double, halfBandTaps> halfBand {};
    std::array<std::array<double, 2 * sincHalf>, phases> interpolator {};
    double largestGain = 0.0;
};

// The safety limiter's delay: its 1.5 ms lookahead window plus the detector's latency.
std::size_t safetyLimiterLatency (double fs)
{
    const std::size_t detector = fs <= 50000.0 ? 131 : fs <= 100000.0 ? 35 : 7;
    return 2 * static_cast<std::size_t> (std::max (4L, std::lround (1.5 * 0.0005 * fs))) + detector;
}

// Settings in force for a block, kept to explain a failure.
struct BlockRecord
{
    std::size_t start;
    int32_t routing, modeA, modeB, channelA, channelB, dither;
    bool bypass, safety;
    double blend, ceilingA, ceilingB;
};

std::ostream& operator<< (std::ostream& os, const BlockRecord& b)
{
    return os << "  from sample " << b.start << ": routing " << b.routing << ", modes " << b.modeA << "/" << b.modeB
              << ", channels " << b.channelA << "/" << b.channelB << ", blend " << b.blend << ", bypass " << b.bypass
              << ", safety " << b.safety << ", dither " << b.dither << ", limiter ceilings " << b.ceilingA << "/"
              << b.ceilingB << " dB\n";
}

std::string contextAt (const std::vector<BlockRecord>& blocks, std::size_t sample)
{
    const auto it = std::upper_bound (blocks.begin(), blocks.end(), sample,
                                      [] (std::size_t s, const BlockRecord& b) { return s < b.start; });
    std::ostringstream os;
    os << "settings of the blocks up to it:\n";
    for (auto b = it - std::min<std::ptrdiff_t> (6, it - blocks.begin()); b != it; ++b)
        os << *b;
    return os.str();
}

struct SoakCase
{
    double fs;
    double seconds;
    uint64_t seed;
};

void PrintTo (const SoakCase& c, std::ostream* os) { *os << c.fs << " Hz, " << c.seconds << " s, seed " << c.seed; }

class DynamicsEngineSoak : public testing::TestWithParam<SoakCase> {};

TEST_P (DynamicsEngineSoak, ASessionOfRandomSettingsStaysFiniteAllocationFreeAndUnderTheCeiling)
{
    const auto& c = GetParam();
    const auto length = static_cast<std::size_t> (c.fs * c.seconds);
    SCOPED_TRACE (testing::Message() << "seed " << c.seed << " at " << c.fs << " Hz");

    Random random (c.seed);
    Programme programme (c.fs, c.seed ^ 0xA5A5A5A5ull);
    EngineSettings settings;
    settings.modules[1].mode = static_cast<int32_t> (ModuleMode::Limiter);

    DynamicsEngine engine;
    engine.prepare (c.fs);
    const std::size_t safetyRun = 2 * safetyLimiterLatency (c.fs);
    const auto bypassRun = static_cast<std::size_t> (0.05 * c.fs);

    std::vector<float> outLeft (length), outRight (length);
    std::vector<uint8_t> promised (length);
    std::vector<BlockRecord> blocks;  // only the engine calls are checked for allocations

    std::uint64_t allocationsInEngine = 0;
    std::size_t firstNonFinite = length, safetyOnFor = 0, bypassOffFor = 0, limitingSamples = 0;
    double worstReduction = 0.0;

    for (std::size_t start = 0; start < length;)
    {
        const std::size_t end = std::min (length, start + randomBlockSize (random));
        evolve (settings, random);
        blocks.push_back ({ start, settings.routing, settings.modules[0].mode, settings.modules[1].mode,
                            settings.modules[0].channelMode, settings.modules[1].channelMode, settings.ditherBits,
                            settings.bypass, settings.safetyLimiter, settings.parallelBlend,
                            settings.modules[0].limiter.ceilingDb, settings.modules[1].limiter.ceilingDb });

        auto before = allocationCount();
        engine.applySettings (settings);
        allocationsInEngine += allocationCount() - before;

        for (std::size_t n = start; n < end; ++n)
        {
            double l, r, sl, sr;
            programme.next (l, r, sl, sr);

            before = allocationCount();
            engine.processSample (l, r, sl, sr);
            allocationsInEngine += allocationCount() - before;

            const bool finite = std::isfinite (l) && std::isfinite (r) && std::isfinite (engine.lastGainReductionA)
                             && std::isfinite (engine.lastGainReductionB) && std::isfinite (engine.lastSafetyGainReduction);
            if (! finite && firstNonFinite == length)
                firstNonFinite = n;

            safetyOnFor = settings.safetyLimiter ? safetyOnFor + 1 : 0;
            bypassOffFor = settings.bypass ? 0 : bypassOffFor + 1;
            promised[n] = safetyOnFor >= safetyRun && bypassOffFor >= bypassRun && settings.ditherBits == 0;
            if (promised[n] && engine.lastSafetyGainReduction < -0.5)
                ++limitingSamples;
            worstReduction = std::min (worstReduction, engine.lastSafetyGainReduction);

            outLeft[n] = static_cast<float> (l);
            outRight[n] = static_cast<float> (r);
        }
        start = end;
    }

    EXPECT_EQ (allocationsInEngine, 0u) << "applySettings/processSample allocated";
    ASSERT_EQ (firstNonFinite, length) << "non-finite output at sample " << firstNonFinite << "; "
                                       << contextAt (blocks, firstNonFinite);

    // True peak wherever every sample the reference reads was promised.
    const TruePeakReference referenceLeft (outLeft), referenceRight (outRight);
    const auto reach = static_cast<std::size_t> (TruePeakReference::reach);
    std::vector<uint32_t> broken (length + 1, 0);  // running count of unpromised samples
    for (std::size_t n = 0; n < length; ++n)
        broken[n + 1] = broken[n] + (promised[n] ? 0 : 1);

    const double toleranceDb = c.fs <= 50000.0 ? 0.1 : 1.0;
    const double limit = std::pow (10.0, toleranceDb / 20.0);
    double worst = 0.0;
    std::size_t worstAt = 0, measured = 0;

    for (std::size_t n = reach; n + reach < length; ++n)
    {
        if (broken[n + reach + 1] - broken[n - reach] != 0)
            continue;
        ++measured;

        for (const auto* reference : { &referenceLeft, &referenceRight })
        {
            const double peak = reference->peakAfter (n, limit);
            if (peak > worst)
            {
                worst = peak;
                worstAt = n;
            }
        }
    }

    EXPECT_LE (worst, limit) << "true peak " << 20.0 * std::log10 (worst) << " dBTP at sample " << worstAt
                             << " (" << static_cast<double> (worstAt) / c.fs << " s); " << contextAt (blocks, worstAt);

    // The session must really have exercised the promise.
    EXPECT_GT (static_cast<double> (measured), 0.3 * static_cast<double> (length)) << "too little of the session was checked";
    EXPECT_GT (limitingSamples, length / 100) << "the safety limiter hardly worked";
    RecordProperty ("worstTruePeakDb", std::to_string (20.0 * std::log10 (std::max (worst, 1e-12))));
    std::cout << "[ soak     ] " << c.fs << " Hz, seed " << c.seed << ": worst true peak " << 20.0 * std::log10 (std::max (worst, 1e-12))
              << " dBTP over " << measured << " checked samples, deepest safety reduction " << worstReduction << " dB, "
              << blocks.size() << " blocks\n";
}

// Several minutes of audio in all, spread over the rates a host may run.
INSTANTIATE_TEST_SUITE_P (Rates, DynamicsEngineSoak, testing::Values (
    SoakCase { 44100.0, 60.0, 0x7011E4Bu },
    SoakCase { 48000.0, 60.0, 0x5E55104Eu },
    SoakCase { 96000.0, 30.0, 0xD15C0u },
    SoakCase { 192000.0, 15.0, 0xBEEFu }));

} // namespace
