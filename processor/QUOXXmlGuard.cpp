/*
 * Checks XML text in one forward pass before the framework's parser sees it, refusing document
 * type definitions, unknown entities, malformed tags and nesting beyond a limit. The scan tells
 * refused text from incomplete text, which merely ends too early. parse() needs a complete
 * document; readRootElement() relies on that difference to read a file in growing prefixes until
 * the root's start tag is whole. The parser runs only after the scan returned ok.
 */
#include "processor/QUOXXmlGuard.h"

#include "processor/QUOXRegularFileInputStream.h"

#include <cstring>

namespace
{
bool startsWith (const char* p, const char* prefix)
{
    return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
}

// Only the text is lowered, so the prefix must be given in lower case. The text's closing zero
// matches no prefix character, which ends the loop before it reads past the end.
bool startsWithIgnoreCase (const char* p, const char* prefix)
{
    for (; *prefix != 0; ++p, ++prefix)
        if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) *p) != (juce::juce_wchar) (unsigned char) *prefix)
            return false;
    return true;
}

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The framework's identifier characters; bytes of multi-byte characters count as letters.
bool isNameChar (char c)
{
    const auto u = (unsigned char) c;
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
           || u == '-' || u == ':' || u == '.';
}

// Walks the text with the single cursor p and no recursion, so deep nesting costs a counter and no
// stack. Each helper leaves p just behind what it accepted; after a refusal or an early end the
// scanner is not used again.
class Scanner
{
public:
    Scanner (const char* text, int maxDepthIn, bool startTagOnly)
        : p (text), maxDepth (maxDepthIn), rootStartTagOnly (startTagOnly)
    {
    }

    QUOXXmlGuard::Scan run (juce::String& reason)
    {
        // A UTF-8 byte order mark is neither white space nor '<' and would otherwise be refused as
        // a missing document element.
        if (startsWith (p, "\xef\xbb\xbf"))
            p += 3;
        // Prolog: white space, the declaration, comments and processing instructions.
        for (;;)
        {
            while (isSpace (*p))
                ++p;
            // Text that is empty or holds only a prolog counts as incomplete, since a longer
            // prefix of the same file may still bring the element.
            if (*p == 0)
                return incompleteOr (reason, "no document element");
            if (startsWith (p, "<?"))
            {
                if (! skipPast ("?>"))
                    return QUOXXmlGuard::Scan::incomplete;
                continue;
            }
            if (startsWith (p, "<!--"))
            {
                if (! skipPast ("-->"))
                    return QUOXXmlGuard::Scan::incomplete;
                continue;
            }
            break;
        }
        // The next test would refuse this too, as '!' is no name character; testing it first gives
        // the more exact reason.
        if (startsWithIgnoreCase (p, "<!doctype"))
            return refuse (reason, "document type definitions are not accepted");
        if (*p != '<' || ! isNameChar (p[1]))
            return refuse (reason, "no document element");

        for (;;)
        {
            // At a '<' that opens a tag, a comment, a section or an end tag.
            if (startsWith (p, "<!--"))
            {
                if (! skipPast ("-->"))
                    return QUOXXmlGuard::Scan::incomplete;
            }
            else if (startsWith (p, "<![CDATA["))
            {
                if (! skipPast ("]]>"))
                    return QUOXXmlGuard::Scan::incomplete;
            }
            else if (startsWith (p, "<?"))
            {
                if (! skipPast ("?>"))
                    return QUOXXmlGuard::Scan::incomplete;
            }
            else if (p[1] == '/')
            {
                p += 2;
                while (isNameChar (*p))
                    ++p;
                while (isSpace (*p))
                    ++p;
                if (*p == 0)
                    return QUOXXmlGuard::Scan::incomplete;
                if (*p != '>')
                    return refuse (reason, "malformed end tag");
                ++p;
                // The end tag's name is not compared with the start tag's; only the level counts.
                // At zero the root is closed and the scan stops, so text behind it is not
                // examined.
                if (--depth == 0)
                    return QUOXXmlGuard::Scan::ok;
            }
            else if (p[1] == '!')
            {
                // Comments and CDATA sections were matched further up and must stay there. What
                // reaches this point is other '<!' markup, such as a DOCTYPE or ENTITY declaration
                // inside the root.
                return refuse (reason, "markup declarations are not accepted");
            }
            else
            {
                const auto tag = startTag (reason);
                if (tag != TagResult::open && tag != TagResult::empty)
                    return tag == TagResult::incomplete ? QUOXXmlGuard::Scan::incomplete : QUOXXmlGuard::Scan::refused;
                // Returns before the rest of the document is needed, so a prefix of a file is
                // enough.
                if (rootStartTagOnly)
                    return QUOXXmlGuard::Scan::ok;
                // An empty root such as <a/> is the whole document. An empty element further down
                // leaves the depth alone and the scan goes on.
                if (tag == TagResult::empty && depth == 0)
                    return QUOXXmlGuard::Scan::ok;
                // With a limit of 2, <a><b> reaches depth 2 and passes, and a further <c> makes it
                // 3 and is refused. <c/> in the same place passes, because empty elements are not
                // counted.
                if (tag == TagResult::open && ++depth > maxDepth)
                    return refuse (reason, "elements are nested deeper than " + juce::String (maxDepth) + " levels");
            }

            // Character data up to the next '<'.
            while (*p != '<')
            {
                if (*p == 0)
                    return QUOXXmlGuard::Scan::incomplete;
                if (*p == '&')
                {
                    const auto entity = reference (reason);
                    if (entity != QUOXXmlGuard::Scan::ok)
                        return entity;
                    // reference() has already moved p past the ';', and the character now at p may
                    // be the next '<', so it must be tested before p advances.
                    continue;
                }
                ++p;
            }
        }
    }

private:
    enum class TagResult
    {
        open,
        empty,
        incomplete,
        refused
    };

