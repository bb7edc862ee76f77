#include "engine/parameters/QUOXParamConverters.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

namespace
{
float finiteOrClamped (double v)
{
    if (std::isnan (v))
        return 0.0f;
    if (v > (double) std::numeric_limits<float>::max())
        return std::numeric_limits<float>::max();
    if (v < -(double) std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::max();
    return (float) v;
}

// The default formatting of a stream writing a double: six significant digits, no trailing
// zeros, exponent form for very small or large numbers; always with "." whatever the locale.
juce::String formatNumber (float value)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << (double) value;
    return juce::String (stream.str());
}

// Reads a leading decimal number the way the framework's getFloatValue does, but never yields a
// non-finite value: words such as "inf" or "nan" are not numbers here, and an exponent beyond the
// float range saturates.
float readLeadingNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    if (! p.isDigit())
        return 0.0f;
    return finiteOrClamped (text.getDoubleValue());
}
} // namespace

juce::String paramValueToTextSwitch (float value)
{
    return value >= 0.5f ? "On" : "Off";
}

float paramTextToValueSwitch (const juce::String& text)
{
    return (text.equalsIgnoreCase ("On") || text.equalsIgnoreCase ("1") || text.equalsIgnoreCase ("SWITCH_ON")) ? 1.0f : 0.0f;
}

juce::String paramValueToTextFloat (float value)
{
    return formatNumber (value);
}

float paramTextToValueFloat (const juce::String& text)
{
    return readLeadingNumber (text);
}

juce::String paramValueToTextInt (float value)
{
    return formatNumber (std::floor (value + 0.5f));
}

float paramTextToValueInt (const juce::String& text)
{
    // Reads like the C library's atoi (leading blanks, sign, digits; a fraction is cut off), but
    // saturates instead of overflowing on a long run of digits.
    const char* utf8 = text.toRawUTF8();
    errno = 0;
    const long long parsed = std::strtoll (utf8, nullptr, 10);
    if (parsed > std::numeric_limits<int>::max())
        return (float) std::numeric_limits<int>::max();
    if (parsed < std::numeric_limits<int>::min())
        return (float) std::numeric_limits<int>::min();
    return (float) parsed;
}

juce::String paramValueToTextInverted (float value)
{
    const float difference = std::abs (value - 1.0f);
    if (difference < FLT_MIN || difference <= FLT_EPSILON * std::max (std::abs (value), 1.0f))
        return "Off";
    return formatNumber (101.0f - value);
}

float paramTextToValueInverted (const juce::String& text)
{
    if (text.equalsIgnoreCase ("Off"))
        return 1.0f;
    return finiteOrClamped ((double) (101.0f - readLeadingNumber (text)));
}

namespace quox::detail
{
juce::String listEntryForValue (const juce::StringArray& list, float value)
{
    const float rounded = std::floor (value + 0.5f);
    if (! std::isfinite (rounded) || rounded < 0.0f || rounded >= (float) list.size())
        return {};
    return list[(int) rounded];
}

float listIndexForText (const juce::StringArray& list, const juce::String& text)
{
    return (float) list.indexOf (text, true);
}
} // namespace quox::detail
