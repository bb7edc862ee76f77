/*
 * Checks how plugin settings pass between a QUOXSettingsFile object, its XML text and the file on
 * disk. Values go out through createText and write, and come back through readFromText and read,
 * which report a ReadStatus that decides whether defaults may be written and which error state
 * applies. File tests work in a temporary folder of their own, so they can also compare the exact
 * names left behind. Parameter mappings depend on the order of one shared list of parameter ids,
 * which is passed to reading and writing alike. The last test runs the same rules through the
 * construction of a whole processor.
 */
#include "processor/QUOXSettingsFile.h"

#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXMidiCCMap.h"
#include "processor/QUOXRegularFileInputStream.h"

#include "QUOXScopedDataFolder.h"

#include "QUOXSpecialEntries.h"
#include "QUOXTestFolder.h"

#include <gtest/gtest.h>

namespace
{
using Status = QUOXSettingsFile::ReadStatus;

// The order is part of the expectations: a mapping is checked by its position here, so
// "m_fPortamento" must stay at 1 and "m_bLegato" at 3.
const juce::StringArray kParameterIDs { "m_fMasterVolumedB", "m_fPortamento", "m_uPolyMode", "m_bLegato" };

// Gives values that differ from what a new object holds, so a field that is not written or not
// read shows up as a mismatch. A few are chosen to come back changed: the width, the zero star and
// the control mapping.
QUOXSettingsFile makeNonDefaultSettings()
{
    QUOXSettingsFile s;
    // The quotes and semicolons here, and the ampersand in the next path, need escaping inside an
    // XML attribute and must survive it.
    s.presetRootFolder = "/home/u/My Presets;\"/mnt/x;y\"";
    s.wavetableRootFolder = "/home/u/Tables & Things";
    // The literal is split because "c" is a hex digit: joined up, the escape would run on past
    // \xa9 into the following letter.
    s.wavRootFolder = juce::String::fromUTF8 ("/home/u/\xc3\xa9" "chantillons");
    s.pluginHeight = 600;
    // Does not fit the height of 600 on purpose; a read works the width out from the height and
    // ignores this value.
    s.pluginWidth = 2000;
    s.skinIndex = 1;
    s.uiFontSize = 2;
    s.wavetableFrequencyMode = 1;
    s.disableOpenGLGFX = true;
    s.mpeMode = 2;
    s.pitchBendRange = 12;
    // Index 1 matches skinIndex above. The file carries sort settings for the chosen skin only, so
    // values at another index would not come back.
    s.presetBrowserSortColumn[1] = 4;
    s.presetBrowserSortForward[1] = false;
    s.togglePerspectiveDisplay = { true, false, true, false };
    s.wtEditorDrawMode = 2;
    s.wtEditorGridMode = 5;
    s.wtEditorBinMode = 1;
    s.wtEditorBinEditMode = 4;
    // The same path stands in groups 0 and 2, so favourites must be kept as pairs of path and
    // group, not as one group per path.
    s.favorites = { { "/p/a.qmp", 0 }, { "/p/a.qmp", 2 }, { "/p/b.qmp", 7 } };
    // The star value 0 for "/p/c.qmp" means no entry: it is gone after a round trip.
    s.stars = { { "/p/a.qmp", 5 }, { "/p/c.qmp", 0 }, { "/p/d.qmp", 3 } };
    s.programChangeBanks[0] = { "/p/a.qmp", "/p/b.qmp" };
    s.programChangeBanks[3] = { "/p/gone.qmp" };
    // The id is left empty, yet index 1 has to come back, so the writer must take the id from the
    // parameter list rather than from this entry.
    s.midiCCMapping[5] = { false, 1, "" };
    s.midiCCMapping[7] = { true, 0, "m_fMasterVolumedB" };
    // The target is a control, not a parameter. Its id is written as text, but no parameter index
    // can be found for it on reading.
    s.midiCCMapping[9] = { false, MidiCCMapping::kControlTarget, "c_plainControl" };
    return s;
}

// Puts the attributes and further elements into the document as they are, so callers must pass
// text that is already escaped. Settings closes itself, and the further elements become its
// siblings under the root.
juce::String settingsDocument (const juce::String& settingsAttributes, const juce::String& more = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QUOXQuillmothSettingsV1.000>\n  <Settings " + settingsAttributes
           + "/>\n" + more + "</QUOXQuillmothSettingsV1.000>\n";
}
} // namespace

