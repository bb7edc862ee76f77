/*
 * Draws text whose characters the wanted font may lack, by borrowing installed system faces.
 * hasGlyph compares outlines to tell whether a face has a character, systemFaceFor picks a
 * substitute, and splitRuns uses both to cut a text into pieces of one font each, which drawText
 * joins on one baseline. fontCovering instead picks a single font for a whole text, for places
 * such as a text editor. Results are kept in static caches without a lock, so calls must not
 * overlap on several threads.
 */
#include "gui/presets/QUOXFallbackText.h"

#include <map>
#include <unordered_map>

namespace QUOXFallbackText
{
namespace
{
// A character no face has: what a face draws for it is its missing-glyph shape.
constexpr juce::juce_wchar kSurelyMissing = 0x10FFFD;

// The outline is returned as text so that two shapes can be compared with a plain string
// comparison. No glyph or no outline gives an empty string.
juce::String outlineOf (juce::Typeface& typeface, juce::juce_wchar c)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
    juce::Path path;
    if (glyphs.isEmpty() || ! typeface.getOutlineForGlyph (glyphs.getFirst(), path))
        return {};
    return path.toString();
}

struct FaceCache
{
    juce::String missingShape;
    std::unordered_map<juce::juce_wchar, bool> known;
};

// Hebrew and Arabic letters (with their presentation forms): written right to left.
bool isRightToLeft (juce::juce_wchar c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// A run of right-to-left letters (and the blanks between them) in the order it is seen: the
// framework lays every text out left to right. Blanks at its ends stay where they are.
juce::String inSeenOrder (const juce::String& run)
{
    // With ABC standing for three Hebrew letters, the run " ABC " has the core "ABC", one leading
    // and one trailing blank, and becomes " CBA ". One other character in the core, such as an
    // ASCII digit, leaves the whole run unchanged, as does a run of blanks only.
    const auto core = run.trim();
    bool rightToLeft = core.isNotEmpty();
    for (auto p = core.getCharPointer(); ! p.isEmpty() && rightToLeft;)
        if (const auto c = p.getAndAdvance(); ! juce::CharacterFunctions::isWhitespace (c) && ! isRightToLeft (c))
            rightToLeft = false;
    if (! rightToLeft)
        return run;
    juce::Array<juce::juce_wchar> chars;
    for (auto p = core.getCharPointer(); ! p.isEmpty();)
        chars.add (p.getAndAdvance());
    juce::String reversed;
    for (int i = chars.size(); --i >= 0;)
        reversed += juce::String::charToString (chars[i]);
    const int leading = run.length() - run.trimStart().length();
    const int trailing = run.length() - run.trimEnd().length();
    return run.substring (0, leading) + reversed + run.substring (run.length() - trailing);
}

// Plain ASCII needs no look-up: every face of the skins has it.
bool needsLookUp (juce::juce_wchar c) { return c >= 0x80; }
} // namespace

bool hasGlyph (juce::Typeface& typeface, juce::juce_wchar c)
{
    if (! needsLookUp (c) || juce::CharacterFunctions::isWhitespace (c))
        return true;
    static std::map<juce::String, FaceCache> caches;
    // The key is name and style without the height, because the answer does not depend on size.
    // The missing-glyph shape is taken once, when a face is first seen.
    auto [it, added] = caches.try_emplace (typeface.getName() + "/" + typeface.getStyle());
    auto& cache = it->second;
    if (added)
        cache.missingShape = outlineOf (typeface, kSurelyMissing);
    if (const auto found = cache.known.find (c); found != cache.known.end())
        return found->second;
    const auto shape = outlineOf (typeface, c);
    // Some faces answer an unknown character with nothing, others with a placeholder shape, so
    // both count as missing. Blanks have no outline either, which is why they return early above.
    const bool has = shape.isNotEmpty() && shape != cache.missingShape;
    cache.known.emplace (c, has);
    return has;
}

juce::String systemFaceFor (juce::juce_wchar c)
{
    static std::unordered_map<juce::juce_wchar, juce::String> chosen;
    if (const auto found = chosen.find (c); found != chosen.end())
        return found->second;
    static const auto names = juce::Font::findAllTypefaceNames();
    juce::String face;
    // The first face in list order that has the character wins. An empty result is cached like a
    // found one, so this slow search over the installed faces runs once per character.
    for (const auto& name : names)
        if (auto typeface = juce::Font (name, 12.0f, juce::Font::plain).getTypefacePtr(); typeface != nullptr && hasGlyph (*typeface, c))
        {
            face = name;
            break;
        }
    chosen.emplace (c, face);
    return face;
}

std::vector<Run> splitRuns (const juce::String& text, const juce::Font& font)
{
    std::vector<Run> runs;
    auto* own = font.getTypefacePtr().get();
    juce::String face, runText;
    const auto flush = [&] {
        if (runText.isEmpty())
            return;
        // The plain style: a system face may have no bold one.
        runs.push_back ({ inSeenOrder (runText), face.isEmpty() ? font : juce::Font (face, font.getHeight(), juce::Font::plain) });
        runText.clear();
    };
    // If the font lacks only the two letters XY of "Pad XY z" and one system face has both, the
    // runs are "Pad ", "XY " and "z". An empty face name means the caller's font, which also keeps
    // a character that no installed face has.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        juce::String wanted;
        if (own != nullptr && ! hasGlyph (*own, c))
            wanted = systemFaceFor (c);
        // Blanks stay with the run they are in.
        if (wanted != face && ! juce::CharacterFunctions::isWhitespace (c))
        {
            flush();
            face = wanted;
        }
        runText += juce::String::charToString (c);
    }
    flush();
    return runs;
}

