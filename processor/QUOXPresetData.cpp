/*
 * Builds the preset index from the files on disk and keeps what is attached to presets by their
 * id: ratings, favourite groups and program-change banks. A scan fills a ScanResult of its own;
 * installScan swaps it in under listLock and then rebuilds what is derived from the list, namely
 * the shown ratings, the filtered search result and the program-change lookup. The search result
 * holds copies of the index's elements, so a rating is written to both lists. Edits of ratings,
 * favourites and banks report through onSettingsChanged, while applyStoredData does not.
 */
#include "processor/QUOXPresetData.h"

#include "processor/QUOXDataFolder.h"
#include "processor/QUOXPatchFormat.h"
#include "processor/QUOXRegularFileInputStream.h"
#include "processor/QUOXSettingsFile.h"
#include "processor/QUOXXmlGuard.h"

#include <algorithm>
#include <set>
#include <utility>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

namespace
{
// Compared as whole strings, ignoring case. The scan still lists a file of another version, but
// reads none of its header fields.
const char* const kAcceptedPatchVersions[] = { "QUOXQuillmothParamsV2.00000", "QUOXQuillmothParamsV2.10000",
                                               "QUOXQuillmothParamsV2.20000" };

bool isAcceptedVersion (const juce::String& version)
{
    for (const auto* accepted : kAcceptedPatchVersions)
        if (version.equalsIgnoreCase (accepted))
            return true;
    return false;
}

// A search word as the filter compares it. An ASCII word is matched byte by byte against the
// fields' UTF-8 text, ASCII letters folded: the bytes of other characters are all above 0x7f and
// never match. Other words go through the framework's case-insensitive search. A keystroke over
// thousands of presets then stays well inside a frame or two.
struct SearchWord
{
    explicit SearchWord (const juce::String& word) : text (word), lower (word.toLowerCase())
    {
        // One character above 0x7f anywhere in the word sends it down the slower path in isIn.
        for (auto p = lower.getCharPointer(); ! p.isEmpty();)
            if (p.getAndAdvance() > 0x7f)
                ascii = false;
        length = lower.getNumBytesAsUTF8();
    }

    static char foldAscii (char c) { return c >= 'A' && c <= 'Z' ? (char) (c + ('a' - 'A')) : c; }

    bool isIn (const juce::String& field) const
    {
        if (field.isEmpty())
            return false;
        if (! ascii)
            return field.containsIgnoreCase (text);
        const char* const word = lower.toRawUTF8();
        for (const char* start = field.toRawUTF8(); *start != 0; ++start)
        {
            // An empty word matches nothing: its first byte is the terminator, which the loop
            // never reaches in the field.
            if (foldAscii (*start) != word[0])
                continue;
            // For the word "bas" in "Deep Bass" the scan stops at the B, matches a and s, and i
            // reaches the length 3. The test for 0 keeps the comparison inside a field that ends
            // in the middle of a match.
            size_t i = 1;
            while (i < length && start[i] != 0 && foldAscii (start[i]) == word[i])
                ++i;
            if (i == length)
                return true;
        }
        return false;
    }

    juce::String text, lower;
    bool ascii = true;
    size_t length = 0;
};

// Matches parts of a field, unlike equalsAny: the entry "smith" also finds "Smithson". One
// matching entry is enough.
bool containsAny (const juce::String& field, const juce::StringArray& entries)
{
    if (field.isEmpty())
        return false;
    for (const auto& entry : entries)
        if (field.containsIgnoreCase (entry))
            return true;
    return false;
}

// A folder token selects the folder of that name only, not every folder whose name contains it.
bool equalsAny (const juce::String& field, const juce::StringArray& entries)
{
    if (field.isEmpty())
        return false;
    for (const auto& entry : entries)
        if (field.equalsIgnoreCase (entry))
            return true;
    return false;
}

// A category filter entry is a two-letter code: it selects the categories that begin with it, so
// "ST" keeps "ST String" and no longer "IN Instrument" or "OC Orchestral".
bool hasCategoryCode (const juce::String& category, const juce::StringArray& codes)
{
    // Both sides are cut to two characters, so a filter entry may be the bare code or the whole
    // category text. A blank category is turned away first, or it would equal a blank entry.
    const auto code = category.trimStart().substring (0, 2);
    if (code.isEmpty())
        return false;
    for (const auto& entry : codes)
        if (code.equalsIgnoreCase (entry.trim().substring (0, 2)))
            return true;
    return false;
}

// Takes every occurrence of a special token out of the working list; true when there was one.
bool takeToken (juce::StringArray& tokens, const juce::String& token)
{
    bool found = false;
    // Runs backwards, because a removal shifts the later tokens down and a forward loop would skip
    // one.
    for (int i = tokens.size(); --i >= 0;)
    {
        if (tokens[i].equalsIgnoreCase (token))
        {
            tokens.remove (i);
            found = true;
        }
    }
    return found;
}

// A list of distinct values ignoring case, the first spelling met kept. The hash of the upper-case
// form keeps a scan of a large library linear in its number of tags.
struct DistinctList
{
    explicit DistinctList (juce::StringArray& listIn) : list (listIn) {}

