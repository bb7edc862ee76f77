#include "gui/lookandfeel/QUOXSharedDefaultLookAndFeel.h"

#include "gui/lookandfeel/QUOXSkinConstruction.h"

#include <memory>
#include <mutex>

namespace
{
    std::mutex sharedMutex;
    int sharedHolders = 0;
    std::unique_ptr<QUOXFontLookAndFeel> sharedDefault;
}

QUOXSharedDefaultLookAndFeel::QUOXSharedDefaultLookAndFeel()
{
    const std::lock_guard<std::mutex> lock (sharedMutex);
    if (sharedHolders++ == 0)
    {
        {
            const std::lock_guard<std::mutex> building (QUOXSkinConstruction::constructionLock());
            sharedDefault = std::make_unique<QUOXFontLookAndFeel>();
        }
        juce::LookAndFeel::setDefaultLookAndFeel (sharedDefault.get());
        // Fonts resolved before through the framework's own default are looked up again.
        juce::Typeface::clearTypefaceCache();
    }
}

QUOXSharedDefaultLookAndFeel::~QUOXSharedDefaultLookAndFeel()
{
    const std::lock_guard<std::mutex> lock (sharedMutex);
    if (--sharedHolders == 0)
    {
        // Only ours is taken away: something else of the process may have installed its own since.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == sharedDefault.get())
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        // Fonts cached by the framework were resolved through the default; they are looked up again.
        juce::Typeface::clearTypefaceCache();
        sharedDefault.reset();
    }
}

QUOXFontLookAndFeel* QUOXSharedDefaultLookAndFeel::getShared()
{
    const std::lock_guard<std::mutex> lock (sharedMutex);
    return sharedDefault.get();
}

int QUOXSharedDefaultLookAndFeel::getNumHolders()
{
    const std::lock_guard<std::mutex> lock (sharedMutex);
    return sharedHolders;
}
