#pragma once

#include "processor/TolvekAudioProcessor.h"

#include <vector>

// Shared by the fuzz targets. Each target drives one processor, made once and
// kept for the whole run with the framework initialised on the fuzzing thread,
// so inputs also meet the state earlier ones left behind.
namespace fuzzsupport
{
TolvekAudioProcessor& processor();

// Stops the run, so libFuzzer keeps the input, when a property fails.
void require (bool condition, const char* property);

// Every parameter holds a finite value inside its range.
void requireParametersInRange (TolvekAudioProcessor& processor);

juce::MemoryBlock saveChunk (TolvekAudioProcessor& processor);

// Every parameter's normalised value, in host order.
std::vector<float> parameterValues (TolvekAudioProcessor& processor);

// require for two sets of values that must be equal; prints the first that differs.
void requireSameValues (const std::vector<float>& actual, const std::vector<float>& expected, const char* property);

// A folder of the run's own for preset files: memory-backed when the system
// has one, since every preset save is flushed to disk.
const juce::File& scratchFolder();

// A target's LLVMFuzzerInitialize: makes the processor (and, for preset
// files, the scratch folder) before the first input; with TOLVEK_FUZZ_SEEDS
// set, writes valid inputs of the current format there: host chunks, or
// preset files when asPresets.
void initialiseTarget (bool asPresets);
} // namespace fuzzsupport