    void add (const juce::String& value)
    {
        // insert reports true only for a key not seen before: of "Bass", "BASS" and "bass" in that
        // order, only "Bass" enters the list. Empty values are dropped here, so callers need not
        // test their tokens.
        if (value.isNotEmpty() && seen.insert (value.toUpperCase()).second)
            list.add (value);
    }

    // A reference, so the list that is filled must outlive this helper.
    juce::StringArray& list;
    std::unordered_set<juce::String> seen;
};
} // namespace

QUOXPresetData::QUOXPresetData()
{
    // -1 means that no preset is mapped, as in updateProgramChangeLookup; until the banks are
    // filled every program change finds nothing.
    for (auto& bank : programLookup)
        for (auto& entry : bank)
            entry.store (-1, std::memory_order_relaxed);
}

QUOXPresetData::~QUOXPresetData() = default;

// Numbers count from 1 and are padded to three digits: file index 0 gives USR001, index 1233 gives
// USR1234. The padding never shortens a number.
void QUOXPresetData::makeInternalPresetId (QUOXPresetElement& element)
{
    if (element.isInit)
        element.internalID = "INIT";
    else
        element.internalID = "USR" + juce::String (element.fileIndex + 1).paddedLeft ('0', 3);
}

// Walks each root folder depth first and returns its preset files in natural order, root after
// root. That order decides the presets' numbers and internal ids. filesFound rises while the walk
// runs, so another thread can show progress. A stop returns the roots finished so far, without the
// files of the current one.
juce::Array<juce::File> QUOXPresetData::findPresetFiles (const juce::String& presetRootFolder, const StopCheck& shouldStop,
                                                         std::atomic<int>* filesFound)
{
    juce::Array<juce::File> found;
    // Directories already walked, by device and inode: a symbolic link back up the tree, or a
    // second path to a folder, is walked once.
    std::set<std::pair<dev_t, ino_t>> walked;
    const auto firstVisit = [&walked] (const juce::File& directory) {
        struct stat info {};
        // A directory that cannot be examined counts as visited and is skipped.
        if (::stat (directory.getFullPathName().toRawUTF8(), &info) != 0)
            return false;
        return walked.insert ({ info.st_dev, info.st_ino }).second;
    };
    const auto stopped = [&shouldStop] { return shouldStop != nullptr && shouldStop(); };

    for (const auto& folderText : QUOXDataFolder::splitFolderList (presetRootFolder))
    {
        const juce::File folder (folderText);
        if (! QUOXRegularFileInputStream::isRealDirectory (folder) || ! firstVisit (folder))
            continue;

        // One directory level per step, so that a walk of a whole disk can stop between any two
        // entries and never holds more than the directories still to be walked.
        juce::Array<juce::File> files;
        std::vector<juce::File> pending { folder };
        // The limit holds for all roots together, so the files of earlier roots count as well. It
        // is tested again for each file, since one directory alone may pass it.
        while (! pending.empty() && files.size() + found.size() < kMaxPresetFiles)
        {
            const auto directory = pending.back();
            pending.pop_back();
            for (const auto& entry : juce::RangedDirectoryIterator (directory, false, "*", juce::File::findFilesAndDirectories))
            {
                if (stopped())
                    return found;
                const auto& file = entry.getFile();
                if (entry.isDirectory())
                {
                    // A socket or a block device passes the framework's folder test.
                    if (QUOXRegularFileInputStream::isRealDirectory (file) && firstVisit (file))
                        pending.push_back (file);
                }
                // Only regular files are preset files: a pipe, socket or device named "*.qmp", a
                // link to one and a link that leads nowhere (or round in a loop) are passed over.
                else if (file.hasFileExtension ("qmp") && files.size() + found.size() < kMaxPresetFiles
                         && QUOXRegularFileInputStream::isRegularFile (file))
                {
                    files.add (file);
                    if (filesFound != nullptr)
                        filesFound->fetch_add (1, std::memory_order_relaxed);
                }
            }
        }
        // Directory entries come in no dependable order. Natural comparison places "Pad 2" before
        // "Pad 10", where a plain one would not.
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
            return a.getFullPathName().compareNatural (b.getFullPathName()) < 0;
        });
        found.addArray (files);
        if (found.size() >= kMaxPresetFiles)
            break;
    }
    return found;
}

