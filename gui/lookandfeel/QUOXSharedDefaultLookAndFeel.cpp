#include "gui/lookandfeel/QUOXSharedDefaultLookAndFeel.h"

#include "gui/lookandfeel/QUOXSkinConstruction.h"
#include "processor/QUOXMessageThread.h"

#include <memory>
#include <mutex>

namespace
{
    std::mutex sharedMutex;
    int sharedHolders = 0;
    std::unique_ptr<QUOXFontLookAndFeel> sharedDefault;

    // Makes the desktop's default follow the holders: ours while any exists, taken away (if it is
    // still ours) once the last has gone. The desktop belongs to the message thread.
    void followHolders()
    {
        const std::lock_guard<std::mutex> lock (sharedMutex);
        if (sharedHolders > 0 && sharedDefault != nullptr)
        {
            if (&juce::LookAndFeel::getDefaultLookAndFeel() == sharedDefault.get())
                return;
            juce::LookAndFeel::setDefaultLookAndFeel (sharedDefault.get());
            // Fonts resolved before through the framework's own default are looked up again.
            juce::Typeface::clearTypefaceCache();
        }
        else if (sharedHolders == 0 && sharedDefault != nullptr)
        {
            // Only ours is taken away: something else of the process may have installed its own since.
            if (&juce::LookAndFeel::getDefaultLookAndFeel() == sharedDefault.get())
                juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            // Fonts cached by the framework were resolved through the default; they are looked up again.
            juce::Typeface::clearTypefaceCache();
            sharedDefault.reset();
        }
    }

    // A VST3 host builds and destroys the processor on a thread of its own, which on Linux is not
    // the module's message thread while no editor is attached, and may not hold the message
    // manager's lock: the change then goes to the message thread, behind whatever the host's
    // thread posts next (the framework's wrapper asks for that lock before it builds an editor, so
    // an editor never misses the default). The host's thread never waits for the message thread,
    // which may itself be waiting for it.
    void followHoldersOnMessageThread()
    {
        if (QUOXMessageThread::ownsEditorObjects() || juce::MessageManager::getInstanceWithoutCreating() == nullptr
            || ! juce::MessageManager::callAsync ([] { followHolders(); }))
            followHolders();
    }

    // A last holder's removal posted to a message loop that never runs again (the host, or a test,
    // shuts the framework down right after destroying the processors on their threads) would be
    // left to the statics' destructors, which run after the typeface cache the default releases
    // into has gone. The framework deletes this when it shuts down, on the message thread and
    // before the statics go, and the removal is carried out there.
    struct ShutdownFollower : juce::DeletedAtShutdown
    {
        ~ShutdownFollower() override;
    };
    ShutdownFollower* shutdownFollower = nullptr; // under sharedMutex

    ShutdownFollower::~ShutdownFollower()
    {
        {
            const std::lock_guard<std::mutex> lock (sharedMutex);
            if (shutdownFollower == this)
                shutdownFollower = nullptr;
        }
        followHolders();
    }
}

QUOXSharedDefaultLookAndFeel::QUOXSharedDefaultLookAndFeel()
{
    {
        const std::lock_guard<std::mutex> lock (sharedMutex);
        // A last holder's removal may still be on its way to the message thread: the default it
        // would take away is kept, and stays.
        if (sharedHolders++ == 0 && sharedDefault == nullptr)
        {
            const std::lock_guard<std::mutex> building (QUOXSkinConstruction::constructionLock());
            sharedDefault = std::make_unique<QUOXFontLookAndFeel>();
        }
        if (shutdownFollower == nullptr)
            shutdownFollower = new ShutdownFollower();
    }
    followHoldersOnMessageThread();
}

QUOXSharedDefaultLookAndFeel::~QUOXSharedDefaultLookAndFeel()
{
    {
        const std::lock_guard<std::mutex> lock (sharedMutex);
        --sharedHolders;
    }
    followHoldersOnMessageThread();
}

QUOXFontLookAndFeel* QUOXSharedDefaultLookAndFeel::getShared()
{
    const std::lock_guard<std::mutex> lock (sharedMutex);
    return sharedHolders > 0 ? sharedDefault.get() : nullptr;
}

int QUOXSharedDefaultLookAndFeel::getNumHolders()
{
    const std::lock_guard<std::mutex> lock (sharedMutex);
    return sharedHolders;
}
