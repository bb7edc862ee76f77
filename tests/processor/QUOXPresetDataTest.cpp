/*
 * Checks the preset index from scanning patch files to answering program changes. Some tests write
 * patches into a temporary folder and call rescanPresets, which reads the headers, lets the owner
 * load the settings through onReadSettings and then filters presets into searchResult. Others fill
 * presets by hand and call one operation at a time. Favourites, stars and program banks refer to
 * presets by their presetID text, so a record can exist without a matching preset. Where a test
 * writes those containers directly, the derived counts and lookups follow after recountFavorites
 * or a call that changes the mappings.
 */
#include "processor/QUOXPresetData.h"
#include "processor/QUOXSettingsFile.h"

#include "QUOXTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace
{
using Attributes = std::map<juce::String, juce::String>;

// Builds the root attributes of an accepted patch. It returns a map, so a test can add or replace
// single entries, such as the version, before writePatch stores them.
Attributes header (const juce::String& name, const juce::String& category, const juce::String& tags, const juce::String& author)
{
    return { { "PatchVersion", "QUOXQuillmothParamsV2.20000" }, { "PatchName", name }, { "PatchCategory", category },
             { "PatchTag", tags }, { "PatchAuthor", author } };
}

// Writes a minimal patch: the attributes on the root, followed by a small body. ASSERT_TRUE needs
// a function returning void, and a failure here leaves this helper but does not stop the calling
// test.
void writePatch (const juce::File& file, const Attributes& attributes, const juce::String& rootName = "QUOXquillmoth2")
{
    juce::XmlElement root (rootName);
    for (const auto& [name, value] : attributes)
        root.setAttribute (name, value);
    root.createNewChildElement ("PARAM")->setAttribute ("id", "m_fMasterVolumedB");
    root.createNewChildElement ("chunkData");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (root.toString()));
}

// Keeps empty names in the list, so a preset without a name shows up as a gap between two
// separators when the names are joined.
juce::StringArray namesOf (const juce::OwnedArray<QUOXPresetElement>& list)
{
    juce::StringArray names;
    for (const auto* element : list)
        names.add (element->name);
    return names;
}

// The six-preset folder: four readable patches in three folders (one nested deeper), a file that
// is no XML and one whose version is not accepted; plus a file of another type.
struct SixPresetFolder
{
    // Must stay declared before presets, whose initializer calls temp.child: members are
    // initialized in the order of their declaration.
    QUOXTestFolder temp;
    juce::File presets = temp.child ("Presets");

    SixPresetFolder()
    {
        auto deep = header ("Deep Bass", "BA", "dark, analog#mono", "Ann");
        deep["PatchMPEPreset"] = "x";
        deep["PatchMPEBendRange"] = "48";
        deep["PatchComments"] = "a comment";
        deep["CustomModulator2Text"] = "Wobble";
        writePatch (presets.getChildFile ("Bass/Deep Bass.qmp"), deep);
        // The blank after "ba" and those around "Bob" test the trimming. The element keeps its
        // category as written, "ba ", while the list of distinct categories folds it into "BA".
        writePatch (presets.getChildFile ("Bass/Acid 10.qmp"), header ("Acid Ten", "ba ", "\"acid line\" dark", " Bob "));
        writePatch (presets.getChildFile ("Bass/Acid 9.qmp"), header ("Acid Nine", "BA", "Mono", "ann"));
        writePatch (presets.getChildFile ("Pads/Warm/Warm Pad.qmp"), header ("Warm Pad", "PA", "", ""));
        EXPECT_TRUE (presets.getChildFile ("Pads/broken.qmp").replaceWithText ("this is no patch"));
        // A well-formed patch with a version that is not accepted. It still gets an element, but
        // with empty name, category and version, unlike broken.qmp, which gets no element at all.
        auto old = header ("Old One", "LD", "", "Cid");
        old["PatchVersion"] = "QUOXQuillmothParamsV1.00000";
        writePatch (presets.getChildFile ("Leads/Old.qmp"), old);
        EXPECT_TRUE (presets.getChildFile ("Leads/readme.txt").replaceWithText ("not a preset"));
    }
};
} // namespace

