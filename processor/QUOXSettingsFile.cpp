/*
 * Loads, holds and stores the plug-in's settings, favourites, stars and MIDI mapping as one XML
 * file. Reading goes from the file to text to a parsed tree and fills a copy of the object, which
 * replaces the object only when the whole text was accepted. Attribute values are brought into
 * range on the way in, since several serve as array indices. Writing builds the tree from the
 * current fields, sets aside a file that cannot be read as settings, and hands the text to the
 * safe writer.
 */
#include "processor/QUOXSettingsFile.h"

#include "processor/QUOXDataFolder.h"
#include "processor/QUOXRegularFileInputStream.h"
#include "processor/QUOXSafeFileWriter.h"
#include "processor/QUOXXmlGuard.h"

#include <iostream>
#include <limits>

namespace
{
// The position in this table is the bank index for both reading and writing, so reordering it
// would swap the banks of stored files.
const char* const kBankNames[QUOXSettingsFile::kNumBanks] = { "ProgramChangeBankA", "ProgramChangeBankB", "ProgramChangeBankC",
                                                              "ProgramChangeBankD" };
const char* const kPerspectiveKeys[4] = { "TogglePerspectiveDisplay_Osc1", "TogglePerspectiveDisplay_Osc2",
                                          "TogglePerspectiveDisplay_Osc3", "TogglePerspectiveDisplay_Osc4" };

juce::String flag (bool value)
{
    return value ? "X" : "";
}

bool isFlagSet (const juce::String& value)
{
    // Only a capital X counts as set; an empty value, "x", "1" or "true" clears the flag.
    return value == "X";
}

// A choice outside its list falls back to its default rather than reaching code that indexes by it.
int choiceOrDefault (int value, int lastChoice, int defaultValue)
{
    // With a last choice of 2, a stored 3 becomes the default 0, where clamping would have picked
    // 2.
    return (value >= 0 && value <= lastChoice) ? value : defaultValue;
}

// Applies one attribute at a time, in file order, and ignores names it does not know. The two
// PresetBrowserSort values go into the slot of the skin known at that moment, so "Skin" has to
// come before them in the file; createXml() writes it in that order. The caller must have brought
// skinIndex into range beforehand, because a file without "Skin" uses it as it stands.
void applySetting (QUOXSettingsFile& s, const juce::String& name, const juce::String& value)
{
    const auto is = [&name] (const char* key) { return name.equalsIgnoreCase (key); };
    const auto number = [&value] { return QUOXSettingsFile::readLeadingInt (value); };

    if (is ("PresetRootFolder"))
        s.presetRootFolder = value;
    else if (is ("WavetableRootFolder"))
        s.wavetableRootFolder = value;
    else if (is ("WavRootFolder"))
        s.wavRootFolder = value;
    else if (is ("PluginWidth"))
        s.pluginWidth = number();
    else if (is ("PluginHeight"))
        s.pluginHeight = number();
    else if (is ("Skin"))
        s.skinIndex = juce::jlimit (0, QUOXSettingsFile::kNumSkins - 1, number());
    else if (is ("UIFontSize"))
    {
        s.uiFontSize = choiceOrDefault (number(), 2, 0);
        s.uiFontSizeRead = true;
    }
    else if (is ("WavetableMode"))
    {
        // Any mode but Sharp, Soft and Dull would silence every wavetable.
        s.wavetableFrequencyMode = choiceOrDefault (number(), 2, 0);
        s.wavetableFrequencyModeRead = true;
    }
    else if (is ("DisableOpenGLGFX"))
        s.disableOpenGLGFX = isFlagSet (value);
    else if (is ("MPEMode"))
        s.mpeMode = choiceOrDefault (number(), 2, 0);
    else if (is ("BendRange"))
    {
        // The keyboard's bend-range box offers 1 to 96 semitones.
        s.pitchBendRange = juce::jlimit (1, 96, number());
        s.pitchBendRangeRead = true;
    }
    else if (is ("PresetBrowserSortColumn"))
        s.presetBrowserSortColumn[(size_t) s.skinIndex] = number();
    else if (is ("PresetBrowserSortForward"))
        s.presetBrowserSortForward[(size_t) s.skinIndex] = isFlagSet (value);
    else if (is (kPerspectiveKeys[0]))
        s.togglePerspectiveDisplay[0] = isFlagSet (value);
    else if (is (kPerspectiveKeys[1]))
        s.togglePerspectiveDisplay[1] = isFlagSet (value);
    else if (is (kPerspectiveKeys[2]))
        s.togglePerspectiveDisplay[2] = isFlagSet (value);
    else if (is (kPerspectiveKeys[3]))
        s.togglePerspectiveDisplay[3] = isFlagSet (value);
    else if (is ("WTEditorDrawMode"))
        s.wtEditorDrawMode = juce::jlimit (0, 2, number());
    else if (is ("WTEditorGridMode"))
        s.wtEditorGridMode = juce::jlimit (0, 6, number());
    else if (is ("WTEditorBinMode"))
        s.wtEditorBinMode = juce::jlimit (0, 1, number());
    else if (is ("WTEditorBinEditMode"))
        s.wtEditorBinEditMode = juce::jlimit (0, 5, number());
}

// Entries of a favourites or stars list: only the first two attributes of each child count.
void readPresetEntries (const juce::XmlElement& list, const char* valueName, std::vector<std::pair<juce::String, int>>& out)
{
    // Every child gives one entry, in file order and with duplicates kept. A missing PresetID
    // becomes an empty string and a missing value becomes 0.
    for (auto* entry : list.getChildIterator())
    {
        juce::String presetID, value;
        for (int a = 0; a < juce::jmin (2, entry->getNumAttributes()); ++a)
        {
            if (entry->getAttributeName (a) == "PresetID")
                presetID = entry->getAttributeValue (a);
            else if (entry->getAttributeName (a) == valueName)
                value = entry->getAttributeValue (a);
        }
        out.emplace_back (presetID, QUOXSettingsFile::readLeadingInt (value));
    }
}

// Fills two views of the controllers: controllerTexts takes the text of each valid entry, while
// midiCCMapping gets an index only if the text is a known parameter ID. A text that matches no
// parameter therefore survives in controllerTexts alone. Banks are taken from the sibling elements
// named in kBankNames.
void readMidiMapping (QUOXSettingsFile& s, const juce::XmlElement& mapping, const juce::StringArray& parameterIDs)
{
    for (auto* child : mapping.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("ControllerCC"))
        {
            for (int a = 0; a < child->getNumAttributes(); ++a)
            {
                const auto name = child->getAttributeName (a);
                const auto value = child->getAttributeValue (a);
                // The number after the last "CC" is the controller: "CC74" gives 74. It indexes
                // both arrays below, hence the range check that follows.
                const int controller = QUOXSettingsFile::readLeadingInt (name.fromLastOccurrenceOf ("CC", false, false));
                if (controller < 0 || controller >= QUOXSettingsFile::kNumControllers)
                    continue;
                const bool unmapped = value.isEmpty() || value.equalsIgnoreCase (QUOXSettingsFile::kUnmappedText);
                // Empty and unmapped entries get the same text, so later comparisons need to know
                // one form only.
                s.controllerTexts[(size_t) controller] = unmapped ? juce::String (QUOXSettingsFile::kUnmappedText) : value;
                // An empty value names no parameter, whatever a parameter without id would match.
                if (unmapped)
                    continue;
                const int index = parameterIDs.indexOf (value);
                if (index >= 0)
                    s.midiCCMapping[(size_t) controller].parameterIndex = index;
            }
            continue;
        }
        for (int b = 0; b < QUOXSettingsFile::kNumBanks; ++b)
        {
            if (! child->getTagName().equalsIgnoreCase (kBankNames[b]))
                continue;
            // Programs are numbered by the position of the attribute, not by its name: if "Prog0"
            // is missing, "Prog1" becomes entry 0. Entries beyond kMaxBankEntries are dropped.
            juce::StringArray bank;
            for (int a = 0; a < juce::jmin (QUOXSettingsFile::kMaxBankEntries, child->getNumAttributes()); ++a)
                bank.add (child->getAttributeValue (a));
            s.programChangeBanks[(size_t) b] = bank;
            // Set even for a bank without entries, which tells an empty bank from one the file
            // does not mention.
            s.programChangeBankRead[(size_t) b] = true;
        }
    }
}
} // namespace