    QUOXXmlGuard::Scan refuse (juce::String& reason, const juce::String& why)
    {
        reason = why;
        return QUOXXmlGuard::Scan::refused;
    }

    // Sets a reason of its own, which scan() then keeps instead of its general text.
    QUOXXmlGuard::Scan incompleteOr (juce::String& reason, const juce::String& why)
    {
        reason = why;
        return QUOXXmlGuard::Scan::incomplete;
    }

    // Leaves p unchanged when the terminator is missing; callers report that as incomplete.
    bool skipPast (const char* terminator)
    {
        const char* end = std::strstr (p, terminator);
        if (end == nullptr)
            return false;
        p = end + std::strlen (terminator);
        return true;
    }

    // Called with p at '<'. Every end of text inside the tag gives incomplete, and every syntax
    // error sets a reason and gives refused.
    TagResult startTag (juce::String& reason)
    {
        ++p;
        if (! isNameChar (*p))
        {
            reason = "tag name missing";
            return TagResult::refused;
        }
        while (isNameChar (*p))
            ++p;
        for (;;)
        {
            while (isSpace (*p))
                ++p;
            if (*p == 0)
                return TagResult::incomplete;
            if (*p == '>')
            {
                ++p;
                return TagResult::open;
            }
            if (*p == '/')
            {
                // A prefix cut between '/' and '>' is incomplete, not malformed.
                if (p[1] == 0)
                    return TagResult::incomplete;
                if (p[1] != '>')
                {
                    reason = "malformed empty tag";
                    return TagResult::refused;
                }
                p += 2;
                return TagResult::empty;
            }
            // Like the framework's parser, an attribute may follow a closing quote directly.
            if (! isNameChar (*p))
            {
                reason = "malformed attribute";
                return TagResult::refused;
            }
            while (isNameChar (*p))
                ++p;
            while (isSpace (*p))
                ++p;
            if (*p == 0)
                return TagResult::incomplete;
            if (*p != '=')
            {
                reason = "expected '=' after an attribute name";
                return TagResult::refused;
            }
            ++p;
            while (isSpace (*p))
                ++p;
            if (*p == 0)
                return TagResult::incomplete;
            if (*p != '"' && *p != '\'')
            {
                reason = "attribute value without quotes";
                return TagResult::refused;
            }
            // Only the same kind of quote ends the value, so the other kind, and '<' or '>', may
            // stand inside it.
            const char quote = *p++;
            while (*p != quote)
            {
                if (*p == 0)
                    return TagResult::incomplete;
                if (*p == '&')
                {
                    const auto entity = reference (reason);
                    if (entity == QUOXXmlGuard::Scan::incomplete)
                        return TagResult::incomplete;
                    if (entity == QUOXXmlGuard::Scan::refused)
                        return TagResult::refused;
                    // As in character data, p is already behind the reference and may stand on the
                    // closing quote.
                    continue;
                }
                ++p;
            }
            ++p;
        }
    }

    // At '&': the five standard entities and numeric references of a valid character only.
    QUOXXmlGuard::Scan reference (juce::String& reason)
    {
        ++p;
        for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            // Case is ignored, so &AMP; passes like &amp;. The ';' is part of each name, so &ampx;
            // does not match.
            if (startsWithIgnoreCase (p, name))
            {
                p += std::strlen (name);
                return QUOXXmlGuard::Scan::ok;
            }
        }
        if (*p == '#')
        {
            ++p;
            const bool hex = (*p == 'x' || *p == 'X');
            if (hex)
                ++p;
            long long code = 0;
            int digits = 0;
            for (; *p != ';'; ++p, ++digits)
            {
                if (*p == 0)
                    return QUOXXmlGuard::Scan::incomplete;
                const int value = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p);
                // Hex digits are refused in a decimal reference. At most eight digits are taken,
                // so code cannot overflow: the largest value is 0xffffffff.
                if (value < 0 || (! hex && value > 9) || digits >= 8)
                    return refuse (reason, "malformed character reference");
                // For &#x41; this gives 4, then 4 * 16 + 1 = 65.
                code = code * (hex ? 16 : 10) + value;
            }
            ++p;
            // Refuses an empty reference (&#;), the zero character, values past the last Unicode
            // code point and the surrogate range, which stands for no character by itself.
            if (digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return refuse (reason, "character reference out of range");
            return QUOXXmlGuard::Scan::ok;
        }
        for (const char* q = p; *q != 0 && q - p < 16; ++q)
            if (*q == ';')
                return refuse (reason, "unknown entity");
        return *p == 0 ? QUOXXmlGuard::Scan::incomplete : refuse (reason, "unknown entity");
    }

    // Points into the caller's zero-terminated text, which must outlive the scanner.
    const char* p;
    int depth = 0;
    const int maxDepth;
    const bool rootStartTagOnly;
};

