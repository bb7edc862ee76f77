#pragma once

#include "gui/lookandfeel/QUOXFontLookAndFeel.h"

// One font-only default look-and-feel for the whole module, shared by all processors: each
// processor holds one of these; the first installs the default, the last removes it. A processor's
// skin is never made the process-wide default, since it dies with its processor. Message thread
// (the framework's desktop is told of the change).
class QUOXSharedDefaultLookAndFeel
{
public:
    QUOXSharedDefaultLookAndFeel();
    ~QUOXSharedDefaultLookAndFeel();

    // The installed default while any holder exists, else null.
    static QUOXFontLookAndFeel* getShared();
    static int getNumHolders();

private:
    JUCE_DECLARE_NON_COPYABLE (QUOXSharedDefaultLookAndFeel)
};