juce::File QUOXSettingsFile::getSettingsFile (const juce::File& dataFolder)
{
    return dataFolder.getChildFile (kFileName);
}

// Inverse of the lookup in readMidiMapping(). The control target is tested first because it stands
// for a component and not for a position in parameterIDs. An index outside the list, such as one
// kept from a longer list, gives the unmapped text instead of reading past the end.
juce::String QUOXSettingsFile::controllerText (const MidiCCMapping& entry, const juce::StringArray& parameterIDs)
{
    if (entry.parameterIndex == MidiCCMapping::kControlTarget)
        return entry.componentID;
    if (entry.parameterIndex >= 0 && entry.parameterIndex < parameterIDs.size())
        return parameterIDs[entry.parameterIndex];
    return kUnmappedText;
}

// Touches only the three folders and the size. When called before read(), these values stay in
// force for whatever the file leaves out, as reading starts from the current fields.
void QUOXSettingsFile::setDefaultFoldersAndSize (const juce::File& dataFolder)
{
    presetRootFolder = QUOXDataFolder::defaultPresetFolder (dataFolder);
    wavetableRootFolder = QUOXDataFolder::defaultWavetableFolder (dataFolder);
    wavRootFolder = QUOXDataFolder::defaultWavFolder (dataFolder);
    pluginWidth = kDefaultWidth;
    pluginHeight = kDefaultHeight;
}