TEST (QUOXSettingsFile, RoundTripGivesTheSameValues)
{
    QUOXTestFolder temp;
    const auto file = QUOXSettingsFile::getSettingsFile (temp.get());
    EXPECT_EQ (file.getFileName(), "QUOXquillmothSettings.xml");

    const auto written = makeNonDefaultSettings();
    juce::String error;
    ASSERT_TRUE (written.write (file, kParameterIDs, error)) << error;
    // Pins the exact start of the file, including the blank line after the XML declaration and the
    // root name that a read insists on.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<QUOXQuillmothSettingsV1.000>"));
    EXPECT_FALSE (file.loadFileAsString().contains ("\r"));

    QUOXSettingsFile read;
    juce::String reason;
    ASSERT_EQ (read.read (file, kParameterIDs, &reason), Status::ok) << reason;
    EXPECT_EQ (read.presetRootFolder, written.presetRootFolder);
    EXPECT_EQ (read.wavetableRootFolder, written.wavetableRootFolder);
    EXPECT_EQ (read.wavRootFolder, written.wavRootFolder);
    EXPECT_EQ (read.pluginHeight, 600);
    EXPECT_EQ (read.pluginWidth, 1039); // follows the height: (int) (600 x 1420 / 820)
    EXPECT_EQ (read.skinIndex, 1);
    EXPECT_EQ (read.uiFontSize, 2);
    EXPECT_EQ (read.wavetableFrequencyMode, 1);
    EXPECT_TRUE (read.disableOpenGLGFX);
    EXPECT_EQ (read.mpeMode, 2);
    EXPECT_EQ (read.pitchBendRange, 12);
    EXPECT_EQ (read.presetBrowserSortColumn[1], 4);
    EXPECT_FALSE (read.presetBrowserSortForward[1]);
    EXPECT_EQ (read.presetBrowserSortColumn[3], -1); // other skins untouched
    EXPECT_EQ (read.togglePerspectiveDisplay, written.togglePerspectiveDisplay);
    EXPECT_EQ (read.wtEditorDrawMode, 2);
    EXPECT_EQ (read.wtEditorGridMode, 5);
    EXPECT_EQ (read.wtEditorBinMode, 1);
    EXPECT_EQ (read.wtEditorBinEditMode, 4);
    // These flags tell a value found in the file from a default that merely looks the same.
    EXPECT_TRUE (read.uiFontSizeRead && read.wavetableFrequencyModeRead && read.pitchBendRangeRead);

    EXPECT_TRUE (read.presetDataRead);
    EXPECT_EQ (read.favorites, written.favorites); // every favourite, group 7 included
    // Three stars were written, but the one rated 0 is dropped; the other two keep their order.
    const std::vector<std::pair<juce::String, int>> starsWithoutZero { { "/p/a.qmp", 5 }, { "/p/d.qmp", 3 } };
    EXPECT_EQ (read.stars, starsWithoutZero);
    // Banks 1 and 2 were empty when written and still count as read, so an empty bank is stored as
    // such and is not the same as a missing one.
    for (size_t b = 0; b < 4; ++b)
    {
        EXPECT_TRUE (read.programChangeBankRead[b]);
        EXPECT_EQ (read.programChangeBanks[b], written.programChangeBanks[b]) << b;
    }

    // Parameter mappings come back by parameter index; a control mapping does not.
    EXPECT_EQ (read.midiCCMapping[5].parameterIndex, 1);
    EXPECT_EQ (read.midiCCMapping[7].parameterIndex, 0);
    EXPECT_EQ (read.midiCCMapping[9].parameterIndex, -1);
    // The text still names the control, although the mapping above reads as -1.
    EXPECT_TRUE (file.loadFileAsString().contains ("CC9=\"c_plainControl\""));
    // Counting over the whole map shows that no controller other than 5 and 7 gained a parameter.
    int mapped = 0;
    for (const auto& entry : read.midiCCMapping)
        mapped += entry.parameterIndex >= 0 ? 1 : 0;
    EXPECT_EQ (mapped, 2);

    // Once read, the values write a file that reads back to the same values.
    QUOXSettingsFile again;
    // Starts from the values already read, because the first pass changes some of them: the width
    // of 2000 has become 1039 by now. From here on, text and values must stay the same.
    ASSERT_EQ (again.readFromText (read.createText (kParameterIDs), kParameterIDs), Status::ok);
    EXPECT_EQ (again.createText (kParameterIDs), read.createText (kParameterIDs));
}

TEST (QUOXSettingsFile, FirstRunFindsNoFileThenWritesTheDefaults)
{
    QUOXTestFolder temp;
    const auto file = QUOXSettingsFile::getSettingsFile (temp.get());

    QUOXSettingsFile settings;
    // Reading must not create the file; the caller writes the defaults once it sees noFile.
    EXPECT_EQ (settings.read (file, kParameterIDs), Status::noFile);
    EXPECT_FALSE (file.exists());

    settings.setDefaultFoldersAndSize (temp.get());
    juce::String error;
    ASSERT_TRUE (settings.write (file, kParameterIDs, error)) << error;

    QUOXSettingsFile read;
    // Height and skin are moved away from their defaults first, so the 820 and 3 expected below
    // can only have come from the file.
    read.pluginHeight = 1000;
    read.skinIndex = 0;
    ASSERT_EQ (read.read (file, kParameterIDs), Status::ok);
    EXPECT_EQ (read.presetRootFolder, temp.get().getFullPathName() + "/Presets");
    EXPECT_EQ (read.wavetableRootFolder, temp.get().getFullPathName() + "/Tables");
    EXPECT_EQ (read.wavRootFolder, temp.get().getFullPathName() + "/Noises");
    EXPECT_EQ (read.pluginWidth, 1420);
    EXPECT_EQ (read.pluginHeight, 820);
    EXPECT_EQ (read.skinIndex, 3);
    // A single name also shows that the write left no temporary file and that no copy was set
    // aside on a first run.
    EXPECT_EQ (temp.listNames().joinIntoString (","), "QUOXquillmothSettings.xml");
}

