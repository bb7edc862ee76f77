/*
 * Draws the handle pictures from vector shapes and hands them to image buttons. Each picture is
 * made at the first call of its getter and then shared, so the returned references stay valid
 * until the program shuts down and later calls draw nothing anew.
 */
#include "gui/controls/QUOXDragHandleImages.h"

namespace QUOXDragHandleImages
{
namespace
{
juce::Image drawRowHandle()
{
    // Two columns of three round dots with a small arrow above and below: "grab and move".
    juce::Image image (juce::Image::ARGB, 128, 128, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 3; ++row)
            g.fillEllipse (40.0f + 36.0f * (float) column, 34.0f + 26.0f * (float) row, 16.0f, 16.0f);
    juce::Path arrows;
    arrows.addTriangle (64.0f, 4.0f, 48.0f, 22.0f, 80.0f, 22.0f);
    arrows.addTriangle (64.0f, 124.0f, 48.0f, 106.0f, 80.0f, 106.0f);
    g.fillPath (arrows);
    return image;
}

juce::Image drawSourceTile (bool over)
{
    // A ring with four spokes (a source that can be patched anywhere); hovered, the centre fills.
    juce::Image image (juce::Image::ARGB, 980, 978, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    // The centre is half of 980 x 978. Around it the ring has radius 330, so its stroke of 80
    // covers 290 to 370, and the hovered one of 110 covers 275 to 385.
    const juce::Point<float> centre (490.0f, 489.0f);
    juce::Path ring;
    ring.addEllipse (centre.x - 330.0f, centre.y - 330.0f, 660.0f, 660.0f);
    g.strokePath (ring, juce::PathStrokeType (over ? 110.0f : 80.0f));
    for (int k = 0; k < 4; ++k)
    {
        // Built pointing up, from 250 to 470 above the origin, then turned by k quarter turns and
        // only then moved: rotating after the move would swing it round the image's corner.
        juce::Path spoke;
        spoke.addRoundedRectangle (-45.0f, -470.0f, 90.0f, 220.0f, 40.0f);
        g.fillPath (spoke, juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi * (float) k).translated (centre));
    }
    const float dot = over ? 300.0f : 200.0f;
    g.fillEllipse (centre.x - dot * 0.5f, centre.y - dot * 0.5f, dot, dot);
    return image;
}
} // namespace

const juce::Image& rowHandle()
{
    static const juce::Image image = drawRowHandle();
    return image;
}

const juce::Image& sourceTile()
{
    static const juce::Image image = drawSourceTile (false);
    return image;
}

const juce::Image& sourceTileOver()
{
    static const juce::Image image = drawSourceTile (true);
    return image;
}

void apply (juce::ImageButton& handle, const juce::Image& normal, const juce::Image& over,
            juce::Colour normalOverlay, juce::Colour overOverlay, juce::Colour downOverlay)
{
    // The first flag keeps the bounds that the owner's layout gave the button. The pressed state
    // reuses the normal picture, so only its overlay sets it apart.
    handle.setImages (false, true, true, normal, 1.0f, normalOverlay, over, 1.0f, overOverlay, normal, 1.0f, downOverlay);
}
} // namespace QUOXDragHandleImages