QUOXSettingsFile::ReadStatus QUOXSettingsFile::read (const juce::File& file, const juce::StringArray& parameterIDs, juce::String* reason)
{
    juce::String why;
    // All outcomes leave through this one lambda, so the reason is handed over in a single place.
    // On success readFromText() clears it.
    const auto result = [&] {
        if (! file.exists())
        {
            why = "no settings file";
            return ReadStatus::noFile;
        }
        if (file.isDirectory())
        {
            why = "the settings file is a folder";
            return ReadStatus::unreadable;
        }
        // A pipe or device in the file's place is unreadable, never waited on at start-up.
        QUOXRegularFileInputStream in (file);
        if (! in.openedOk())
        {
            why = in.getStatus().getErrorMessage();
            return ReadStatus::unreadable;
        }
        // Checked before the content is read, so an oversized file never gets into memory.
        if (in.getTotalLength() > kMaxFileBytes)
        {
            why = "the settings file is larger than " + juce::String (kMaxFileBytes) + " bytes";
            return ReadStatus::unreadable;
        }
        return readFromText (in.readEntireStreamAsString(), parameterIDs, &why);
    }();
    if (reason != nullptr)
        *reason = why;
    return result;
}

// Any status but ok leaves the object exactly as it was; the reason is then set if the caller
// asked for it.
QUOXSettingsFile::ReadStatus QUOXSettingsFile::readFromText (const juce::String& fileText, const juce::StringArray& parameterIDs, juce::String* reason)
{
    // The file is read as lines joined without separator: a line end is no white space here.
    const auto text = fileText.removeCharacters ("\r\n");
    juce::String why;
    auto root = QUOXXmlGuard::parse (text, kMaxDepth, why);
    if (root == nullptr)
    {
        if (reason != nullptr)
            *reason = why;
        return ReadStatus::notParseable;
    }
    if (root->getTagName() != kRootName)
    {
        if (reason != nullptr)
            *reason = "foreign root element " + root->getTagName();
        return ReadStatus::foreignRoot;
    }

    // The copy decides what an incomplete file means. Plain settings, favourites, stars and bank
    // contents keep their present values until the file names them. The MIDI mapping, the
    // controller texts and the "read" flags are reset, so they describe this file alone.
    QUOXSettingsFile next (*this);
    next.midiCCMapping = {};
    next.controllerTexts.fill (kUnmappedText);
    next.presetDataRead = false;
    next.programChangeBankRead = {};
    next.uiFontSizeRead = next.wavetableFrequencyModeRead = next.pitchBendRangeRead = false;
    // applySetting() indexes the sort arrays with this value, possibly before any "Skin" attribute
    // has replaced it.
    next.skinIndex = juce::jlimit (0, kNumSkins - 1, next.skinIndex);

    for (auto* child : root->getChildIterator())
    {
        const auto& name = child->getTagName();
        if (name.equalsIgnoreCase ("Settings"))
        {
            for (int a = 0; a < child->getNumAttributes(); ++a)
                applySetting (next, child->getAttributeName (a), child->getAttributeValue (a));
        }
        else if (name.equalsIgnoreCase ("PresetData"))
        {
            // An empty PresetData element thus means empty lists, while a missing one leaves the
            // lists alone and presetDataRead false.
            next.presetDataRead = true;
            next.favorites.clear();
            next.stars.clear();
            for (auto* list : child->getChildIterator())
            {
                if (list->getTagName().equalsIgnoreCase ("Favorites"))
                    readPresetEntries (*list, "Favorite", next.favorites);
                else if (list->getTagName().equalsIgnoreCase ("Stars"))
                    readPresetEntries (*list, "Ranking", next.stars);
            }
        }
        else if (name.equalsIgnoreCase ("MIDIMapping"))
        {
            readMidiMapping (next, *child, parameterIDs);
        }
    }

    // The width always follows the height through the fixed aspect ratio. A height the editor can
    // never have stored (0, negative, no number at all, below the smallest window) is broken
    // settings and opens the design size, not the smallest window.
    next.pluginHeight = storedHeightOrDefault (next.pluginHeight);
    // Overrides any "PluginWidth" from the file, so a hand-edited width has no effect. The cast
    // drops the fraction.
    next.pluginWidth = (int) ((double) next.pluginHeight * kSizeRatio);

    *this = std::move (next);
    if (reason != nullptr)
        reason->clear();
    return ReadStatus::ok;
}

