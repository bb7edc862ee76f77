#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The metadata of one preset: the Init preset or one patch file of the preset folder. A plain
// value; the preset index owns its elements and everyone else works on copies.
class QUOXPresetElement
{
public:
    static constexpr int kDefaultMPEBendRange = 64;

    QUOXPresetElement() { reset(); }
    QUOXPresetElement (const QUOXPresetElement&) = default;
    QUOXPresetElement& operator= (const QUOXPresetElement&) = default;
    ~QUOXPresetElement() = default;

    void reset();

    // The Init element that heads every preset list.
    static QUOXPresetElement makeInit();

    int number = 0;
    int fileIndex = 0;
    bool isInit = false;
    juce::String presetID;
    juce::String internalID;
    juce::String name;
    juce::String date;
    juce::String category;
    juce::String tags;
    juce::String author;
    juce::String folder;
    juce::String fileName;
    juce::String version;
    juce::String comments;
    bool mpePreset = false;
    int mpeBendRange = kDefaultMPEBendRange;
    std::array<juce::String, 4> customModulatorText;
    int ranking = 0;

private:
    JUCE_LEAK_DETECTOR (QUOXPresetElement)
};
