/*
 * Maintains a static background image and an overlay copied from it with play marks added, so that
 * painting is normally a single image draw. A render runs beginRender, the caller's drawing into
 * backgroundImage, then endRender, which calls the subclass's drawOverlay. Between renders,
 * needsRender asks for a new background, overlayDirty for a recomposed overlay and sizeChanged for
 * a stretched copy of the old picture.
 */
#include "gui/controls/QUOXShowingWatcher.h"
#include "gui/modulation/QUOXModulationPicture.h"

#include "gui/modulation/QUOXModulationDrawing.h"
#include "processor/QUOXAudioProcessor.h"

#include <cstring>

using namespace QUOXModulationDrawing;

QUOXModulationPicture::QUOXModulationPicture (QUOXAudioProcessor* p) : processor (p)
{
    setOpaque (true);
}

QUOXModulationPicture::~QUOXModulationPicture()
{
    setLookAndFeel (nullptr);
    // Stopped before the path and images are released, so no timer callback runs on emptied
    // members.
    stopTimer();
    areaPath.clear();
    backgroundImage = {};
    overlayImage = {};
}

void QUOXModulationPicture::resized()
{
    sizeChanged = true;
    needsRender = true;
}

// Force overrides the visibility and needsRender checks but not the minimum size. A refusal leaves
// the flags as they were, so a pending render stays pending.
bool QUOXModulationPicture::beginRender (bool force)
{
    if (! force && (! QUOXShowingWatcher::isVisibleInAWindow (*this) || ! needsRender))
        return false;
    if (getWidth() < 2 || getHeight() < 2)
        return false;
    const auto phys = physicalSize (*this);
    const float physW = (float) phys.x, physH = (float) phys.y;
    scaleX = physW / (float) getWidth();
    scaleY = physH / (float) getHeight();
    // Margins are in image pixels, not component units: a 1000 x 400 image has margins of 20 and
    // 20 and a drawing area of 960 x 360.
    marginX = physW * 0.02f;
    marginY = physH * 0.05f;
    drawHeight = physH - 2.0f * marginY;
    drawWidth = physW - 2.0f * marginX;
    // The overlay is overwritten by a copy of the background before anything reads it.
    backgroundImage = juce::Image (juce::Image::ARGB, phys.x, phys.y, false);
    overlayImage = juce::Image (juce::Image::ARGB, phys.x, phys.y, false);
    juce::Graphics (backgroundImage).fillAll (theme (processor, 61));
    return true;
}

void QUOXModulationPicture::endRender()
{
    drawOverlay();
    // Cleared before the repaint, or paint would rescale the background that was just rendered.
    sizeChanged = false;
    needsRender = false;
    repaint();
}

bool QUOXModulationPicture::resetOverlay()
{
    if (backgroundImage.isNull())
        return false;
    // The row copy below relies on equal bounds and pixel format, so any mismatch replaces the
    // overlay with a fresh copy.
    if (overlayImage.isNull() || overlayImage.getBounds() != backgroundImage.getBounds() || overlayImage.getFormat() != backgroundImage.getFormat())
    {
        overlayImage = backgroundImage.createCopy();
        return true;
    }
    // A row-by-row copy: the background is opaque, so blending it over the old overlay would only
    // cost time.
    const juce::Image::BitmapData from (backgroundImage, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (overlayImage, juce::Image::BitmapData::writeOnly);
    // Counts only the pixels of a row; line padding may differ between the images, so each row is
    // addressed through getLinePointer.
    const auto rowBytes = (size_t) (from.width * from.pixelStride);
    for (int y = 0; y < from.height; ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), rowBytes);
    return true;
}

juce::Point<int> QUOXModulationPicture::dialogSize() const
{
    const float zoomY = processor != nullptr && processor->pluginDefaultHeight > 0 && processor->pluginHeight > 0
                            ? (float) processor->pluginHeight / (float) processor->pluginDefaultHeight
                            : 1.0f;
    // Width and height follow their own zoom and are truncated: with both at 1.5 the result is 450
    // x 45.
    return { (int) (300.0f * sizeFactor (processor)), (int) (30.0f * zoomY) };
}

void QUOXModulationPicture::paint (juce::Graphics& g)
{
    if (overlayImage.isNull() && backgroundImage.isValid())
        overlayImage = backgroundImage.createCopy();
    if (sizeChanged && backgroundImage.isValid())
    {
        backgroundImage = backgroundImage.rescaled (juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), juce::Graphics::highResamplingQuality);
        overlayImage = backgroundImage.createCopy();
        drawOverlay();
    }
    else if (overlayDirty)
    {
        // Cleared before drawing, so a request raised while the overlay is being composed survives
        // for the next paint.
        overlayDirty = false;
        drawOverlay();
    }
    if (overlayImage.isNull())
    {
        // No render has succeeded yet. The component is opaque and must still fill its area, so it
        // uses the same colour that beginRender gives the background.
        g.fillAll (theme (processor, 61));
        return;
    }
    drawCovering (g, overlayImage, getWidth(), getHeight());
}
