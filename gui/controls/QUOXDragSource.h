#pragma once

#include "gui/controls/QUOXImageButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QUOXAudioProcessor;

// The tile of one modulation source: a handle that drags "c_dd_" + the source name onto knobs,
// and the source's name, which the four custom modulators let the user change.
class QUOXDragSource : public juce::GroupComponent,
                       public juce::Label::Listener
{
public:
    QUOXDragSource (const juce::String& name, const juce::String& labelText);
    ~QUOXDragSource() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void labelTextChanged (juce::Label* label) override;

    bool isCustomModulator() const;

    // The caption: a custom modulator's caption that becomes empty takes "Custom" + its digit at
    // once (not when it is next painted), and shows as a user-given name unless it says "Custom".
    class Caption : public juce::Label
    {
    public:
        Caption (QUOXDragSource& owner, const juce::String& text) : juce::Label ("new label", text), tile (owner) {}

    protected:
        void textWasChanged() override { tile.captionChanged(); }

    private:
        QUOXDragSource& tile;
    };

    std::unique_ptr<QUOXImageButton> dragHandle;
    std::unique_ptr<Caption> label;
    bool noSource = false;
    QUOXAudioProcessor* processor = nullptr;

private:
    void captionChanged();
    void applyOverlays();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXDragSource)
};
