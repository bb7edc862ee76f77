#pragma once

#include "processor/QUOXDataFolder.h"

#include "QUOXTestFolder.h"

// A temporary folder that serves as the data folder while the object lives, so that a processor
// made by a test keeps its settings and reports there and never in the user's real data folder.
class QUOXScopedDataFolder
{
public:
    QUOXScopedDataFolder() { QUOXDataFolder::setOverride (folder.get()); }
    ~QUOXScopedDataFolder() { QUOXDataFolder::clearOverride(); }

    const juce::File& get() const { return folder.get(); }

private:
    QUOXTestFolder folder;

    JUCE_DECLARE_NON_COPYABLE (QUOXScopedDataFolder)
};
