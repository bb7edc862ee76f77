#include "gui/lookandfeel/QUOXLookAndFeel.h"

#include "gui/lookandfeel/QUOXEmbeddedTypefaces.h"
#include "processor/QUOXAudioProcessor.h"

QUOXLookAndFeel::QUOXLookAndFeel()
{
    QUOXEmbeddedTypefaces::retain();
}

QUOXLookAndFeel::~QUOXLookAndFeel()
{
    clearImageCaches();
    regularFont = juce::Font();
    boldFont = juce::Font();
    QUOXEmbeddedTypefaces::release();
}

//==============================================================================
juce::Typeface::Ptr QUOXLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto typeface = QUOXEmbeddedTypefaces::find (font.getTypefaceName(), font.getTypefaceStyle()))
        return typeface;
    return juce::LookAndFeel::getTypefaceForFont (font);
}

juce::Typeface::Ptr QUOXLookAndFeel::getEmbeddedTypeface (const juce::String& typefaceName)
{
    return QUOXEmbeddedTypefaces::find (typefaceName);
}

juce::Font QUOXLookAndFeel::heightFont (const juce::Font& base, float height) const
{
    auto font = base;
    font.setSizeAndStyle (height, base.getStyleFlags(), 1.0f, 0.0f);
    return font;
}

//==============================================================================
juce::Array<int> QUOXLookAndFeel::getAlertButtonWidths (int numButtons)
{
    juce::Array<int> widths;
    for (int i = 0; i < numButtons; ++i)
        widths.add (getAlertWindowButtonHeight() * 6);
    return widths;
}

//==============================================================================
bool QUOXLookAndFeel::isMidiLearnTarget (const QUOXAudioProcessor* processor, const juce::String& componentID)
{
    if (processor == nullptr || componentID.isEmpty())
        return false;
    const auto learnID = processor->midiCCMap.getLearnComponentID();
    return learnID.isNotEmpty() && learnID.equalsIgnoreCase (componentID);
}

float QUOXLookAndFeel::fontSizeFactor (int uiFontSize) noexcept
{
    return uiFontSize == 1 ? 1.2f : (uiFontSize == 2 ? 0.8f : 1.0f);
}
