#pragma once

#include "QUOXPatchTestSupport.h"
#include "QUOXTestFolder.h"

namespace QUOXPatchTestSupport
{
// A preset folder with three patches saved by the processor itself ("Alpha", "Beta", "Gamma", their
// master volumes at 0.2, 0.4 and 0.6 of the range), and the index rebuilt on it: programs 1 to 3.
inline void makePresetFolder (QUOXAudioProcessor& processor, const QUOXTestFolder& folder)
{
    const char* names[] = { "Alpha", "Beta", "Gamma" };
    folder.child ("presets").createDirectory();
    QUOXAudioProcessor writer;
    for (int i = 0; i < 3; ++i)
    {
        writer.editCurrentPreset ([name = names[i]] (QUOXPresetElement& preset) {
            preset.name = name;
            preset.category = "PD";
        });
        writer.parameterState.getParameter ("m_fMasterVolumedB")->setValueNotifyingHost (0.2f * (float) (i + 1));
        ASSERT_TRUE (writer.savePatchXMLFile (folder.child ("presets/" + juce::String (i) + names[i] + ".qmp")));
    }
    processor.presetRootFolder = folder.child ("presets").getFullPathName();
    // The folder is a setting: every later scan reads it back from the settings file.
    ASSERT_TRUE (processor.writeSettingsToFile());
    processor.rescanPresets();
}
} // namespace QUOXPatchTestSupport