TEST (QUOXPresetData, ScansASixPresetFolder)
{
    SixPresetFolder folder;
    QUOXPresetData index;
    juce::Array<int> errors;
    int settingsReads = 0, rebuilds = 0;
    // The callbacks are set before the scan because they are called while it runs. The counters
    // then show that one scan reads the settings once and reports one rebuild.
    index.onErrorState = [&errors] (int e) { errors.add (e); };
    index.onReadSettings = [&settingsReads] { ++settingsReads; };
    index.onIndexRebuilt = [&rebuilds] { ++rebuilds; };

    index.rescanPresets (folder.presets.getFullPathName());

    // Folders and files in natural path order: Bass/Acid 9 before Bass/Acid 10.
    EXPECT_EQ (namesOf (index.presets).joinIntoString ("|"), "Init Patch|Acid Nine|Acid Ten|Deep Bass||Warm Pad");
    ASSERT_EQ (index.presets.size(), 6);
    // Six .qmp files are found, but broken.qmp yields no element. That leaves five file presets,
    // and with Init in front the list has six entries. The .txt file is not counted.
    EXPECT_EQ (index.numPresetFiles, 5);
    EXPECT_EQ (errors, (juce::Array<int> { 7, 6 })); // Leads/Old.qmp, then Pads/broken.qmp
    EXPECT_EQ (settingsReads, 1);
    EXPECT_EQ (rebuilds, 1);
    EXPECT_TRUE (index.treesNeedRebuild);

    const auto& init = *index.presets[0];
    EXPECT_TRUE (init.isInit);
    EXPECT_EQ (init.presetID, "Init");
    EXPECT_EQ (init.internalID, "INIT");
    EXPECT_EQ (init.category, "SY");
    EXPECT_EQ (init.author, "QUOXDynamics");

    // What a file preset must hold after the scan. The fileIndex is listed separately because it
    // is not simply the position in the list minus one.
    struct Expected
    {
        const char* fileName;
        const char* folder;
        int fileIndex;
        const char* internalID;
        const char* category;
        const char* version;
    };
    // The fileIndex counts the .qmp files found, including the unreadable one. broken.qmp uses up
    // index 4, so Warm Pad is preset number 5 but has fileIndex 5 and USR006. The folder is the
    // innermost directory name: "Warm", not "Pads/Warm".
    const Expected expected[] = {
        { "Acid 9", "Bass", 0, "USR001", "BA", "QUOXQuillmothParamsV2.20000" },
        { "Acid 10", "Bass", 1, "USR002", "ba ", "QUOXQuillmothParamsV2.20000" },
        { "Deep Bass", "Bass", 2, "USR003", "BA", "QUOXQuillmothParamsV2.20000" },
        { "Old", "Leads", 3, "USR004", "", "" },
        { "Warm Pad", "Warm", 5, "USR006", "PA", "QUOXQuillmothParamsV2.20000" },
    };
    for (int k = 1; k < index.presets.size(); ++k)
    {
        const auto& e = *index.presets[k];
        const auto& x = expected[k - 1];
        EXPECT_EQ (e.number, k);
        EXPECT_FALSE (e.isInit);
        EXPECT_EQ (e.fileName, x.fileName);
        EXPECT_EQ (e.folder, x.folder);
        EXPECT_EQ (e.fileIndex, x.fileIndex) << x.fileName;
        EXPECT_EQ (e.internalID, x.internalID);
        EXPECT_EQ (e.category, x.category);
        EXPECT_EQ (e.version, x.version);
        // For a preset from a file the presetID is its full path, which is why it can be opened as
        // a File here.
        EXPECT_TRUE (e.presetID.endsWith (juce::String (x.fileName) + ".qmp"));
        EXPECT_TRUE (juce::File (e.presetID).existsAsFile());
        // The date is kept as year-month-day text, so comparing two dates as strings also puts
        // them in order of time.
        EXPECT_EQ (e.date, juce::File (e.presetID).getLastModificationTime().formatted ("%Y-%m-%d"));
        EXPECT_EQ (e.date.length(), 10);
    }

    const auto& deep = *index.presets[3];
    EXPECT_EQ (deep.tags, "dark, analog#mono");
    EXPECT_TRUE (deep.mpePreset);
    EXPECT_EQ (deep.mpeBendRange, 48);
    EXPECT_EQ (deep.comments, "a comment");
    // An accepted patch without CustomModulator1Text reads as an empty text and does not keep the
    // default. Array index 1 belongs to CustomModulator2Text.
    EXPECT_EQ (deep.customModulatorText[0], "");
    EXPECT_EQ (deep.customModulatorText[1], "Wobble");
    EXPECT_EQ (index.presets[1]->mpeBendRange, 0); // missing reads as 0
    EXPECT_EQ (index.presets[4]->customModulatorText[0], "Custom1"); // rejected version: defaults

    // Distinct, trimmed, first spelling met; tags split at blanks, commas and "#", quotes kept.
    EXPECT_EQ (index.categories.joinIntoString ("|"), "BA|PA");
    EXPECT_EQ (index.authors.joinIntoString ("|"), "ann|Bob");
    EXPECT_EQ (index.tags.joinIntoString ("|"), "Mono|\"acid line\"|dark|analog");

    // The search result holds every preset after a scan with no filter.
    EXPECT_EQ (namesOf (index.searchResult), namesOf (index.presets));
}

TEST (QUOXPresetData, FolderTextsWithSeveralQuotedOrMissingFolders)
{
    SixPresetFolder folder;
    const auto bass = folder.presets.getChildFile ("Bass").getFullPathName();
    // The folder name contains the separator itself. Without the quotes put around it below, the
    // text would be split at "odd" and the folder would not be found.
    const auto quoted = folder.temp.child ("odd;name");
    writePatch (quoted.getChildFile ("q.qmp"), header ("Quoted", "FX", "", ""));

    QUOXPresetData index;
    // The folders are scanned in the order of the text, so Warm Pad comes before the Bass presets.
    // Blanks around an entry are ignored, and an empty entry, a missing folder and a relative path
    // add nothing.
    index.rescanPresets (" " + folder.presets.getChildFile ("Pads").getFullPathName() + " ; ;" + bass + ";\"" + quoted.getFullPathName()
                         + "\";/no/such/folder;relative/path");
    EXPECT_EQ (namesOf (index.presets).joinIntoString ("|"), "Init Patch|Warm Pad|Acid Nine|Acid Ten|Deep Bass|Quoted");

    // A scan of no folders still replaces the earlier list and leaves Init as its single entry.
    index.rescanPresets ("");
    EXPECT_EQ (index.presets.size(), 1);
    EXPECT_EQ (index.numPresetFiles, 0);
}

