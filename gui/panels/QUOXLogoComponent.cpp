/*
 * Paints the logo panel from six SVG drawings and opens the size menu when it is clicked. The
 * drawings are parsed once in the constructor; paint() fits each into an area worked out from the
 * current size, so resizing needs no new parsing. A transparent button over the whole panel
 * catches the click and passes it to the editor's main frame.
 */
#include "gui/panels/QUOXLogoComponent.h"

#include "gui/panels/QUOXLogoArtwork.h"
#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXLayoutRounding.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "gui/shell/QUOXShellTheme.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

namespace
{
// Position and size are fractions of the panel; alpha is the drawing's opacity from 0 to 255.
struct DrawableLayout
{
    double x, y, w, h;
    juce::uint8 alpha;
};

// Entries follow the order of the SVG documents, so both must be reordered together.
constexpr DrawableLayout kLayout[QUOXLogoComponent::kNumDrawables] = {
    { 0.3762, 0.125, 0.6095, 0.5625, 0xa3 }, { 0.1548, 0.0938, 0.2119, 0.7188, 0x9c },
    { 0.0191, 0.0781, 0.131, 0.8594, 0xff }, { 0.3881, 0.69, 0.5905, 0.1094, 0x7c },
    { 0.1429, 0.5169, 0.2286, 0.4219, 0xff }, { 0.04, 0.2, 0.085, 0.6406, 0xb6 },
};

} // namespace

QUOXLogoComponent::QUOXLogoComponent (QUOXAudioProcessorEditor* ownerEditor, QUOXAudioProcessor* ownerProcessor)
    : editor (ownerEditor),
      processor (ownerProcessor)
{
    c_screenSize = std::make_unique<juce::TextButton> ("c_screenSize");
    c_screenSize->setComponentID ("screenSize");
    c_screenSize->setButtonText ({});
    // The alpha byte is zero in both states, so the logo shows through the button.
    c_screenSize->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00a45c94));
    c_screenSize->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00181f22));
    c_screenSize->addListener (this);
    addAndMakeVisible (*c_screenSize);

    // A document that does not parse leaves its slot null, and paint() skips it.
    for (int i = 0; i < kNumDrawables; ++i)
        if (auto svg = juce::XmlDocument::parse (QUOXLogoArtwork::documents[i]))
            drawables[(size_t) i] = juce::Drawable::createFromSVG (*svg);

    setOpaque (true);
    setSize (423, 76);
}

QUOXLogoComponent::~QUOXLogoComponent()
{
    c_screenSize.reset();
    for (auto& drawable : drawables)
        drawable.reset();
}

// An index out of range is clamped to the first or last entry. For index 0 at 423 by 76, the width
// is 0.6095 * 423 = 257.8, rounded to 258.
juce::Rectangle<int> QUOXLogoComponent::drawableArea (int index, int width, int height)
{
    const auto& l = kLayout[juce::jlimit (0, kNumDrawables - 1, index)];
    return { roundHalfEven (l.x * width), roundHalfEven (l.y * height), roundHalfEven (l.w * width), roundHalfEven (l.h * height) };
}

void QUOXLogoComponent::paint (juce::Graphics& g)
{
    const double w = getWidth(), h = getHeight();
    const auto logo = QUOXShellTheme::colour (*processor, 77);
    g.fillAll (juce::Colour (0xff323e44));
    // Both ends have the same colour, so the result is an even tint over the solid fill.
    g.setGradientFill (juce::ColourGradient (logo, (float) roundHalfEven (-0.0189 * w), (float) roundHalfEven (-0.1053 * h),
                                             logo, (float) roundHalfEven (1.0213 * w), (float) roundHalfEven (1.0526 * h), false));
    g.fillRect (getLocalBounds());
    for (int i = 0; i < kNumDrawables; ++i)
    {
        const auto& drawable = drawables[(size_t) i];
        if (drawable == nullptr)
            continue;
        const float opacity = (float) kLayout[i].alpha / 255.0f;
        g.setColour (juce::Colours::black.withAlpha (kLayout[i].alpha));
        drawable->drawWithin (g, drawableArea (i, getWidth(), getHeight()).toFloat(), juce::RectanglePlacement::centred, opacity);
    }
}

void QUOXLogoComponent::resized()
{
    c_screenSize->setBounds (getLocalBounds());
}

void QUOXLogoComponent::buttonClicked (juce::Button* button)
{
    // Without an editor or a main frame the click is ignored.
    if (button == c_screenSize.get() && editor != nullptr && editor->mainFrame != nullptr)
        editor->mainFrame->selectSizeMenu();
}
