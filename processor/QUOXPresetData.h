#pragma once

#include "processor/QUOXPresetElement.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class QUOXSettingsFile;

// The preset index behind the host programs: the Init preset first, then one element per readable
// patch file below the user preset folder, with the browser's filtered copy of that list, the
// favourites, star ratings and program-change banks. Message thread only, except the host program
// list (any thread, under the list lock) and getProgramForProgramChange (lock-free, for the audio
// callback).
//
// The index reaches its owner through the hooks below instead of holding the processor, so it can
// be built and tested on its own.
class QUOXPresetData
{
public:
    static constexpr int kNumFavoriteGroups = 5;
    static constexpr int kNumBanks = 4;
    static constexpr int kNumPrograms = 128;
    static constexpr int kHighestMappableProgram = kNumPrograms - 1;
    static constexpr int kMaxStars = 5;
    static constexpr int kLastChangedCount = 20;
    // A patch file's root element with its attributes must lie within this many bytes: as much as
    // a whole patch document may hold, since a comment of any length the program saves sits there.
    // The scan reads no more of a file than its start tag needs.
    static constexpr int64_t kMaxHeaderBytes = (int64_t) 1 << 30;
    // The scan stops collecting files beyond this many.
    static constexpr int kMaxPresetFiles = 100000;

    enum class HeaderResult
    {
        ok,
        notParseable,     // no document element could be read
        versionRejected,  // "PatchVersion" missing or not accepted
        foreignRoot       // another root element; the version was taken, the header was not
    };

    QUOXPresetData();
    ~QUOXPresetData();

    // The browser's filter (see applyPresetFilters).
    juce::StringArray filterTokens, categoryFilter, authorFilter, tagFilter, searchWords;
    std::map<juce::String, int> stars;
    std::unordered_multimap<juce::String, int> favorites;
    std::array<juce::StringArray, kNumBanks> programChangeBanks;

    juce::OwnedArray<QUOXPresetElement> presets;
    juce::OwnedArray<QUOXPresetElement> searchResult;
    // The loaded preset. Loader threads set it: it is read and changed only under the owner's lock
    // (QUOXAudioProcessor::getCurrentPreset and editCurrentPreset).
    QUOXPresetElement currentPreset;
    juce::StringArray categories, authors, tags;
    std::array<int, kNumFavoriteGroups> favoritesCount {};
    int numPresetFiles = 0;
    bool treesNeedRebuild = false;

    // Called after every edit of favourites, stars or banks: the owner schedules the settings write.
    std::function<void()> onSettingsChanged;
    // Called by the scan once the list is rebuilt: the owner reads the settings file and hands the
    // stored favourites, stars and banks back through applyStoredData.
    std::function<void()> onReadSettings;
    // Called at the end of every scan: the owner raises its editor refresh flags.
    std::function<void()> onIndexRebuilt;
    // Error states met by the scan: 6 a file that does not parse, 7 a patch version not accepted.
    std::function<void (int)> onErrorState;

    // What a scan of the preset folders found: built on any thread, installed on the message thread.
    struct ScanResult
    {
        juce::OwnedArray<QUOXPresetElement> presets;
        juce::StringArray categories, authors, tags;
        int numFiles = 0;
        // The error states met, in the order met (a state repeated in a row is kept once).
        juce::Array<int> errorStates;
        // False when the scan was stopped before its end: such a result is never installed.
        bool complete = false;
    };
    // Polled by a scan between directory entries: true stops it.
    using StopCheck = std::function<bool()>;

    // Rebuilds the index from the preset folder text (folders separated by ";"), here and now.
    void rescanPresets (const juce::String& presetRootFolder);
    // Any thread: reads the headers of the patch files below the folders. It touches nothing of an
    // index; filesFound (when given) counts the patch files met so far, for a progress display.
    static std::unique_ptr<ScanResult> scanPresetFolders (const juce::String& presetRootFolder, const StopCheck& shouldStop = {},
                                                          std::atomic<int>* filesFound = nullptr);
    // Message thread: makes a complete scan the index, with the stored ratings and filters applied.
    void installScan (ScanResult& result);
    static void makeInternalPresetId (QUOXPresetElement& element);
    // The patch files below the folders of a preset folder text, folder by folder, each folder's
    // files in natural order of their paths, so that host program numbers are the same every run.
    // Only regular files count (links to them included); nothing is opened. A stopped walk returns
    // what it found so far.
    static juce::Array<juce::File> findPresetFiles (const juce::String& presetRootFolder, const StopCheck& shouldStop = {},
                                                    std::atomic<int>* filesFound = nullptr);
    // Reads only the root element of a patch file into the header fields and the version of out.
    static HeaderResult readPresetHeader (const juce::File& file, QUOXPresetElement& out);

    void copyPresetsToSearchResult();
    void applyPresetFilters();

    void addPresetToFavorites (const juce::String& presetID, int group);
    void setPresetStars (const juce::String& presetID, int ranking);
    void setProgramMapping (const juce::String& presetID, int bank, int program);
    void swapProgramMappings (int bankA, int bankB, int indexA, int indexB);
    void moveProgramMapping (int bankA, int bankB, int indexA, int indexB);
    juce::StringArray getProgramMappingText (int bank) const;
    // A preset file moved from oldID to newID: its favourites, stars and program-change entries
    // move with it in one step, with one settings write. Nothing happens when oldID has none.
    // Removes entry index of the bank (later entries move down one program); nothing beyond its end.
    void removeProgramMapping (int bank, int index);
    void renamePresetRecords (const juce::String& oldID, const juce::String& newID);
    void recountFavorites();

    // Any thread (the host asks on its own): the host program list, read under the list lock.
    // Program k is element k of presets: its category, a space and its name; the empty text and
    // false for a number outside the list.
    int getNumPrograms() const;
    juce::String getProgramName (int index) const;
    bool copyPreset (int index, QUOXPresetElement& out) const;

    // Held while a scan swaps a new list into presets (the only change of the list itself), so that
    // threads other than the message thread can read presets under it.
    juce::CriticalSection listLock;

    // Audio thread: the host program that a program change selects in a bank (the last bank-select
    // value), or -1 when it selects nothing. Lock-free; kept up to date by every edit and scan.
    int getProgramForProgramChange (int bank, int program) const noexcept;

    // Takes over what a successful settings read found, without scheduling another write.
    void applyStoredData (const QUOXSettingsFile& settings);
    // Copies favourites, stars and banks into the settings values for a write.
    void storeData (QUOXSettingsFile& settings) const;

private:
    void notifySettingsChanged();
    void updateProgramChangeLookup();
    void insertFavorite (const juce::String& presetID, int group);
    void storeStars (const juce::String& presetID, int ranking);
    void mirrorRankings();
    // A program-change entry names the preset of its exact id; an entry from a system whose file
    // names ignore case (no preset of that exact id) still finds the one equal ignoring case.
    const QUOXPresetElement* findMappedPreset (const juce::String& presetID) const;
    template <typename Predicate>
    static void keepOnly (std::vector<const QUOXPresetElement*>& candidates, Predicate keep);

    std::array<std::array<std::atomic<int>, kNumPrograms>, kNumBanks> programLookup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXPresetData)
};
