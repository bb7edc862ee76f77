/*
 * Checks the functions that turn effect parameter values into display text and typed text back
 * into values. Two tables pair a converter with an input and the exact result it must give, one
 * table per direction, and a plain loop runs each. A third test feeds awkward texts to the text
 * readers and asks only for a finite result. Converters are held as plain function pointers, so
 * list templates and unit converters share the same tables.
 */
#include "engine/effects/QUOXEffectConverters.h"
#include "engine/parameters/QUOXParamConverters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using ValueToText = juce::String (*) (float);
using TextToValue = float (*) (const juce::String&);

// One value-to-text expectation. The converter string serves the failure message alone; fn is what
// gets called, so the two have to be kept in step by hand.
struct TextCase
{
    const char* converter;
    ValueToText fn;
    float value;
    const char* expected;
};

// The same for reading text. An expected -1 means that a list converter found no entry of that
// name, while the colon reader answers unreadable text with 0.
struct ValueCase
{
    const char* converter;
    TextToValue fn;
    const char* text;
    float expected;
};

// The largest finite float, which the colon reader must return when a number is too big: ":1e999"
// gives kMax, not infinity.
constexpr float kMax = std::numeric_limits<float>::max();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Pairs a reader with a name for failure messages, without an expected value, because the
// finite-value test accepts whatever number comes back.
struct NamedTextToValue
{
    const char* name;
    TextToValue fn;
};

// Every text-to-value converter an effect brings: none of them may ever hand a parameter a
// non-finite number, whatever a host, a patch or a user types.
const NamedTextToValue kTextToValue[] = {
    { "LimiterMode", paramTextToValueOwnList<LimiterModeNames> },
    { "ReverbMode", paramTextToValueOwnList<ReverbModeNames> },
    { "DelayMode", paramTextToValueOwnList<DelayModeNames> },
    { "FormantVowel", paramTextToValueOwnList<FormantVowelNames> },
    { "WaveshaperType", paramTextToValueOwnList<WaveshaperTypeNames> },
    { "WaveshaperEqPosition", paramTextToValueOwnList<WaveshaperEqPositionNames> },
    { "ColonRatio", paramTextToValueColonRatio },
};
} // namespace

