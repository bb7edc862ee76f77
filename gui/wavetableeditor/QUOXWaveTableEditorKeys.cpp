// The main frame's keys while the wavetable editor is on screen: selection steps, position
// commands and block moves on the edited bank's table. Message thread only.
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"

#include "processor/QUOXAudioProcessor.h"

// Returns true when the key matched a command, whether or not that command found anything to edit,
// and false so the caller can treat the key as unused. Ctrl is tested before Shift, and each
// modifier branch returns by itself: Ctrl+Shift+D duplicates positions, while Ctrl+Home gives
// false instead of falling through to the plain Home step.
bool QUOXWaveTableEditorComponent::handleEditorKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    using Step = SelectionStep;

    // Letters arrive upper- or lower-case depending on the platform's key mapping.
    auto isLetter = [code] (char letter) { return code == letter || code == letter - 'A' + 'a'; };

    if (mods.isCtrlDown())
    {
        if (isLetter ('A')) stepSelection (Step::all);
        else if (isLetter ('C')) copyPositions();
        else if (isLetter ('D')) duplicatePositions();
        else if (isLetter ('N')) startEditorOperation (12, 0.0, 0, 0); // normalise, as a worker job
        else if (isLetter ('R')) reversePositions();
        else if (isLetter ('S')) interpolatePositions();
        else if (isLetter ('T')) deletePositions (true);
        else if (isLetter ('V')) pastePositions();
        else if (isLetter ('X'))
        {
            // The copy has to come first, because the delete removes the very positions it reads.
            copyPositions();
            deletePositions (false);
        }
        else if (code == juce::KeyPress::leftKey) moveSelectedBlock (false);
        else if (code == juce::KeyPress::rightKey) moveSelectedBlock (true);
        else if (code == juce::KeyPress::insertKey) insertCopiedPositions (false, false);
        else return false;
        return true;
    }

    if (mods.isShiftDown())
    {
        if (isLetter ('D'))
        {
            if (processor != nullptr)
            {
                // Steps through the modes 0, 1, 2 and back to 0: from 2, (2 + 1) % 3 gives 0. The
                // mode lives in the processor and is written with its settings, so it is not tied
                // to this component's lifetime.
                processor->wtEditorDrawMode = (processor->wtEditorDrawMode + 1) % 3;
                processor->writeSettingsToFileAsync();
            }
            // Set even without a processor; the key still counts as handled then.
            viewsDirty = true;
        }
        else if (code == juce::KeyPress::leftKey) stepSelection (Step::extendPrevious);
        else if (code == juce::KeyPress::rightKey) stepSelection (Step::extendNext);
        else if (code == juce::KeyPress::homeKey) stepSelection (Step::extendToFirst);
        else if (code == juce::KeyPress::endKey) stepSelection (Step::extendToLast);
        else return false;
        return true;
    }

    if (code == juce::KeyPress::leftKey) stepSelection (Step::previous);
    else if (code == juce::KeyPress::rightKey) stepSelection (Step::next);
    else if (code == juce::KeyPress::homeKey) stepSelection (Step::first);
    else if (code == juce::KeyPress::endKey) stepSelection (Step::last);
    else if (code == juce::KeyPress::deleteKey) deletePositions (false);
    else if (code == juce::KeyPress::insertKey) insertEmptyPosition();
    else return false;
    return true;
}
