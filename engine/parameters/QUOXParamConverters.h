#pragma once

#include "engine/parameters/QUOXConstants.h"

// Value/text converters of the host parameters. Values are unnormalised (a choice stores its list
// index). Every converter is a plain, stateless function that a std::function holds without
// captures, and may run on any thread.
//
// Text from a host, a patch or a user is outside input: no text-to-value converter ever returns a
// non-finite number ("nan" reads as 0, "inf" and "1e999" as the largest float, which the
// parameter then clamps into its range).

juce::String paramValueToTextSwitch (float value);
float paramTextToValueSwitch (const juce::String& text);

juce::String paramValueToTextFloat (float value);
float paramTextToValueFloat (const juce::String& text);

juce::String paramValueToTextInt (float value);
float paramTextToValueInt (const juce::String& text);

// For the one parameter whose shown number runs opposite to its value (1..101, 1 shown as "Off").
juce::String paramValueToTextInverted (float value);
float paramTextToValueInverted (const juce::String& text);

namespace quox::detail
{
juce::String listEntryForValue (const juce::StringArray& list, float value);
float listIndexForText (const juce::StringArray& list, const juce::String& text);
} // namespace quox::detail

// One pair of plain functions for each choice list, bound to its list at compile time:
// paramValueToTextList<FilterTypeNames>, paramTextToValueList<FilterTypeNames>.
template <const juce::StringArray& List>
juce::String paramValueToTextList (float value)
{
    return quox::detail::listEntryForValue (List, value);
}

template <const juce::StringArray& List>
float paramTextToValueList (const juce::String& text)
{
    return quox::detail::listIndexForText (List, text);
}
