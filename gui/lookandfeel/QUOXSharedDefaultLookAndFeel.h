#pragma once

#include "gui/lookandfeel/QUOXFontLookAndFeel.h"

// One font-only default look-and-feel for the whole module, shared by all processors: each
// processor holds one of these; the first installs the default, the last removes it. A processor's
// skin is never made the process-wide default, since it dies with its processor. Built and deleted
// on any thread: the framework's desktop is told of the change on the message thread (at once
// there, or by a thread holding its lock; otherwise posted there).
class QUOXSharedDefaultLookAndFeel
{
public:
    QUOXSharedDefaultLookAndFeel();
    ~QUOXSharedDefaultLookAndFeel();

    // The module's default while any holder exists, else null.
    static QUOXFontLookAndFeel* getShared();
    static int getNumHolders();

private:
    JUCE_DECLARE_NON_COPYABLE (QUOXSharedDefaultLookAndFeel)
};
