#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <iterator>

// Value/text converters that belong to single effects: their own small choice lists and the
// numbers shown with a unit. Like the shared converters they are plain, stateless functions that
// may run on any thread, and no text-to-value converter ever returns a non-finite number.
//
// The list texts are written into patches for every choice parameter, so they are part of the
// patch format. The lists are plain constant arrays, so a converter can never see a list that is
// not built yet.

inline constexpr const char* LimiterModeNames[] = { "Limiter", "Noise gate" };
inline constexpr const char* ReverbModeNames[] = { "Room", "Plate" };
inline constexpr const char* DelayModeNames[] = { "PingPong", "Cross", "Straight" };
inline constexpr const char* FormantVowelNames[] = { "A", "E", "I", "O", "U" };
inline constexpr const char* WaveshaperTypeNames[] = { "HardClip", "Asym", "Sinus", "Tanh" };
inline constexpr const char* WaveshaperEqPositionNames[] = { "Pre", "Post" };

namespace quox::effects::detail
{
// The entry at the value truncated toward zero; an empty text for an index outside the list or a
// value that is not a finite number.
juce::String entryForTruncatedValue (const char* const* names, std::size_t count, float value);
// The index of the first entry equal to the text ignoring case; -1 when none is.
float indexOfEntryIgnoringCase (const char* const* names, std::size_t count, const juce::String& text);
} // namespace quox::effects::detail

// One pair of plain functions per own list: paramValueToTextOwnList<DelayModeNames>, ...
template <auto& Names>
juce::String paramValueToTextOwnList (float value)
{
    return quox::effects::detail::entryForTruncatedValue (Names, std::size (Names), value);
}

template <auto& Names>
float paramTextToValueOwnList (const juce::String& text)
{
    return quox::effects::detail::indexOfEntryIgnoringCase (Names, std::size (Names), text);
}

// A number (as paramValueToTextFloat writes it) followed by its unit. The matching text-to-value
// converter is paramTextToValueFloat: it reads the leading number and ignores the unit.
juce::String paramValueToTextHertz (float value);        // "1500 Hz"
juce::String paramValueToTextDecibels (float value);     // "-24 dB"
juce::String paramValueToTextMilliseconds (float value); // "300 ms"
juce::String paramValueToTextRatio (float value);        // "40 :1"

// The limiter's ratio, shown as ":" followed by the number (":50").
juce::String paramValueToTextColonRatio (float value);
// Reads ":50" and also a bare "50": one leading ":" (after blanks) is skipped, then the leading
// number is read as paramTextToValueFloat reads it.
float paramTextToValueColonRatio (const juce::String& text);
