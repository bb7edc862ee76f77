/*
 * Turns patch documents into parameter values, header fields and samples, and back. Incoming text
 * runs through parseDocument and toValueTree; convertParamsToValues makes plain values of
 * parameter texts, and sanitiseParamValues then removes or clamps what a parameter could not take.
 * applyParamValues converts what it finds without checking it, so the sanitising has to come
 * first. In the other direction parameterText, writeHeader, encodeSampleWords and documentText
 * produce what a file holds. Nothing is kept between calls: all state lives in the arguments.
 */
#include "processor/QUOXPatchFormat.h"

#include "processor/QUOXSettingsFile.h"
#include "processor/QUOXXmlGuard.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

namespace
{
const juce::Identifier kId ("id");
const juce::Identifier kText ("text");
const juce::Identifier kValue ("value");

const char* const kCustomModulatorAttributes[4] = { "CustomModulator1Text", "CustomModulator2Text",
                                                    "CustomModulator3Text", "CustomModulator4Text" };

// A plain number as it may stand in a value attribute; words, "nan" and "inf" are not numbers.
bool readNumber (const juce::var& v, double& out)
{
    if (v.isDouble() || v.isInt() || v.isInt64() || v.isBool())
    {
        out = (double) v;
        return std::isfinite (out);
    }
    const auto text = v.toString().trim();
    if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE") || ! text.containsAnyOf ("0123456789"))
        return false;
    // The classic locale keeps "." the decimal point whatever the global locale is. "1e999" passes
    // the character test above but overflows, which sets the stream's fail bit and so gives false.
    std::istringstream in (text.toStdString());
    in.imbue (std::locale::classic());
    in >> out;
    return ! in.fail() && std::isfinite (out);
}

} // namespace

bool QUOXPatchFormat::isAcceptedVersion (const juce::String& version)
{
    return version.equalsIgnoreCase (kVersionV200) || version.equalsIgnoreCase (kVersionV210)
           || version.equalsIgnoreCase (kVersionV220);
}

bool QUOXPatchFormat::isLegacyVersion (const juce::String& version)
{
    // The loader switches the old skew on when this is true, so the newest version is left out; an
    // unknown version also gives false.
    return version.equalsIgnoreCase (kVersionV200) || version.equalsIgnoreCase (kVersionV210);
}

juce::String QUOXPatchFormat::formatDouble (double value)
{
    if (value == 0.0)
        value = 0.0; // no "-0"
    std::ostringstream out;
    out.imbue (std::locale::classic());
    // Rounding to six digits hides float noise: 0.1f widened to double is written "0.1". Large
    // values take an exponent, so 1234567 becomes "1.23457e+06".
    out << value; // precision 6, general notation: the style of %g
    return out.str();
}

juce::String QUOXPatchFormat::parameterText (const juce::RangedAudioParameter& parameter)
{
    if (parameter.paramID.startsWith ("m_f"))
    {
        const float normalised = juce::jlimit (0.0f, 1.0f, parameter.getValue());
        return formatDouble ((double) parameter.getNormalisableRange().convertFrom0to1 (normalised));
    }
    return parameter.getCurrentValueAsText();
}

void QUOXPatchFormat::convertParamsToValues (juce::ValueTree& root, juce::AudioProcessorValueTreeState& state)
{
    for (int i = 0; i < root.getNumChildren();)
    {
        auto child = root.getChild (i);
        if (! child.hasType (kParamType))
        {
            ++i;
            continue;
        }
        // A PARAM without "text" yields an empty string here; for an "m_f" or "m_i" id that
        // becomes an empty "value", which sanitiseParamValues later removes.
        const auto id = child.getProperty (kId).toString();
        auto* parameter = state.getParameter (id);
        if (parameter == nullptr)
        {
            // The element that moves up into this place is examined next.
            root.removeChild (i, nullptr);
            continue;
        }
        const auto text = child.getProperty (kText).toString();
        juce::String valueText = text;
        // Texts of "m_f" and "m_i" ids are copied as they stand. Any other text is understood only
        // by its parameter, which gives a normalised position to be mapped back: in a linear range
        // of 0 to 3, a text at one third becomes "1".
        if (! (id.startsWith ("m_f") || id.startsWith ("m_i")))
        {
            const float normalised = juce::jlimit (0.0f, 1.0f, parameter->getValueForText (text));
            valueText = formatDouble ((double) parameter->getNormalisableRange().convertFrom0to1 (normalised));
        }
        child.setProperty (kValue, valueText, nullptr);
        child.removeProperty (kText, nullptr);
        ++i;
    }
}