// Reads headers without an index, through the static readPresetHeader, and checks both the result
// code and what is left in the element.
TEST (QUOXPresetData, HeaderReadOfForeignAndRejectedFiles)
{
    QUOXTestFolder temp;
    struct Case
    {
        const char* what;
        Attributes attributes;
        juce::String root;
        QUOXPresetData::HeaderResult result;
        juce::String version, name;
    };
    // The version is filled in even when the root is foreign, but the name is not. Letter case
    // matters neither in the version nor in the root name. The wild bend range does not fit into
    // 32 bits; the file is still accepted and the value ends up within 0 to 96.
    const Case cases[] = {
        { "accepted", header ("A", "SY", "", ""), "QUOXquillmoth2", QUOXPresetData::HeaderResult::ok, "QUOXQuillmothParamsV2.20000", "A" },
        { "version in other case", { { "PatchVersion", "quoxquillmothparamsv2.10000" }, { "PatchName", "B" } }, "QUOXquillmoth2",
          QUOXPresetData::HeaderResult::ok, "quoxquillmothparamsv2.10000", "B" },
        { "root in other case", { { "PatchVersion", "QUOXQuillmothParamsV2.00000" }, { "PatchName", "C" } }, "quoxQUILLMOTH2",
          QUOXPresetData::HeaderResult::ok, "QUOXQuillmothParamsV2.00000", "C" },
        { "no version", { { "PatchName", "D" } }, "QUOXquillmoth2", QUOXPresetData::HeaderResult::versionRejected, "", "" },
        { "foreign root", header ("E", "SY", "", ""), "OtherSynth", QUOXPresetData::HeaderResult::foreignRoot,
          "QUOXQuillmothParamsV2.20000", "" },
        { "wild bend range", { { "PatchVersion", "QUOXQuillmothParamsV2.20000" }, { "PatchMPEBendRange", "123456789012" } },
          "QUOXquillmoth2", QUOXPresetData::HeaderResult::ok, "QUOXQuillmothParamsV2.20000", "" },
    };
    for (const auto& c : cases)
    {
        const auto file = temp.child (juce::String (c.what) + ".qmp");
        writePatch (file, c.attributes, c.root);
        // A new element for each case, so no value can be left over from the case before.
        QUOXPresetElement element;
        EXPECT_EQ (QUOXPresetData::readPresetHeader (file, element), c.result) << c.what;
        EXPECT_EQ (element.version, c.version) << c.what;
        EXPECT_EQ (element.name, c.name) << c.what;
        EXPECT_GE (element.mpeBendRange, 0) << c.what;
        EXPECT_LE (element.mpeBendRange, 96) << c.what;
    }

    // The name refers to an entity, and the document type points to a file outside the patch. The
    // expected answer is notParseable, not a name filled from elsewhere.
    const auto dtd = temp.child ("entity.qmp");
    ASSERT_TRUE (dtd.replaceWithText ("<!DOCTYPE x SYSTEM \"/etc/hostname\"><QUOXquillmoth2 PatchVersion=\"QUOXQuillmothParamsV2.20000\" PatchName=\"&x;\"/>"));
    QUOXPresetElement element;
    EXPECT_EQ (QUOXPresetData::readPresetHeader (dtd, element), QUOXPresetData::HeaderResult::notParseable);

    // A hostile body is never looked at.
    const auto deepBody = temp.child ("deep.qmp");
    // The 200000 opened elements are never closed, so parsing the whole text would fail. The ok
    // result shows that the attributes of the root's start tag are enough.
    ASSERT_TRUE (deepBody.replaceWithText ("<QUOXquillmoth2 PatchVersion=\"QUOXQuillmothParamsV2.20000\" PatchName=\"Deep\">"
                                           + juce::String::repeatedString ("<a>", 200000)));
    EXPECT_EQ (QUOXPresetData::readPresetHeader (deepBody, element), QUOXPresetData::HeaderResult::ok);
    EXPECT_EQ (element.name, "Deep");
}

TEST (QUOXPresetData, InternalIDsHaveAtLeastThreeDigits)
{
    QUOXPresetElement element;
    // The number in the ID is fileIndex + 1, padded with zeros to three digits and growing beyond
    // that: 98 gives USR099 and 999 gives USR1000.
    for (auto [fileIndex, id] : { std::pair<int, const char*> { 0, "USR001" }, { 98, "USR099" }, { 999, "USR1000" }, { 12344, "USR12345" } })
    {
        element.fileIndex = fileIndex;
        QUOXPresetData::makeInternalPresetId (element);
        EXPECT_EQ (element.internalID, id);
    }
    // The element still has fileIndex 12344 from the last round, so this also shows that isInit
    // takes precedence over the index.
    element.isInit = true;
    QUOXPresetData::makeInternalPresetId (element);
    EXPECT_EQ (element.internalID, "INIT");
}

