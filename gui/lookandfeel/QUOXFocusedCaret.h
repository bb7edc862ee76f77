#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text caret that blinks only while its editor has the keyboard focus. The framework's caret
// starts its blink timer when it is first placed and keeps it running in every text editor,
// focused or not, so each editor woke the message thread three times a second for a caret that
// stays hidden. The editor places its caret again when it gains and when it loses the focus,
// which is where the blinking starts and stops; while focused it behaves as the framework's.
class QUOXFocusedCaret : public juce::CaretComponent
{
public:
    explicit QUOXFocusedCaret (juce::Component* keyFocusOwner);
    ~QUOXFocusedCaret() override;

    void setCaretPosition (const juce::Rectangle<int>& characterArea) override;

    // Whether the caret blinks, and whether it is to be seen at all.
    bool isBlinking() const { return blink.isTimerRunning(); }
    bool shouldShow() const;

private:
    struct Blink : juce::Timer
    {
        explicit Blink (QUOXFocusedCaret& c) : caret (c) {}
        void timerCallback() override { caret.setVisible (caret.shouldShow() && ! caret.isVisible()); }
        QUOXFocusedCaret& caret;
    };

    static constexpr int kBlinkIntervalMs = 380;
    juce::Component* const owner;
    Blink blink { *this };

    JUCE_DECLARE_NON_COPYABLE (QUOXFocusedCaret)
};