static_assert (QUOXPresetData::kMaxHeaderBytes == QUOXPatchFormat::kMaxDocumentBytes,
               "whatever a patch document may hold in its start tag, the scan reads");

// Tells from the root element alone what kind of file this is. The tests run in a fixed order: a
// file with an unknown version and a foreign root reports versionRejected. The version is stored
// before the root's name is tested, so a foreign root still carries it, while the other header
// fields are filled only for ok.
QUOXPresetData::HeaderResult QUOXPresetData::readPresetHeader (const juce::File& file, QUOXPresetElement& out)
{
    juce::String reason;
    const auto root = QUOXXmlGuard::readRootElement (file, kMaxHeaderBytes, reason);
    if (root == nullptr)
        return HeaderResult::notParseable;

    const auto version = root->getStringAttribute ("PatchVersion");
    if (! isAcceptedVersion (version))
        return HeaderResult::versionRejected;
    out.version = version;
    if (! root->getTagName().equalsIgnoreCase ("QUOXquillmoth2"))
        return HeaderResult::foreignRoot;

    QUOXPatchFormat::readHeader (*root, out);
    return HeaderResult::ok;
}

void QUOXPresetData::rescanPresets (const juce::String& presetRootFolder)
{
    // The scan gets no stop check here, so it runs to its end on the calling thread. The temporary
    // result lives until installScan returns.
    installScan (*scanPresetFolders (presetRootFolder));
}

// Reads every header into a result of its own and leaves the current index alone, so it can run
// while the old list is in use. When stopped it returns early with a result that installScan
// ignores.
std::unique_ptr<QUOXPresetData::ScanResult> QUOXPresetData::scanPresetFolders (const juce::String& presetRootFolder,
                                                                               const StopCheck& shouldStop, std::atomic<int>* filesFound)
{
    auto result = std::make_unique<ScanResult>();
    DistinctList distinctCategories (result->categories), distinctAuthors (result->authors), distinctTags (result->tags);
    // Only repeats in a row are folded: files giving 6, 6, 7, 6 are reported as 6, 7, 6.
    const auto noteError = [&result] (int state) {
        if (result->errorStates.isEmpty() || result->errorStates.getLast() != state)
            result->errorStates.add (state);
    };

    auto& fresh = result->presets;
    // The init patch takes index 0, so the first listed file sits at index 1, and each file's
    // number equals its place in the list.
    auto* init = fresh.add (new QUOXPresetElement (QUOXPresetElement::makeInit()));
    makeInternalPresetId (*init);

    const auto files = findPresetFiles (presetRootFolder, shouldStop, filesFound);
    fresh.ensureStorageAllocated (files.size() + 1);
    int numFiles = 0;
    for (int i = 0; i < files.size(); ++i)
    {
        if (shouldStop != nullptr && shouldStop())
            return result;
        const auto& file = files.getReference (i);
        QUOXPresetElement element;
        const auto header = readPresetHeader (file, element);
        if (header == HeaderResult::notParseable)
        {
            noteError (6);
            continue;
        }
        // Only an unparseable file is left out. One with a rejected version or a foreign root is
        // listed too, with the values taken from its path below.
        if (header == HeaderResult::versionRejected)
            noteError (7);

        // Counts listed files only, while fileIndex counts all files found. When the first of
        // three files cannot be parsed, the second gets number 1 but the id USR002.
        ++numFiles;
        element.presetID = file.getFullPathName();
        element.folder = file.getParentDirectory().getFileName();
        element.fileName = file.getFileNameWithoutExtension();
        element.date = file.getLastModificationTime().formatted ("%Y-%m-%d");
        element.number = numFiles;
        element.fileIndex = i;
        element.isInit = false;
        makeInternalPresetId (element);
        fresh.add (new QUOXPresetElement (element));

        distinctCategories.add (element.category.trim());
        distinctAuthors.add (element.author.trim());
        juce::StringArray tokens;
        // Spaces, commas and # part the tags, and a quoted phrase stays in one piece. "#warm,
        // #pad" also yields empty tokens, which DistinctList drops.
        tokens.addTokens (element.tags, " ,#", "\"");
        for (const auto& token : tokens)
            distinctTags.add (token.trim());
    }
    result->numFiles = numFiles;
    // Asked once more after the loop: a walk stopped before it collected anything gives the loop
    // no file at which to notice the stop.
    result->complete = shouldStop == nullptr || ! shouldStop();
    return result;
}