namespace
{
// An index built in memory: Init plus presets p1..p6 with folders, dates and metadata set by hand.
void fillFilterIndex (QUOXPresetData& index)
{
    index.presets.clear();
    index.presets.add (new QUOXPresetElement (QUOXPresetElement::makeInit()));
    struct Row
    {
        const char *name, *folder, *date, *category, *author, *tags, *comments;
    };
    // The rows hold near misses for the filters: the folders "Bass" and "Bass Deep", the
    // categories "PA" and "PAD", and two presets with the same date. Changing a value here can
    // change the expected lists of several cases.
    const Row rows[] = {
        { "Alpha", "Bass", "2021-05-01", "BA", "Ann", "dark mono", "" },
        { "Beta", "Bass Deep", "2022-01-10", "BA", "Bob", "bright", "round" },
        { "Gamma", "Pads", "2020-03-03", "PA", "Ann", "dark wide", "" },
        { "Delta", "Leads", "2023-07-07", "LD", "Cid", "", "bright lead" },
        { "Epsilon", "pads warm", "2022-01-10", "PAD", "", "wide", "" },
        { "Zeta", "", "2019-12-31", "", "Bob", "", "" },
    };
    // Init sits at position 0, so the numbers of the rows start at 1 and each fileIndex is one
    // lower. Delta therefore gets number 4, fileIndex 3 and the ID USR004, which one of the search
    // cases looks for.
    int n = 1;
    for (const auto& r : rows)
    {
        auto* e = index.presets.add (new QUOXPresetElement());
        e->number = n;
        e->fileIndex = n - 1;
        e->presetID = "/presets/" + juce::String (r.name) + ".qmp";
        QUOXPresetData::makeInternalPresetId (*e);
        e->name = r.name;
        e->folder = r.folder;
        e->date = r.date;
        e->category = r.category;
        e->author = r.author;
        e->tags = r.tags;
        e->comments = r.comments;
        ++n;
    }
    index.numPresetFiles = n - 1;
    // The ratings come after the rows because setPresetStars also shows a rating on the presets
    // already in the list. The 0 for Gamma and the rating for Init are there to be left out by the
    // "Stars" filter.
    index.setPresetStars ("/presets/Alpha.qmp", 3);
    index.setPresetStars ("/presets/Gamma.qmp", 0);
    index.setPresetStars ("/presets/Delta.qmp", 5);
    index.setPresetStars ("Init", 4);
    // Groups count from 0 here and from 1 in the filter texts, so group 0 is "Favorites 1" and
    // group 2 is "Favorites 3". Init may be a favourite although it cannot be rated.
    index.addPresetToFavorites ("/presets/Alpha.qmp", 0);
    index.addPresetToFavorites ("/presets/Beta.qmp", 0);
    index.addPresetToFavorites ("/presets/Beta.qmp", 2);
    index.addPresetToFavorites ("/presets/Gamma.qmp", 2);
    index.addPresetToFavorites ("Init", 0);
}
} // namespace

TEST (QUOXPresetData, FiltersNarrowTheSearchResult)
{
    struct Case
    {
        const char* what;
        juce::StringArray tokens, categories, authors, tags, words;
        const char* expected;
    };
    // Different kinds of filter must all match. Within a kind it varies: a preset has to be in
    // every chosen favourites group, but in just one of the chosen folders. Each search word may
    // match in a different field: for Delta, "bright" is in the comments and "LD" is the category.
    // Init has an empty date and so comes first when sorted by date.
    const Case cases[] = {
        { "nothing selected", {}, {}, {}, {}, {}, "Init Patch|Alpha|Beta|Gamma|Delta|Epsilon|Zeta" },
        { "stars: never Init, never 0", { "Stars" }, {}, {}, {}, {}, "Alpha|Delta" },
        { "favourites 1", { "Favorites 1" }, {}, {}, {}, {}, "Init Patch|Alpha|Beta" },
        { "favourites 1 and 3 together", { "favorites 1", "FAVORITES 3" }, {}, {}, {}, {}, "Beta" },
        { "favourites and stars", { "Stars", "Favorites 1" }, {}, {}, {}, {}, "Alpha" },
        { "a folder is matched whole, ignoring case", { "bass" }, {}, {}, {}, {}, "Alpha" },
        { "two folders", { "Leads", "Pads" }, {}, {}, {}, {}, "Gamma|Delta" },
        { "last changed sorts by date", { "Last changed" }, {}, {}, {}, {}, "Init Patch|Zeta|Gamma|Alpha|Beta|Epsilon|Delta" },
        { "category prefix keeps both", {}, { "PA" }, {}, {}, {}, "Gamma|Epsilon" },
        { "author", {}, {}, { "bob" }, {}, {}, "Beta|Zeta" },
        { "tag", {}, {}, {}, { "dark" }, {}, "Alpha|Gamma" },
        { "words in different fields", {}, {}, {}, {}, { "bright", "LD" }, "Delta" },
        { "word in no field", {}, {}, {}, {}, { "bright", "nowhere" }, "" },
        { "word in the internal id", {}, {}, {}, {}, { "usr004" }, "Delta" },
        { "word in the date", {}, {}, {}, {}, { "2022-01" }, "Beta|Epsilon" },
        { "everything at once", { "Favorites 1", "Bass Deep" }, { "BA" }, { "Bob" }, { "bright" }, { "beta" }, "Beta" },
    };
    for (const auto& c : cases)
    {
        QUOXPresetData index;
        fillFilterIndex (index);
        index.filterTokens = c.tokens;
        index.categoryFilter = c.categories;
        index.authorFilter = c.authors;
        index.tagFilter = c.tags;
        index.searchWords = c.words;
        // The filters are plain fields; this call reads them and builds searchResult anew from
        // presets.
        index.applyPresetFilters();
        EXPECT_EQ (namesOf (index.searchResult).joinIntoString ("|"), c.expected) << c.what;
        EXPECT_EQ (index.presets.size(), 7) << c.what << ": the preset list itself must stay whole";
    }
}

TEST (QUOXPresetData, LastChangedKeepsTheTwentyNewestOldestFirst)
{
    QUOXPresetData index;
    index.presets.add (new QUOXPresetElement (QUOXPresetElement::makeInit()));
    for (int i = 0; i < 25; ++i)
    {
        auto* e = index.presets.add (new QUOXPresetElement());
        // Dates out of order, two presets per day for the stable order among equal dates.
        const int day = (i * 7) % 25;
        e->date = juce::String::formatted ("2024-01-%02d", day / 2 + 1);
        e->name = "p" + juce::String (day);
        e->presetID = "/p/" + e->name;
        e->number = i + 1;
        // Stars go to the even values of i from 0 to 24, which makes the 13 rated presets expected
        // below.
        if (i % 2 == 0)
            index.setPresetStars (e->presetID, 1);
    }
    index.filterTokens = { "Last changed" };
    index.applyPresetFilters();
    ASSERT_EQ (index.searchResult.size(), 20);
    for (int k = 1; k < 20; ++k)
        EXPECT_LE (index.searchResult[k - 1]->date, index.searchResult[k]->date);
    // The five oldest (and Init, whose date is empty) are gone.
    EXPECT_EQ (index.searchResult[0]->date, "2024-01-03");

    index.filterTokens = { "Stars", "Last changed" };
    index.applyPresetFilters();
    EXPECT_EQ (index.searchResult.size(), 13); // 13 starred presets, fewer than 20
    for (const auto* e : index.searchResult)
        EXPECT_GE (index.stars[e->presetID], 1);
}

