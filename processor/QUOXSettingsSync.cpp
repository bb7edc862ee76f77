#include "processor/QUOXSettingsSync.h"

#include "processor/QUOXSettingsFileLock.h"
#include "processor/QUOXSettingsMerge.h"

#include <sys/stat.h>

struct QUOXSettingsSync::Fingerprint
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};

    bool operator== (const Fingerprint& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
               && modified.tv_nsec == o.modified.tv_nsec;
    }
};

QUOXSettingsSync::QUOXSettingsSync() = default;
QUOXSettingsSync::~QUOXSettingsSync() = default;

QUOXSettingsSync::Fingerprint QUOXSettingsSync::fingerprintOf (const juce::File& file)
{
    // Every write replaces the file by a rename, so a new inode tells a change even within the
    // modification time's resolution.
    Fingerprint f;
    struct stat st {};
    if (::stat (file.getFullPathName().toRawUTF8(), &st) != 0)
        return f;
    f.exists = true;
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.size = st.st_size;
    f.modified = st.st_mtim;
    return f;
}

const QUOXSettingsFile& QUOXSettingsSync::baseOr (const QUOXSettingsFile& mine) const
{
    // Before the first read or write nothing is this instance's change: the file's values win.
    return base != nullptr ? *base : mine;
}

bool QUOXSettingsSync::write (const juce::File& file, const QUOXSettingsFile& mine, const juce::StringArray& parameterIDs,
                              juce::String& errorText, QUOXSettingsFile& merged)
{
    const QUOXSettingsFileLock lock (file);
    // A file no one replaced since this instance last read or wrote it holds what it held then:
    // not parsed again, which for a large library is most of a write's time.
    const bool unchanged = lastFile != nullptr && ! fileChangedSinceSync (file);
    QUOXSettingsFile theirs (unchanged ? *lastFile : mine);
    if (unchanged || theirs.read (file, parameterIDs) == QUOXSettingsFile::ReadStatus::ok)
        merged = QUOXSettingsMerge::merge (baseOr (mine), mine, theirs, parameterIDs);
    else
        merged = mine;
    if (! merged.write (file, parameterIDs, errorText))
    {
        lastFile.reset();
        return false;
    }
    synced = std::make_unique<Fingerprint> (fingerprintOf (file));
    lastFile = std::make_unique<QUOXSettingsFile> (merged);
    return true;
}

QUOXSettingsFile::ReadStatus QUOXSettingsSync::read (const juce::File& file, const QUOXSettingsFile& mine, const juce::StringArray& parameterIDs,
                                                     QUOXSettingsFile& merged, juce::String* reason)
{
    // Taken before the read: a change that lands during it is seen again next time, never missed.
    // A file that could not be used counts as seen too, so that it is not read again and again
    // until it changes.
    synced = std::make_unique<Fingerprint> (fingerprintOf (file));
    QUOXSettingsFile theirs (mine);
    const auto status = theirs.read (file, parameterIDs, reason);
    lastFile.reset();
    if (status == QUOXSettingsFile::ReadStatus::ok)
    {
        merged = QUOXSettingsMerge::merge (baseOr (mine), mine, theirs, parameterIDs);
        lastFile = std::make_unique<QUOXSettingsFile> (std::move (theirs));
    }
    return status;
}

void QUOXSettingsSync::setBase (const QUOXSettingsFile& now)
{
    base = std::make_unique<QUOXSettingsFile> (now);
}

void QUOXSettingsSync::settle (const QUOXSettingsFile& before, const QUOXSettingsFile& now, const juce::StringArray& parameterIDs)
{
    if (base == nullptr)
    {
        setBase (now);
        return;
    }
    // Where before equals the base, the key takes now's value; where it differs (an unwritten
    // change), the base stays, so the change is still written next time: the merge rule itself,
    // with before as the common point.
    QUOXSettingsFile theirs (now);
    theirs.controllerTexts = {};
    for (size_t c = 0; c < theirs.controllerTexts.size(); ++c)
        theirs.controllerTexts[c] = QUOXSettingsFile::controllerText (now.midiCCMapping[c], parameterIDs);
    *base = QUOXSettingsMerge::merge (before, *base, theirs, parameterIDs);
}

bool QUOXSettingsSync::fileChangedSinceSync (const juce::File& file) const
{
    return synced != nullptr && ! (fingerprintOf (file) == *synced);
}
