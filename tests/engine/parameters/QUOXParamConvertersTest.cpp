/*
 * Checks the functions that turn a parameter value into text and back, and the name lists that
 * some of them use. Two tables of cases hold a function pointer, an input and the expected output,
 * and a loop runs each table, so a new case needs just a new row. The rest covers the decimal
 * point under another locale and fixed entries of the lists.
 */
#include "engine/parameters/QUOXParamConverters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace
{
struct ValueToTextCase
{
    juce::String (*convert) (float);
    float value;
    const char* expected;
};

struct TextToValueCase
{
    float (*convert) (const juce::String&);
    const char* text;
    float expected;
};

// Halves round up: 2.5 gives 3 and -2.5 gives -2. A list index is rounded the same way, so -0.5 is
// still entry 0, while -0.51 becomes -1 and gives an empty text, as do NaN and 1e30, which fit no
// index. The inverted form shows 101 - value, so 81 reads 20, but 1 reads Off and not 100.
const ValueToTextCase valueToTextCases[] = {
    { paramValueToTextSwitch, 0.5f, "On" },
    { paramValueToTextSwitch, 0.49999997f, "Off" },
    { paramValueToTextSwitch, 1.0f, "On" },
    { paramValueToTextSwitch, std::nanf (""), "Off" },
    { paramValueToTextFloat, 28000.0f, "28000" },
    { paramValueToTextFloat, 0.3f, "0.3" },
    { paramValueToTextFloat, 1234567.0f, "1.23457e+06" },
    { paramValueToTextFloat, 0.00001f, "1e-05" },
    { paramValueToTextFloat, -20.0f, "-20" },
    { paramValueToTextInt, 2.5f, "3" },
    { paramValueToTextInt, -2.5f, "-2" },
    { paramValueToTextInt, 2.4999f, "2" },
    { paramValueToTextInverted, 1.0f, "Off" },
    { paramValueToTextInverted, 81.0f, "20" },
    { paramValueToTextInverted, 101.0f, "0" },
    { paramValueToTextList<RoutingNamesFilter1>, 4.0f, "FXBus1" },
    { paramValueToTextList<RoutingNamesFilter1>, 3.6f, "FXBus1" },
    { paramValueToTextList<RoutingNamesFilter1>, 3.4f, "Filter3" },
    { paramValueToTextList<RoutingNamesFilter1>, -0.5f, "---" },
    { paramValueToTextList<RoutingNamesFilter1>, -0.51f, "" },
    { paramValueToTextList<RoutingNamesFilter1>, 7.5f, "" },
    { paramValueToTextList<RoutingNamesFilter1>, std::nanf (""), "" },
    { paramValueToTextList<RoutingNamesFilter1>, 1.0e30f, "" },
    { paramValueToTextList<PolyModeNames>, 2.0f, "Poly16" },
    { paramValueToTextList<RoutingNamesFXBus>, 0.0f, "---" },
    { paramValueToTextList<NoteNames>, 60.0f, "c3" },
};

const float floatMax = std::numeric_limits<float>::max();

// Text without a number reads as 0, and a number too large is clamped to the limit of the type.
// The inverted form is again 101 - number, so unreadable text ends at 101. Names are matched
// without regard to case, and one missing from the list gives -1, which is no valid index.
const TextToValueCase textToValueCases[] = {
    { paramTextToValueSwitch, "on", 1.0f },
    { paramTextToValueSwitch, "ON", 1.0f },
    { paramTextToValueSwitch, "1", 1.0f },
    { paramTextToValueSwitch, "switch_on", 1.0f },
    { paramTextToValueSwitch, "true", 0.0f },
    { paramTextToValueSwitch, "yes", 0.0f },
    { paramTextToValueSwitch, "0", 0.0f },
    { paramTextToValueSwitch, "Off", 0.0f },
    { paramTextToValueSwitch, " On", 0.0f },
    { paramTextToValueSwitch, "", 0.0f },
    { paramTextToValueFloat, "440 Hz", 440.0f },
    { paramTextToValueFloat, "  -3.5", -3.5f },
    { paramTextToValueFloat, "abc", 0.0f },
    { paramTextToValueFloat, "", 0.0f },
    { paramTextToValueFloat, "nan", 0.0f },
    { paramTextToValueFloat, "inf", 0.0f },
    { paramTextToValueFloat, "1e999", floatMax },
    { paramTextToValueFloat, "-1e999", -floatMax },
    { paramTextToValueInt, "3.9", 3.0f },
    { paramTextToValueInt, "-4", -4.0f },
    { paramTextToValueInt, "x", 0.0f },
    { paramTextToValueInt, "99999999999999999999", 2147483647.0f },
    { paramTextToValueInverted, "OFF", 1.0f },
    { paramTextToValueInverted, "20", 81.0f },
    { paramTextToValueInverted, "0", 101.0f },
    { paramTextToValueInverted, "abc", 101.0f },
    { paramTextToValueList<RoutingNamesFilter1>, "fxbus1", 4.0f },
    { paramTextToValueList<RoutingNamesFilter1>, "---", 0.0f },
    { paramTextToValueList<RoutingNamesFilter1>, "Filter1", -1.0f },
    { paramTextToValueList<RoutingNamesFilter3>, "---", 0.0f },
    { paramTextToValueList<FilterTypeNames>, "bqf peak 18", 40.0f },
};
} // namespace