namespace
{
// Calls visit (child, parameter) for every PARAM child with a "value" whose id names a parameter.
template <typename Visit>
void forEachParamValue (juce::ValueTree& root, juce::AudioProcessorValueTreeState& state, Visit visit)
{
    // The visitor may change the child's properties, and since a ValueTree is a handle to shared
    // data, this changes root's own child. It must not remove children, or the index would skip
    // the next one.
    for (int i = 0; i < root.getNumChildren(); ++i)
    {
        auto child = root.getChild (i);
        if (! child.hasType (QUOXPatchFormat::kParamType) || ! child.hasProperty (kValue))
            continue;
        if (auto* parameter = state.getParameter (child.getProperty (kId).toString()))
            visit (child, *parameter);
    }
}
} // namespace

void QUOXPatchFormat::sanitiseParamValues (juce::ValueTree& root, juce::AudioProcessorValueTreeState& state)
{
    forEachParamValue (root, state, [] (juce::ValueTree& child, juce::RangedAudioParameter& parameter) {
        double value = 0.0;
        if (! readNumber (child.getProperty (kValue), value))
        {
            // Without its "value" the element is passed over by each later forEachParamValue walk.
            child.removeProperty (kValue, nullptr);
            return;
        }
        const auto& range = parameter.getNormalisableRange();
        // In a range of 0 to 1, "7.5" is stored as 1. The property now holds a number instead of
        // text.
        child.setProperty (kValue, juce::jlimit ((double) range.start, (double) range.end, value), nullptr);
    });
}

void QUOXPatchFormat::applyParamValues (juce::ValueTree& root, juce::AudioProcessorValueTreeState& state, bool tellListeners)
{
    forEachParamValue (root, state, [tellListeners] (juce::ValueTree& child, juce::RangedAudioParameter& parameter) {
        const float normalised = parameter.convertTo0to1 ((float) (double) child.getProperty (kValue));
        if (tellListeners)
            parameter.setValueNotifyingHost (normalised);
        else
            parameter.setValue (normalised);
        // Read back from the parameter because it may have snapped the value: with a range
        // starting at 0 in steps of 1, 2.4 is held as 2, and the tree must say 2 as well.
        child.setProperty (kValue, parameter.convertFrom0to1 (parameter.getValue()), nullptr);
    });
}

void QUOXPatchFormat::takeCurrentParamValues (juce::ValueTree& root, juce::AudioProcessorValueTreeState& state)
{
    forEachParamValue (root, state, [&state] (juce::ValueTree& child, juce::RangedAudioParameter& parameter) {
        // The raw value is already in plain units, so no conversion from the normalised position
        // is needed.
        if (const auto* value = state.getRawParameterValue (parameter.paramID))
            child.setProperty (kValue, value->load(), nullptr);
    });
}

void QUOXPatchFormat::writeHeader (juce::ValueTree& root, const QUOXPresetElement& preset)
{
    // Every written document carries the newest version, so isLegacyVersion is false when it is
    // read again.
    root.setProperty (kVersionAttribute, kVersionV220, nullptr);
    root.setProperty ("PatchName", preset.name, nullptr);
    root.setProperty ("PatchCategory", preset.category, nullptr);
    root.setProperty ("PatchTag", preset.tags, nullptr);
    root.setProperty ("PatchMPEPreset", preset.mpePreset ? "X" : "", nullptr);
    root.setProperty ("PatchMPEBendRange", juce::String (preset.mpeBendRange), nullptr);
    root.setProperty ("PatchAuthor", preset.author, nullptr);
    root.setProperty ("PatchComments", preset.comments, nullptr);
    for (int i = 0; i < 4; ++i)
        root.setProperty (kCustomModulatorAttributes[i], preset.customModulatorText[(size_t) i], nullptr);
}

namespace
{
// Serves both readHeader overloads, which differ only in how an attribute is fetched. A missing
// attribute arrives as empty text, so it overwrites the field in `out` and does not leave the old
// content.
template <typename Get>
void readHeaderWith (Get get, QUOXPresetElement& out)
{
    out.name = get ("PatchName");
    out.category = get ("PatchCategory");
    out.tags = get ("PatchTag");
    out.mpePreset = get ("PatchMPEPreset").equalsIgnoreCase ("X");
    // The preset page and the voices work with 0 to 96 semitones; a wild number is brought inside.
    out.mpeBendRange = juce::jlimit (0, 96, QUOXSettingsFile::readLeadingInt (get ("PatchMPEBendRange")));
    out.author = get ("PatchAuthor");
    out.comments = get ("PatchComments");
    for (int i = 0; i < 4; ++i)
        out.customModulatorText[(size_t) i] = get (kCustomModulatorAttributes[i]);
}
} // namespace