// A failed read has to leave three things alone: the settings in memory, the controller map and
// the file. Only the following write may move the file, and it must keep the content whole.
TEST (QUOXSettingsFile, AnUnusableFileIsReportedKeptAndChangesNothing)
{
    struct Case
    {
        const char* what;
        juce::String content;
        Status expected;
        // 13 goes with text that does not parse, 0 with a document that parses but has another
        // root.
        int errorState;
    };
    // The 5000 nested elements are properly closed, yet must count as not parseable rather than as
    // a foreign root, so depth is limited. The DOCTYPE case has the right root and is refused all
    // the same. The root name is compared with its letter case and version: "V2.000" is foreign.
    const Case cases[] = {
        { "empty file", "", Status::notParseable, 13 },
        { "not xml", "settings? what settings", Status::notParseable, 13 },
        { "cut off", "<QUOXQuillmothSettingsV1.000><Settings Skin=\"1\"/><PresetData>", Status::notParseable, 13 },
        { "cut inside an attribute", "<QUOXQuillmothSettingsV1.000><Settings PresetRootFolder=\"/home/u/Pre", Status::notParseable, 13 },
        { "nested without end", juce::String::repeatedString ("<a>", 100000), Status::notParseable, 13 },
        { "nested deeply and closed", juce::String::repeatedString ("<a>", 5000) + juce::String::repeatedString ("</a>", 5000),
          Status::notParseable, 13 },
        { "huge attribute, cut", "<QUOXQuillmothSettingsV1.000><Settings Skin=\"" + juce::String::repeatedString ("9", 2000000),
          Status::notParseable, 13 },
        { "external entity", "<!DOCTYPE x SYSTEM \"/etc/passwd\"><QUOXQuillmothSettingsV1.000/>", Status::notParseable, 13 },
        { "foreign root", "<SomethingElse><Settings Skin=\"1\"/></SomethingElse>", Status::foreignRoot, 0 },
        { "root of another letter case", "<quoxquillmothsettingsv1.000><Settings Skin=\"1\"/></quoxquillmothsettingsv1.000>",
          Status::foreignRoot, 0 },
        { "newer version", "<QUOXQuillmothSettingsV2.000><Settings Skin=\"1\"/></QUOXQuillmothSettingsV2.000>", Status::foreignRoot, 0 },
    };
    for (const auto& c : cases)
    {
        // A new folder for each case, since the list of names at the end must hold this case's
        // files only.
        QUOXTestFolder temp;
        const auto file = QUOXSettingsFile::getSettingsFile (temp.get());
        ASSERT_TRUE (file.replaceWithText (c.content)) << c.what;

        // Starting from non-default values makes a read that resets fields before it fails
        // visible.
        auto settings = makeNonDefaultSettings();
        const auto before = settings.createText (kParameterIDs);
        juce::String reason;
        const auto status = settings.read (file, kParameterIDs, &reason);
        EXPECT_EQ (status, c.expected) << c.what;
        EXPECT_EQ (QUOXSettingsFile::errorStateFor (status), c.errorState) << c.what;
        EXPECT_FALSE (QUOXSettingsFile::writeDefaultsAfter (status)) << c.what << ": defaults must not replace the file";
        EXPECT_TRUE (reason.isNotEmpty()) << c.what;
        EXPECT_EQ (settings.createText (kParameterIDs), before) << c.what << ": a failed read changed the settings";
        // Checked on its own because a successful read empties the map before filling it. That may
        // happen only after the document has been accepted.
        EXPECT_EQ (settings.midiCCMapping[7].parameterIndex, 0) << c.what << ": a failed read emptied the controller map";
        EXPECT_EQ (file.loadFileAsString(), c.content) << c.what;

        // The next write sets the unusable file aside, whole, before the new one takes its place.
        juce::String error;
        // A new object does the writing and has never read this file, so the decision to set it
        // aside must come from what is on disk, not from a remembered status.
        ASSERT_TRUE (QUOXSettingsFile().write (file, kParameterIDs, error)) << c.what << ": " << error;
        const auto aside = temp.child ("QUOXquillmothSettings-unreadable.xml");
        EXPECT_EQ (aside.loadFileAsString(), c.content) << c.what;
        EXPECT_EQ (QUOXSettingsFile().read (file, kParameterIDs), Status::ok) << c.what;
        // The expected order puts "-" before "."; a third name would mean a leftover temporary
        // file.
        EXPECT_EQ (temp.listNames().joinIntoString (","), "QUOXquillmothSettings-unreadable.xml,QUOXquillmothSettings.xml") << c.what;
    }
}

