#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded typefaces of the skins' nine font names. Each typeface is built once and shared by
// every look-and-feel of the module; the cache lives while at least one holder exists, so unloading
// the module leaves no typeface behind.
namespace QUOXEmbeddedTypefaces
{
    // The typeface for a font name of the skins (exact, case-sensitive) in a style ("Bold" picks the
    // family's bold face); null for any other name.
    juce::Typeface::Ptr find (const juce::String& typefaceName, const juce::String& typefaceStyle = {});
    // True when the name maps to an embedded face (case-sensitive).
    bool isEmbeddedName (const juce::String& typefaceName);

    // Holders keep the cache alive; the last release empties it.
    void retain();
    void release();
}
