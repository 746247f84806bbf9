#pragma once

#include <array>
#include <cstdint>

// Loudness in LUFS of a mean-square K-weighted energy summed over channels;
// -100 stands for "nothing to measure" at or below 1e-12 (and for NaN).
[[nodiscard]] double energyToLoudness (double energy) noexcept;

// Stereo loudness meter after ITU-R BS.1770 / EBU R128: K-weighting of both
// channels, 100 ms blocks, momentary (last 4 blocks), short-term (up to the
// last 30 blocks) and integrated loudness gated at -70 LUFS and 10 LU below
// the ungated level. The gates work on a 0.1 LU histogram of the momentary
// values, so the integrated value is built from bin centres.
//
// All three values read -100 until there is something to read: short-term
// from the first completed block, momentary and integrated from the fourth.
// A NaN or infinite sample (or one so large the filter overflows) counts as
// nothing and clears that channel's filters, so the meter goes on
// measuring. Huge samples the filter still holds but whose squares overflow
// read +inf while their blocks are in the window, and count in the top
// histogram bin.
class LoudnessMeter
{
public:
    LoudnessMeter() noexcept = default;

    // Designs the K-weighting for the rate, sets the block length, then resets.
    void prepare (double sampleRate) noexcept;

    // Clears all measurement state; the coefficients and block length stay.
    void reset() noexcept;

    void processSample (double left, double right) noexcept;

    // Mean energy of the last n completed blocks (n from 1 to 30).
    [[nodiscard]] double getMeanBlockEnergy (int32_t blockCountToAverage) const noexcept;

    // Mean of the histogram entries from firstBin up, each counted at the
    // energy of its bin centre; 0 when there are none.
    [[nodiscard]] double getGatedMeanEnergy (int32_t firstBin) const noexcept;

    static constexpr int32_t maxBlocks = 30;
    static constexpr int32_t momentaryBlocks = 4;
    static constexpr int32_t histogramBins = 800;

    double momentary = -100.0;   // LUFS
    double shortTerm = -100.0;   // LUFS
    double integrated = -100.0;  // LUFS

private:
    void completeBlock() noexcept;
    [[nodiscard]] static double weightedEnergy (double filtered, double* channelState) noexcept;

    std::array<double, 5> stage1 {};       // shelf: b0, b1, b2, a1, a2
    std::array<double, 5> stage2 {};       // high-pass: b0, b1, b2, a1, a2
    std::array<double, 8> filterState {};  // z1, z2 of L1, L2, R1, R2
    std::array<double, maxBlocks> blockEnergies {};
    std::array<int64_t, histogramBins> histogram {};
    int32_t blockLength = 4800;
    int32_t blockIndex = 0;
    int32_t blockCount = 0;
    int32_t sampleCounter = 0;
    double energy = 0.0;
};