TEST (QUOXPresetData, FavouritesAreStoredOncePerGroup)
{
    QUOXPresetData index;
    int writes = 0;
    index.onSettingsChanged = [&writes] { ++writes; };
    index.addPresetToFavorites ("/p/a.qmp", 2);
    // The same preset in the same group again changes nothing and asks for no write. The same
    // preset in another group is a separate entry.
    index.addPresetToFavorites ("/p/a.qmp", 2);
    EXPECT_EQ (index.favorites.size(), 1u);
    EXPECT_EQ (index.favoritesCount[2], 1);
    index.addPresetToFavorites ("/p/a.qmp", 0);
    EXPECT_EQ (index.favorites.size(), 2u);
    // Group 7 lies outside the five counted groups. The entry is stored and causes a write, but no
    // count goes up.
    index.addPresetToFavorites ("/p/b.qmp", 7);
    EXPECT_EQ (index.favorites.size(), 3u);
    EXPECT_EQ (index.favoritesCount, (std::array<int, 5> { 1, 0, 1, 0, 0 }));
    EXPECT_EQ (writes, 3);
    // Counting again from the stored entries must give the same numbers as the step-by-step
    // updates before.
    index.recountFavorites();
    EXPECT_EQ (index.favoritesCount, (std::array<int, 5> { 1, 0, 1, 0, 0 }));
}

TEST (QUOXPresetData, StarsIgnoreInitAndShowOnPresetsOfAnyLetterCase)
{
    QUOXPresetData index;
    int writes = 0;
    index.onSettingsChanged = [&writes] { ++writes; };
    auto* e = index.presets.add (new QUOXPresetElement());
    e->presetID = "/P/Lead.qmp";
    // Fills searchResult with its own copies of the presets. A rating therefore has to be put on
    // both lists, which the two ranking checks below confirm.
    index.copyPresetsToSearchResult();

    index.setPresetStars ("Init", 5);
    EXPECT_TRUE (index.stars.empty());
    EXPECT_EQ (writes, 0);

    // The rating is recorded under the ID exactly as passed in. It still shows on the preset
    // because no preset has that exact spelling and one matches when case is ignored.
    index.setPresetStars ("/p/lead.qmp", 4);
    EXPECT_EQ (index.stars.count ("/p/lead.qmp"), 1u);
    EXPECT_EQ (index.stars.count ("/P/Lead.qmp"), 0u);
    EXPECT_EQ (index.presets[0]->ranking, 4);
    EXPECT_EQ (index.searchResult[0]->ranking, 4);
    EXPECT_EQ (writes, 1);

    // Ratings above the highest value are held at 5.
    index.setPresetStars ("/p/lead.qmp", 99);
    EXPECT_EQ (index.stars["/p/lead.qmp"], 5);
}

TEST (QUOXPresetData, ProgramMappingRules)
{
    QUOXPresetData index;
    int writes = 0;
    index.onSettingsChanged = [&writes] { ++writes; };
    index.programChangeBanks[1] = { "/p/a.qmp", "/p/b.qmp", "/p/c.qmp" };

    // A program must lie between 0 and 127 and at most at the bank's current end, so a bank has no
    // gaps. Refused calls leave the bank alone and ask for no write.
    index.setProgramMapping ("/p/x.qmp", 1, 128); // beyond the last program
    index.setProgramMapping ("/p/x.qmp", 1, 5);   // beyond the bank's end
    index.setProgramMapping ("/p/x.qmp", 1, -1);
    index.setProgramMapping ("/p/x.qmp", 4, 0);   // no such bank
    index.setProgramMapping ("/p/b.qmp", 1, 0);   // already in the bank
    EXPECT_EQ (index.programChangeBanks[1].joinIntoString (","), "/p/a.qmp,/p/b.qmp,/p/c.qmp");
    EXPECT_EQ (writes, 0);

    // Program 3 equals the size of the bank, so this appends. Program 0 in the next call inserts
    // instead and moves the four others up by one.
    index.setProgramMapping ("/p/x.qmp", 1, 3);
    EXPECT_EQ (index.programChangeBanks[1].joinIntoString (","), "/p/a.qmp,/p/b.qmp,/p/c.qmp,/p/x.qmp");
    index.setProgramMapping ("/p/y.qmp", 1, 0);
    EXPECT_EQ (index.programChangeBanks[1].joinIntoString (","), "/p/y.qmp,/p/a.qmp,/p/b.qmp,/p/c.qmp,/p/x.qmp");
    index.setProgramMapping ("/p/y.qmp", 0, 0); // another bank may hold it too
    EXPECT_EQ (index.programChangeBanks[0].joinIntoString (","), "/p/y.qmp");
    EXPECT_EQ (writes, 3);
    EXPECT_TRUE (index.treesNeedRebuild);

    // The arguments are the two banks, then the two programs: program 1 of bank 1 changes places
    // with program 0 of bank 0. A swap does not check for duplicates, so bank 1 now holds y twice,
    // which setProgramMapping would refuse.
    index.swapProgramMappings (1, 0, 1, 0);
    EXPECT_EQ (index.programChangeBanks[1].joinIntoString (","), "/p/y.qmp,/p/y.qmp,/p/b.qmp,/p/c.qmp,/p/x.qmp");
    EXPECT_EQ (index.programChangeBanks[0].joinIntoString (","), "/p/a.qmp");
    // Program 4 of bank 1 goes to bank 2. Position 10 is past the end of that empty bank, so the
    // entry is appended.
    index.moveProgramMapping (1, 2, 4, 10);
    EXPECT_EQ (index.programChangeBanks[1].joinIntoString (","), "/p/y.qmp,/p/y.qmp,/p/b.qmp,/p/c.qmp");
    EXPECT_EQ (index.programChangeBanks[2].joinIntoString (","), "/p/x.qmp");
    // Within one bank the target counts after the removal: y, y, b, c loses its first entry, and y
    // goes back in at position 2 to give y, b, y, c.
    index.moveProgramMapping (1, 1, 0, 2);
    EXPECT_EQ (index.programChangeBanks[1].joinIntoString (","), "/p/y.qmp,/p/b.qmp,/p/y.qmp,/p/c.qmp");
    index.swapProgramMappings (5, 0, 0, 0); // no such bank: nothing happens
    // Three writes from the mappings and one each from the swap and the two moves. The swap with
    // bank 5 adds none.
    EXPECT_EQ (writes, 6);
}

