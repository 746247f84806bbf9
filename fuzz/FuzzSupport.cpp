/*
 * Provides the fuzz targets with one lazily built processor and the checks they run on it. require
 * stops the run on a broken property; the other checks reduce to require. saveChunk and
 * parameterValues take snapshots that later inputs compare against. initialiseTarget builds the
 * processor first, then the scratch folder for preset targets, then, when asked, seed files made
 * from separate processors. Later calls share the statics in processor and scratchFolder.
 */
#include "FuzzSupport.h"

#include "processor/StateFormat.h"
#include "tests/UniqueFolder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzzsupport
{
TolvekAudioProcessor& processor()
{
    // Both pointers start empty. The initialiser is made before the processor, which needs the
    // framework running.
    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    static std::unique_ptr<TolvekAudioProcessor> instance;

    if (instance == nullptr)
    {
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        instance = std::make_unique<TolvekAudioProcessor>();

        // Shut down before the framework's own statics go, which were made
        // after these pointers and so would be destroyed before them.
        std::atexit ([]
        {
            // The processor is released before the initialiser, the reverse of their creation.
            instance.reset();
            juce.reset();
        });
    }

    // Every later call skips creation and returns the same processor.
    return *instance;
}

void require (bool condition, const char* property)
{
    if (! condition)
    {
        std::fprintf (stderr, "property broken: %s\n", property);
        // abort ends the process at once, after the message naming the property is printed.
        std::abort();
    }
}

void requireParametersInRange (TolvekAudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        // Parameters without a normalisable range have nothing to check and are skipped.
        if (ranged == nullptr)
            continue;

        const auto& range = ranged->getNormalisableRange();
        // The plain value is read from the state tree's own stored value by ID, so it checks the
        // stored value and not only the parameter object's view.
        const float raw = p.parameters.getRawParameterValue (ranged->paramID)->load();
        const float normalised = ranged->getValue();

        // Both bounds are inclusive. A NaN value fails isfinite before its comparisons matter.
        require (std::isfinite (raw) && raw >= range.start && raw <= range.end, "plain value inside the range");
        require (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f, "normalised value inside 0..1");
    }
}

juce::MemoryBlock saveChunk (TolvekAudioProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}

std::vector<float> parameterValues (TolvekAudioProcessor& p)
{
    std::vector<float> values;

    // Values are taken in getParameters order; requireSameValues relies on the same order for its
    // indices.
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

void requireSameValues (const std::vector<float>& actual, const std::vector<float>& expected, const char* property)
{
    // Checking sizes first means the loop only reads indices that exist in both vectors.
    require (actual.size() == expected.size(), property);

    for (size_t i = 0; i < actual.size(); ++i)
    {
        // Exact float equality: any drift, even in the last bit, fails.
        if (actual[i] != expected[i])
        {
            // Names are looked up on the shared processor by index, so the vectors must come from
            // it or from one built the same way.
            const auto& all = processor().getParameters();
            std::fprintf (stderr, "%s: expected %g, got %g\n",
                          all[static_cast<int> (i)]->getName (64).toRawUTF8(),
                          static_cast<double> (expected[i]), static_cast<double> (actual[i]));
            require (false, property);
        }
    }
}

const juce::File& scratchFolder()
{
    static const juce::File folder = []
    {
        const juce::File shm ("/dev/shm");
        // /dev/shm is used where it is a directory; otherwise the system temp folder.
        const auto base = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
        return testhelpers::createUniqueFolder (base, "tolvek-fuzz");
    }();

    // Removed when the run ends, also after a crash report's normal exit path.
    static const struct Remover { ~Remover() { folder.deleteRecursively(); } } remover;
    return folder;
}

namespace
{
void setPlain (TolvekAudioProcessor& p, const char* id, float plainValue)
{
    // An unknown ID is skipped silently. The plain value is mapped through the parameter's own
    // range and notified as a host change.
    if (auto* parameter = p.parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// A processor away from its defaults, with the program's properties and
// some the program does not know.
void edit (TolvekAudioProcessor& p)
{
    // Each value is away from its default, so a seed differs from the default seed.
    setPlain (p, "dig_th", -31.5f);
    setPlain (p, "b_mode", 3.0f);
    setPlain (p, "routing", 2.0f);
    setPlain (p, "bypass", 1.0f);
    setPlain (p, "dither", 2.0f);
    // The name holds characters XML must escape. The "future" property and EXTRA child are ones
    // the processor does not define.
    p.parameters.state.setProperty (StateProperty::presetName, "Seed & <Bus>", nullptr);
    p.parameters.state.setProperty (StateProperty::uiScale, 1.25, nullptr);
    p.parameters.state.setProperty (StateProperty::lufsMode, 2, nullptr);
    p.parameters.state.setProperty (StateProperty::meterRange, 48, nullptr);
    p.parameters.state.setProperty ("future", "\"x\"\r\n\t", nullptr);
    p.parameters.state.appendChild (juce::ValueTree ("EXTRA", { { "a", 1 } }), nullptr);
}

// The state document with only a few parameters, one of them without a value.
juce::String sparseDocument()
{
    // The document has a state version, a PARAM without a value attribute, a comment and a CDATA
    // section.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<state stateVersion=\"1\">\n"
           "  <PARAM id=\"dig_th\" value=\"-12.5\"/>\n  <PARAM id=\"mode\" value=\"4\"/>\n"
           "  <PARAM id=\"b_mix\"/>\n  <!-- c --><EXTRA><![CDATA[x]]></EXTRA>\n</state>\n";
}

juce::MemoryBlock chunkOf (const juce::String& text)
{
    juce::MemoryOutputStream out;
    // The layout is a 32-bit tag, the text's UTF-8 byte count, the text itself, and a trailing
    // zero byte.
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

// With TOLVEK_FUZZ_SEEDS set, writes valid inputs of the current format there.
void writeSeedsIfAsked (bool asPresets)
{
    const char* folderName = std::getenv ("TOLVEK_FUZZ_SEEDS");

    // An unset or empty variable writes nothing.
    if (folderName == nullptr || *folderName == 0)
        return;

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (folderName));
    folder.createDirectory();

    // Seeds come from processors of their own, so the shared fuzzing processor keeps its state.
    auto fresh = std::make_unique<TolvekAudioProcessor>();
    auto edited = std::make_unique<TolvekAudioProcessor>();
    edit (*edited);

    const auto write = [&folder] (const char* name, const juce::MemoryBlock& bytes)
    {
        require (folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()), "seed written");
    };

    if (asPresets)
    {
        require (fresh->savePreset (folder.getChildFile ("default.tpreset")), "seed written");
        require (edited->savePreset (folder.getChildFile ("edited.tpreset")), "seed written");
        require (folder.getChildFile ("sparse.tpreset").replaceWithText (sparseDocument()), "seed written");
    }
    else
    {
        write ("default.chunk", saveChunk (*fresh));
        write ("edited.chunk", saveChunk (*edited));
        write ("sparse.chunk", chunkOf (sparseDocument()));
    }
}
} // namespace

void initialiseTarget (bool asPresets)
{
    // The processor is built first, which also starts the framework that the seed processors need.
    processor();

    if (asPresets)
        scratchFolder();

    writeSeedsIfAsked (asPresets);
}
} // namespace fuzzsupport
