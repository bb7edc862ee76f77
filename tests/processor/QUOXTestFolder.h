#pragma once

#include <juce_core/juce_core.h>

// A fresh folder below the system's temporary folder for one test, removed with everything in it
// when the test ends. Tests use it as their data folder so that nothing reaches the real one.
class QUOXTestFolder
{
public:
    QUOXTestFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("quillmoth2-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~QUOXTestFolder() { folder.deleteRecursively(); }

    const juce::File& get() const { return folder; }
    juce::File child (const juce::String& path) const { return folder.getChildFile (path); }

    // Every name in the folder, so that tests can see stray temporary files.
    juce::StringArray listNames() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (QUOXTestFolder)
};