// Cuts a prefix of a file at a character boundary, so that no multi-byte character is split.
size_t completeUtf8Length (const char* data, size_t size)
{
    size_t n = size;
    // Drops trailing continuation bytes, then the lead byte before them. For 'a' E2 82 the result
    // is 1. A complete last character (E2 82 AC) is dropped as well, which loses nothing: the
    // next, longer prefix brings it back.
    while (n > 0 && (((unsigned char) data[n - 1]) & 0xc0) == 0x80)
        --n;
    if (n > 0 && ((unsigned char) data[n - 1]) >= 0xc0)
        --n;
    return n;
}
} // namespace

QUOXXmlGuard::Scan QUOXXmlGuard::scan (const juce::String& text, int maxDepth, bool rootStartTagOnly, juce::String& reason)
{
    // Cleared on every scan, so a reason from a shorter prefix does not survive into a later
    // success.
    reason.clear();
    Scanner scanner (text.toRawUTF8(), juce::jmax (1, maxDepth), rootStartTagOnly);
    const auto result = scanner.run (reason);
    if (result == Scan::incomplete && reason.isEmpty())
        reason = "the text ends inside the document";
    return result;
}

// Returns null with a reason, or the element with an empty reason. Text that is merely incomplete
// is refused here as well.
std::unique_ptr<juce::XmlElement> QUOXXmlGuard::parse (const juce::String& text, int maxDepth, juce::String& reason)
{
    if (scan (text, maxDepth, false, reason) != Scan::ok)
        return nullptr;
    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();
    if (element == nullptr)
        reason = document.getLastParseError().isNotEmpty() ? document.getLastParseError() : juce::String ("not a document");
    return element;
}

std::unique_ptr<juce::XmlElement> QUOXXmlGuard::readRootElement (const juce::File& file, int64_t maxBytes, juce::String& reason)
{
    reason.clear();
    QUOXRegularFileInputStream in (file);
    if (! in.openedOk())
    {
        reason = in.getStatus().getErrorMessage();
        return nullptr;
    }
    const auto fileSize = in.getTotalLength();
    // Start with a small prefix, as the root's start tag usually lies near the beginning. With
    // maxBytes 65536 and a larger file the steps are 8192, 32768 and 65536.
    int64_t wanted = 8192;
    juce::MemoryBlock data;
    for (;;)
    {
        const auto limit = juce::jmin (wanted, maxBytes, (int64_t) fileSize);
        // Bytes already read are kept, and only the missing part is read from the stream's current
        // position.
        if ((int64_t) data.getSize() < limit)
        {
            const auto before = data.getSize();
            data.setSize ((size_t) limit, false);
            const auto got = in.read (static_cast<char*> (data.getData()) + before, (int) (limit - (int64_t) before));
            // After a short or failed read the block shrinks to the bytes that arrived, so no
            // uninitialised bytes are scanned.
            data.setSize (before + (size_t) juce::jmax (0, got));
        }
        const bool wholeFile = (int64_t) data.getSize() >= fileSize;
        // Only a prefix is trimmed; the end of the whole file is taken as it stands.
        const auto usable = wholeFile ? data.getSize() : completeUtf8Length (static_cast<const char*> (data.getData()), data.getSize());
        const auto text = juce::String::createStringFromData (data.getData(), (int) usable);
        const auto result = scan (text, kDefaultMaxDepth, true, reason);
        if (result == Scan::ok)
        {
            juce::XmlDocument document (text);
            // True asks the parser for the outer element only, which fits text that may break off
            // behind the start tag.
            auto element = document.getDocumentElement (true);
            if (element == nullptr)
                reason = document.getLastParseError().isNotEmpty() ? document.getLastParseError() : juce::String ("not a document");
            return element;
        }
        // More data cannot help after a refusal, at the end of the file or at the limit. Only an
        // incomplete prefix goes round again.
        if (result == Scan::refused || wholeFile || wanted >= maxBytes)
        {
            if (result == Scan::incomplete && ! wholeFile)
                reason = "the document element's start tag is longer than " + juce::String (maxBytes) + " bytes";
            return nullptr;
        }
        // Grows even if the last read brought nothing, so the loop always reaches maxBytes and
        // ends.
        wanted = juce::jmin (maxBytes, wanted * 4);
    }
}