// Makes a finished scan the current index. The order of the steps matters: the list is swapped
// first, the settings are read against it, the ratings go onto the elements before the filters
// copy them, and onIndexRebuilt comes last, when everything derived is up to date.
void QUOXPresetData::installScan (ScanResult& result)
{
    if (! result.complete)
        return;
    if (onErrorState != nullptr)
        for (const int state : result.errorStates)
            onErrorState (state);

    // The new list is swapped in under the list lock, so that a host asking for program names on
    // its own thread meanwhile sees the old list or the new one, whole.
    {
        // The lock covers the preset list and the file count only. Categories, authors and tags
        // are swapped outside it, so they belong to the thread that installs.
        const juce::ScopedLock sl (listLock);
        presets.swapWith (result.presets);
        numPresetFiles = result.numFiles;
    }
    // The old elements go outside the lock.
    result.presets.clear (true);
    // A result can be installed once. A second call returns at the top instead of swapping the
    // emptied list in.
    result.complete = false;
    categories.swapWith (result.categories);
    authors.swapWith (result.authors);
    tags.swapWith (result.tags);

    if (onReadSettings != nullptr)
        onReadSettings();
    // The new elements show the ratings held, also when the settings file could not be read.
    mirrorRankings();
    recountFavorites();
    applyPresetFilters();
    updateProgramChangeLookup();
    treesNeedRebuild = true;
    if (onIndexRebuilt != nullptr)
        onIndexRebuilt();
}

// Shows the whole index, whatever filters are set; the filters themselves stay and take effect
// again with the next applyPresetFilters.
void QUOXPresetData::copyPresetsToSearchResult()
{
    searchResult.clear (true);
    searchResult.ensureStorageAllocated (presets.size());
    for (const auto* element : presets)
        searchResult.add (new QUOXPresetElement (*element));
}

// Narrows the candidates to those for which keep returns true, in their present order. The
// pointers belong to the index and are not deleted.
template <typename Predicate>
void QUOXPresetData::keepOnly (std::vector<const QUOXPresetElement*>& candidates, Predicate keep)
{
    candidates.erase (std::remove_if (candidates.begin(), candidates.end(), [&keep] (const QUOXPresetElement* e) { return ! keep (*e); }),
                      candidates.end());
}

