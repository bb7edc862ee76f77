#pragma once

#include "processor/QUOXSettingsFile.h"

// Three-way merge of settings values, for instances that share one settings file. "base" is what
// an instance and the file last agreed on, "mine" what it holds now, "theirs" what the file holds
// now. What mine changed against base wins; everything else comes from theirs, so an instance
// never writes back another instance's older values.
//
// Plain settings and controllers go key by key. Favourites are (preset, group) pairs: the pairs
// mine added are added, the pairs it removed are removed, theirs are kept. Stars go preset by
// preset (no rating and a rating of 0 are the same). A program-change bank both sides changed
// keeps theirs, less the entries mine removed, with the entries mine added at the programs they
// have in mine.
class QUOXSettingsMerge
{
public:
    static QUOXSettingsFile merge (const QUOXSettingsFile& base, const QUOXSettingsFile& mine, const QUOXSettingsFile& theirs,
                                   const juce::StringArray& parameterIDs);

    // Whether two values hold the same favourites, stars and banks, whatever their order in the lists.
    static bool samePresetData (const QUOXSettingsFile& a, const QUOXSettingsFile& b);

    // The controller map as an instance takes it over from a merge: a control mapping (a control
    // without parameter, by its component id) that only the file holds is not restored, as a read
    // does not restore one; it stays in the file.
    static std::array<MidiCCMapping, QUOXSettingsFile::kNumControllers> controllersToTakeOver (const QUOXSettingsFile& merged,
                                                                                            const QUOXSettingsFile& mine);
};