// List converters cut the value to an index and give an empty text when no entry has it. Unit
// converters print the number in its shortest form, so 1500 has no decimals while 6700.5 keeps
// one.
TEST (QUOXEffectConverters, ValueToText)
{
    // Each list is probed just past its last index, e.g. 2 for the two limiter modes. NaN,
    // infinity and 3.0e9 do not fit an int, and casting such a float is undefined in C++, so they
    // must be turned away before the cast.
    const TextCase cases[] = {
        { "LimiterMode", paramValueToTextOwnList<LimiterModeNames>, 0.0f, "Limiter" },
        { "LimiterMode", paramValueToTextOwnList<LimiterModeNames>, 1.0f, "Noise gate" },
        { "LimiterMode", paramValueToTextOwnList<LimiterModeNames>, 1.9f, "Noise gate" }, // truncated, not rounded
        { "LimiterMode", paramValueToTextOwnList<LimiterModeNames>, 2.0f, "" },
        { "LimiterMode", paramValueToTextOwnList<LimiterModeNames>, -0.5f, "Limiter" }, // truncates toward zero
        { "LimiterMode", paramValueToTextOwnList<LimiterModeNames>, -1.0f, "" },
        { "LimiterMode", paramValueToTextOwnList<LimiterModeNames>, kNaN, "" },
        { "LimiterMode", paramValueToTextOwnList<LimiterModeNames>, kInf, "" },
        { "LimiterMode", paramValueToTextOwnList<LimiterModeNames>, 3.0e9f, "" },
        { "ReverbMode", paramValueToTextOwnList<ReverbModeNames>, 0.0f, "Room" },
        { "ReverbMode", paramValueToTextOwnList<ReverbModeNames>, 1.0f, "Plate" },
        { "ReverbMode", paramValueToTextOwnList<ReverbModeNames>, 2.0f, "" },
        { "DelayMode", paramValueToTextOwnList<DelayModeNames>, 0.0f, "PingPong" },
        { "DelayMode", paramValueToTextOwnList<DelayModeNames>, 1.0f, "Cross" },
        { "DelayMode", paramValueToTextOwnList<DelayModeNames>, 2.0f, "Straight" },
        { "DelayMode", paramValueToTextOwnList<DelayModeNames>, 3.0f, "" },
        { "FormantVowel", paramValueToTextOwnList<FormantVowelNames>, 0.0f, "A" },
        { "FormantVowel", paramValueToTextOwnList<FormantVowelNames>, 0.5f, "A" },
        { "FormantVowel", paramValueToTextOwnList<FormantVowelNames>, 4.0f, "U" },
        { "FormantVowel", paramValueToTextOwnList<FormantVowelNames>, 5.0f, "" },
        { "WaveshaperType", paramValueToTextOwnList<WaveshaperTypeNames>, 0.0f, "HardClip" },
        { "WaveshaperType", paramValueToTextOwnList<WaveshaperTypeNames>, 1.0f, "Asym" },
        { "WaveshaperType", paramValueToTextOwnList<WaveshaperTypeNames>, 2.0f, "Sinus" },
        { "WaveshaperType", paramValueToTextOwnList<WaveshaperTypeNames>, 3.0f, "Tanh" },
        { "WaveshaperType", paramValueToTextOwnList<WaveshaperTypeNames>, 4.0f, "" },
        { "WaveshaperEqPosition", paramValueToTextOwnList<WaveshaperEqPositionNames>, 0.0f, "Pre" },
        { "WaveshaperEqPosition", paramValueToTextOwnList<WaveshaperEqPositionNames>, 1.0f, "Post" },
        { "WaveshaperEqPosition", paramValueToTextOwnList<WaveshaperEqPositionNames>, 2.0f, "" },
        { "Hertz", paramValueToTextHertz, 1500.0f, "1500 Hz" },
        { "Hertz", paramValueToTextHertz, 6700.5f, "6700.5 Hz" },
        { "Decibels", paramValueToTextDecibels, -24.0f, "-24 dB" },
        { "Decibels", paramValueToTextDecibels, -0.0001f, "-0.0001 dB" },
        { "Milliseconds", paramValueToTextMilliseconds, 300.0f, "300 ms" },
        { "Milliseconds", paramValueToTextMilliseconds, 0.1f, "0.1 ms" },
        { "Ratio", paramValueToTextRatio, 40.0f, "40 :1" },
        { "ColonRatio", paramValueToTextColonRatio, 50.0f, ":50" },
        { "ColonRatio", paramValueToTextColonRatio, 2.5f, ":2.5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.fn (c.value), c.expected) << c.converter << " of " << c.value;
}

// List names match whole and without regard to case: "noise GATE" gives 1, but "Noise" alone gives
// -1. The colon reader accepts one colon in front of the number, after optional spaces, so ":4"
// gives 4 and "::4" gives 0.
TEST (QUOXEffectConverters, TextToValue)
{
    const ValueCase cases[] = {
        { "LimiterMode", paramTextToValueOwnList<LimiterModeNames>, "Limiter", 0.0f },
        { "LimiterMode", paramTextToValueOwnList<LimiterModeNames>, "noise GATE", 1.0f },
        { "LimiterMode", paramTextToValueOwnList<LimiterModeNames>, "Noise", -1.0f },
        { "LimiterMode", paramTextToValueOwnList<LimiterModeNames>, "", -1.0f },
        { "ReverbMode", paramTextToValueOwnList<ReverbModeNames>, "plate", 1.0f },
        { "ReverbMode", paramTextToValueOwnList<ReverbModeNames>, "Room", 0.0f },
        { "DelayMode", paramTextToValueOwnList<DelayModeNames>, "straight", 2.0f },
        { "DelayMode", paramTextToValueOwnList<DelayModeNames>, "1", -1.0f }, // a list reads names, not numbers
        { "FormantVowel", paramTextToValueOwnList<FormantVowelNames>, "o", 3.0f },
        { "WaveshaperType", paramTextToValueOwnList<WaveshaperTypeNames>, "TANH", 3.0f },
        { "WaveshaperEqPosition", paramTextToValueOwnList<WaveshaperEqPositionNames>, "Post", 1.0f },
        // The unit texts read back through the plain number reader, which ignores the unit.
        { "Decibels", paramTextToValueFloat, "-24 dB", -24.0f },
        { "Decibels", paramTextToValueFloat, "-12.5", -12.5f },
        { "Hertz", paramTextToValueFloat, "1500 Hz", 1500.0f },
        { "Milliseconds", paramTextToValueFloat, "300 ms", 300.0f },
        { "Ratio", paramTextToValueFloat, "40 :1", 40.0f },
        { "ColonRatio", paramTextToValueColonRatio, ":4", 4.0f },
        { "ColonRatio", paramTextToValueColonRatio, "  :50", 50.0f },
        { "ColonRatio", paramTextToValueColonRatio, "4", 4.0f },
        { "ColonRatio", paramTextToValueColonRatio, "4:1", 4.0f },
        { "ColonRatio", paramTextToValueColonRatio, ":", 0.0f },
        { "ColonRatio", paramTextToValueColonRatio, "", 0.0f },
        { "ColonRatio", paramTextToValueColonRatio, "::4", 0.0f },
        { "ColonRatio", paramTextToValueColonRatio, ":1e999", kMax },
    };
    // The comparison is exact, with no tolerance. That works because the expected numbers, such as
    // -12.5 and 1500, are exactly representable as floats.
    for (const auto& c : cases)
        EXPECT_EQ (c.fn (c.text), c.expected) << c.converter << " of \"" << c.text << "\"";
}

TEST (QUOXEffectConverters, NoTextGivesANonFiniteValue)
{
    // The texts cover spelled-out NaN and infinity, overflow in both directions, the same behind a
    // colon, blank input, a non-ASCII letter, a hex form and a doubled sign.
    const char* hostile[] = { "abc", "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", "-1e999",
                              ":nan", ":inf", ":-1e999", "", " ", "\xc3\xa9", "0x10", "--1" };
    for (const auto& converter : kTextToValue)
        for (const char* text : hostile)
        {
            // The two-byte letter needs the UTF-8 decoder; JUCE's plain const char* constructor is
            // meant for ASCII. A result of -1 or 0 is fine here, since only finiteness is tested.
            const float value = converter.fn (juce::String::fromUTF8 (text));
            EXPECT_TRUE (std::isfinite (value)) << converter.name << " of \"" << text << "\" gave " << value;
        }
}
