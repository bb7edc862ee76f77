/*
 * Serves the embedded typefaces and the focus-aware caret through the default look-and-feel, with
 * a hold on the shared typeface cache that spans the object's life.
 */
#include "gui/lookandfeel/QUOXFontLookAndFeel.h"

#include "gui/lookandfeel/QUOXEmbeddedTypefaces.h"
#include "gui/lookandfeel/QUOXFocusedCaret.h"

QUOXFontLookAndFeel::QUOXFontLookAndFeel()
{
    QUOXEmbeddedTypefaces::retain();
}

QUOXFontLookAndFeel::~QUOXFontLookAndFeel()
{
    QUOXEmbeddedTypefaces::release();
}

juce::Typeface::Ptr QUOXFontLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Null means no embedded face, and the framework then resolves the font.
    if (auto typeface = QUOXEmbeddedTypefaces::find (font.getTypefaceName(), font.getTypefaceStyle()))
        return typeface;
    return juce::LookAndFeel::getTypefaceForFont (font);
}

juce::CaretComponent* QUOXFontLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    return new QUOXFocusedCaret (keyFocusOwner);
}
