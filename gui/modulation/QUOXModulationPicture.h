#pragma once

#include "gui/controls/QUOXFrameTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;

// What the modulation editors' pictures share: the envelope or pattern is rendered into a
// background image at the component's size on screen (through its parents' zoom), the overlay
// adds the play marks to a copy of it, and paint only draws the overlay scaled back to the
// component. After a resize the old picture is shown stretched until the next render. A 35 ms
// timer (the subclass's) polls the records' flags. Message thread only.
class QUOXModulationPicture : public juce::Component,
                              public QUOXFrameTimer
{
public:
    static constexpr int kTimerMs = 35;

    explicit QUOXModulationPicture (QUOXAudioProcessor* processor);
    ~QUOXModulationPicture() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Composes the overlay from the background and the play state.
    virtual void drawOverlay() = 0;

    const juce::Image& getOverlayImage() const noexcept { return overlayImage; }
    float getMarginX() const noexcept { return marginX; }
    float getMarginY() const noexcept { return marginY; }
    float getDrawWidth() const noexcept { return drawWidth; }
    float getDrawHeight() const noexcept { return drawHeight; }

protected:
    // The start of every render: false when it must not draw now (not showing or nothing changed
    // without force, a size below 2 x 2). Otherwise sets the geometry and makes both images,
    // filled with the editor background; the caller draws into backgroundImage.
    bool beginRender (bool force);
    // The end of every render: composes the overlay, clears the flags, repaints.
    void endRender();
    // The overlay's first step: the background drawn into it; false when there is none.
    bool resetOverlay();
    // The value dialog's size: 300 x 30 at the design size, scaled by the stored editor size.
    juce::Point<int> dialogSize() const;

    QUOXAudioProcessor* processor = nullptr;
    float marginX = 0.0f, marginY = 0.0f;
    float drawHeight = 0.0f, drawWidth = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    bool needsRender = false;
    bool overlayDirty = false;
    bool sizeChanged = false;
    juce::Image backgroundImage, overlayImage;
    juce::Path areaPath;
};