bool needsOtherFaces (const juce::String& text, const juce::Font& font)
{
    return fontCovering (text, font) != font;
}

juce::Font fontCovering (const juce::String& text, const juce::Font& font)
{
    auto own = font.getTypefacePtr();
    if (own == nullptr)
        return font;
    // Only the first missing character that some face has decides the result; later characters are
    // not checked against that face.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); ! hasGlyph (*own, c))
            if (const auto face = systemFaceFor (c); face.isNotEmpty())
                return juce::Font (face, font.getHeight(), juce::Font::plain);
    return font;
}

void applyCoveringFont (juce::TextEditor& field, const juce::Font& font)
{
    const auto wanted = fontCovering (field.getText(), font);
    // The comparison spares an unchanged field a new layout. setFont affects only text added
    // later, so the existing text needs the second call.
    if (wanted != field.getFont())
    {
        field.setFont (wanted);
        field.applyFontToAllText (wanted);
    }
}

void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<int> area,
               juce::Justification justification, bool useEllipsesIfTooBig)
{
    const auto runs = splitRuns (text, font);
    if (runs.size() <= 1)
    {
        // One face covers it all: the framework's own drawing, ellipsis included.
        g.setFont (runs.empty() ? font : runs.front().font);
        g.drawText (text, area, justification, useEllipsesIfTooBig);
        return;
    }
    juce::GlyphArrangement glyphs;
    // Runs are laid end to end from x = 0 on a baseline at y = 0, and x ends as the total width;
    // the finished line is moved into place once, below.
    float x = 0.0f;
    for (const auto& run : runs)
    {
        juce::GlyphArrangement part;
        part.addLineOfText (run.font, run.text, x, 0.0f);
        x += run.font.getStringWidthFloat (run.text);
        glyphs.addGlyphArrangement (part);
    }
    const auto box = area.toFloat();
    if (useEllipsesIfTooBig && x > box.getWidth())
    {
        // The glyphs that fit, then "..." in the font of the last run kept.
        const auto& last = runs.back().font;
        const float dotsWidth = last.getStringWidthFloat ("...");
        int keep = glyphs.getNumGlyphs();
        // With a box 100 wide and dots 12 wide, glyphs are dropped from the end until the last one
        // kept ends at 88 or less. If none fits, the dots stand alone at 0. x then becomes the
        // shortened width, which the justification needs.
        while (keep > 0 && glyphs.getGlyph (keep - 1).getRight() > box.getWidth() - dotsWidth)
            --keep;
        glyphs.removeRangeOfGlyphs (keep, -1);
        const float end = keep > 0 ? glyphs.getGlyph (keep - 1).getRight() : 0.0f;
        glyphs.addLineOfText (last, "...", end, 0.0f);
        x = end + dotsWidth;
    }
    const float ascent = font.getAscent(), height = font.getHeight();
    // For a box from 10 to 210 and a text 80 wide, right gives 130, centred 110 - 40 = 70, and
    // anything else the left edge, 10.
    const float left = justification.testFlags (juce::Justification::right)                ? box.getRight() - x
                       : justification.testFlags (juce::Justification::horizontallyCentred) ? box.getCentreX() - x * 0.5f
                                                                                            : box.getX();
    const float top = justification.testFlags (juce::Justification::bottom)              ? box.getBottom() - height
                      : justification.testFlags (juce::Justification::verticallyCentred) ? box.getCentreY() - height * 0.5f
                                                                                         : box.getY();
    // Glyph positions refer to the baseline, so the ascent is added to the top. It comes from the
    // caller's font, so borrowed faces do not shift the line.
    glyphs.moveRangeOfGlyphs (0, -1, left, top + ascent);
    // The saved state restores the caller's clip on return; the clip itself cuts off text that is
    // too wide when no ellipsis was asked for.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    glyphs.draw (g);
}
} // namespace QUOXFallbackText