// Each kind of filter narrows what the one before it left, so a preset must pass them all; within
// the folder, category, author and tag filters one matching entry is enough. The special tokens
// Stars, Favorites and Last changed share the list with folder names and are taken out of a copy,
// so that what remains is folders.
void QUOXPresetData::applyPresetFilters()
{
    // The filters run over pointers to the index's own records; only what passes them all is
    // copied into the result. Copying all 50,000 records (and deleting most of them again) took
    // most of a keystroke's time.
    std::vector<const QUOXPresetElement*> candidates (presets.begin(), presets.end());

    if (! filterTokens.isEmpty())
    {
        auto folders = filterTokens;
        if (takeToken (folders, "Stars"))
        {
            // A rating of 0 stays in the map as an entry, so its presence alone does not make a
            // preset starred.
            keepOnly (candidates, [this] (const QUOXPresetElement& e) {
                if (e.presetID == "Init")
                    return false;
                const auto it = stars.find (e.presetID);
                return it != stars.end() && it->second >= 1;
            });
        }
        // Tokens count from 1, stored groups from 0: "Favorites 1" selects group 0. Every token
        // narrows again, so "Favorites 1" together with "Favorites 2" keeps only presets that are
        // in both.
        for (int n = 1; n <= kNumFavoriteGroups; ++n)
        {
            if (! takeToken (folders, "Favorites " + juce::String (n)))
                continue;
            keepOnly (candidates, [this, n] (const QUOXPresetElement& e) {
                const auto range = favorites.equal_range (e.presetID);
                for (auto it = range.first; it != range.second; ++it)
                    if (it->second == n - 1)
                        return true;
                return false;
            });
        }
        if (takeToken (folders, "Last changed"))
        {
            // The scan writes dates as year, month, day with leading zeros, so comparing the text
            // orders them by time. Presets of the same day keep their index order, and the newest
            // end up last.
            std::stable_sort (candidates.begin(), candidates.end(), [] (const QUOXPresetElement* a, const QUOXPresetElement* b) {
                return a->date.compare (b->date) < 0;
            });
            // The oldest go, all at once.
            if (candidates.size() > (size_t) kLastChangedCount)
                candidates.erase (candidates.begin(), candidates.end() - kLastChangedCount);
        }
        // When the list held special tokens only, nothing is left to compare, and equalsAny would
        // reject every preset.
        if (! folders.isEmpty())
            keepOnly (candidates, [&folders] (const QUOXPresetElement& e) { return equalsAny (e.folder, folders); });
    }

    if (! categoryFilter.isEmpty())
        keepOnly (candidates, [this] (const QUOXPresetElement& e) { return hasCategoryCode (e.category, categoryFilter); });
    if (! authorFilter.isEmpty())
        keepOnly (candidates, [this] (const QUOXPresetElement& e) { return containsAny (e.author, authorFilter); });
    if (! tagFilter.isEmpty())
        keepOnly (candidates, [this] (const QUOXPresetElement& e) { return containsAny (e.tags, tagFilter); });
    if (! searchWords.isEmpty())
    {
        // The words are prepared once per run rather than once per preset.
        std::vector<SearchWord> words;
        words.reserve ((size_t) searchWords.size());
        for (const auto& word : searchWords)
            words.emplace_back (word);
        // Every word must occur, but each may do so in a different field: "warm pad" finds a
        // preset tagged "warm" whose name contains "Pad".
        keepOnly (candidates, [&words] (const QUOXPresetElement& e) {
            const juce::String* fields[] = { &e.internalID, &e.name, &e.date, &e.category, &e.tags, &e.author, &e.folder, &e.comments };
            for (const auto& word : words)
                if (std::none_of (std::begin (fields), std::end (fields), [&word] (const juce::String* field) { return word.isIn (*field); }))
                    return false;
            return true;
        });
    }

    // The candidates point into presets, not into this list, so it can be cleared before they are
    // copied.
    searchResult.clear (true);
    searchResult.ensureStorageAllocated ((int) candidates.size());
    for (const auto* element : candidates)
        searchResult.add (new QUOXPresetElement (*element));
}

// Holds each pair of preset and group once. A group outside the known range is kept, so it
// survives storeData, but it is not counted.
void QUOXPresetData::insertFavorite (const juce::String& presetID, int group)
{
    const auto range = favorites.equal_range (presetID);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == group)
            return;
    favorites.emplace (presetID, group);
    if (group >= 0 && group < kNumFavoriteGroups)
        ++favoritesCount[(size_t) group];
}

void QUOXPresetData::addPresetToFavorites (const juce::String& presetID, int group)
{
    // A pair already present leaves the size unchanged, and then no change of settings is
    // reported.
    const auto before = favorites.size();
    insertFavorite (presetID, group);
    if (favorites.size() != before)
        notifySettingsChanged();
}

// Changes the map only. The caller has to bring the value onto the elements, with mirrorRankings
// or as setPresetStars does.
void QUOXPresetData::storeStars (const juce::String& presetID, int ranking)
{
    if (presetID == "Init")
        return;
    // The browser draws 0 to 5 stars; a wild number from a settings file is brought inside.
    stars[presetID] = juce::jlimit (0, kMaxStars, ranking);
}