// Builds the tree that readFromText() takes apart, so names and flag texts must match on both
// sides. The order of the Settings attributes matters as well: "Skin" stands before the sort
// values that depend on it.
std::unique_ptr<juce::XmlElement> QUOXSettingsFile::createXml (const juce::StringArray& parameterIDs) const
{
    auto root = std::make_unique<juce::XmlElement> (kRootName);
    // Clamped for use as an index. Only this skin's sort column and direction are written.
    const auto skin = (size_t) juce::jlimit (0, kNumSkins - 1, skinIndex);

    auto* settings = root->createNewChildElement ("Settings");
    settings->setAttribute ("PresetRootFolder", presetRootFolder);
    settings->setAttribute ("WavetableRootFolder", wavetableRootFolder);
    settings->setAttribute ("WavRootFolder", wavRootFolder);
    settings->setAttribute ("PluginWidth", pluginWidth);
    settings->setAttribute ("PluginHeight", pluginHeight);
    settings->setAttribute ("Skin", skinIndex);
    settings->setAttribute ("UIFontSize", uiFontSize);
    settings->setAttribute ("WavetableMode", wavetableFrequencyMode);
    settings->setAttribute ("DisableOpenGLGFX", flag (disableOpenGLGFX));
    settings->setAttribute ("MPEMode", mpeMode);
    settings->setAttribute ("BendRange", pitchBendRange);
    settings->setAttribute ("PresetBrowserSortColumn", presetBrowserSortColumn[skin]);
    settings->setAttribute ("PresetBrowserSortForward", flag (presetBrowserSortForward[skin]));
    for (size_t i = 0; i < 4; ++i)
        settings->setAttribute (kPerspectiveKeys[i], flag (togglePerspectiveDisplay[i]));
    settings->setAttribute ("WTEditorDrawMode", wtEditorDrawMode);
    settings->setAttribute ("WTEditorGridMode", wtEditorGridMode);
    settings->setAttribute ("WTEditorBinMode", wtEditorBinMode);
    settings->setAttribute ("WTEditorBinEditMode", wtEditorBinEditMode);

    // The entries go in last first, each at the front: appending walks the whole child list each
    // time, which made a large library's write take minutes.
    auto* presetData = root->createNewChildElement ("PresetData");
    if (! favorites.empty())
    {
        auto* list = presetData->createNewChildElement ("Favorites");
        for (auto it = favorites.rbegin(); it != favorites.rend(); ++it)
        {
            auto* entry = new juce::XmlElement ("Favorites");
            entry->setAttribute ("PresetID", it->first);
            entry->setAttribute ("Favorite", it->second);
            // The list takes ownership of the entry. Going backwards and prepending restores the
            // original order: a, b, c is inserted as c, b, a and ends up as a, b, c.
            list->prependChildElement (entry);
        }
    }
    if (! stars.empty())
    {
        auto* list = presetData->createNewChildElement ("Stars");
        for (auto it = stars.rbegin(); it != stars.rend(); ++it)
        {
            // A ranking of 0 or less means no star and is not stored; if all rankings are like
            // that, an empty Stars list remains. Favourites are written whatever their value.
            if (it->second <= 0)
                continue;
            auto* entry = new juce::XmlElement ("Stars");
            entry->setAttribute ("PresetID", it->first);
            entry->setAttribute ("Ranking", it->second);
            list->prependChildElement (entry);
        }
    }

    auto* mapping = root->createNewChildElement ("MIDIMapping");
    auto* controllers = mapping->createNewChildElement ("ControllerCC");
    for (int c = 0; c < kNumControllers; ++c)
        controllers->setAttribute ("CC" + juce::String (c), controllerText (midiCCMapping[(size_t) c], parameterIDs));
    for (int b = 0; b < kNumBanks; ++b)
    {
        // Created for an empty bank too, so reading it back marks the bank as read with no
        // entries.
        auto* bank = mapping->createNewChildElement (kBankNames[b]);
        const auto& entries = programChangeBanks[(size_t) b];
        for (int i = 0; i < entries.size(); ++i)
            bank->setAttribute ("Prog" + juce::String (i), entries[i]);
    }
    return root;
}