TEST (QUOXSettingsFile, AUsableFileIsReplacedWithoutACopy)
{
    QUOXTestFolder temp;
    const auto file = QUOXSettingsFile::getSettingsFile (temp.get());
    juce::String error;
    ASSERT_TRUE (makeNonDefaultSettings().write (file, kParameterIDs, error)) << error;
    // The second write holds defaults, so skin 3 below, in place of 1, proves that the file was
    // really replaced.
    ASSERT_TRUE (QUOXSettingsFile().write (file, kParameterIDs, error)) << error;
    EXPECT_EQ (temp.listNames().joinIntoString (","), "QUOXquillmothSettings.xml");
    QUOXSettingsFile read;
    ASSERT_EQ (read.read (file, kParameterIDs), Status::ok);
    EXPECT_EQ (read.skinIndex, 3);
    // Defaults may be written only where nothing can be lost: noFile allows it, while the statuses
    // of the unusable files above forbid it.
    EXPECT_TRUE (QUOXSettingsFile::writeDefaultsAfter (Status::noFile));
    EXPECT_EQ (QUOXSettingsFile::errorStateFor (Status::noFile), 0);
    EXPECT_EQ (QUOXSettingsFile::errorStateFor (Status::unreadable), 0);
}

TEST (QUOXSettingsFile, SettingAsideNeverOverwritesAnEarlierCopy)
{
    QUOXTestFolder temp;
    const auto file = QUOXSettingsFile::getSettingsFile (temp.get());
    ASSERT_TRUE (file.replaceWithText ("first"));
    // Returns the place of the kept copy. The file itself is moved and not duplicated, which is
    // why the last call in this test finds nothing and returns an empty File.
    const auto first = QUOXSettingsFile::setAside (file);
    ASSERT_TRUE (file.replaceWithText ("second"));
    const auto second = QUOXSettingsFile::setAside (file);
    ASSERT_TRUE (first.existsAsFile() && second.existsAsFile());
    EXPECT_NE (first, second);
    EXPECT_EQ (first.loadFileAsString(), "first");
    EXPECT_EQ (second.loadFileAsString(), "second");
    EXPECT_EQ (QUOXSettingsFile::setAside (file), juce::File()); // nothing left to set aside
}

TEST (QUOXSettingsFile, FilesThatCannotBeOpenedAreUnreadable)
{
    QUOXTestFolder temp;
    const auto file = QUOXSettingsFile::getSettingsFile (temp.get());
    // A folder at the path does exist, so the answer must be unreadable; noFile would let defaults
    // be written in its place.
    ASSERT_TRUE (file.createDirectory());
    QUOXSettingsFile settings;
    EXPECT_EQ (settings.read (file, kParameterIDs), Status::unreadable);

    // A file above the size limit is refused before it is read (sparse: it takes no disk space).
    const auto big = temp.child ("big.xml");
    ASSERT_TRUE (big.create());
    // One byte past the limit is the smallest size that must be refused. truncate extends the
    // empty file to that length without writing data.
    ASSERT_EQ (::truncate (big.getFullPathName().toRawUTF8(), (off_t) QUOXSettingsFile::kMaxFileBytes + 1), 0);
    EXPECT_EQ (settings.read (big, kParameterIDs), Status::unreadable);

    // So are a pipe (without waiting for a writer), a device and a file without read permission.
    const auto pipe = temp.child ("pipe.xml");
    ASSERT_TRUE (QUOXSpecialEntries::make (QUOXSpecialEntries::Kind::pipe, pipe));
    const auto device = temp.child ("device.xml");
    ASSERT_TRUE (QUOXSpecialEntries::make (QUOXSpecialEntries::Kind::zeroDeviceLink, device));
    {
        // Opening a pipe for reading normally blocks until a writer appears. The watchdog must not
        // have had to free a reader, which shows that the reads returned by themselves.
        const QUOXSpecialEntries::PipeWatchdog watchdog ({ pipe });
        EXPECT_EQ (settings.read (pipe, kParameterIDs), Status::unreadable);
        EXPECT_EQ (settings.read (device, kParameterIDs), Status::unreadable);
        EXPECT_FALSE (watchdog.hadToFreeAReader());
    }
    const auto locked = temp.child ("locked.xml");
    // The content is a valid document, so only the missing permission can make this read fail.
    ASSERT_TRUE (QUOXSpecialEntries::make (QUOXSpecialEntries::Kind::unreadable, locked, settingsDocument ("Skin=\"1\"")));
    // Starts as ok, so a callback that left it unchanged would fail the check below.
    auto status = Status::ok;
    // A superuser can read a file whatever its permission bits say. The result is checked only
    // when the call reports true; otherwise this case passes without a check.
    if (QUOXSpecialEntries::runWithoutReadOverride ([&] { status = QUOXSettingsFile().read (locked, kParameterIDs); }))
    {
        EXPECT_EQ (status, Status::unreadable);
    }
}

