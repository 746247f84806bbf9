// The program list as a VST3 host or validator reads it: through the unit
// interface the plug-in's component answers, not through JUCE's own view.
#include "HostedTolvek.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

namespace
{
struct ProgramList
{
    Steinberg::Vst::ProgramListID rootUnitList = Steinberg::Vst::kNoProgramListId;
    std::vector<Steinberg::Vst::ProgramListInfo> lists;
    std::vector<juce::String> programNames;  // every list's programs, in order
    bool answered = false;
};

// Reads the root unit's program list reference and every list's program names.
class ProgramListReader : public juce::ExtensionsVisitor
{
public:
    ProgramList result;

    void visitVST3Client (const VST3Client& client) override
    {
        Steinberg::Vst::IUnitInfo* units = nullptr;

        if (client.getIComponentPtr()->queryInterface (Steinberg::Vst::IUnitInfo::iid,
                                                       reinterpret_cast<void**> (&units)) != Steinberg::kResultOk
            || units == nullptr)
            return;

        result.answered = true;

        Steinberg::Vst::UnitInfo root {};

        if (units->getUnitInfo (0, root) == Steinberg::kResultOk && root.id == Steinberg::Vst::kRootUnitId)
            result.rootUnitList = root.programListId;

        for (Steinberg::int32 i = 0; i < units->getProgramListCount(); ++i)
        {
            Steinberg::Vst::ProgramListInfo list {};

            if (units->getProgramListInfo (i, list) != Steinberg::kResultOk)
                continue;

            result.lists.push_back (list);

            for (Steinberg::int32 k = 0; k < list.programCount; ++k)
            {
                Steinberg::Vst::String128 name {};

                if (units->getProgramName (list.id, k, name) == Steinberg::kResultOk)
                    result.programNames.push_back (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
                else
                    result.programNames.push_back ("<no answer>");
            }
        }

        units->release();
    }
};

ProgramList programListOf (juce::AudioPluginInstance& instance)
{
    ProgramListReader reader;
    instance.getExtensions (reader);
    return reader.result;
}
} // namespace

// Steinberg's validator fails a plug-in whose listed programs have no name.
TEST (HostView, TheOneListedProgramIsNamedDefault)
{
    auto instance = HostedTolvek::createPrepared();
    const auto programs = programListOf (*instance);

    ASSERT_TRUE (programs.answered) << "the component has no unit interface";
    ASSERT_EQ (programs.lists.size(), 1u);
    EXPECT_EQ (programs.lists[0].programCount, 1);
    EXPECT_EQ (programs.rootUnitList, programs.lists[0].id) << "the root unit names the list";
    EXPECT_EQ (programs.programNames, std::vector<juce::String> { "Default" });
}
