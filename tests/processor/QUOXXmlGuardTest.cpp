/*
 * Checks the guard that stands between XML text and the parser. A scan sorts text into ok, refused
 * or incomplete, parsing yields an element only for acceptable text, and reading from a file takes
 * just the root's start tag within a byte limit. Incomplete is kept apart from refused because
 * text that was merely cut short could still become valid with more input. The calls explain a
 * failure through the reason string passed in.
 */
#include "processor/QUOXXmlGuard.h"

#include "QUOXTestFolder.h"

#include <gtest/gtest.h>

namespace
{
// Builds balanced tags, so depth is the only thing that can be wrong: nested (2) gives
// <a><a></a></a>.
juce::String nested (int levels)
{
    return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
}
} // namespace

TEST (QUOXXmlGuard, AcceptsOrdinaryDocumentsAndRefusesHostileOnes)
{
    using Scan = QUOXXmlGuard::Scan;
    struct Case
    {
        const char* what;
        juce::String text;
        Scan expected;
    };
    // All cases run with a limit of 16 levels, so nested (16) is the deepest accepted and nested
    // (17) the first refused. The 200000 levels would threaten the stack of a parser that recurses
    // per element. Scanning stops at the end of the root, which is why a stray bracket after it
    // does no harm. The reference &#x110000; is one past the last Unicode code point, 10FFFF.
    const Case cases[] = {
        { "plain document", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root a=\"1\" b='2'>\n  <child x=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;\"/>text &amp; more<!-- note --><![CDATA[<not a tag>]]></root>", Scan::ok },
        { "empty root", "<root/>", Scan::ok },
        { "trailing text after the root", "<root/>anything <", Scan::ok },
        { "nesting at the limit", nested (16), Scan::ok },
        { "nesting beyond the limit", nested (17), Scan::refused },
        { "very deep nesting", nested (200000), Scan::refused },
        { "document type definition", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", Scan::refused },
        { "external entity", "<!DOCTYPE r SYSTEM \"/etc/passwd\"><r a=\"&e;\"/>", Scan::refused },
        { "unknown entity", "<r a=\"&lol;\"/>", Scan::refused },
        { "character reference zero", "<r>&#0;</r>", Scan::refused },
        { "character reference beyond unicode", "<r>&#x110000;</r>", Scan::refused },
        { "attribute without quotes", "<r a=1/>", Scan::refused },
        { "quote where an attribute belongs", "<r \"<a><a>\"/>", Scan::refused },
        { "gap after the bracket", "< r/>", Scan::refused },
        { "text before the root", "junk<r/>", Scan::refused },
        { "markup declaration inside", "<r><!ELEMENT x></r>", Scan::refused },
        { "cut inside the root", "<r><a x=\"1\"/>", Scan::incomplete },
        { "cut inside an attribute", "<r a=\"unterminated", Scan::incomplete },
        { "empty text", "", Scan::incomplete },
    };
    for (const auto& c : cases)
    {
        juce::String reason;
        // Passing false scans the whole root element, not just its start tag.
        EXPECT_EQ (QUOXXmlGuard::scan (c.text, 16, false, reason), c.expected) << c.what << ": " << reason;
        // Incomplete text is as unacceptable to parse as refused text: both give null.
        if (c.expected != Scan::ok)
        {
            EXPECT_EQ (QUOXXmlGuard::parse (c.text, 16, reason), nullptr) << c.what;
            EXPECT_TRUE (reason.isNotEmpty()) << c.what;
        }
    }
}

TEST (QUOXXmlGuard, ParsesWhatPasses)
{
    juce::String reason;
    auto xml = QUOXXmlGuard::parse ("<root a=\"x &amp; y\"><c/></root>", 16, reason);
    ASSERT_NE (xml, nullptr) << reason;
    // The entity arrives decoded, so the five characters of &amp; come back as one.
    EXPECT_EQ (xml->getStringAttribute ("a"), "x & y");
    EXPECT_EQ (xml->getNumChildElements(), 1);
}

TEST (QUOXXmlGuard, RootStartTagOnlyIgnoresABrokenBody)
{
    juce::String reason;
    // With true the scan ends at the bracket closing the start tag and never meets the broken
    // body. The next call has its quote still open when the text ends, so it stays incomplete.
    EXPECT_EQ (QUOXXmlGuard::scan ("<r a=\"1\"><broken <<<", 16, true, reason), QUOXXmlGuard::Scan::ok) << reason;
    EXPECT_EQ (QUOXXmlGuard::scan ("<r a=\"1", 16, true, reason), QUOXXmlGuard::Scan::incomplete);
}

TEST (QUOXXmlGuard, ReadsTheRootElementOfAFileWithoutItsBody)
{
    QUOXTestFolder temp;
    // A start tag far longer than the first block read, followed by a body that is no XML at all.
    const auto longComment = juce::String::repeatedString ("long comment \xc3\xa9 ", 20000);
    const auto file = temp.child ("long.qmp");
    juce::XmlElement root ("QUOXquillmoth2");
    root.setAttribute ("PatchComments", longComment);
    // A childless element is written with a closing "/>". Turning that into ">" leaves an open
    // start tag, to which the unparsable body is added.
    ASSERT_TRUE (file.replaceWithText (root.toString().replace ("/>", ">") + "<<< not xml"));

    juce::String reason;
    // The comment alone is 16 bytes times 20000, or 320000 bytes of UTF-8. That fits the limit of
    // 1048576 here but is far beyond the 16384 used below.
    auto read = QUOXXmlGuard::readRootElement (file, 1024 * 1024, reason);
    ASSERT_NE (read, nullptr) << reason;
    EXPECT_EQ (read->getStringAttribute ("PatchComments"), longComment);
    // The element comes back without children, since nothing after the start tag is taken in.
    EXPECT_EQ (read->getNumChildElements(), 0);

    // The same start tag beyond the byte limit is refused instead of read without end.
    EXPECT_EQ (QUOXXmlGuard::readRootElement (file, 16384, reason), nullptr);
    EXPECT_TRUE (reason.isNotEmpty());

    EXPECT_EQ (QUOXXmlGuard::readRootElement (temp.child ("missing.qmp"), 1024, reason), nullptr);
    const auto notXml = temp.child ("text.qmp");
    ASSERT_TRUE (notXml.replaceWithText ("just some text"));
    // The 14 characters are well within the limit of 1024, so the content is what gets refused,
    // not the size.
    EXPECT_EQ (QUOXXmlGuard::readRootElement (notXml, 1024, reason), nullptr);
}
