#pragma once

#include "processor/QUOXSettingsFile.h"

#include <memory>

// One instance's side of a settings file that other instances (standalones on the same home,
// plug-ins in the same host) read and write too. It remembers the values this instance and the
// file last agreed on (the base), so that a write stores only what the instance changed since,
// merged into the file as it is at that moment, under the file's lock; and so that a read takes
// over what the others changed without dropping an edit of this instance that is not written yet.
//
// Not thread-safe on its own: the owner calls it under one lock, off the audio thread.
//
// The owner's part:
//   write: mine = its values; write (file, mine, ...) gives the merged values that now stand in
//     the file; it takes over what it shows of them, then setBase (its values as they now are).
//   read: mine = its values; read (file, mine, ...) gives the merged values; it takes over what it
//     shows of them, then settle (mine, its values as they now are).
class QUOXSettingsSync
{
public:
    QUOXSettingsSync();
    ~QUOXSettingsSync();

    // Reads the file as it stands, merges mine into it and replaces it; false (and errorText) when
    // the write failed, the file then as it was. A file that is no usable settings file is set
    // aside and mine written whole.
    bool write (const juce::File& file, const QUOXSettingsFile& mine, const juce::StringArray& parameterIDs, juce::String& errorText,
                QUOXSettingsFile& merged);
    // Reads the file; when it is usable, merged is the file with mine's unwritten changes in it. A
    // key the file lacks leaves mine's value.
    QUOXSettingsFile::ReadStatus read (const juce::File& file, const QUOXSettingsFile& mine, const juce::StringArray& parameterIDs,
                                       QUOXSettingsFile& merged, juce::String* reason = nullptr);

    // After a write: the owner's values are what the file holds for it.
    void setBase (const QUOXSettingsFile& now);
    // After a read: what the owner took over is agreed with the file; what it changed and has not
    // written (where before differs from the base) still counts as its change.
    void settle (const QUOXSettingsFile& before, const QUOXSettingsFile& now, const juce::StringArray& parameterIDs);

    // Whether the file was replaced (or changed, or removed) since this instance last read or wrote it.
    bool fileChangedSinceSync (const juce::File& file) const;

private:
    struct Fingerprint;
    static Fingerprint fingerprintOf (const juce::File& file);
    const QUOXSettingsFile& baseOr (const QUOXSettingsFile& mine) const;

    std::unique_ptr<QUOXSettingsFile> base;
    std::unique_ptr<Fingerprint> synced;
    // The values of the file as this instance last read or wrote it (null when unknown).
    std::unique_ptr<QUOXSettingsFile> lastFile;

    JUCE_DECLARE_NON_COPYABLE (QUOXSettingsSync)
};