TEST (QUOXPresetData, ProgramChangesFindPresetsIgnoringCase)
{
    QUOXPresetData index;
    index.presets.add (new QUOXPresetElement (QUOXPresetElement::makeInit()));
    for (int i = 1; i <= 3; ++i)
    {
        auto* e = index.presets.add (new QUOXPresetElement());
        e->number = i;
        e->presetID = "/p/Preset" + juce::String (i) + ".qmp";
        e->category = "LD";
        e->name = "Preset " + juce::String (i);
    }
    index.setProgramMapping ("/P/PRESET3.QMP", 0, 0);
    // A path without a preset is accepted and keeps its place. It answers -1 and is listed as
    // "---", and the programs after it keep their numbers.
    index.setProgramMapping ("/p/deleted.qmp", 0, 1);
    index.setProgramMapping ("/p/Preset1.qmp", 0, 2);

    EXPECT_EQ (index.getProgramForProgramChange (0, 0), 3);
    EXPECT_EQ (index.getProgramForProgramChange (0, 1), -1);
    EXPECT_EQ (index.getProgramForProgramChange (0, 2), 1);
    EXPECT_EQ (index.getProgramForProgramChange (0, 3), -1); // beyond the bank
    EXPECT_EQ (index.getProgramForProgramChange (1, 0), -1); // empty bank
    EXPECT_EQ (index.getProgramForProgramChange (4, 0), -1); // bank select above 3
    EXPECT_EQ (index.getProgramForProgramChange (0, 200), -1);

    EXPECT_EQ (index.getProgramMappingText (0).joinIntoString ("|"), "0: LD Preset 3|1: ---|2: LD Preset 1");
    EXPECT_TRUE (index.getProgramMappingText (9).isEmpty());
}

TEST (QUOXPresetData, FavouritesStarsAndBanksSurviveTheSettingsFile)
{
    QUOXTestFolder temp;
    const auto file = QUOXSettingsFile::getSettingsFile (temp.get());

    QUOXPresetData before;
    fillFilterIndex (before);
    // Group 7 is counted nowhere, yet it has to survive the round trip like the other groups.
    before.addPresetToFavorites ("/presets/Zeta.qmp", 7);
    before.setProgramMapping ("/presets/Beta.qmp", 0, 0);
    before.setProgramMapping ("/presets/Alpha.qmp", 0, 1);
    before.setProgramMapping ("/presets/Gone.qmp", 3, 0);

    QUOXSettingsFile settings;
    before.storeData (settings);
    juce::String error;
    ASSERT_TRUE (settings.write (file, {}, error)) << error;

    QUOXSettingsFile read;
    ASSERT_EQ (read.read (file, {}), QUOXSettingsFile::ReadStatus::ok);
    QUOXPresetData after;
    fillFilterIndex (after);
    after.favorites.clear();
    after.stars.clear();
    // This entry is not in the file. The equal sizes below can hold only if applyStoredData
    // replaces the favourites rather than adding to them.
    after.addPresetToFavorites ("/presets/Stale.qmp", 1);
    int writes = 0;
    // Set after the index is prepared, so the counter sees just what applyStoredData does.
    after.onSettingsChanged = [&writes] { ++writes; };
    after.applyStoredData (read);

    EXPECT_EQ (writes, 0); // taking over a read schedules no new write
    EXPECT_EQ (after.favorites.size(), before.favorites.size());
    for (const auto& entry : before.favorites)
    {
        // A preset can be in several groups, and their order under one key need not survive the
        // file. So each stored pair is searched for among the entries with its key.
        const auto range = after.favorites.equal_range (entry.first);
        EXPECT_TRUE (std::any_of (range.first, range.second, [&entry] (const auto& e) { return e.second == entry.second; })) << entry.first;
    }
    EXPECT_EQ (after.favoritesCount, before.favoritesCount);
    // Stars of 0 are not stored; every other rating is, and shows on its preset.
    std::map<juce::String, int> expectedStars { { "/presets/Alpha.qmp", 3 }, { "/presets/Delta.qmp", 5 } };
    EXPECT_EQ (after.stars, expectedStars);
    EXPECT_EQ (after.presets[1]->ranking, 3);
    EXPECT_EQ (after.presets[4]->ranking, 5);
    EXPECT_EQ (after.presets[3]->ranking, 0);
    for (size_t b = 0; b < 4; ++b)
        EXPECT_EQ (after.programChangeBanks[b].joinIntoString (","), before.programChangeBanks[b].joinIntoString (",")) << b;
    // The banks arrive as paths, so these answers also show that the lookup from program to preset
    // was built anew: Beta is preset 2 and Alpha preset 1.
    EXPECT_EQ (after.getProgramForProgramChange (0, 0), 2);
    EXPECT_EQ (after.getProgramForProgramChange (0, 1), 1);
}