juce::String QUOXSettingsFile::createText (const juce::StringArray& parameterIDs) const
{
    juce::XmlElement::TextFormat format;
    // The wrapped lines do no harm on reading, where readFromText() joins them again before
    // parsing.
    format.lineWrapLength = 60;
    format.newLineChars = "\n";
    return createXml (parameterIDs)->toString (format);
}

// Returns false with errorText filled when the old file could not be moved out of the way or the
// new one could not be written. In the first case nothing has been replaced.
bool QUOXSettingsFile::write (const juce::File& file, const juce::StringArray& parameterIDs, juce::String& errorText) const
{
    // What stands in the file's place and cannot be read as settings (a hand edit gone wrong, a
    // newer version's file) is kept under another name rather than replaced.
    // A link is followed only to a regular file: a link to a pipe or a device (a settings file
    // linked to /dev/null) is itself what is set aside, never the thing it points at.
    const auto target = file.isSymbolicLink() && QUOXRegularFileInputStream::isRegularFile (file) ? file.getLinkedTarget() : file;
    // The second test lets in links whose target is missing or no regular file.
    if (target.existsAsFile() || target.isSymbolicLink())
    {
        QUOXSettingsFile probe;
        // The probe needs no parameter IDs: an ID it cannot match leaves a controller unmapped but
        // does not change the status.
        const auto status = probe.read (target, {});
        // The order of the tests matters, as setAside() moves the file: it may run only once the
        // status has shown the file to be unusable. With noFile, as for a link to nothing, there
        // is no content to keep.
        if (status != ReadStatus::ok && status != ReadStatus::noFile && setAside (target) == juce::File())
        {
            errorText = target.getFullPathName() + ": an unusable settings file could not be set aside";
            std::cerr << "open failure: " << errorText << std::endl;
            return false;
        }
    }
    return QUOXSafeFileWriter::writeText (file, createText (parameterIDs), errorText);
}

// Renames the file within its folder and returns the new place, or an empty File if there was
// nothing to move or the move failed. write() takes the empty File as a failure.
juce::File QUOXSettingsFile::setAside (const juce::File& file)
{
    if (! file.exists())
        return {};
    // An earlier set-aside file is never overwritten, because a number is added until the name is
    // free.
    const auto target = file.getSiblingFile (file.getFileNameWithoutExtension() + "-unreadable" + file.getFileExtension())
                            .getNonexistentSibling (true);
    return file.moveFileTo (target) ? target : juce::File();
}

// The two ends differ on purpose: too small a height gives the default, too large a one gives the
// maximum.
int QUOXSettingsFile::storedHeightOrDefault (int height) noexcept
{
    return height < kMinPluginHeight ? kDefaultHeight : juce::jmin (height, kMaxPluginHeight);
}

// Skips white space, takes one optional sign and then digits up to the first other character: "
// -12px" gives -12. Text without leading digits gives 0, so callers cannot tell it from a stored
// 0.
int QUOXSettingsFile::readLeadingInt (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }
    long long value = 0;
    // One more than the largest int, because the negative range reaches one further. Capping the
    // value after each digit also keeps the next multiplication by 10 well inside long long,
    // however many digits follow.
    constexpr long long limit = (long long) std::numeric_limits<int>::max() + 1;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 + (long long) (*p - '0');
        if (value > limit)
            value = limit;
    }
    // For "-2147483649" the value was capped at 2147483648, which gives the smallest int. The same
    // digits without the sign end at 2147483647 below.
    if (negative)
        return (int) juce::jmax (-limit, -value);
    return (int) juce::jmin ((long long) std::numeric_limits<int>::max(), value);
}
