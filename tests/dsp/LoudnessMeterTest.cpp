/*
 * Tests a stereo BS.1770 loudness meter. Each test prepares a LoudnessMeter at a sample rate and
 * pushes one frame at a time through processSample. It then reads the public momentary, shortTerm
 * and integrated fields, which the tests expect to read -100 until enough 100 ms blocks exist.
 * Expected values come from three independent sources: published EBU Tech 3341 levels, a
 * direct-form filter built from the published 48 kHz K-weighting coefficients, and libebur128 fed
 * the same interleaved frames. Other tests probe energyToLoudness, the block ring through
 * getMeanBlockEnergy, the 0.1 LU gating histogram through getGatedMeanEnergy, reset, and
 * non-finite or overflowing input.
 */
#include "LoudnessMeter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Amplitude ratio from decibels: -20 dB gives 0.1, and -23 dB gives about 0.0708.
double dbToGain (double db) { return std::pow (10.0, db / 20.0); }

// Samples in a 100 ms block, rounded to the nearest whole sample: 44100 Hz gives 4410 and 22050 Hz
// gives 2205.
int64_t samplesPerBlock (double fs) { return static_cast<int64_t> (std::lround (0.1 * fs)); }

// A sine that keeps its phase across calls.
struct Tone
{
    double fs, frequency;
    // Sample index. It grows on every next() and is never reset, so successive feedTone calls on
    // one Tone continue the waveform without a phase jump.
    int64_t n = 0;

    double next() { return std::sin (2.0 * pi * frequency * static_cast<double> (n++) / fs); }
};

// Feeds the same tone sample to both channels, each scaled by its own gain, so a gain of 0 leaves
// that channel silent.
void feedTone (LoudnessMeter& meter, Tone& tone, int64_t samples, double gainL, double gainR)
{
    for (int64_t i = 0; i < samples; ++i)
    {
        const double s = tone.next();
        meter.processSample (gainL * s, gainR * s);
    }
}

// Returns the meter by value after prepare. Every test calls this before feeding samples, except
// the one that checks an unprepared meter.
LoudnessMeter preparedMeter (double fs)
{
    LoudnessMeter meter;
    meter.prepare (fs);
    return meter;
}

// The K-weighting as published in BS.1770 for 48 kHz, run in direct form I:
// a reference that shares neither the design nor the filter structure.
struct PublishedKWeighting
{
    static constexpr std::array<double, 3> b1 { 1.53512485958697, -2.69169618940638, 1.19839281085285 };
    static constexpr std::array<double, 3> a1 { 1.0, -1.69065929318241, 0.73248077421585 };
    // Stage two has a double zero at z = 1, so it removes DC. This is why the bad-input test
    // alternates the sign of its samples.
    static constexpr std::array<double, 3> b2 { 1.0, -2.0, 1.0 };
    static constexpr std::array<double, 3> a2 { 1.0, -1.99004745483398, 0.99007225036621 };

    struct Biquad
    {
        // References to the static coefficient arrays; the Biquad holds no copy of them.
        const std::array<double, 3>& b;
        const std::array<double, 3>& a;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        double run (double x)
        {
            const double y = b[0] * x + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2;
            // The history shifts only after y is computed, so y uses the old x1, x2, y1 and y2.
            x2 = x1; x1 = x; y2 = y1; y1 = y;
            return y;
        }
    };

    Biquad s1 { b1, a1 }, s2 { b2, a2 };

    // Runs the two stages in series, s1 first. Each instance carries its own history, so one
    // instance serves exactly one channel.
    double run (double x) { return s2.run (s1.run (x)); }

    static double magnitude (double frequency, double fs)
    {
        // z^-1 on the unit circle at this frequency. Each stage's response is a quadratic in z^-1
        // divided by another.
        const auto z1 = std::polar (1.0, -2.0 * pi * frequency / fs);
        const auto response = [&] (const std::array<double, 3>& b, const std::array<double, 3>& a)
        { return std::abs ((b[0] + b[1] * z1 + b[2] * z1 * z1) / (a[0] + a[1] * z1 + a[2] * z1 * z1)); };
        // Magnitudes of stages in series multiply. The product is the steady gain a whole-period
        // sine sees once the filter has settled.
        return response (b1, a1) * response (b2, a2);
    }
};

// Amplitude of a stereo sine at `frequency` that reads `lufs` at 48 kHz.
double amplitudeForLoudness (double lufs, double frequency)
{
    // A stereo sine of amplitude A has mean square A^2/2 per channel, so after weighting the two
    // channels sum to A^2 |H|^2 and read 20 log10(A |H|) - 0.691. Solving for A gives this line.
    // For -23 LUFS the numerator is 10^(-22.309/20), about 0.0767, which is then divided by the
    // filter gain at the given frequency.
    return dbToGain (lufs + 0.691) / PublishedKWeighting::magnitude (frequency, 48000.0);
}

