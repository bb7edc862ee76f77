/*
 * Builds the arpeggiator's controls and links them to the pattern and its step editor. The
 * controls fall into two groups: those named after a parameter only raise the changed flag here,
 * while the pattern box and STEPS rewrite the edited pattern under its lock and redraw the editor
 * at once. In the other direction updateFromPattern brings the pattern's step count back to the
 * STEPS knob, silently, so that showing a count never edits the pattern.
 */
#include "gui/modulation/QUOXARPEditorPane.h"
#include "gui/modulation/QUOXPatternEditMark.h"

#include "engine/modulation/CQUOXARPData.h"
#include "engine/modulation/QUOXArpPatternPresets.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "gui/modulation/QUOXModulationPaneParts.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

using namespace QUOXModulationPaneParts;

QUOXARPEditorPane::QUOXARPEditorPane (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p, CQUOXARPData* edited, CQUOXARPData* audio)
    : editor (e), processor (p), editedData (edited), audioData (audio), arpEditor (p, edited, audio)
{
    setUpLabel (modeLabel, "MODE", false);
    setUpLabel (onOffLabel, "ON/OFF", false);
    onOffLabel.setFont (juce::Font ("Syntax", 11.0f, juce::Font::plain));
    addAndMakeVisible (modeLabel);
    addAndMakeVisible (onOffLabel);
    addAndMakeVisible (arpEditor);
    arpEditor.setName ("c_arpEditor");
    arpEditor.onPatternChanged = [this] { updateFromPattern(); };
    setUpLabel (stepsLabel, "STEPS", true);
    setUpLabel (beatsLabel, "BEATS (DAW)", false);
    setUpLabel (syncLabel, "SYNC", true);
    setUpLabel (speedLabel, "SPEED", true);
    for (auto* label : { &stepsLabel, &beatsLabel, &syncLabel, &speedLabel })
        addAndMakeVisible (*label);
    addAndMakeVisible (timeBeats);
    setUpBox (timeBeats, "choose env mode", "none");
    addAndMakeVisible (pattern);
    setUpBox (pattern, "---", "---");
    pattern.setTooltip ("Arpeggiator patterns (will be editable soon)");
    // Item ids start at 1 because a ComboBox keeps 0 for "nothing selected"; comboBoxChanged takes
    // the 1 off again.
    for (int i = 0; i < kNumArpPatternPresets; ++i)
        pattern.addItem (StepPatternPresets[i].name, i + 1);
    addAndMakeVisible (onOff);
    onOff.setButtonText ({});
    addAndMakeVisible (mode);
    setUpBox (mode, "---", "---");
    addAndMakeVisible (numSteps);
    setUpKnob (numSteps);
    numSteps.setRange (1.0, 64.0, 1.0);
    numSteps.setTooltip ("Number of steps in arpeggiatorr");
    addAndMakeVisible (speed);
    setUpKnob (speed);
    speed.setRange (5.0, 3000.0, 0.01);
    speed.setTextBoxStyle (juce::Slider::NoTextBox, false, 40, 16);
    addAndMakeVisible (synch);
    synch.setButtonText ({});
    // The casts give the list one common pointer type, without which it would not compile.
    for (juce::ComboBox* box : { (juce::ComboBox*) &timeBeats, (juce::ComboBox*) &pattern, (juce::ComboBox*) &mode })
        box->addListener (this);
    onOff.addListener (this);
    synch.addListener (this);
    numSteps.addListener (this);
    speed.addListener (this);

    bindChildren (*this, processor, {});
    // Selected without notification, so that opening the pane does not load the first preset over
    // the current pattern.
    pattern.setSelectedId (1, juce::dontSendNotification);
    setOpaque (true);
    // A skew below 1 gives the small counts more of the knob's travel: the middle position stands
    // for about 7 steps instead of 32.
    numSteps.setSkewFactor (0.3, false);
    // A double click, or a click with alt held, returns to 4. This counts as a normal turn of the
    // knob, so sliderValueChanged then cuts or extends the pattern to 4 steps.
    numSteps.setDoubleClickReturnValue (true, 4.0, juce::ModifierKeys::altModifier);
    numSteps.setDefaultValue (4.0f);
    numSteps.processor = processor;
    // Must follow setRange, since the slider limits a value to the range it has at that moment.
    updateFromPattern();
    setSize (800, 287);
}

QUOXARPEditorPane::~QUOXARPEditorPane()
{
    // The editor is a member and outlives this destructor's body; its callback must not reach a
    // pane that is being taken apart.
    arpEditor.onPatternChanged = nullptr;
}

