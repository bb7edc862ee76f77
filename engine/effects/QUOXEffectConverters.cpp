/*
 * Turns parameter values into display text and back, for small choice lists and for numbers with a
 * unit. The list helpers map a truncated value to an entry and an entry back to its index. The
 * unit writers only add to what paramValueToTextFloat gives, so one shared reader serves them; the
 * form with a leading colon needs its own.
 */
#include "engine/effects/QUOXEffectConverters.h"

#include "engine/parameters/QUOXParamConverters.h"

#include <cmath>

namespace quox::effects::detail
{
juce::String entryForTruncatedValue (const char* const* names, std::size_t count, float value)
{
    // Checked before any cast: a NaN or a huge value must not reach the integer conversion.
    if (! std::isfinite (value))
        return {};
    const float index = std::trunc (value);
    // A value of -0.4 truncates to -0.0, which is not below zero and gives entry 0; a value equal
    // to count is already outside.
    if (index < 0.0f || index >= (float) count)
        return {};
    return names[(std::size_t) index];
}

float indexOfEntryIgnoringCase (const char* const* names, std::size_t count, const juce::String& text)
{
    for (std::size_t i = 0; i < count; ++i)
        if (text.equalsIgnoreCase (names[i]))
            return (float) i;
    return -1.0f;
}
} // namespace quox::effects::detail

juce::String paramValueToTextHertz (float value)
{
    return paramValueToTextFloat (value) + " Hz";
}

juce::String paramValueToTextDecibels (float value)
{
    return paramValueToTextFloat (value) + " dB";
}

juce::String paramValueToTextMilliseconds (float value)
{
    return paramValueToTextFloat (value) + " ms";
}

juce::String paramValueToTextRatio (float value)
{
    return paramValueToTextFloat (value) + " :1";
}

juce::String paramValueToTextColonRatio (float value)
{
    return ":" + paramValueToTextFloat (value);
}

float paramTextToValueColonRatio (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    return paramTextToValueFloat (trimmed.startsWithChar (':') ? trimmed.substring (1) : trimmed);
}