//==============================================================================
struct EnergyCase
{
    // what labels the case in test names; energy is the argument and expected is the exact
    // reading.
    const char* what;
    double energy, expected;
};

// gtest picks this overload to name each parameter in its output, instead of dumping raw bytes.
void PrintTo (const EnergyCase& c, std::ostream* os) { *os << c.what; }

class EnergyToLoudness : public testing::TestWithParam<EnergyCase> {};

TEST_P (EnergyToLoudness, IsBs1770LoudnessOrMinus100)
{
    const auto& c = GetParam();
    // Compared to within a few ULPs. For example, 0.01 gives 10 log10(0.01) - 0.691 = -20.691.
    EXPECT_DOUBLE_EQ (energyToLoudness (c.energy), c.expected);
}

// The cases treat the floor as a threshold on energy, not a clamp on loudness. 1e-11 still reads
// -110.691, below -100, while 1e-12, zero, negative values and NaN read -100. Only +inf passes
// through unchanged above the top.
INSTANTIATE_TEST_SUITE_P (Cases, EnergyToLoudness, testing::Values (
    EnergyCase { "unit energy", 1.0, -0.691 },
    EnergyCase { "a hundredth", 0.01, -20.691 },
    EnergyCase { "above full scale", 1000.0, 29.309 },
    EnergyCase { "just above the floor", 1.0e-11, -110.691 },
    EnergyCase { "the floor itself", 1.0e-12, -100.0 },
    EnergyCase { "zero", 0.0, -100.0 },
    EnergyCase { "negative", -1.0, -100.0 },
    EnergyCase { "NaN", std::numeric_limits<double>::quiet_NaN(), -100.0 },
    EnergyCase { "infinity stays infinite", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity() }));

//==============================================================================
// EBU Tech 3341 and BS.1770 reference signals: sines in both channels (or the
// left one only), given as a sequence of segments at peak levels in dBFS.
struct ReferenceCase
{
    const char* what;
    double frequency;
    bool leftOnly;
    std::vector<std::pair<double, double>> segments;  // seconds, dBFS
    double momentaryAndShortTerm;                     // at the end
    // Expected gated integrated loudness of the whole sequence.
    double integrated;
};

struct ReferenceAtRate
{
    ReferenceCase c;
    double fs;
};

void PrintTo (const ReferenceAtRate& p, std::ostream* os) { *os << p.c.what << " at " << p.fs << " Hz"; }

class PublishedLoudness : public testing::TestWithParam<ReferenceAtRate> {};

TEST_P (PublishedLoudness, ReadsWithinATenthOfAnLU)
{
    const auto& [c, fs] = GetParam();
    auto meter = preparedMeter (fs);
    Tone tone { fs, c.frequency };

    for (const auto& [seconds, dbfs] : c.segments)
    {
        const double gain = dbToGain (dbfs);
        // Segments play back to back on one Tone, so the phase carries over. seconds times the
        // rate is rounded to whole samples: 20.1 s at 44100 Hz is 886410 samples.
        feedTone (meter, tone, std::llround (seconds * fs), gain, c.leftOnly ? 0.0 : gain);
    }

    // Read once at the end. In every case the last segment lasts at least 3 s, so both windows lie
    // wholly inside it.
    EXPECT_NEAR (meter.momentary, c.momentaryAndShortTerm, 0.1);
    EXPECT_NEAR (meter.shortTerm, c.momentaryAndShortTerm, 0.1);
    EXPECT_NEAR (meter.integrated, c.integrated, 0.1);
}

const std::vector<ReferenceCase> referenceCases {
    { "Tech 3341 case 1: -23 dBFS for 20 s", 1000.0, false, { { 20.0, -23.0 } }, -23.0, -23.0 },
    { "Tech 3341 case 2: -33 dBFS for 20 s", 1000.0, false, { { 20.0, -33.0 } }, -33.0, -33.0 },
    { "Tech 3341 case 3: relative gate", 1000.0, false, { { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 } }, -36.0, -23.0 },
    { "Tech 3341 case 4: both gates", 1000.0, false,
      { { 10.0, -72.0 }, { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 }, { 10.0, -72.0 } }, -72.0, -23.0 },
    { "Tech 3341 case 5: level steps", 1000.0, false, { { 20.0, -26.0 }, { 20.1, -20.0 }, { 20.0, -26.0 } }, -26.0, -23.0 },
    { "997 Hz at -20 dBFS", 997.0, false, { { 5.0, -20.0 } }, -20.0, -20.0 },
    { "full-scale sine in one channel: -3.01", 1000.0, true, { { 5.0, 0.0 } }, -3.01, -3.01 },
};

// Every reference case runs at 48000 and 44100 Hz against the same expected values.
std::vector<ReferenceAtRate> referenceCasesAtRates()
{
    std::vector<ReferenceAtRate> all;
    for (const double fs : { 48000.0, 44100.0 })
        for (const auto& c : referenceCases)
            all.push_back ({ c, fs });
    return all;
}

