#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Checks XML text from outside (settings, preset files) before the framework's parser sees it.
// The parser descends one call per nesting level and expands entities from a document type
// definition, including external files; so a document type definition, an entity other than the
// five standard ones and numeric character references, a malformed tag or nesting deeper than the
// caller allows is refused here instead of being parsed.
class QUOXXmlGuard
{
public:
    static constexpr int kDefaultMaxDepth = 64;

    enum class Scan
    {
        ok,          // well-formed as far as checked
        incomplete,  // the text ends before the checked part ends (a cut prefix)
        refused      // hostile or malformed
    };

    // Checks the whole document element (rootStartTagOnly false), or only the prolog and the start
    // tag of the document element (rootStartTagOnly true).
    static Scan scan (const juce::String& text, int maxDepth, bool rootStartTagOnly, juce::String& reason);

    // Parses the text when it passes the check; null with a reason otherwise.
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, int maxDepth, juce::String& reason);

    // Reads only the document element and its attributes from the start of a file, reading no more
    // than maxBytes of it; the rest of the file is never parsed. Only a regular file is opened (a
    // pipe or a device is refused without waiting). Null with a reason otherwise.
    static std::unique_ptr<juce::XmlElement> readRootElement (const juce::File& file, int64_t maxBytes, juce::String& reason);
};