void QUOXPresetData::mirrorRankings()
{
    // Each rating shows on the element of its exact preset id, as findMappedPreset finds one; the
    // exact ratings go last, so that a rating stored for a name equal only ignoring case never
    // covers a preset's own. One hash lookup per rating, so that a large library with many ratings
    // is not searched per rating.
    for (auto* list : { &presets, &searchResult })
    {
        // emplace keeps the first element met for a key, so among ids that differ only in case the
        // earliest in the list takes the folded entry.
        std::unordered_map<juce::String, QUOXPresetElement*> exact, sameButCase;
        exact.reserve ((size_t) list->size());
        sameButCase.reserve ((size_t) list->size());
        for (auto* element : *list)
        {
            // Cleared first, so that an element whose rating is gone from the map does not go on
            // showing it.
            element->ranking = 0;
            exact.emplace (element->presetID, element);
            sameButCase.emplace (element->presetID.toLowerCase(), element);
        }
        for (const auto& [presetID, ranking] : stars)
            if (exact.count (presetID) == 0)
                if (const auto it = sameButCase.find (presetID.toLowerCase()); it != sameButCase.end())
                    it->second->ranking = ranking;
        for (const auto& [presetID, ranking] : stars)
            if (const auto it = exact.find (presetID); it != exact.end())
                it->second->ranking = ranking;
    }
}

void QUOXPresetData::setPresetStars (const juce::String& presetID, int ranking)
{
    // Tested here as well as in storeStars: reading stars[presetID] below would otherwise create
    // an entry for the init patch.
    if (presetID == "Init")
        return;
    storeStars (presetID, ranking);
    // Read back after the limiting, so a ranking of 9 shows as 5 on the elements.
    const int stored = stars[presetID];
    // As mirrorRankings shows it: on the exact id, else on the first equal ignoring case that has
    // no rating of its own.
    for (auto* list : { &presets, &searchResult })
    {
        QUOXPresetElement* sameButCase = nullptr;
        QUOXPresetElement* target = nullptr;
        for (auto* element : *list)
        {
            if (element->presetID == presetID)
            {
                target = element;
                break;
            }
            if (sameButCase == nullptr && element->presetID.equalsIgnoreCase (presetID))
                sameButCase = element;
        }
        if (target == nullptr && sameButCase != nullptr && stars.count (sameButCase->presetID) == 0)
            target = sameButCase;
        if (target != nullptr)
            target->ranking = stored;
    }
    notifySettingsChanged();
}

// Inserts rather than replaces: with A and B in a bank, putting C at program 1 gives A, C, B, and
// B moves to program 2. Program 3 would be refused there, since a bank has no gaps. A preset
// already in the bank stays where it is.
void QUOXPresetData::setProgramMapping (const juce::String& presetID, int bank, int program)
{
    if (bank < 0 || bank >= kNumBanks)
        return;
    auto& entries = programChangeBanks[(size_t) bank];
    if (entries.contains (presetID))
        return;
    if (program < 0 || program > kHighestMappableProgram || program > entries.size())
        return;
    entries.insert (program, presetID);
    treesNeedRebuild = true;
    updateProgramChangeLookup();
    notifySettingsChanged();
}

void QUOXPresetData::removeProgramMapping (int bank, int index)
{
    if (bank < 0 || bank >= kNumBanks || index < 0 || index >= programChangeBanks[(size_t) bank].size())
        return;
    // The entries behind it move down, so their presets answer to a program number one lower.
    programChangeBanks[(size_t) bank].remove (index);
    treesNeedRebuild = true;
    updateProgramChangeLookup();
    notifySettingsChanged();
}