INSTANTIATE_TEST_SUITE_P (EbuTech3341, PublishedLoudness, testing::ValuesIn (referenceCasesAtRates()));

//==============================================================================
// Sines of whole periods per block: their steady block energy is exactly
// A^2 |H(f)|^2, with H the published 48 kHz filter.
class KWeighting : public testing::TestWithParam<double> {};

TEST_P (KWeighting, MatchesThePublishedFilterAt48kHz)
{
    const double frequency = GetParam();
    const double amplitude = 0.25;
    auto meter = preparedMeter (48000.0);
    Tone tone { 48000.0, frequency };
    // Four seconds lets the filter settle and fills the short-term window with steady blocks, so
    // momentary and short-term are held to 1e-8.
    feedTone (meter, tone, 4 * 48000, amplitude, amplitude);

    // The same formula as in amplitudeForLoudness, applied forwards: 20 log10(A |H|) - 0.691.
    const double expected = 20.0 * std::log10 (amplitude * PublishedKWeighting::magnitude (frequency, 48000.0)) - 0.691;
    EXPECT_NEAR (meter.momentary, expected, 1e-8);
    EXPECT_NEAR (meter.shortTerm, expected, 1e-8);
}

// Every frequency is a multiple of 10 Hz, so a 4800-sample block holds whole periods (20 Hz gives
// 2, 20 kHz gives 2000). Block energy therefore has no ripple.
INSTANTIATE_TEST_SUITE_P (Frequencies, KWeighting, testing::Values (20.0, 50.0, 100.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0));

TEST (LoudnessMeter, BothChannelsRead3Point01dBAboveOneAlone)
{
    // A fixed seed makes the noise, and so the comparison, repeatable.
    std::mt19937 rng (7);
    std::normal_distribution<double> noise (0.0, 0.1);
    std::vector<double> signal (2 * 48000);
    for (auto& s : signal)
        s = noise (rng);

    auto both = preparedMeter (48000.0);
    auto left = preparedMeter (48000.0);
    auto right = preparedMeter (48000.0);

    // Three meters see the same samples side by side: both channels, left only and right only.
    for (const double s : signal)
    {
        both.processSample (s, s);
        left.processSample (s, 0.0);
        right.processSample (0.0, s);
    }

    // Two equal channels double the summed energy, a step of 10 log10(2), about 3.0103 dB. A 1e-9
    // tolerance holds only if both channels are filtered and weighted alike.
    const double threeDb = 10.0 * std::log10 (2.0);
    EXPECT_NEAR (both.momentary - left.momentary, threeDb, 1e-9);
    EXPECT_NEAR (both.shortTerm - left.shortTerm, threeDb, 1e-9);
    // Exact equality: the left and right paths are expected to give bit-identical readings.
    EXPECT_EQ (left.momentary, right.momentary);
    EXPECT_EQ (left.shortTerm, right.shortTerm);
}

//==============================================================================
// Block bookkeeping against the published filter: noise blocks at changing
// levels, so a window that is one block off or ordered wrongly shows.
class LoudnessBlockWindows : public testing::Test
{
protected:
    // One 100 ms block at 48 kHz.
    static constexpr int64_t blockLength = 4800;

    LoudnessMeter meter = preparedMeter (48000.0);
    // One reference filter per channel, because each keeps its own history.
    PublishedKWeighting referenceL, referenceR;
    // Mean weighted energy of each completed reference block, oldest first.
    std::vector<double> referenceEnergies;
    std::mt19937 rng { 11 };
    std::normal_distribution<double> noise { 0.0, 1.0 };

    void feedSamples (int64_t samples, double gain)
    {
        for (int64_t i = 0; i < samples; ++i)
        {
            // Left is drawn before right from the shared generator, so the sequence is fixed by
            // the seed.
            const double l = gain * noise (rng), r = gain * noise (rng);
            meter.processSample (l, r);
            const double kl = referenceL.run (l), kr = referenceR.run (r);
            // Channel energies add with weight 1, so a block's energy is the mean of kl^2 + kr^2.
            pendingEnergy += kl * kl + kr * kr;

            // A partial block stays pending across calls, so feeding 4799 samples and then 1 still
            // closes exactly one block.
            if (++pendingSamples == blockLength)
            {
                referenceEnergies.push_back (pendingEnergy / blockLength);
                pendingEnergy = 0.0;
                pendingSamples = 0;
            }
        }
    }

    // Reference loudness of the mean of the newest n blocks.
    double referenceLoudness (size_t n) const
    {
        double sum = 0.0;
        // n must be at least 1 and no more than the number of completed blocks. The loop sums the
        // n newest.
        for (size_t i = referenceEnergies.size() - n; i < referenceEnergies.size(); ++i)
            sum += referenceEnergies[i];
        return 10.0 * std::log10 (sum / static_cast<double> (n)) - 0.691;
    }