TEST (QUOXSettingsFile, ALargeLibrarysFileLoadsWhole)
{
    // Far more favourites than the old size guard let through: a valid file is read, whatever its size.
    QUOXTestFolder temp;
    const auto file = QUOXSettingsFile::getSettingsFile (temp.get());
    QUOXSettingsFile written;
    constexpr int kFavorites = 240000;
    written.favorites.reserve (kFavorites);
    for (int i = 0; i < kFavorites; ++i)
        written.favorites.emplace_back ("/home/user/Quillmoth2/Presets/Library/Pad number " + juce::String (i) + ".qmp", i % 5);
    written.stars = { { "/home/user/Quillmoth2/Presets/Library/Pad number 7.qmp", 4 } };
    juce::String error;
    ASSERT_TRUE (written.write (file, kParameterIDs, error)) << error;
    // 17 MiB over 240000 entries is a little over 74 bytes each. A path with a six-digit number
    // takes 59 of them and the markup has to supply the rest, so shorter paths or fewer entries
    // could miss this size.
    ASSERT_GT (file.getSize(), (juce::int64) 17 * 1024 * 1024);

    QUOXSettingsFile read;
    juce::String reason;
    ASSERT_EQ (read.read (file, kParameterIDs, &reason), Status::ok) << reason;
    // Must stop the test on a mismatch, because back() on an empty vector is undefined.
    ASSERT_EQ (read.favorites.size(), (size_t) kFavorites);
    EXPECT_EQ (read.favorites.back(), written.favorites.back());
    EXPECT_EQ (read.stars, written.stars);
}

TEST (QUOXSettingsFile, AFailedWriteKeepsWhatIsThere)
{
    QUOXTestFolder temp;
    const auto file = QUOXSettingsFile::getSettingsFile (temp.get());
    // A folder in the file's place cannot be replaced: the write fails and the folder stays.
    ASSERT_TRUE (file.getChildFile ("keep").createDirectory());
    juce::String error;
    EXPECT_FALSE (makeNonDefaultSettings().write (file, kParameterIDs, error));
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_TRUE (file.getChildFile ("keep").isDirectory());

    // A plain file stands where the parent folder should be, so nothing can be created below it,
    // and the failed write must not touch that file either.
    const auto plain = temp.child ("plain");
    ASSERT_TRUE (plain.replaceWithText ("x"));
    EXPECT_FALSE (makeNonDefaultSettings().write (plain.getChildFile ("QUOXquillmothSettings.xml"), kParameterIDs, error));
    EXPECT_EQ (plain.loadFileAsString(), "x");
}