TEST (QUOXParamConverters, ValueToText)
{
    for (auto& c : valueToTextCases)
        EXPECT_EQ (c.convert (c.value), juce::String (c.expected)) << "value " << c.value;
}

TEST (QUOXParamConverters, TextToValue)
{
    for (auto& c : textToValueCases)
    {
        const float v = c.convert (juce::String (c.text));
        // Even the inputs nan, inf and 1e999 must give a finite number, as a NaN would spread
        // through later arithmetic.
        EXPECT_TRUE (std::isfinite (v)) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ (v, c.expected) << '"' << c.text << '"';
    }
}

TEST (QUOXParamConverters, DecimalPointIgnoresTheUserLocale)
{
    // A host running under a comma-decimal locale must still see and store "0.5".
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    // Copied, because a later setlocale may overwrite the text behind the returned pointer.
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale (LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        std::setlocale (LC_NUMERIC, "C");
    EXPECT_EQ (paramValueToTextFloat (0.5f), "0.5");
    EXPECT_FLOAT_EQ (paramTextToValueFloat ("0.5"), 0.5f);
    // The locale belongs to the whole process, so later tests would inherit it.
    std::setlocale (LC_NUMERIC, saved.c_str());
}

TEST (QUOXConstants, ListSizesAndAnchors)
{
    // Together with the entries below, the sizes catch a name inserted or dropped, which would
    // shift the later indexes and change what a stored number means.
    EXPECT_EQ (ModMatrixDestinationNames.size(), 212);
    EXPECT_EQ (ModMatrixSourceNames.size(), 29);
    EXPECT_EQ (FilterTypeNames.size(), 62);
    EXPECT_EQ (NoteNames.size(), 128);
    EXPECT_EQ (WavetableEffectNames.size(), 30);
    EXPECT_EQ (TimeBeatsNames.size(), 19);
    // The same 5 that the engine tests expect for m_fLFOFreq_LFO3.
    EXPECT_EQ (ModMatrixDestinationNames[5], "LFO3Frequency");
    EXPECT_EQ (ModMatrixDestinationNames[152], "CompressorHighFreq");
    EXPECT_EQ (ModMatrixDestinationNames[211], "WaveshaperGain");
    EXPECT_EQ (ModMatrixSourceNames[28], "MPETimbreMin");
    EXPECT_EQ (NoteNames[0], "c-2");
    // 127 = 10 * 12 + 7: ten octaves above c-2 and seven semitones more.
    EXPECT_EQ (NoteNames[127], "g8");
    EXPECT_EQ (NoteNames[11], "b/h-2");
    EXPECT_EQ (TimeBeatsNames[5], "1/9");
    EXPECT_EQ (TimeBeatsNames[10], "1");
    EXPECT_EQ (MSEGNamesWithNone[0], "--");
    EXPECT_EQ (FilterTypeNames[61], "KRG HPFSAT 12");
    EXPECT_EQ (WavetableEffectNames[29], "FM-from-Next");
}
