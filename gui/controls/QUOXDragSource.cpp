/*
 * Shows a modulation source as a tile and, for custom modulators, stores the name the user types.
 * A caption change comes through Caption to captionChanged, which fills in a default for an empty
 * one and lays the tile out again; the label's listener call then leads to labelTextChanged, which
 * stores the text. The processor is null during construction, so until the owner sets it the tile
 * has placeholder colours, paints no background and stores no name.
 */
#include "gui/controls/QUOXDragSource.h"

#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXDragHandleImages.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "processor/QUOXAudioProcessor.h"

QUOXDragSource::QUOXDragSource (const juce::String& name, const juce::String& labelText)
    : juce::GroupComponent ({}, {})
{
    // Set first, because isCustomModulator reads the name further down and labelTextChanged later
    // reads the component ID.
    setName (name);
    setComponentID (name);
    auto shownText = labelText;
    if (shownText == "n/a")
    {
        shownText = {};
        noSource = true;
    }
    dragHandle = std::make_unique<QUOXImageButton> (name);
    label = std::make_unique<Caption> (*this, shownText);
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xffadadad));
    // JUCE's label passes colours set on it to the editor it opens, so these two apply when
    // editorShown finds no skin.
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    label->addListener (this);
    // A click opens the editor, and clicking elsewhere keeps the typed text rather than discarding
    // it.
    if (isCustomModulator())
        label->setEditable (true, true, false);
    addAndMakeVisible (*dragHandle);
    addAndMakeVisible (*label);
    applyOverlays();
    // The label does not report the text it was constructed with, so an empty caption gets its
    // default here.
    captionChanged();
}

QUOXDragSource::~QUOXDragSource()
{
    setLookAndFeel (nullptr);
}

bool QUOXDragSource::isCustomModulator() const
{
    return getName().startsWithIgnoreCase ("c_dd_CustomModulator");
}

void QUOXDragSource::applyOverlays()
{
    const auto c = processor != nullptr ? QUOXControlServices::skinColour (processor, 29, juce::Colour (0xff808080)).darker (0.3f)
                                        : juce::Colour (0x451c6d2f);
    const auto over = processor != nullptr ? c.contrasting (0.3f) : juce::Colour();
    const auto down = processor != nullptr ? c.contrasting (0.5f) : juce::Colour();
    QUOXDragHandleImages::apply (*dragHandle, QUOXDragHandleImages::sourceTile(), QUOXDragHandleImages::sourceTileOver(), c, over, down);
}

void QUOXDragSource::lookAndFeelChanged()
{
    if (processor != nullptr)
        applyOverlays();
}

void QUOXDragSource::paint (juce::Graphics& g)
{
    if (processor == nullptr || noSource)
        return;
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setGradientFill (juce::ColourGradient (QUOXControlServices::skinColour (processor, 59, juce::Colours::darkgrey), 0.0f, 0.0f,
                                             QUOXControlServices::skinColour (processor, 60, juce::Colours::black), w, h, false));
    g.fillRect (getLocalBounds());
    g.setColour (juce::Colour (0xff4e575c));
    g.drawRoundedRectangle (0.0f, 0.0f, w, h, 3.0f, 2.0f);
}

// A captioned tile of 100 x 20 gives the handle 30 of the width and the label 70; without a
// caption the handle is centred at 80 x 16 and the label gets no area.
void QUOXDragSource::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    auto r = [] (float v) { return juce::roundToInt (v); };
    if (label->getText().isNotEmpty())
    {
        dragHandle->setBounds (0, 0, r (0.3f * w), r (h));
        label->setBounds (r (0.3f * w), 0, r (0.7f * w), r (h));
    }
    else
    {
        dragHandle->setBounds (r (0.1f * w), r (0.1f * h), r (0.8f * w), r (0.8f * h));
        label->setBounds (0, 0, 0, 0);
    }
}

void QUOXDragSource::captionChanged()
{
    if (! isCustomModulator() || label == nullptr)
        return;
    if (label->getText().trim().isEmpty())
    {
        // Setting the name notifies, so labelTextChanged stores it like a typed one.
        label->setText ("Custom" + getName().getLastCharacters (1), juce::sendNotificationSync);
        // The nested call made by setText has already set the ID and the layout for the new text.
        return;
    }
    label->setComponentID (label->getText().containsIgnoreCase ("Custom") ? juce::String() : juce::String ("CustomLabel"));
    resized();
}

void QUOXDragSource::editorShown (juce::Label*, juce::TextEditor& editor)
{
    auto* skin = QUOXControlServices::currentSkin (processor);
    if (skin == nullptr)
        return;
    editor.applyFontToAllText (QUOXControlServices::typeInFont (processor, editor.getWidth(), editor.getHeight()));
    // Text already in the editor needs recolouring itself; the text colour alone affects only what
    // is typed later.
    editor.applyColourToAllText (skin->findThemeColour (6));
    editor.setColour (juce::TextEditor::textColourId, skin->findThemeColour (6));
    editor.setColour (juce::TextEditor::backgroundColourId, skin->findThemeColour (7));
}

void QUOXDragSource::labelTextChanged (juce::Label* changed)
{
    if (processor == nullptr || changed != label.get())
        return;
    const auto id = getComponentID();
    // An ID ending in 3 gives entry 2; one ending in none of 1 to 4 leaves -1, and nothing is
    // stored.
    int entry = -1;
    for (int k = 1; k <= 4 && entry < 0; ++k)
        if (id.endsWith (juce::String (k)))
            entry = k - 1;
    if (entry < 0)
        return;
    QUOXControlServices::setCustomModulatorName (*processor, entry, label->getText());
    processor->uiUpdateFlags[0] = true;
    processor->presetBrowserNeedsRefresh = true;
}