TEST (QUOXPresetData, AScanShowsTheRatingsAndFavouritesOfTheSettingsFile)
{
    SixPresetFolder folder;
    const auto settingsFile = QUOXSettingsFile::getSettingsFile (folder.temp.get());
    const auto warmPad = folder.presets.getChildFile ("Pads/Warm/Warm Pad.qmp").getFullPathName();
    const auto acidNine = folder.presets.getChildFile ("Bass/Acid 9.qmp").getFullPathName();
    {
        QUOXSettingsFile stored;
        stored.stars = { { warmPad, 4 } };
        stored.favorites = { { acidNine, 1 } };
        stored.programChangeBanks[0] = { warmPad };
        juce::String error;
        ASSERT_TRUE (stored.write (settingsFile, {}, error)) << error;
    }

    // The owner's part of the scan: read the settings file and hand back what it holds.
    QUOXPresetData index;
    QUOXSettingsFile settings;
    // Captures by reference, so index, settings and settingsFile must live as long as scans can
    // call it. When the read fails, applyStoredData is not called.
    index.onReadSettings = [&] {
        if (settings.read (settingsFile, {}) == QUOXSettingsFile::ReadStatus::ok)
            index.applyStoredData (settings);
    };
    index.filterTokens = { "Stars" };
    index.rescanPresets (folder.presets.getFullPathName());

    ASSERT_EQ (index.presets.size(), 6);
    EXPECT_EQ (index.presets[5]->name, "Warm Pad");
    EXPECT_EQ (index.presets[5]->ranking, 4);
    EXPECT_EQ (index.presets[1]->ranking, 0);
    // The filter ran after the settings were read, so the starred preset is the whole result.
    EXPECT_EQ (namesOf (index.searchResult).joinIntoString ("|"), "Warm Pad");
    EXPECT_EQ (index.searchResult[0]->ranking, 4);
    EXPECT_EQ (index.favoritesCount, (std::array<int, 5> { 0, 1, 0, 0, 0 }));
    EXPECT_EQ (index.getProgramForProgramChange (0, 0), 5);

    // A later read of a broken settings file keeps what the index holds.
    ASSERT_TRUE (settingsFile.replaceWithText ("<QUOXQuillmothSettingsV1.000><PresetData>"));
    // The scan builds new elements, so the rating of 4 cannot come from the old ones. The index
    // puts its own stars on them again although the read brought nothing.
    index.rescanPresets (folder.presets.getFullPathName());
    EXPECT_EQ (index.presets[5]->ranking, 4);
    EXPECT_EQ (index.favoritesCount, (std::array<int, 5> { 0, 1, 0, 0, 0 }));
    EXPECT_EQ (index.getProgramForProgramChange (0, 0), 5);
}

TEST (QUOXPresetData, TheHostReadsTheProgramListWhileAScanReplacesIt)
{
    SixPresetFolder folder;
    QUOXPresetData index;
    index.rescanPresets (folder.presets.getFullPathName());
    ASSERT_EQ (index.getNumPrograms(), 6);
    EXPECT_EQ (index.getProgramName (0), "SY Init Patch");
    EXPECT_EQ (index.getProgramName (1), "BA Acid Nine");
    EXPECT_EQ (index.getProgramName (6), "");
    EXPECT_EQ (index.getProgramName (-1), "");
    QUOXPresetElement copy;
    // Copies the preset into the caller's element, so the caller keeps no pointer into a list that
    // the next scan replaces. A position past the end returns false.
    ASSERT_TRUE (index.copyPreset (5, copy));
    EXPECT_EQ (copy.name, "Warm Pad");
    EXPECT_FALSE (index.copyPreset (6, copy));

    // A program name is the category, a blank and the name. Acid Ten has two blanks because its
    // category is stored as "ba ", and the rejected patch gives a single blank.
    const juce::StringArray known { "SY Init Patch", "BA Acid Nine", "ba  Acid Ten", "BA Deep Bass", " ", "PA Warm Pad" };
    std::atomic<bool> stop { false };
    std::atomic<int> unknownNames { 0 }, reads { 0 };
    std::thread host ([&] {
        while (! stop.load())
        {
            for (int k = 0; k < index.getNumPrograms(); ++k)
            {
                // The list may become shorter between getNumPrograms and this call. The position
                // is then out of range and the name empty, so an empty name is not counted as
                // unknown.
                const auto name = index.getProgramName (k);
                if (name.isNotEmpty() && ! known.contains (name))
                    ++unknownNames;
                ++reads;
            }
        }
    });
    // At least twenty scans, and on until the host thread has read while they ran (on a loaded
    // machine it may start late).
    for (int scan = 0; scan < 20 || reads.load() == 0; ++scan)
        index.rescanPresets (folder.presets.getFullPathName());
    // Has to come before join: the host thread loops until it sees the flag, so join would
    // otherwise wait forever.
    stop = true;
    host.join();
    EXPECT_EQ (unknownNames.load(), 0);
    EXPECT_GT (reads.load(), 0);
}