// Moves all that is stored for a preset from its old id to the new one. The index's elements are
// not renamed here, so a mapping finds the new id once the index lists it.
void QUOXPresetData::renamePresetRecords (const juce::String& oldID, const juce::String& newID)
{
    if (oldID == newID)
        return;
    bool changed = false;
    const auto range = favorites.equal_range (oldID);
    // Copied out first, because erasing the old id invalidates the range being read.
    std::vector<int> groups;
    for (auto it = range.first; it != range.second; ++it)
        groups.push_back (it->second);
    if (! groups.empty())
    {
        favorites.erase (oldID);
        for (const int group : groups)
            favorites.emplace (newID, group);
        // A group that already held newID would hold it twice: each pair is kept once.
        std::vector<int> seen;
        // With the old id in groups 0 and 2 and the new one already in 2, the new id now holds 0,
        // 2, 2; the second 2 is erased.
        const auto moved = favorites.equal_range (newID);
        for (auto it = moved.first; it != moved.second;)
        {
            if (std::find (seen.begin(), seen.end(), it->second) != seen.end())
                it = favorites.erase (it);
            else
                seen.push_back ((it++)->second);
        }
        recountFavorites();
        changed = true;
    }
    if (const auto found = stars.find (oldID); found != stars.end())
    {
        // Taken before the erase, which ends the iterator's life. It replaces a rating that the
        // new id may already have.
        const int ranking = found->second;
        stars.erase (found);
        stars[newID] = ranking;
        changed = true;
    }
    for (auto& bank : programChangeBanks)
    {
        for (auto& entry : bank)
        {
            if (entry == oldID)
            {
                entry = newID;
                changed = true;
                treesNeedRebuild = true;
            }
        }
    }
    if (! changed)
        return;
    updateProgramChangeLookup();
    notifySettingsChanged();
}

void QUOXPresetData::swapProgramMappings (int bankA, int bankB, int indexA, int indexB)
{
    if (bankA < 0 || bankA >= kNumBanks || bankB < 0 || bankB >= kNumBanks)
        return;
    auto& a = programChangeBanks[(size_t) bankA];
    auto& b = programChangeBanks[(size_t) bankB];
    // Both entries are read before either bank changes, as the two banks may be one and the same.
    // Each removal is followed by an insertion at the same index, so the other index still fits:
    // swapping 0 and 2 in A, B, C gives C, B, C and then C, B, A.
    const auto entryA = a[indexA];
    const auto entryB = b[indexB];
    if (indexA >= 0 && indexA < a.size())
        a.remove (indexA);
    a.insert (indexA, entryB);
    if (indexB >= 0 && indexB < b.size())
        b.remove (indexB);
    b.insert (indexB, entryA);
    treesNeedRebuild = true;
    updateProgramChangeLookup();
    notifySettingsChanged();
}

void QUOXPresetData::moveProgramMapping (int bankA, int bankB, int indexA, int indexB)
{
    if (bankA < 0 || bankA >= kNumBanks || bankB < 0 || bankB >= kNumBanks)
        return;
    auto& a = programChangeBanks[(size_t) bankA];
    auto& b = programChangeBanks[(size_t) bankB];
    const auto entry = a[indexA];
    // Removed before the insertion, so within one bank indexB counts in the shortened list: moving
    // 0 to 2 in A, B, C leaves B, C and gives B, C, A.
    if (indexA >= 0 && indexA < a.size())
        a.remove (indexA);
    b.insert (indexB, entry);
    treesNeedRebuild = true;
    updateProgramChangeLookup();
    notifySettingsChanged();
}

// An exact id wins even when one differing in case comes earlier, so the whole list is passed
// before the second choice is returned. The pointer belongs to the index and is good only until
// the next scan is installed.
const QUOXPresetElement* QUOXPresetData::findMappedPreset (const juce::String& presetID) const
{
    const QUOXPresetElement* sameButCase = nullptr;
    for (const auto* element : presets)
    {
        if (element->presetID == presetID)
            return element;
        if (sameButCase == nullptr && element->presetID.equalsIgnoreCase (presetID))
            sameButCase = element;
    }
    return sameButCase;
}

juce::StringArray QUOXPresetData::getProgramMappingText (int bank) const
{
    juce::StringArray texts;
    if (bank < 0 || bank >= kNumBanks)
        return texts;
    const auto& entries = programChangeBanks[(size_t) bank];
    for (int k = 0; k < entries.size(); ++k)
    {
        const auto* element = findMappedPreset (entries[k]);
        // A mapping whose preset is not in the index keeps its line as "---", so that line k goes
        // on standing for program k.
        texts.add (juce::String (k) + ": " + (element != nullptr ? element->category + " " + element->name : juce::String ("---")));
    }
    return texts;
}

void QUOXPresetData::recountFavorites()
{
    // Counts afresh from the map, leaving out groups outside the range as insertFavorite does.
    favoritesCount = {};
    for (const auto& [presetID, group] : favorites)
        if (group >= 0 && group < kNumFavoriteGroups)
            ++favoritesCount[(size_t) group];
}