    // Levels fall in 3 dB steps picked by 5 * block mod 11: block 0 is 0 dB, 1 is -15 dB, 2 is -30
    // dB and 3 is -12 dB. Blocks 4 or 30 apart always differ, since 20 and 150 are not multiples
    // of 11, so every window shift changes the mean.
    static double blockGain (size_t block) { return dbToGain (-3.0 * static_cast<double> ((block * 5) % 11)); }

private:
    // Energy and sample count of the block still being filled.
    double pendingEnergy = 0.0;
    int64_t pendingSamples = 0;
};

TEST_F (LoudnessBlockWindows, ShortTermFollowsTheFirstBlocksBeforeMomentaryStarts)
{
    // 4799 samples close no block, so short-term must still read -100.
    feedSamples (blockLength - 1, blockGain (0));
    EXPECT_EQ (meter.shortTerm, -100.0) << "one sample short of a block";

    feedSamples (1, blockGain (0));

    // After 1 to 3 blocks, short-term is expected to average all completed blocks. Momentary waits
    // for its four blocks, and integrated has nothing counted yet.
    for (size_t block = 1; block <= 3; ++block)
    {
        EXPECT_NEAR (meter.shortTerm, referenceLoudness (block), 1e-6) << "after block " << block;
        EXPECT_EQ (meter.momentary, -100.0) << "after block " << block;
        EXPECT_EQ (meter.integrated, -100.0) << "after block " << block;
        feedSamples (blockLength, blockGain (block));
    }

    // The fourth block completes the first momentary window, and integrated leaves -100 with it.
    EXPECT_NEAR (meter.momentary, referenceLoudness (4), 1e-6);
    EXPECT_NEAR (meter.shortTerm, referenceLoudness (4), 1e-6);
    EXPECT_GT (meter.integrated, -100.0);
}

TEST_F (LoudnessBlockWindows, MomentaryAndShortTermSlideOverTheLast4And30Blocks)
{
    // 75 blocks is more than twice 30, so a 30-block ring wraps repeatedly during the loop.
    for (size_t block = 0; block < 75; ++block)
    {
        feedSamples (blockLength, blockGain (block));
        const size_t completed = block + 1;

        // Momentary averages the newest 4 blocks once 4 exist. Short-term averages every completed
        // block up to 30, then the newest 30. ASSERT stops at the first slip.
        if (completed >= 4)
        {
            ASSERT_NEAR (meter.momentary, referenceLoudness (4), 1e-6) << "after block " << completed;
        }

        ASSERT_NEAR (meter.shortTerm, referenceLoudness (std::min<size_t> (completed, 30)), 1e-6) << "after block " << completed;
    }

    // Newest first: one block is the last one, thirty span the whole ring.
    EXPECT_NEAR (energyToLoudness (meter.getMeanBlockEnergy (1)), referenceLoudness (1), 1e-6);
    // 7 checks a count other than the two window lengths.
    EXPECT_NEAR (energyToLoudness (meter.getMeanBlockEnergy (7)), referenceLoudness (7), 1e-6);
    EXPECT_NEAR (energyToLoudness (meter.getMeanBlockEnergy (30)), referenceLoudness (30), 1e-6);
}

//==============================================================================
// A steady level puts every momentary value into one 0.1 LU bin, and the
// integrated value is that bin's centre, not the level itself.
struct SteadyCase
{
    const char* what;
    double lufs;
    double momentary;
    double integrated;
};

void PrintTo (const SteadyCase& c, std::ostream* os) { *os << c.what; }

class LoudnessSteadyLevel : public testing::TestWithParam<SteadyCase> {};

TEST_P (LoudnessSteadyLevel, IntegratesToTheCentreOfItsBin)
{
    const auto& c = GetParam();
    auto meter = preparedMeter (48000.0);
    Tone tone { 48000.0, 1000.0 };
    // a is solved from the published 1 kHz filter gain, so the meter should read c.lufs directly.
    const double a = amplitudeForLoudness (c.lufs, 1000.0);
    // Three seconds is 30 blocks, all at the same steady level.
    feedTone (meter, tone, 3 * 48000, a, a);

    // Momentary is held only to 1e-4, but integrated must equal the bin centre to 1e-9. -23.08
    // lies in [-23.1, -23.0) and reads -23.05; -12.33 lies in [-12.4, -12.3) and reads -12.35.
    EXPECT_NEAR (meter.momentary, c.momentary, 1e-4);
    EXPECT_NEAR (meter.integrated, c.integrated, 1e-9);
}

