#pragma once

#include "processor/QUOXPresetElement.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The patch document (".qmp" files and the host state): names, accepted versions, the value texts
// of the parameters, the header attributes and the sample words. Pure functions; the processor
// builds and applies documents with them.
class QUOXPatchFormat
{
public:
    static constexpr const char* kRootType = "QUOXquillmoth2";
    static constexpr const char* kVersionV200 = "QUOXQuillmothParamsV2.00000";
    static constexpr const char* kVersionV210 = "QUOXQuillmothParamsV2.10000";
    static constexpr const char* kVersionV220 = "QUOXQuillmothParamsV2.20000";
    static constexpr const char* kVersionAttribute = "PatchVersion";
    static constexpr const char* kChunkData = "chunkData";
    static constexpr const char* kParamType = "PARAM";
    static constexpr int kNumWaveTableBanks = 4;
    // Patch documents are a few levels deep; anything deeper is refused before the (recursive)
    // parser sees it.
    static constexpr int kMaxNestingDepth = 32;
    // Far beyond four full wavetables and a ten-minute stereo sample.
    static constexpr juce::int64 kMaxDocumentBytes = (juce::int64) 1 << 30;

    static bool isAcceptedVersion (const juce::String& version);
    // Versions whose modulation amounts follow the old skew rule.
    static bool isLegacyVersion (const juce::String& version);

    // The framework's default text of a double: six significant digits, %g style, "." always.
    static juce::String formatDouble (double value);

    // A parameter's value as a patch writes it: the plain value (six digits) for ids beginning
    // "m_f", the parameter's own text of its value otherwise.
    static juce::String parameterText (const juce::RangedAudioParameter& parameter);

    // Turns every PARAM "text" into a "value" of plain-value text; PARAM elements with an id that
    // names no parameter are removed.
    static void convertParamsToValues (juce::ValueTree& root, juce::AudioProcessorValueTreeState& state);
    // Makes every PARAM "value" a finite plain value inside its parameter's range, so that no
    // outside text (words, "nan", "inf", far out of range) can reach a parameter; a value that is
    // no number is removed (the parameter takes its default).
    static void sanitiseParamValues (juce::ValueTree& root, juce::AudioProcessorValueTreeState& state);
    // Sets every parameter from its PARAM "value" and writes back the value the parameter then
    // holds, so that the parameter state, given this tree, finds nothing to write back. Told to
    // its listeners and the host at once, or (`tellListeners` false) only to the parameter state's
    // own listeners, for the caller to tell the rest later.
    static void applyParamValues (juce::ValueTree& root, juce::AudioProcessorValueTreeState& state, bool tellListeners = true);
    // Writes into every PARAM "value" the plain value its parameter holds now (no parameter changes).
    static void takeCurrentParamValues (juce::ValueTree& root, juce::AudioProcessorValueTreeState& state);

    // The twelve header attributes, "PatchVersion" first (places already held are kept).
    static void writeHeader (juce::ValueTree& root, const QUOXPresetElement& preset);
    // Header attributes into a preset element (version not included).
    static void readHeader (const juce::ValueTree& root, QUOXPresetElement& out);
    static void readHeader (const juce::XmlElement& root, QUOXPresetElement& out);

    // Sample words: the float bits as 8 lowercase hex digits each.
    static juce::String encodeSampleWords (const float* samples, int numSamples);
    // Fills numSamples floats from groups of 8 characters; characters that are not hex digits are
    // skipped within their group; missing groups give 0.
    static void decodeSampleWords (const juce::String& text, float* samples, int numSamples);

    // Parses outside XML text: refused (null, with the reason) when it has a document type
    // definition, is malformed or nests deeper than kMaxNestingDepth. headerOnly parses only the outer element.
    static std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text, bool headerOnly, juce::String& reason);
    // The document as a value tree: elements and their attributes; text between elements, which
    // patches never hold, is left out.
    static juce::ValueTree toValueTree (const juce::XmlElement& root);

    // The whole document as a file writes it: declaration with "UTF-8", lines wrapped at 60.
    static juce::String documentText (const juce::XmlElement& root);
};
