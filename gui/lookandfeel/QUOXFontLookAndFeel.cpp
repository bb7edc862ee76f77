#include "gui/lookandfeel/QUOXFontLookAndFeel.h"

#include "gui/lookandfeel/QUOXEmbeddedTypefaces.h"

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
    if (auto typeface = QUOXEmbeddedTypefaces::find (font.getTypefaceName(), font.getTypefaceStyle()))
        return typeface;
    return juce::LookAndFeel::getTypefaceForFont (font);
}