// Bins are 0.1 LU wide, starting at -70. -69.97 falls in bin 0 (centre -69.95), and anything from
// 9.9 up, even 15, lands in the top bin, centred on 9.95. At -125 LUFS the energy 10^(-12.43) is
// below the 1e-12 floor, so even momentary reads -100.
INSTANTIATE_TEST_SUITE_P (Levels, LoudnessSteadyLevel, testing::Values (
    SteadyCase { "low in a bin", -23.08, -23.08, -23.05 },
    SteadyCase { "high in a bin", -12.33, -12.33, -12.35 },
    SteadyCase { "just above the absolute gate: bin 0", -69.97, -69.97, -69.95 },
    SteadyCase { "just below the absolute gate: nothing counted", -70.03, -70.03, -100.0 },
    SteadyCase { "measurable but ungated", -115.0, -115.0, -100.0 },
    SteadyCase { "below the energy floor", -125.0, -100.0, -100.0 },
    SteadyCase { "second-highest bin", 9.87, 9.87, 9.85 },
    SteadyCase { "highest bin", 9.93, 9.93, 9.95 },
    SteadyCase { "above the top: still the highest bin", 15.0, 15.0, 9.95 }));

TEST (LoudnessMeter, GatedMeanEnergyCountsBinCentresFromTheFirstBin)
{
    auto meter = preparedMeter (48000.0);
    // With nothing counted the mean is 0, which energyToLoudness reads as -100.
    EXPECT_EQ (meter.getGatedMeanEnergy (0), 0.0) << "empty histogram";

    Tone tone { 48000.0, 1000.0 };
    const double a = amplitudeForLoudness (-23.08, 1000.0);
    // Two seconds of steady tone, so every counted window falls into the same bin.
    feedTone (meter, tone, 2 * 48000, a, a);

    // -23.08 LUFS falls into bin 469, [-23.1, -23.0).
    const double centre = std::pow (10.0, (-23.05 + 0.691) / 10.0);
    // centre inverts energyToLoudness at -23.05. Starting anywhere from bin 0 up to 469 gives just
    // that bin's centre, while starting above 469 leaves nothing and gives 0. Bin 800 lies past
    // the top bin, 799.
    EXPECT_NEAR (meter.getGatedMeanEnergy (0), centre, centre * 1e-12);
    EXPECT_NEAR (meter.getGatedMeanEnergy (469), centre, centre * 1e-12);
    EXPECT_EQ (meter.getGatedMeanEnergy (470), 0.0);
    EXPECT_EQ (meter.getGatedMeanEnergy (800), 0.0);
}

// A tone rising slowly over 30 LU fills every bin on its way, so the bin that
// straddles U - 10 holds entries; the gate keeps only the bins wholly above it.
TEST (LoudnessMeter, RelativeGateDropsTheBinThatStraddlesIt)
{
    auto meter = preparedMeter (48000.0);
    Tone tone { 48000.0, 1000.0 };
    // 30 s at a gain that rises linearly in dB, from -45 dBFS at the start to just under -15 dBFS
    // at the end.
    const int samples = 30 * 48000;
    for (int i = 0; i < samples; ++i)
    {
        const double g = dbToGain (-45.0 + 30.0 * i / samples);
        const double s = g * tone.next();
        meter.processSample (s, s);
    }

    // The mean over every bin: the ungated loudness U that the relative gate sits 10 LU below.
    const double ungated = energyToLoudness (meter.getGatedMeanEnergy (0));
    int32_t firstKept = 0;
    // firstKept is the first bin whose lower edge, -70 + 0.1k, is not below U - 10. With U =
    // -25.04 the gate is -35.04: bin 349 starts at -35.1 and straddles it, so bin 350, starting at
    // -35.0, is the first kept.
    while (-70.0 + 0.1 * firstKept < ungated - 10.0)
        ++firstKept;

    // Adding the lower straddling bin lowers the mean only if that bin holds entries. The strict
    // less-than therefore proves the bin is occupied before the gate's choice is checked.
    ASSERT_LT (meter.getGatedMeanEnergy (firstKept - 1), meter.getGatedMeanEnergy (firstKept)) << "the straddling bin is empty";
    // Integrated must equal the mean from firstKept upward, with the straddling bin left out.
    EXPECT_DOUBLE_EQ (meter.integrated, energyToLoudness (meter.getGatedMeanEnergy (firstKept)));
}

TEST (LoudnessMeter, SilenceReadsMinus100AndHoldsTheIntegratedValue)
{
    auto meter = preparedMeter (48000.0);
    // Four seconds of digital silence: every window has zero energy.
    for (int i = 0; i < 4 * 48000; ++i)
        meter.processSample (0.0, 0.0);

    EXPECT_EQ (meter.momentary, -100.0);
    EXPECT_EQ (meter.shortTerm, -100.0);
    EXPECT_EQ (meter.integrated, -100.0);

    Tone tone { 48000.0, 1000.0 };
    // The tone follows the silence, so a reading near -23 also shows the silent windows did not
    // pull the integrated value down.
    feedTone (meter, tone, 5 * 48000, dbToGain (-23.0), dbToGain (-23.0));
    EXPECT_NEAR (meter.integrated, -23.0, 0.1);

    // Half a second on, the last windows that still hold some of the tone have
    // been counted; from then on silent windows never enter the histogram.
    for (int i = 0; i < 48000 / 2; ++i)
        meter.processSample (0.0, 0.0);
    const double programme = meter.integrated;

    for (int i = 0; i < 4 * 48000; ++i)
        meter.processSample (0.0, 0.0);

    EXPECT_EQ (meter.momentary, -100.0);
    EXPECT_EQ (meter.shortTerm, -100.0);
    // Exact equality: further silence must not move the integrated value at all.
    EXPECT_EQ (meter.integrated, programme);
}

