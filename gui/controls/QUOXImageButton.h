#pragma once

#include "gui/controls/QUOXPopupHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;

// The small image that starts a drag of a modulation source, a matrix row or an effect row. The
// drag carries the button's component name as its description.
class QUOXImageButton : public juce::ImageButton
{
public:
    static constexpr int kDragImageSize = 32;
    static constexpr int kDragTintColourId = 155;

    explicit QUOXImageButton (const juce::String& controlName);
    ~QUOXImageButton() override;

    void mouseDrag (const juce::MouseEvent& e) override;
    // The 32 x 32 drag image: the button's over (else normal) image, its shape tinted.
    juce::Image createDragImage() const;

    QUOXPopupHandler popupHandler;
    QUOXAudioProcessor* processor = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXImageButton)
};