void QUOXPatchFormat::readHeader (const juce::ValueTree& root, QUOXPresetElement& out)
{
    readHeaderWith ([&] (const char* name) { return root.getProperty (name).toString(); }, out);
}

void QUOXPatchFormat::readHeader (const juce::XmlElement& root, QUOXPresetElement& out)
{
    readHeaderWith ([&] (const char* name) { return root.getStringAttribute (name); }, out);
}

juce::String QUOXPatchFormat::encodeSampleWords (const float* samples, int numSamples)
{
    static const char* const digits = "0123456789abcdef";
    juce::MemoryOutputStream out ((size_t) std::max (0, numSamples) * 8 + 1);
    char word[8];
    for (int i = 0; i < numSamples; ++i)
    {
        uint32_t bits = 0;
        std::memcpy (&bits, samples + i, sizeof (bits));
        // Filled from the last digit backwards, so the most significant digit comes first: 1.0f
        // has the bits 0x3f800000 and is written "3f800000".
        for (int d = 7; d >= 0; --d, bits >>= 4)
            word[d] = digits[bits & 0xfu];
        out.write (word, 8);
    }
    return out.toString();
}

void QUOXPatchFormat::decodeSampleWords (const juce::String& text, float* samples, int numSamples)
{
    const char* p = text.toRawUTF8();
    // Only complete groups of 8 bytes count: 20 bytes for 3 samples give 2 words, and the third
    // sample becomes 0. A negative numSamples gives 0 and leaves both loops idle.
    const auto available = (int) std::min<size_t> (text.getNumBytesAsUTF8() / 8, (size_t) std::max (0, numSamples));
    for (int i = 0; i < available; ++i)
    {
        uint32_t bits = 0;
        for (int c = 0; c < 8; ++c)
        {
            // A skipped character adds no digit, so the rest of its group ends up four bits lower:
            // "3f8x0000" is read as 0x03f80000.
            const int d = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) p[i * 8 + c]);
            if (d >= 0)
                bits = (bits << 4) | (uint32_t) d;
        }
        float sample = 0.0f;
        std::memcpy (&sample, &bits, sizeof (sample));
        // A damaged word must not bring infinity or not-a-number into the sampler.
        samples[i] = std::isfinite (sample) ? sample : 0.0f;
    }
    for (int i = available; i < numSamples; ++i)
        samples[i] = 0.0f;
}

std::unique_ptr<juce::XmlElement> QUOXPatchFormat::parseDocument (const juce::String& text, bool headerOnly, juce::String& reason)
{
    if (! headerOnly)
        return QUOXXmlGuard::parse (text, kMaxNestingDepth, reason);
    // The header-only path calls the JUCE parser itself, so the guard's scan must pass before the
    // text reaches it.
    if (QUOXXmlGuard::scan (text, kMaxNestingDepth, true, reason) != QUOXXmlGuard::Scan::ok)
        return nullptr;
    juce::XmlDocument document (text);
    auto root = document.getDocumentElement (true);
    // The fallback wording ensures that a null result here comes with a reason even if the parser
    // reports none.
    if (root == nullptr)
        reason = document.getLastParseError().isNotEmpty() ? document.getLastParseError() : juce::String ("no document element");
    return root;
}

juce::ValueTree QUOXPatchFormat::toValueTree (const juce::XmlElement& root)
{
    juce::ValueTree tree (root.getTagName());
    // Attribute values enter the tree as text, which is why readNumber must accept strings as well
    // as numbers.
    for (int i = 0; i < root.getNumAttributes(); ++i)
        tree.setProperty (root.getAttributeName (i), root.getAttributeValue (i), nullptr);
    // Recurses once per nesting level; for a tree from parseDocument the depth limit there also
    // bounds the stack used here.
    for (const auto* child : root.getChildIterator())
        if (! child->isTextElement())
            tree.appendChild (toValueTree (*child), nullptr);
    return tree;
}

juce::String QUOXPatchFormat::documentText (const juce::XmlElement& root)
{
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    // Replaces JUCE's default line end of "\r\n", so the text is the same on each platform.
    format.newLineChars = "\n";
    return root.toString (format);
}