TEST (LoudnessMeter, AnUnpreparedMeterReadsMinus100)
{
    // No prepare call: the readings must stay at -100 however many samples arrive.
    LoudnessMeter meter;
    for (int i = 0; i < 48000; ++i)
        meter.processSample (0.5, -0.5);

    EXPECT_EQ (meter.momentary, -100.0);
    EXPECT_EQ (meter.shortTerm, -100.0);
    EXPECT_EQ (meter.integrated, -100.0);
}

//==============================================================================
struct RateCase
{
    double fs;
    // Expected samples per block, a tenth of the rate.
    int64_t blockLength;
};

class LoudnessBlockLength : public testing::TestWithParam<RateCase> {};

TEST_P (LoudnessBlockLength, IsATenthOfASecondAndSurvivesReset)
{
    const auto [fs, blockLength] = GetParam();
    auto meter = preparedMeter (fs);

    // Two passes with a reset between them. The second pass checks that reset keeps the block
    // length set by prepare.
    for (int pass = 0; pass < 2; ++pass)
    {
        // A fresh Tone each pass restarts at phase zero.
        Tone tone { fs, 1000.0 };
        // One sample short of a block leaves short-term at -100. The next sample closes the block,
        // and the reading must rise.
        feedTone (meter, tone, blockLength - 1, 0.5, 0.5);
        EXPECT_EQ (meter.shortTerm, -100.0) << "pass " << pass;
        feedTone (meter, tone, 1, 0.5, 0.5);
        EXPECT_GT (meter.shortTerm, -100.0) << "pass " << pass;
        meter.reset();
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, LoudnessBlockLength, testing::Values (
    RateCase { 22050.0, 2205 }, RateCase { 32000.0, 3200 }, RateCase { 44100.0, 4410 },
    RateCase { 48000.0, 4800 }, RateCase { 96000.0, 9600 }, RateCase { 192000.0, 19200 }));

// Feeds a fixed noise-and-tone programme and returns the three readings.
std::array<double, 3> measureProgramme (LoudnessMeter& meter)
{
    // Fixed seeds and a fresh Tone feed identical samples on every call, so readings from two
    // meters can be compared exactly.
    std::mt19937 rng (3);
    std::normal_distribution<double> noise (0.0, 0.05);
    Tone tone { 48000.0, 440.0 };
    for (int i = 0; i < 5 * 48000; ++i)
    {
        const double t = 0.2 * tone.next();
        // Separate noise draws, added on the left and subtracted on the right, make the channels
        // differ.
        meter.processSample (t + noise (rng), t - noise (rng));
    }
    // Readings after 5 s, when integrated covers the whole programme.
    return { meter.momentary, meter.shortTerm, meter.integrated };
}

TEST (LoudnessMeter, ResetMeasuresLikeANewMeter)
{
    auto fresh = preparedMeter (48000.0);
    const auto expected = measureProgramme (fresh);

    auto meter = preparedMeter (48000.0);
    Tone loud { 48000.0, 3000.0 };
    // 7 s plus 123 samples of a loud, lopsided tone ends partway into a block, leaving partial
    // state for reset to clear.
    feedTone (meter, loud, 7 * 48000 + 123, 0.9, 0.3);
    meter.reset();

    EXPECT_EQ (meter.momentary, -100.0);
    EXPECT_EQ (meter.shortTerm, -100.0);
    EXPECT_EQ (meter.integrated, -100.0);
    // Both helpers read 0 after reset: no block energies and an empty histogram.
    EXPECT_EQ (meter.getMeanBlockEnergy (30), 0.0);
    EXPECT_EQ (meter.getGatedMeanEnergy (0), 0.0);

    // Exact array equality: any filter or block state left over would change some reading.
    EXPECT_EQ (measureProgramme (meter), expected);
}

//==============================================================================
// Bad samples (alternating in sign) in the left channel for one second, after five seconds of a
// -23 LUFS tone. NaN and infinities (and finite samples the filter turns into
// infinity) count as nothing: the meter reads the right channel alone, and
// the tone afterwards reads right again. Finite samples whose squares
// overflow read +inf, count in the top bin, and wash out by themselves.
struct BadInputCase
{
    const char* what;
    double sample;
    bool overflowsOnlyTheEnergy;
};

void PrintTo (const BadInputCase& c, std::ostream* os) { *os << c.what; }

class LoudnessBadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P (LoudnessBadInput, NeverBreaksTheMeterBeyondAReset)
{
    const auto& c = GetParam();
    auto meter = preparedMeter (48000.0);
    Tone tone { 48000.0, 1000.0 };
    const double g = dbToGain (-23.0);
    // Five seconds of tone set up the programme before the bad second.
    feedTone (meter, tone, 5 * 48000, g, g);
    const double before = meter.integrated;

    // Alternating signs keep huge finite samples from being a DC step the high-pass removes.
    for (int i = 0; i < 48000; ++i)
        meter.processSample ((i % 2 == 0 ? 1.0 : -1.0) * c.sample, g * tone.next());

    // Huge but filterable samples give infinite energy, so both windows read +inf and the windows
    // count in the top bin.
    if (c.overflowsOnlyTheEnergy)
    {
        EXPECT_EQ (meter.momentary, std::numeric_limits<double>::infinity());
        EXPECT_EQ (meter.shortTerm, std::numeric_limits<double>::infinity());
        EXPECT_NEAR (meter.integrated, 9.95, 1e-9) << "the top bin outweighs the tone";

        // Six seconds of tone flush every window that still holds part of the bad second, the 3 s
        // short-term window included.
        feedTone (meter, tone, 6 * 48000, g, g);
        EXPECT_NEAR (meter.momentary, -23.0, 0.1);
        EXPECT_NEAR (meter.shortTerm, -23.0, 0.1);
    }
    else
    {
        // With the left channel ignored, only the right half of the stereo energy remains: -23 -
        // 3.01 = -26.01.
        const double oneChannel = -23.0 - 10.0 * std::log10 (2.0);
        EXPECT_NEAR (meter.momentary, oneChannel, 0.1);
        EXPECT_NEAR (meter.integrated, before, 0.6) << "a sixth of the programme a channel short";

        feedTone (meter, tone, 6 * 48000, g, g);
        EXPECT_NEAR (meter.momentary, -23.0, 0.1);
        EXPECT_NEAR (meter.shortTerm, -23.0, 0.1);
    }

    // Whatever state the bad input left behind, reset must restore exactly the behaviour of a
    // fresh meter.
    meter.reset();
    auto fresh = preparedMeter (48000.0);
    EXPECT_EQ (measureProgramme (meter), measureProgramme (fresh));
}

// 1e200 stays finite through the filter, but its square, about 1e400, overflows.
INSTANTIATE_TEST_SUITE_P (Samples, LoudnessBadInput, testing::Values (
    BadInputCase { "NaN", std::numeric_limits<double>::quiet_NaN(), false },
    BadInputCase { "plus infinity", std::numeric_limits<double>::infinity(), false },
    BadInputCase { "minus infinity", -std::numeric_limits<double>::infinity(), false },
    BadInputCase { "largest double", std::numeric_limits<double>::max(), false },
    BadInputCase { "huge but filterable", 1.0e200, true },
    BadInputCase { "huge negative", -1.0e200, true }));

//==============================================================================
// Synthetic programmes measured alongside libebur128, the reference BS.1770
// implementation. Segment lengths are whole 100 ms blocks, so at the end
// both meters look at exactly the same momentary and short-term windows.
struct Segment
{
    // silence ignores both levels and the frequency; noise ignores the frequency.
    enum Kind { silence, noise, tone } kind;
    // Length in 100 ms blocks, converted to samples for each rate inside the test.
    int blocks;
    double levelL, levelR;  // dBFS: RMS for noise, peak for a tone
    double frequency;
};

struct Programme
{
    const char* what;
    std::vector<Segment> segments;
};

Programme noiseBursts()
{
    std::mt19937 rng (101);
    // Fixed seeds make the programme identical on every call, so it is the same at every rate.
    std::uniform_int_distribution<int> burst (2, 20), gap (1, 15);
    std::uniform_real_distribution<double> level (-45.0, -10.0), spread (-4.0, 4.0);
    Programme p { "noise bursts and silence gaps", {} };
    for (int i = 0; i < 12; ++i)
    {
        const double l = level (rng);
        // The right channel sits within 4 dB of the left.
        p.segments.push_back ({ Segment::noise, burst (rng), l, l + spread (rng), 0.0 });
        p.segments.push_back ({ Segment::silence, gap (rng), 0.0, 0.0, 0.0 });
    }
    // Every programme ends with 35 blocks, more than the 30-block short-term window, so the final
    // readings see one segment only.
    p.segments.push_back ({ Segment::noise, 35, -18.0, -21.0, 0.0 });
    return p;
}

Programme toneSequence()
{
    std::mt19937 rng (202);
    std::uniform_int_distribution<int> length (3, 25);
    std::uniform_real_distribution<double> level (-50.0, -6.0), spread (-6.0, 6.0), octaves (0.0, 9.0);
    Programme p { "tone sequence from 30 Hz to 15 kHz", {} };
    for (int i = 0; i < 14; ++i)
    {
        const double l = level (rng);
        // 30 * 2^u, with u from 0 to 9, spans 30 Hz to 15360 Hz.
        p.segments.push_back ({ Segment::tone, length (rng), l, l + spread (rng), 30.0 * std::pow (2.0, octaves (rng)) });
    }
    p.segments.push_back ({ Segment::tone, 35, -14.0, -16.0, 6300.0 });
    return p;
}

Programme quietBedWithLoudPassages()
{
    std::mt19937 rng (303);
    std::uniform_int_distribution<int> quietLength (10, 40), loudLength (3, 12);
    // The quiet bed reaches down to -80 dBFS, so gating decides which of its windows count.
    std::uniform_real_distribution<double> quiet (-80.0, -50.0), loud (-20.0, -5.0);
    Programme p { "quiet bed with loud passages", {} };
    for (int i = 0; i < 8; ++i)
    {
        const double q = quiet (rng), l = loud (rng);
        p.segments.push_back ({ Segment::noise, quietLength (rng), q, q, 0.0 });
        // Tones at 150, 300, up to 1200 Hz, with the right channel 3 dB below the left.
        p.segments.push_back ({ Segment::tone, loudLength (rng), l, l - 3.0, 150.0 * (i + 1) });
    }
    p.segments.push_back ({ Segment::noise, 35, -12.0, -12.0, 0.0 });
    return p;
}

struct ProgrammeAtRate
{
    Programme programme;
    double fs;
};

void PrintTo (const ProgrammeAtRate& p, std::ostream* os) { *os << p.programme.what << " at " << p.fs << " Hz"; }

class AgainstLibebur128 : public testing::TestWithParam<ProgrammeAtRate> {};

TEST_P (AgainstLibebur128, AgreesOnAllThreeReadings)
{
    const auto& [programme, fs] = GetParam();

    auto meter = preparedMeter (fs);
    // ebur128_destroy takes a pointer to the pointer, hence the lambda deleter. The unique_ptr
    // frees the state even when an ASSERT returns early.
    std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> reference (
        ebur128_init (2, static_cast<unsigned long> (fs), EBUR128_MODE_S | EBUR128_MODE_I),
        [] (ebur128_state* s) { ebur128_destroy (&s); });
    ASSERT_NE (reference, nullptr);

    std::mt19937 rng (404);
    std::normal_distribution<double> gaussian (0.0, 1.0);
    std::vector<double> frames;

    for (const auto& s : programme.segments)
    {
        // samplesPerBlock rounds 0.1 s to whole samples, so both meters see whole blocks: at 44100
        // Hz, 35 blocks is 154350 samples.
        const int64_t samples = s.blocks * samplesPerBlock (fs);
        const double gL = dbToGain (s.levelL), gR = dbToGain (s.levelR);
        Tone tone { fs, s.frequency };
        // Interleaved L, R frames for libebur128, rebuilt for each segment; silence leaves the
        // zeros in place.
        frames.assign (static_cast<size_t> (2 * samples), 0.0);

        for (int64_t i = 0; i < samples; ++i)
        {
            double l = 0.0, r = 0.0;
            if (s.kind == Segment::noise)
            {
                l = gL * gaussian (rng);
                r = gR * gaussian (rng);
            }
            else if (s.kind == Segment::tone)
            {
                const double t = tone.next();
                l = gL * t;
                r = gR * t;
            }
            frames[static_cast<size_t> (2 * i)] = l;
            frames[static_cast<size_t> (2 * i + 1)] = r;
            meter.processSample (l, r);
        }

        // The count is in frames, not values: samples, which is half the vector's length.
        ASSERT_EQ (ebur128_add_frames_double (reference.get(), frames.data(), static_cast<size_t> (samples)), EBUR128_SUCCESS);
    }

    double integrated = 0.0, momentary = 0.0, shortTerm = 0.0;
    ASSERT_EQ (ebur128_loudness_global (reference.get(), &integrated), EBUR128_SUCCESS);
    ASSERT_EQ (ebur128_loudness_momentary (reference.get(), &momentary), EBUR128_SUCCESS);
    ASSERT_EQ (ebur128_loudness_shortterm (reference.get(), &shortTerm), EBUR128_SUCCESS);

    // Integrated gets 0.1 LU of tolerance because the meter reads centres of 0.1 LU bins.
    // Momentary and short-term cover the same windows in both meters, so they must match to 1e-6.
    EXPECT_NEAR (meter.integrated, integrated, 0.1);
    EXPECT_NEAR (meter.momentary, momentary, 1e-6);
    EXPECT_NEAR (meter.shortTerm, shortTerm, 1e-6);
}

std::vector<ProgrammeAtRate> programmesAtRates()
{
    std::vector<ProgrammeAtRate> all;
    // Three rates times three programmes gives nine instances. Each programme is rebuilt for each
    // rate from the same seeds.
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        for (const auto& p : { noiseBursts(), toneSequence(), quietBedWithLoudPassages() })
            all.push_back ({ p, fs });
    return all;
}

INSTANTIATE_TEST_SUITE_P (Programmes, AgainstLibebur128, testing::ValuesIn (programmesAtRates()));

} // namespace
