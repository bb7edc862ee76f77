/*
 * Fills a preset index in memory with Init and a chosen number of invented presets, without
 * touching the disk. A small random generator with a fixed seed picks the field values, while the
 * running number i keeps the paths distinct.
 */
#pragma once

#include "processor/QUOXPresetData.h"

#include <juce_core/juce_core.h>

// A preset index of any size made in memory: realistic names, the 28 categories, authors, tags,
// nested folders and dates, the same every run. Element 0 is Init, as after a scan.
namespace QUOXPresetFixture
{
inline void fill (QUOXPresetData& index, int count)
{
    static const char* const syllables[] = { "ar", "bo", "ka", "li", "mo", "ne", "ra", "si", "tu", "ve", "zor", "quin" };
    static const char* const words[] = { "Pad", "Lead", "Bass", "Pluck", "Keys", "Drone", "Sweep", "Glass", "Dust", "Wave" };
    static const char* const categories[] = { "AR Arpeggio", "AT Atmosphere", "BA Bass", "BR Brass", "BL Bell", "CH Chord", "DK Drum kit",
                                              "DR Drum", "DL Drum loop", "FX Effect", "GT Guitar", "IN Instrument", "KB Keyboard", "LD Lead",
                                              "MA Mallet", "OR Organ", "OC Orchestral", "PD Pad", "PN Piano", "PL Plucked", "RI Riser",
                                              "RD Reed", "ST String", "SY Synth", "SQ Sequence / Split", "TG Trancegate", "VC Vocal / Voice", "WW Woodwind" };
    static const char* const tagWords[] = { "dark", "bright", "wide", "mono", "soft", "hard", "evolving", "short", "long", "warm", "cold", "80s" };
    static const char* const folders[] = { "Factory", "Factory Bass", "User", "User/Live", "Sounds", "Sounds/Old", "Downloads" };
    index.presets.clear();
    index.presets.add (new QUOXPresetElement (QUOXPresetElement::makeInit()));
    // The seed must not be zero, because the shifts and xors below would then give zero for ever.
    juce::uint32 seed = 12345u;
    const auto next = [&seed] (juce::uint32 n) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return (int) (seed % n);
    };
    for (int i = 1; i <= count; ++i)
    {
        auto* e = index.presets.add (new QUOXPresetElement());
        // Init holds position 0 but is not counted as a file, so fileIndex runs one behind number.
        e->number = i;
        e->fileIndex = i - 1;
        // The first syllable gives just its capital first letter and the second loses its first
        // letter: ka, mo, ne make Kone. The number repeats after 97 presets, so equal names can
        // occur.
        e->name = juce::String (syllables[next (12)]).toUpperCase().substring (0, 1) + juce::String (syllables[next (12)]).substring (1)
                  + syllables[next (12)] + " " + words[next (10)] + " " + juce::String (i % 97);
        e->category = categories[next (28)];
        e->author = "Author " + juce::String (next (40));
        e->tags = juce::String (tagWords[next (12)]) + " " + tagWords[next (12)];
        const juce::String folder = folders[next (7)];
        // With no slash the whole text is kept, so Factory stays Factory while User/Live becomes
        // Live.
        e->folder = folder.fromLastOccurrenceOf ("/", false, false);
        e->presetID = "/presets/" + folder + "/" + e->category + " " + e->name + " " + juce::String (i) + ".qmp";
        // Years run from 2015 to 2024, and days stop at 28 so that the date exists in every month.
        e->date = juce::String::formatted ("20%02d-%02d-%02d", 15 + next (10), 1 + next (12), 1 + next (28));
        e->comments = i % 5 == 0 ? "made for the live set" : "";
        QUOXPresetData::makeInternalPresetId (*e);
    }
    index.numPresetFiles = count;
}
} // namespace QUOXPresetFixture