TEST (QUOXPresetData, ARenameCarriesFavouritesStarsAndMappingsInOneWrite)
{
    QUOXPresetData index;
    int writes = 0;
    index.onSettingsChanged = [&writes] { ++writes; };
    // The containers are filled directly, which calls no callback, so writes is still 0 when the
    // rename starts. recountFavorites then brings the counts in line with the entries.
    index.favorites.emplace ("/p/old.qmp", 1);
    index.favorites.emplace ("/p/old.qmp", 3);
    index.favorites.emplace ("/p/new.qmp", 3); // already there: kept once
    index.favorites.emplace ("/p/other.qmp", 1);
    index.recountFavorites();
    index.stars["/p/old.qmp"] = 4;
    index.programChangeBanks[0] = { "/p/a.qmp", "/p/old.qmp" };
    index.programChangeBanks[3] = { "/p/old.qmp" };

    index.renamePresetRecords ("/p/old.qmp", "/p/new.qmp");
    EXPECT_EQ (writes, 1);
    EXPECT_EQ (index.favorites.count ("/p/old.qmp"), 0u);
    // The old path was in groups 1 and 3 and the new one already in 3, so two entries remain.
    // Together with other.qmp, group 1 counts 2 and group 3 counts 1.
    EXPECT_EQ (index.favorites.count ("/p/new.qmp"), 2u);
    EXPECT_EQ (index.favoritesCount[1], 2);
    EXPECT_EQ (index.favoritesCount[3], 1);
    EXPECT_EQ (index.stars.count ("/p/old.qmp"), 0u);
    EXPECT_EQ (index.stars["/p/new.qmp"], 4);
    EXPECT_EQ (index.programChangeBanks[0].joinIntoString (","), "/p/a.qmp,/p/new.qmp");
    EXPECT_EQ (index.programChangeBanks[3].joinIntoString (","), "/p/new.qmp");

    index.renamePresetRecords ("/p/none.qmp", "/p/x.qmp");
    EXPECT_EQ (writes, 1) << "nothing recorded: no write";
}

TEST (QUOXPresetData, RemovingAMappingMovesTheLaterProgramsDown)
{
    QUOXPresetData index;
    index.presets.add (new QUOXPresetElement (QUOXPresetElement::makeInit()));
    for (int i = 1; i <= 3; ++i)
    {
        auto* e = index.presets.add (new QUOXPresetElement());
        e->number = i;
        e->presetID = "/p/" + juce::String (i) + ".qmp";
    }
    // Assigning a bank directly does not update the lookup behind getProgramForProgramChange, so a
    // call that changes a mapping has to follow.
    index.programChangeBanks[2] = { "/p/1.qmp", "/p/2.qmp", "/p/3.qmp" };
    index.setProgramMapping ("/p/x.qmp", 2, 3); // refreshes the lookup
    index.removeProgramMapping (2, 0);
    index.removeProgramMapping (2, 9); // beyond the end: nothing
    EXPECT_EQ (index.programChangeBanks[2].joinIntoString (","), "/p/2.qmp,/p/3.qmp,/p/x.qmp");
    EXPECT_EQ (index.getProgramForProgramChange (2, 0), 2);
    EXPECT_EQ (index.getProgramForProgramChange (2, 1), 3);
    // x.qmp has moved from program 3 to 2. It is still mapped, but no preset has that path, so the
    // answer is -1.
    EXPECT_EQ (index.getProgramForProgramChange (2, 2), -1);
}

// An exact match of the ID must win over one that ignores case. Otherwise a rating or program for
// "LD case" would end up on "LD Case", which comes first in the list.
TEST (QUOXPresetData, StarsAndProgramChangesTellApartIdsThatDifferOnlyInCase)
{
    QUOXPresetData index;
    index.presets.add (new QUOXPresetElement (QUOXPresetElement::makeInit()));
    for (const auto* name : { "Case", "case" })
    {
        auto* e = index.presets.add (new QUOXPresetElement());
        // Taken after the add, so the size already includes the new element: "Case" gets 1 and
        // "case" gets 2, the values expected from the program changes.
        e->number = index.presets.size() - 1;
        e->presetID = "/p/LD " + juce::String (name) + ".qmp";
        e->category = "LD";
        e->name = name;
    }
    index.copyPresetsToSearchResult();
    index.setProgramMapping ("/p/LD case.qmp", 0, 0);
    index.setProgramMapping ("/p/LD Case.qmp", 0, 1);
    EXPECT_EQ (index.getProgramForProgramChange (0, 0), 2);
    EXPECT_EQ (index.getProgramForProgramChange (0, 1), 1);
    EXPECT_EQ (index.getProgramMappingText (0).joinIntoString ("|"), "0: LD case|1: LD Case");

    // Rated by a click, and read back from the settings file.
    const auto expectRatedLowerOnly = [&index] (const char* how) {
        for (const auto* list : { &index.presets, &index.searchResult })
        {
            EXPECT_EQ ((*list)[1]->ranking, 0) << how << ": LD Case is not rated";
            EXPECT_EQ ((*list)[2]->ranking, 4) << how;
        }
    };
    index.setPresetStars ("/p/LD case.qmp", 4);
    expectRatedLowerOnly ("click");
    QUOXSettingsFile settings;
    // These settings were filled by hand and did not go through read, so the flag is set here
    // before they are applied.
    settings.presetDataRead = true;
    settings.stars = { { "/p/LD case.qmp", 4 } };
    index.applyStoredData (settings);
    expectRatedLowerOnly ("settings");
}