TEST (QUOXSettingsFile, ReadsValuesAsTheKeysDefineThem)
{
    struct Case
    {
        const char* attributes;
        std::function<bool (const QUOXSettingsFile&)> check;
    };
    // Three kinds of repair are told apart. Skin is clamped: 7 gives 3 and -1 gives 0. Font size
    // and wavetable mode fall back to 0 when out of range, and still count as read. Height is
    // capped at 2000, but below 300 it becomes 820; the width then follows, as 2000 x 1420 / 820 =
    // 3463.4 gives 3463. Attribute names ignore letter case, while a switch is on only for a
    // capital "X".
    const Case cases[] = {
        { "Skin=\"7\"", [] (const QUOXSettingsFile& s) { return s.skinIndex == 3; } },
        { "Skin=\"-1\"", [] (const QUOXSettingsFile& s) { return s.skinIndex == 0; } },
        { "skin=\"2\"", [] (const QUOXSettingsFile& s) { return s.skinIndex == 2; } },
        { "PluginWidth=\"2000\" PluginHeight=\"600\"", [] (const QUOXSettingsFile& s) { return s.pluginWidth == 1039 && s.pluginHeight == 600; } },
        { "PluginHeight=\"99999999999999\"", [] (const QUOXSettingsFile& s) { return s.pluginHeight == 2000 && s.pluginWidth == 3463; } },
        // A height no window can have had is broken settings: the design size, not the smallest window.
        { "PluginHeight=\"abc\"", [] (const QUOXSettingsFile& s) { return s.pluginHeight == 820 && s.pluginWidth == 1420; } },
        { "PluginHeight=\"0\"", [] (const QUOXSettingsFile& s) { return s.pluginHeight == 820 && s.pluginWidth == 1420; } },
        { "PluginHeight=\"-600\"", [] (const QUOXSettingsFile& s) { return s.pluginHeight == 820 && s.pluginWidth == 1420; } },
        { "PluginHeight=\"299\"", [] (const QUOXSettingsFile& s) { return s.pluginHeight == 820 && s.pluginWidth == 1420; } },
        { "PluginHeight=\"300\"", [] (const QUOXSettingsFile& s) { return s.pluginHeight == 300 && s.pluginWidth == 519; } },
        { "PluginHeight=\" 700px\"", [] (const QUOXSettingsFile& s) { return s.pluginHeight == 700; } },
        { "DisableOpenGLGFX=\"x\"", [] (const QUOXSettingsFile& s) { return ! s.disableOpenGLGFX; } },
        { "DisableOpenGLGFX=\"X\"", [] (const QUOXSettingsFile& s) { return s.disableOpenGLGFX; } },
        { "WavetableMode=\"5\"", [] (const QUOXSettingsFile& s) { return s.wavetableFrequencyMode == 0 && s.wavetableFrequencyModeRead; } },
        { "WavetableMode=\"2\"", [] (const QUOXSettingsFile& s) { return s.wavetableFrequencyMode == 2; } },
        { "MPEMode=\"-4\"", [] (const QUOXSettingsFile& s) { return s.mpeMode == 0; } },
        { "BendRange=\"1000\"", [] (const QUOXSettingsFile& s) { return s.pitchBendRange == 96 && s.pitchBendRangeRead; } },
        { "BendRange=\"nan\"", [] (const QUOXSettingsFile& s) { return s.pitchBendRange == 1; } },
        { "UIFontSize=\"9\"", [] (const QUOXSettingsFile& s) { return s.uiFontSize == 0 && s.uiFontSizeRead; } },
        { "WTEditorDrawMode=\"3\" WTEditorGridMode=\"9\" WTEditorBinMode=\"-2\" WTEditorBinEditMode=\"6\"",
          [] (const QUOXSettingsFile& s) { return s.wtEditorDrawMode == 2 && s.wtEditorGridMode == 6 && s.wtEditorBinMode == 0 && s.wtEditorBinEditMode == 5; } },
        // The sort settings reach the skin chosen by an earlier "Skin".
        { "Skin=\"2\" PresetBrowserSortColumn=\"3\" PresetBrowserSortForward=\"\"",
          [] (const QUOXSettingsFile& s) { return s.presetBrowserSortColumn[2] == 3 && ! s.presetBrowserSortForward[2] && s.presetBrowserSortColumn[3] == -1; } },
        { "TogglePerspectiveDisplay_Osc3=\"X\" Unknown=\"1\"", [] (const QUOXSettingsFile& s) { return s.togglePerspectiveDisplay[2] && ! s.togglePerspectiveDisplay[0]; } },
        { "PresetRootFolder=\"/a;b\"", [] (const QUOXSettingsFile& s) { return s.presetRootFolder == "/a;b" && s.wavRootFolder == "/keep"; } },
    };
    for (const auto& c : cases)
    {
        QUOXSettingsFile s;
        // Not in any of the documents, so it must still be there afterwards: an absent attribute
        // keeps the present value.
        s.wavRootFolder = "/keep";
        ASSERT_EQ (s.readFromText (settingsDocument (c.attributes), kParameterIDs), Status::ok) << c.attributes;
        EXPECT_TRUE (c.check (s)) << c.attributes;
    }
}

TEST (QUOXSettingsFile, ReadsTheControllerMapAndBanksAsTheyAreStored)
{
    // CC200 and CC-1 lie outside the MIDI controller range of 0 to 127, and the read must cope
    // with them. "---" and an unknown id both leave a controller unmapped. The bank element is
    // found although its name is all lower case.
    const auto more = juce::String ("  <MIDIMapping>\n    <ControllerCC CC5=\"m_fPortamento\" CC200=\"m_bLegato\" CC-1=\"m_bLegato\" CC6=\"---\"\n")
                      + "      CC7=\"no_such_parameter\" CC8=\"M_FPORTAMENTO\" myCC9=\"m_uPolyMode\" 10=\"m_bLegato\"/>\n"
                      + "    <programchangebankb " + [] {
                            juce::String attributes;
                            // 130 entries are two more than the 128 programs of a bank, so the
                            // last two must be dropped. Entry 1 is named "Other" to show that
                            // names do not matter.
                            for (int i = 0; i < 130; ++i)
                                attributes << (i == 1 ? "Other" : "Prog") << i << "=\"/p/" << i << ".qmp\" ";
                            return attributes;
                        }() + "/>\n  </MIDIMapping>\n";
    QUOXSettingsFile s;
    // Bank 0 is filled beforehand because the document has no element for it, unlike the
    // controller map, which is emptied even where the document says nothing.
    s.programChangeBanks[0] = { "/p/kept.qmp" };
    s.midiCCMapping[20] = { true, 3, "m_bLegato" };
    ASSERT_EQ (s.readFromText (settingsDocument ("", more), kParameterIDs), Status::ok);

    EXPECT_EQ (s.midiCCMapping[5].parameterIndex, 1);
    EXPECT_EQ (s.midiCCMapping[6].parameterIndex, -1);
    EXPECT_EQ (s.midiCCMapping[7].parameterIndex, -1);
    EXPECT_EQ (s.midiCCMapping[8].parameterIndex, -1); // ids are compared exactly
    EXPECT_EQ (s.midiCCMapping[9].parameterIndex, 2);  // the number after the last "CC"
    EXPECT_EQ (s.midiCCMapping[10].parameterIndex, 3); // a name without "CC" is the number itself
    EXPECT_EQ (s.midiCCMapping[20], MidiCCMapping {}); // a read starts from an empty map
    // The flag stays false after a read although the index is resolved, so parameterIndex is what
    // tells whether a controller is mapped.
    EXPECT_FALSE (s.midiCCMapping[5].isParameter);

    EXPECT_EQ (s.programChangeBanks[1].size(), 128);
    EXPECT_EQ (s.programChangeBanks[1][1], "/p/1.qmp"); // read by position, whatever the name
    EXPECT_EQ (s.programChangeBanks[1][127], "/p/127.qmp");
    EXPECT_FALSE (s.programChangeBankRead[0]);
    EXPECT_EQ (s.programChangeBanks[0].joinIntoString (","), "/p/kept.qmp"); // absent bank kept
    EXPECT_FALSE (s.presetDataRead);
}

