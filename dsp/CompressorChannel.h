#pragma once

#include "Settings.h"

// Per-channel state of the compressor channel (the left/right or mid/side
// signal). All zero after construction and after reset.
struct CompressorChannelState
{
    double envFast = 0.0;          // dB, fast follower of the target gain change
    double envSlow = 0.0;          // dB, slow follower, runs only while release2Ms > 0
    double envOut = 0.0;           // dB, gain change applied to this channel
    double highPassState = 0.0;    // low-pass state of the detector high-pass
    double satPrevInput = 0.0;     // saturator input of the previous sample
    double satPrevIntegral = 0.0;  // saturator antiderivative at that input
    double satPrevDrive = 0.0;     // drive satPrevIntegral was computed with
    double dcState = 0.0;          // DC tracker after the saturator
    bool satHasHistory = false;    // satPrevInput and satPrevIntegral are valid
};

// Stereo feed-forward compressor behind every compressor character: smoothed
// input gain, optional detector high-pass, stereo-linked peak detector, the
// static curve followed by attack/release followers in dB (optionally a second,
// slow follower), an optional antialiased tanh saturator with a DC tracker,
// smoothed output gain and a dry/wet mix against the untouched input.
//
// Gains, mix and drive glide with a 20 ms time constant, except that the first
// setParameters after construction or reset snaps them to their targets. A
// gain, mix or drive setting that is not finite leaves its target as it was.
// A silent detector counts as -180 dB and a NaN detector level as no
// reduction. A non-finite sample comes out NaN on its own channel, and on both
// when it makes the linked gain NaN; any state it made non-finite is cleared at
// the end of that sample, so the channel does not stay NaN until a reset.
// Processing never allocates.
class CompressorChannel
{
public:
    CompressorChannel() noexcept = default;

    // Sets the sample rate and resets. Call setParameters afterwards: the
    // follower and high-pass coefficients depend on both.
    void prepare (double fs) noexcept;

    // Clears both channel states and marks the smoothed values unset.
    void reset() noexcept;

    // Takes new settings. A high-pass frequency of 20.5 Hz or below turns the
    // detector high-pass off. Leaves the followers where they are, so a change
    // of character continues from the gain currently applied.
    void setParameters (const CompressorSettings& s, double highPassHz) noexcept;

    // Processes one stereo sample in place; sidechainLeft/Right are used only
    // with an external sidechain. Returns the gain change in dB (zero or
    // negative) of the more reduced channel, the left on a tie.
    double processSample (double& l, double& r, double sidechainLeft, double sidechainRight) noexcept;

private:
    void updateEnvelope (CompressorChannelState& st, double level) noexcept;
    [[nodiscard]] double processChannel (CompressorChannelState& st, double gained) noexcept;
    [[nodiscard]] static double residualIntegral (double g, double f) noexcept;
    static void clearNonFinite (CompressorChannelState& st) noexcept;

    CompressorSettings settings;
    double sampleRate = 48000.0;
    double smoothingCoeff = 1.0;   // gains, mix and drive
    double dcCoeff = 0.0;
    double attackCoeff = 1.0;      // fast follower toward deeper reduction
    double releaseCoeff = 1.0;     // fast follower toward less reduction
    double slowAttackCoeff = 1.0;
    double release2Coeff = 1.0;
    double highPassCoeff = 0.0;    // 0 = detector high-pass off
    double targetInputGain = 1.0;   // glide targets: the last finite values given
    double targetOutputGain = 1.0;
    double targetMix = 1.0;
    double targetDrive = 0.0;
    double inputGain = -1.0;       // negative: unset, the next setParameters snaps
    double outputGain = -1.0;
    double mix = -1.0;
    double drive = -1.0;
    CompressorChannelState left;
    CompressorChannelState right;
};
