#pragma once

#include <juce_events/juce_events.h>

// Which thread may touch the editor's objects (components, the processor's slider list, the frame
// clock, the skins' default look-and-feel) right now.
//
// Inside a VST3 host on Linux the module's message thread is not one fixed thread. The framework's
// wrapper runs a thread of its own as the message thread until a host attaches an editor view to
// a frame that lends it a run loop; from then on the host's UI thread is the message thread, and
// the wrapper's own thread takes over again once the last view is gone. The wrapper builds the
// editor (when the host asks for the view, before it is attached), deletes it, and deletes the
// processor on the host's thread while holding the message manager's lock, which parks the message
// thread for as long as it is held. So these objects belong to whichever thread owns the message
// manager at the moment: the message thread, or the thread that holds its lock. Any other thread
// hands its work over to that one.
struct QUOXMessageThread
{
    static bool ownsEditorObjects() noexcept { return juce::MessageManager::existsAndIsLockedByCurrentThread(); }
};

#define QUOX_ASSERT_OWNS_EDITOR_OBJECTS jassert (QUOXMessageThread::ownsEditorObjects());
