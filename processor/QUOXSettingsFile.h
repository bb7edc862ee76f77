#pragma once

#include "processor/MidiCCMapping.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// The user settings file "QUOXquillmothSettings.xml" as plain values, with its reader and writer.
// The processor copies its fields in before a write and takes them over after a successful read;
// the preset index does the same with favourites, stars and program-change banks.
//
// A read is all or nothing: the values change only when the file was parsed and carries the right
// root element, so a missing, unreadable or foreign file never empties the controller map or any
// other setting. Nothing the user had is ever destroyed by a write: a file in the settings file's
// place that is no usable settings file (unparseable, foreign, too large, not a regular file) is
// set aside under another name first, never over an earlier copy, and the new file replaces the
// old one only once it is complete.
//
// The processor's part, for reference:
//   construction: status = read (file, ids); ok: take the values over; otherwise: defaults, and
//     error state errorStateFor (status) when it is not 0; an existing file is set aside and the
//     defaults are written in its place (nothing is written when it cannot be set aside).
//   writeSettingsToFile: copy the fields in, write them merged into the file as it stands through
//     QUOXSettingsSync (other instances share the file); false: error state 12.
class QUOXSettingsFile
{
public:
    static constexpr const char* kFileName = "QUOXquillmothSettings.xml";
    static constexpr const char* kRootName = "QUOXQuillmothSettingsV1.000";
    static constexpr int kNumSkins = 4;
    static constexpr int kNumBanks = 4;
    static constexpr int kMaxBankEntries = 128;
    static constexpr int kNumControllers = 128;
    // A settings file holds a few kilobytes plus about 60 bytes per favourite or star, so a large
    // library's file runs to tens of megabytes (220 000 favourites are 13 MB) and must still load.
    // Only a file far beyond that (a stray disk image, a hostile file) is refused before it is read
    // into memory; the processor then keeps it aside like any other unreadable file.
    static constexpr int64_t kMaxFileBytes = (int64_t) 256 * 1024 * 1024;
    static constexpr int kMaxDepth = 16;
    // The editor's own size limits; a stored height above them is brought inside, one below them
    // gives the design size.
    static constexpr int kMinPluginHeight = 300;
    static constexpr int kMaxPluginHeight = 2000;
    static constexpr int kDefaultWidth = 1420;
    static constexpr int kDefaultHeight = 820;
    static constexpr double kSizeRatio = 1.7317073170731707;

    enum class ReadStatus
    {
        ok,            // read and taken over
        noFile,        // there is no settings file
        unreadable,    // it exists but cannot be opened, is a folder or is too large
        notParseable,  // its text is no acceptable XML document
        foreignRoot    // a document with another root element
    };

    // Settings of the processor (and of the engine and the skins) that the file carries.
    juce::String presetRootFolder, wavetableRootFolder, wavRootFolder;
    int pluginWidth = kDefaultWidth;
    int pluginHeight = kDefaultHeight;
    int skinIndex = 3;
    int uiFontSize = 0;
    int wavetableFrequencyMode = 0;
    bool disableOpenGLGFX = false;
    int mpeMode = 0;
    int pitchBendRange = 1;
    // Per skin; the file stores those of the current skin.
    std::array<int, kNumSkins> presetBrowserSortColumn { { -1, -1, -1, -1 } };
    std::array<bool, kNumSkins> presetBrowserSortForward { { true, true, true, true } };
    std::array<bool, 4> togglePerspectiveDisplay {};
    int wtEditorDrawMode = 0;
    int wtEditorGridMode = 0;
    int wtEditorBinMode = 0;
    int wtEditorBinEditMode = 0;

    // Favourites (preset id, group) and stars (preset id, ranking) in file order; the writer skips
    // rankings of 0 or less.
    std::vector<std::pair<juce::String, int>> favorites;
    std::vector<std::pair<juce::String, int>> stars;
    std::array<juce::StringArray, kNumBanks> programChangeBanks;
    std::array<MidiCCMapping, kNumControllers> midiCCMapping {};
    // The text each controller had in the file last read ("---" when unmapped or absent), also for
    // one that names nothing this build maps, so that a merge can keep it as it stands.
    std::array<juce::String, kNumControllers> controllerTexts;

    // What the last successful read met, for the effects that only a present key has.
    bool presetDataRead = false;
    std::array<bool, kNumBanks> programChangeBankRead {};
    bool uiFontSizeRead = false;
    bool wavetableFrequencyModeRead = false;
    bool pitchBendRangeRead = false;

    static juce::File getSettingsFile (const juce::File& dataFolder);

    // The text the file stores for one controller's entry: "---", a parameter id or a component id.
    static juce::String controllerText (const MidiCCMapping& entry, const juce::StringArray& parameterIDs);
    static constexpr const char* kUnmappedText = "---";

    // The defaults of a first run: the three folders below the data folder and the design size.
    void setDefaultFoldersAndSize (const juce::File& dataFolder);

    ReadStatus read (const juce::File& file, const juce::StringArray& parameterIDs, juce::String* reason = nullptr);
    // The same on text already read from the file (line ends are dropped as the file reader does).
    ReadStatus readFromText (const juce::String& text, const juce::StringArray& parameterIDs, juce::String* reason = nullptr);

    std::unique_ptr<juce::XmlElement> createXml (const juce::StringArray& parameterIDs) const;
    juce::String createText (const juce::StringArray& parameterIDs) const;
    // Replaces the file only once the new one is complete; the old file survives any failure. A file
    // in its place that is no usable settings file is set aside first; when that fails nothing is
    // written.
    bool write (const juce::File& file, const juce::StringArray& parameterIDs, juce::String& errorText) const;

    // The processor's error state for a failed read: 13 for a file that does not parse, else 0.
    static int errorStateFor (ReadStatus status) noexcept { return status == ReadStatus::notParseable ? 13 : 0; }
    // Whether the defaults may take the file's place with nothing to set aside: only when there was
    // no file.
    static bool writeDefaultsAfter (ReadStatus status) noexcept { return status == ReadStatus::noFile; }
    // The processor's error state for a failed write.
    static constexpr int kWriteErrorState = 12;

    // Renames an unusable settings file aside ("QUOXquillmothSettings-unreadable.xml", numbered when
    // taken) so that a new one can be written without destroying it. The new name, or an empty File
    // when the rename failed; then nothing may be written in the file's place.
    static juce::File setAside (const juce::File& file);

    // A stored editor height as the editor opens it: the design height for one below the smallest
    // window (0, negative, unreadable), at most the largest window otherwise.
    static int storedHeightOrDefault (int height) noexcept;

    // The leading decimal integer of a text, 0 when there is none; saturates instead of overflowing.
    static int readLeadingInt (const juce::String& text);
};
