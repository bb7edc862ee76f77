/*
 * Implements the parts of the skin base class that do no drawing: typeface lookup, font sizing,
 * message boxes, the MIDI-learn match and the font-size factor. Each instance holds the shared
 * typeface cache from construction on and drops its own fonts before it lets go.
 */
#include "gui/lookandfeel/QUOXLookAndFeel.h"

#include "gui/lookandfeel/QUOXEmbeddedTypefaces.h"
#include "processor/QUOXAudioProcessor.h"

QUOXLookAndFeel::QUOXLookAndFeel()
{
    QUOXEmbeddedTypefaces::retain();
}

QUOXLookAndFeel::~QUOXLookAndFeel()
{
    // The fonts are emptied by hand because members outlive the destructor body: they would
    // otherwise still refer to typefaces after the release, which may be the last one and empty
    // the cache.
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
    // The style flags keep bold or italic, while horizontal scale and kerning are reset to 1 and
    // 0.
    font.setSizeAndStyle (height, base.getStyleFlags(), 1.0f, 0.0f);
    return font;
}

//==============================================================================
juce::Array<int> QUOXLookAndFeel::getAlertButtonWidths (int numButtons)
{
    juce::Array<int> widths;
    // With the button height of 28, each width comes to 168.
    for (int i = 0; i < numButtons; ++i)
        widths.add (getAlertWindowButtonHeight() * 6);
    return widths;
}

juce::AlertWindow* QUOXLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& button1,
                                                      const juce::String& button2, const juce::String& button3,
                                                      juce::MessageBoxIconType iconType, int numButtons, juce::Component* associatedComponent)
{
    auto* window = new juce::AlertWindow (title, message, iconType, associatedComponent);
    window->setLookAndFeel (this);
    // The framework's buttons and keys: Return and Escape on a single button; with two, Return on
    // the first and Escape on the second; with three, Escape on the last; and each caption's first
    // letter where two do not share it.
    if (numButtons <= 1)
    {
        // Escape gives result 0 for every number of buttons: it sits on the only button, on the
        // second of two or on the third of three.
        window->addButton (button1, 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
        return window;
    }
    auto letterKey = [] (const juce::String& caption) { return juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase (caption[0]), 0, 0); };
    const auto key1 = letterKey (button1);
    auto key2 = letterKey (button2);
    // With "Save" and "Skip" both letters are s, so the first button keeps it and the second has
    // no letter key.
    if (key1 == key2)
        key2 = {};
    if (numButtons == 2)
    {
        window->addButton (button1, 1, juce::KeyPress (juce::KeyPress::returnKey), key1);
        window->addButton (button2, 0, juce::KeyPress (juce::KeyPress::escapeKey), key2);
    }
    else
    {
        window->addButton (button1, 1, key1);
        window->addButton (button2, 2, key2);
        window->addButton (button3, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }
    return window;
}

//==============================================================================
bool QUOXLookAndFeel::isMidiLearnTarget (const QUOXAudioProcessor* processor, const juce::String& componentID)
{
    if (processor == nullptr || componentID.isEmpty())
        return false;
    // An empty learn id means that no learn is pending, so nothing matches.
    const auto learnID = processor->midiCCMap.getLearnComponentID();
    return learnID.isNotEmpty() && learnID.equalsIgnoreCase (componentID);
}

float QUOXLookAndFeel::fontSizeFactor (int uiFontSize) noexcept
{
    return uiFontSize == 1 ? 1.2f : (uiFontSize == 2 ? 0.8f : 1.0f);
}