TEST (QUOXSettingsFile, LineEndsAreNoWhiteSpaceAndLayoutDoesNotMatter)
{
    const auto written = makeNonDefaultSettings();
    const auto laidOut = written.createText (kParameterIDs);
    ASSERT_TRUE (laidOut.contains ("\n"));
    QUOXSettingsFile fromLaidOut, fromOneLine;
    ASSERT_EQ (fromLaidOut.readFromText (laidOut, kParameterIDs), Status::ok);
    // The writer uses "\n" alone, so removing it puts the document on one line. It still parses
    // only if no tag name is parted from its first attribute by a line end alone.
    ASSERT_EQ (fromOneLine.readFromText (laidOut.removeCharacters ("\n"), kParameterIDs), Status::ok);
    EXPECT_EQ (fromLaidOut.createText (kParameterIDs), fromOneLine.createText (kParameterIDs));

    // A line end is no white space: a tag name and an attribute on the next line run together and
    // the document no longer parses, while an attribute may follow a closing quote directly.
    QUOXSettingsFile joined;
    EXPECT_EQ (joined.readFromText ("<QUOXQuillmothSettingsV1.000><Settings\nSkin=\"1\"/></QUOXQuillmothSettingsV1.000>", kParameterIDs),
               Status::notParseable);
    // Still the default, so the failed read changed nothing and the same object can be used for
    // the next one.
    EXPECT_EQ (joined.skinIndex, 3);
    EXPECT_EQ (joined.readFromText ("<QUOXQuillmothSettingsV1.000><Settings Skin=\"1\"\r\nUIFontSize=\"1\"/></QUOXQuillmothSettingsV1.000>",
                                    kParameterIDs),
               Status::ok);
    EXPECT_EQ (joined.skinIndex, 1);
    EXPECT_EQ (joined.uiFontSize, 1);
}

TEST (QUOXSettingsFile, PresetDataEntriesReadTheirFirstTwoAttributesOnly)
{
    // Within the first two attributes the names decide, so the swapped order of b works. c has no
    // group and gets 0. In d the path comes third and is not seen. "4 stars" reads as 4, and the
    // entry elements may have any name.
    const juce::String more = "  <PresetData>\n    <favorites>\n      <Any PresetID=\"/p/a.qmp\" Favorite=\"3\"/>\n"
                              "      <Any Favorite=\"2\" PresetID=\"/p/b.qmp\"/>\n      <Any PresetID=\"/p/c.qmp\"/>\n"
                              "      <Any X=\"1\" Y=\"2\" PresetID=\"/p/d.qmp\"/>\n    </favorites>\n"
                              "    <Stars>\n      <S PresetID=\"/p/a.qmp\" Ranking=\"4 stars\"/>\n    </Stars>\n  </PresetData>\n";
    QUOXSettingsFile s;
    // An old favourite that must disappear: when the document has preset data, its list replaces
    // the present one instead of being added to it.
    s.favorites = { { "/p/old.qmp", 1 } };
    ASSERT_EQ (s.readFromText (settingsDocument ("", more), kParameterIDs), Status::ok);
    EXPECT_TRUE (s.presetDataRead);
    // The d entry is kept as an empty path with group 0; it is not skipped.
    const std::vector<std::pair<juce::String, int>> favorites { { "/p/a.qmp", 3 }, { "/p/b.qmp", 2 }, { "/p/c.qmp", 0 }, { "", 0 } };
    EXPECT_EQ (s.favorites, favorites);
    const std::vector<std::pair<juce::String, int>> stars { { "/p/a.qmp", 4 } };
    EXPECT_EQ (s.stars, stars);
}