void QUOXARPEditorPane::updateFromPattern()
{
    if (editedData == nullptr)
        return;
    int count = 0;
    {
        const juce::ScopedLock lock (editedData->editLock);
        // Only the count is read under the lock; the slider is set after its release.
        count = editedData->numSteps;
    }
    // The knob starts at 1, so an empty pattern leaves it as it stands. Without notification
    // sliderValueChanged does not run, so a count above 64 shows as 64 but the pattern keeps its
    // steps.
    if (count >= 1)
        numSteps.setValue ((double) count, juce::dontSendNotification);
}

void QUOXARPEditorPane::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // The pane is declared opaque and must cover every pixel itself, even if a theme colour of the
    // gradient is partly transparent.
    g.fillAll (juce::Colour (0xff323e44));
    g.setGradientFill (juce::ColourGradient (QUOXModulationDrawing::theme (processor, 147), -16.0f, -504.0f,
                                             QUOXModulationDrawing::theme (processor, 148), W, H, false));
    g.fillRect (getLocalBounds());
    paintHeaderStrip (g, processor, getLocalBounds(), 149, 150);
}

void QUOXARPEditorPane::resized()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto put = [W, H] (juce::Component& c, float x, float y, float w, float h) { place (c, W, H, x, y, w, h); };
    put (onOffLabel, 0.165f, 0.0836f, 0.0963f, 0.0383f);
    put (modeLabel, 0.2675f, 0.0836f, 0.0963f, 0.0383f);
    put (stepsLabel, 0.4363f, 0.0836f, 0.0963f, 0.0383f);
    put (speedLabel, 0.5238f, 0.0836f, 0.0963f, 0.0383f);
    put (syncLabel, 0.72f, 0.0836f, 0.0963f, 0.0383f);
    put (beatsLabel, 0.8363f, 0.0836f, 0.0963f, 0.0383f);
    put (pattern, 0.0125f, 0.0801f, 0.175f, 0.0488f);
    put (onOff, 0.2625f, 0.0697f, 0.0225f, 0.0627f);
    put (mode, 0.3675f, 0.0801f, 0.09f, 0.0488f);
    put (numSteps, 0.525f, 0.0279f, 0.05f, 0.1394f);
    put (speed, 0.6125f, 0.0279f, 0.05f, 0.1394f);
    put (synch, 0.8163f, 0.0697f, 0.0225f, 0.0627f);
    put (timeBeats, 0.935f, 0.0801f, 0.05f, 0.0488f);
    arpEditor.setBounds (editorArea (getLocalBounds()));
}

void QUOXARPEditorPane::markChanged()
{
    // No lock is needed: the flag is atomic and no step is touched.
    if (editedData != nullptr)
        editedData->changed.store (true, std::memory_order_release);
    markPatternEdited (processor);
    repaint();
}

void QUOXARPEditorPane::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &timeBeats || box == &mode)
        markChanged();
    else if (box == &pattern && editedData != nullptr)
    {
        const int id = pattern.getSelectedId();
        if (id >= 1 && id <= kNumArpPatternPresets)
        {
            // Held over the load and the flag together, so whoever takes the lock sees either the
            // old pattern or the whole new one.
            const juce::ScopedLock lock (editedData->editLock);
            editedData->loadPattern (id - 1);
            editedData->changed.store (true, std::memory_order_release);
            markPatternEdited (processor);
        }
        // STEPS has to follow the new pattern: if it still stood at 4 after a load of 16 steps,
        // the next turn to 5 would cut the pattern to 5.
        updateFromPattern();
        arpEditor.render (true);
        repaint();
    }
}

void QUOXARPEditorPane::buttonClicked (juce::Button* button)
{
    if (button == &onOff || button == &synch)
        markChanged();
}

void QUOXARPEditorPane::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &speed)
        markChanged();
    if (slider != &numSteps || editedData == nullptr)
        return;
    const int n = (int) numSteps.getValue();
    {
        const juce::ScopedLock lock (editedData->editLock);
        const int c = editedData->numSteps;
        // Making the pattern shorter only lowers the count. Making it longer adds steps one by
        // one, so going from 4 to 6 calls addStep for k = 4 and 5, and stops at the first refusal.
        // With n equal to c neither branch alters the steps.
        if (n < c && n > 0)
            editedData->numSteps = n;
        else
            for (int k = c; k < n; ++k)
                if (! editedData->addStep (0, 0, 127, 3))
                    break;
        editedData->changed.store (true, std::memory_order_release);
        markPatternEdited (processor);
    }
    arpEditor.render (true);
    repaint();
}
