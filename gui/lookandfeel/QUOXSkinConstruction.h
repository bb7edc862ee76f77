#pragma once

#include "gui/lookandfeel/QUOXLookAndFeel.h"

#include <memory>
#include <mutex>

// Builds the skins of the processor: the theme object of an index with its fonts, font scale and
// the framework colours its standard widgets and the level meter read.
namespace QUOXSkinConstruction
{
    constexpr int kNumSkins = 4;

    // 0 "Classic", 1 "IceCubes", 2 "BloodTech", 3 "Dark"; other indexes are limited to these.
    std::unique_ptr<QUOXLookAndFeel> createSkin (int index);
    // The name of a skin on the settings page.
    juce::String getSkinName (int index);

    // Held while any look-and-feel of the module is built. Hosts build instances on threads of
    // their own, several at once, and the framework's LookAndFeel constructor writes a
    // process-wide font hook each time: one at a time, those writes never overlap.
    std::mutex& constructionLock();
}
