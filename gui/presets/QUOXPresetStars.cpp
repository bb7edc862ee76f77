/*
 * Draws a preset's rating as five stars and turns mouse positions into a new rating. Press and
 * drag share one path, which updates the shown count and passes it to the preset index under
 * presetID.
 */
#include "gui/presets/QUOXPresetStars.h"

#include "gui/presets/QUOXPresetComponent.h"
#include "processor/QUOXAudioProcessor.h"

QUOXPresetStars::QUOXPresetStars (QUOXPresetComponent* ownerComponent, const juce::String& id, int stars)
    : owner (ownerComponent), presetID (id), ranking (stars)
{
}

int QUOXPresetStars::starsAt (int x, int width)
{
    // Six zones for the counts 0 to 5: at width 60 each is 10 wide, so x = 35 gives 3, x = 5 gives
    // 0 and x = 60 gives -1.
    const float spacing = (float) width / 6.0f;
    if (spacing <= 0.0f || x < 0)
        return -1;
    const int k = (int) ((float) x / spacing);
    return k >= 0 && k <= 5 ? k : -1;
}

void QUOXPresetStars::setFromMouse (const juce::MouseEvent& event)
{
    const int k = starsAt (juce::roundToInt (event.position.x), getWidth());
    if (k >= 0)
    {
        // The shown count changes even without an owner; only storing it needs the processor.
        ranking = k;
        if (owner != nullptr && owner->processor != nullptr)
            owner->processor->presetData.setPresetStars (presetID, k);
    }
    repaint();
}

void QUOXPresetStars::mouseDown (const juce::MouseEvent& event) { setFromMouse (event); }
void QUOXPresetStars::mouseDrag (const juce::MouseEvent& event) { setFromMouse (event); }

void QUOXPresetStars::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float spacing = w / 6.0f;
    const float r = juce::jmin (0.0916667f * w, 0.5f * h);
    for (int k = 1; k <= 5; ++k)
    {
        juce::Path star;
        // Star k is centred where the zone for k begins: at width 60 star 3 sits at x = 30, and a
        // press at 29 still gives 2.
        star.addStar ({ (float) k * spacing, 0.5f * h }, 5, 0.4f * r, r);
        g.setColour (k <= ranking ? juce::Colour (0xFFFFFF00).withAlpha ((juce::uint8) 0xCC)
                                  : juce::Colour (0xFF555555).withAlpha ((juce::uint8) 0x66));
        g.fillPath (star);
    }
}
