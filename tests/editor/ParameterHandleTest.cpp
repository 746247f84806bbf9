/*
 * Tests ParameterHandle, which writes a view value into the threshold parameter of a
 * FixtureProcessor. Each test either binds the handle's parameter pointer or leaves it unbound,
 * optionally sets its toParam converter, and calls set. It then checks the plain result through
 * plainThreshold and the events a ParameterRecorder captured. A parameterized suite covers
 * snapping and clamping, while other tests cover unbound handles, converter order and move
 * assignment.
 */
#include "editor/components/ParameterHandle.h"
#include "FixtureProcessor.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
// "thr" runs from -60 to 0 dB in 0.5 dB steps.
class ParameterHandleTest : public testing::Test
{
protected:
    juce::RangedAudioParameter& threshold() { return *processor.state.getParameter ("thr"); }
    // Maps the normalized 0 to 1 value back into dB so expectations read in plain units.
    float plainThreshold() { return threshold().convertFrom0to1 (threshold().getValue()); }

    FixtureProcessor processor;
};

TEST_F (ParameterHandleTest, UnboundHandleDoesNothing)
{
    int conversions = 0;
    ParameterHandle handle;
    // The counter proves an unbound handle returns before it ever calls the converter.
    handle.toParam = [&conversions] (double v) { ++conversions; return (float) v; };

    ParameterRecorder recorder (threshold());
    handle.set (-30.0);

    EXPECT_EQ (conversions, 0);
    EXPECT_TRUE (recorder.events.empty());
}

struct SetCase
{
    const char* what;
    double viewValue;
    float expected;
};

// Lets gtest name each case by its description instead of dumping raw bytes.
void PrintTo (const SetCase& c, std::ostream* os) { *os << c.what; }

class ParameterHandleSet : public ParameterHandleTest,
                           public testing::WithParamInterface<SetCase> {};

TEST_P (ParameterHandleSet, WithoutConverterSnapsAndClampsTheViewValue)
{
    const auto& c = GetParam();
    ParameterHandle handle;
    handle.parameter = &threshold();

    ParameterRecorder recorder (threshold());
    handle.set (c.viewValue);

    EXPECT_FLOAT_EQ (plainThreshold(), c.expected);
    ASSERT_EQ (recorder.events.size(), 1u) << "one value, no gesture";
    EXPECT_TRUE (recorder.events.front().startsWith ("value"));
}

INSTANTIATE_TEST_SUITE_P (Cases, ParameterHandleSet, testing::Values (
    SetCase { "a legal value passes unchanged", -12.5, -12.5f },
    SetCase { "snaps to the 0.5 dB grid", -12.3, -12.5f },
    SetCase { "clamps above the range", 10.0, 0.0f },
    SetCase { "clamps below the range", -90.0, -60.0f }));

TEST_F (ParameterHandleTest, ConverterMapsTheViewValueBeforeSnapping)
{
    ParameterHandle handle;
    handle.parameter = &threshold();
    // 6.1 maps to -12.2, which the 0.5 dB grid snaps to -12.0.
    handle.toParam = [] (double gainDb) { return (float) (gainDb * -2.0); };

    handle.set (6.1);
    EXPECT_FLOAT_EQ (plainThreshold(), -12.0f);
}

TEST_F (ParameterHandleTest, MoveAssignmentTakesTheFunctionsAndKeepsTheSourcePointer)
{
    ParameterHandle source;
    source.parameter = &threshold();
    source.toParam = [] (double v) { return (float) v - 1.0f; };
    source.isEnabled = [] { return false; };

    ParameterHandle target;
    target = std::move (source);

    EXPECT_EQ (target.parameter, &threshold());
    ASSERT_TRUE (target.toParam);
    ASSERT_TRUE (target.isEnabled);
    EXPECT_FALSE (target.isEnabled());
    EXPECT_FALSE (source.toParam);
    EXPECT_FALSE (source.isEnabled);
    // The moved-from handle keeps its parameter pointer while losing both functions.
    EXPECT_EQ (source.parameter, &threshold());

    target.set (-10.0);
    // -10 through the moved converter gives -11, so target now uses source's function.
    EXPECT_FLOAT_EQ (plainThreshold(), -11.0f);
}
} // namespace