int QUOXPresetData::getNumPrograms() const
{
    const juce::ScopedLock sl (listLock);
    // Includes the init patch at index 0, so it is one more than the number of listed files.
    return presets.size();
}

juce::String QUOXPresetData::getProgramName (int index) const
{
    const juce::ScopedLock sl (listLock);
    // The framework's array returns null for an index outside it, which gives an empty name.
    const auto* element = presets[index];
    return element != nullptr ? element->category + " " + element->name : juce::String();
}

// Hands out a copy made under the lock, because installScan deletes the old elements and a pointer
// kept by a caller would dangle. For an index outside the list, out stays as it was.
bool QUOXPresetData::copyPreset (int index, QUOXPresetElement& out) const
{
    const juce::ScopedLock sl (listLock);
    const auto* element = presets[index];
    if (element == nullptr)
        return false;
    out = *element;
    return true;
}

// Takes no lock and allocates nothing. The value is the preset's number, its place in the list, or
// -1 for an unmapped program or arguments out of range.
int QUOXPresetData::getProgramForProgramChange (int bank, int program) const noexcept
{
    if (bank < 0 || bank >= kNumBanks || program < 0 || program >= kNumPrograms)
        return -1;
    return programLookup[(size_t) bank][(size_t) program].load (std::memory_order_acquire);
}

void QUOXPresetData::updateProgramChangeLookup()
{
    // As findMappedPreset: the exact preset id first, else the first one equal ignoring case.
    std::unordered_map<juce::String, int> exact, sameButCase;
    exact.reserve ((size_t) presets.size());
    sameButCase.reserve ((size_t) presets.size());
    for (const auto* element : presets)
    {
        exact.emplace (element->presetID, element->number);
        sameButCase.emplace (element->presetID.toLowerCase(), element->number);
    }

    for (size_t b = 0; b < (size_t) kNumBanks; ++b)
    {
        const auto& entries = programChangeBanks[b];
        // Every slot is written, also those past the end of the bank, so that a program whose
        // entry was removed goes back to -1. Entries from kNumPrograms on are not reachable.
        for (int p = 0; p < kNumPrograms; ++p)
        {
            int program = -1;
            if (p < entries.size())
            {
                if (const auto it = exact.find (entries[p]); it != exact.end())
                    program = it->second;
                else if (const auto folded = sameButCase.find (entries[p].toLowerCase()); folded != sameButCase.end())
                    program = folded->second;
            }
            programLookup[b][(size_t) p].store (program, std::memory_order_release);
        }
    }
}

void QUOXPresetData::notifySettingsChanged()
{
    if (onSettingsChanged != nullptr)
        onSettingsChanged();
}

// Takes over only the parts the settings file delivered; what could not be read keeps its present
// value. The search result gets the new ratings but is not filtered again here, which installScan
// does after its onReadSettings call.
void QUOXPresetData::applyStoredData (const QUOXSettingsFile& settings)
{
    if (settings.presetDataRead)
    {
        favorites.clear();
        stars.clear();
        // insertFavorite counts upwards from here, so the old counts have to go together with the
        // old pairs.
        favoritesCount = {};
        for (const auto& [presetID, group] : settings.favorites)
            insertFavorite (presetID, group);
        for (const auto& [presetID, ranking] : settings.stars)
            storeStars (presetID, ranking);
        recountFavorites();
        mirrorRankings();
        treesNeedRebuild = true;
    }
    for (size_t b = 0; b < (size_t) kNumBanks; ++b)
    {
        if (settings.programChangeBankRead[b])
        {
            programChangeBanks[b] = settings.programChangeBanks[b];
            treesNeedRebuild = true;
        }
    }
    updateProgramChangeLookup();
}

void QUOXPresetData::storeData (QUOXSettingsFile& settings) const
{
    // Cleared first, so that pairs and ratings removed since the settings were read do not stay in
    // the file's data.
    settings.favorites.clear();
    for (const auto& entry : favorites)
        settings.favorites.emplace_back (entry.first, entry.second);
    settings.stars.clear();
    for (const auto& entry : stars)
        settings.stars.emplace_back (entry.first, entry.second);
    for (size_t b = 0; b < (size_t) kNumBanks; ++b)
        settings.programChangeBanks[b] = programChangeBanks[b];
}
