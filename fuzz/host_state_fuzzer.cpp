// Arbitrary bytes as a host state chunk.
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialiseTarget (false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace fuzzsupport;
    auto& p = processor();

    p.setStateInformation (data, static_cast<int> (size));
    requireParametersInRange (p);
    const auto values = parameterValues (p);

    // The next host save holds what is in use: restoring it changes nothing,
    // and a save made after a restore restores into itself.
    const auto saved = saveChunk (p);
    p.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    requireSameValues (parameterValues (p), values, "a saved chunk restores the values in use");

    const auto savedAgain = saveChunk (p);
    p.setStateInformation (savedAgain.getData(), static_cast<int> (savedAgain.getSize()));
    require (saveChunk (p) == savedAgain, "a chunk saved after a restore is a fixed point");

    // The A/B slots take and give back the same settings.
    p.switchSettingsSlot (1 - p.currentSlot);
    requireParametersInRange (p);
    p.switchSettingsSlot (1 - p.currentSlot);
    requireSameValues (parameterValues (p), values, "a switch there and back keeps the values");
    return 0;
}