TEST (QUOXSettingsFile, LeadingIntegers)
{
    struct Case
    {
        const char* text;
        int value;
    };
    // Reading skips leading spaces, takes a sign and stops at the first character that is no
    // digit, so "1e5" gives 1. Too large values stop at the limits of int. The lowest is written
    // as -2147483647 - 1 because 2147483648 itself does not fit an int.
    const Case cases[] = { { "42", 42 },   { "  -7x", -7 }, { "+3", 3 },           { "", 0 },
                           { "abc", 0 },   { "1e5", 1 },    { "99999999999", 2147483647 },
                           { "-99999999999", -2147483647 - 1 }, { "\xd9\xa3", 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (QUOXSettingsFile::readLeadingInt (juce::String::fromUTF8 (c.text)), c.value) << c.text;
}

// Constructing the processor must set aside whatever stands at the settings path, write defaults
// there and leave earlier copies alone.
TEST (QUOXSettingsFile, AtStartAnUnusableFileIsKeptBesideTheNewDefaults)
{
    using QUOXSpecialEntries::Kind;
    struct Case
    {
        const char* what;
        // make puts the unusable thing at the settings path before the start; isKept then judges
        // the copy found afterwards.
        std::function<bool (const juce::File&)> make;
        std::function<bool (const juce::File&)> isKept;
    };
    // The returned function holds only the pointer, so the text must outlive it, as the string
    // literals passed here do.
    const auto hasText = [] (const char* text) {
        return [text] (const juce::File& kept) { return kept.existsAsFile() && kept.loadFileAsString() == text; };
    };
    const auto withText = [] (const char* text) { return [text] (const juce::File& f) { return f.replaceWithText (text); }; };
    const auto oversized = (off_t) QUOXSettingsFile::kMaxFileBytes + 1;
    // A pipe has no content to compare, so its copy is recognised by its type: it exists and is
    // neither a regular file nor a folder.
    const Case cases[] = {
        { "cut off", withText ("<QUOXQuillmothSettingsV1.000><Settings Skin=\"1\"/><Pres"),
          hasText ("<QUOXQuillmothSettingsV1.000><Settings Skin=\"1\"/><Pres") },
        { "foreign root", withText ("<Other><Settings Skin=\"1\"/></Other>"), hasText ("<Other><Settings Skin=\"1\"/></Other>") },
        { "too large to read",
          [oversized] (const juce::File& f) { return f.create() && ::truncate (f.getFullPathName().toRawUTF8(), oversized) == 0; },
          [oversized] (const juce::File& kept) { return kept.getSize() == (juce::int64) oversized; } },
        { "a pipe", [] (const juce::File& f) { return QUOXSpecialEntries::make (Kind::pipe, f); },
          [] (const juce::File& kept) { return kept.exists() && ! QUOXRegularFileInputStream::isRegularFile (kept) && ! kept.isDirectory(); } },
        { "a folder", [] (const juce::File& f) { return f.createDirectory() && f.getChildFile ("inside").replaceWithText ("kept"); },
          [] (const juce::File& kept) { return kept.getChildFile ("inside").loadFileAsString() == "kept"; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Has to exist before the processor, which looks for its settings while it is being
        // constructed.
        QUOXScopedDataFolder dataFolder;
        const auto file = QUOXSettingsFile::getSettingsFile (dataFolder.get());
        // A copy kept by an earlier start is never overwritten.
        const auto earlier = dataFolder.get().getChildFile ("QUOXquillmothSettings-unreadable.xml");
        // Takes the first name a copy would get, so the new copy is forced to find another one.
        ASSERT_TRUE (earlier.replaceWithText ("kept last time"));
        ASSERT_TRUE (c.make (file));
        // Must be running before the processor is made, because a start that waited on the pipe
        // would never reach the checks.
        const QUOXSpecialEntries::PipeWatchdog watchdog ({ file });

        auto processor = std::make_unique<QUOXAudioProcessor>();
        EXPECT_FALSE (watchdog.hadToFreeAReader()) << "the start waited on a pipe";
        EXPECT_EQ (processor->pluginHeight, 820);
        EXPECT_EQ (processor->presetRootFolder, dataFolder.get().getChildFile ("Presets").getFullPathName());

        QUOXSettingsFile stored;
        // Uses the ids of the real processor, as the stored file was written by it and not with
        // the short list above.
        EXPECT_EQ (stored.read (file, QUOXMidiCCMap::getParameterIDs (*processor)), Status::ok) << "the defaults are written";
        EXPECT_EQ (earlier.loadFileAsString(), "kept last time");
        int kept = 0;
        // Folders are searched too, since the folder case is kept as a folder.
        for (const auto& entry : dataFolder.get().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            if (entry != earlier && entry.getFileName().contains ("unreadable"))
                kept += c.isKept (entry) ? 1 : 100;
        // A whole copy adds 1 and a damaged one 100, so 1 is reached only by exactly one whole
        // copy: none gives 0, two give 2, and a whole one beside a damaged one gives 101.
        EXPECT_EQ (kept, 1) << "one copy of what was there, whole";
        processor.reset();
    }
}
