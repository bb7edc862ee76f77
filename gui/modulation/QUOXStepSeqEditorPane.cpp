/*
 * Shows and edits one step sequencer pattern held in a shared data object. The STEPS knob, the
 * INVERT switch and the pattern box change that object under its lock, then raise its
 * recalculation flag and mark the pattern as edited. Reading goes the other way: updateFromPattern
 * copies the step count and invert state out under the lock and sets the controls silently, so
 * that showing a pattern does not count as editing it. With no edited pattern the handlers return
 * at once, and the pane still draws and lays itself out.
 */
#include "gui/modulation/QUOXStepSeqEditorPane.h"
#include "gui/modulation/QUOXPatternEditMark.h"

#include "engine/modulation/CQUOXMSEGData.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "gui/modulation/QUOXModulationPaneParts.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

using namespace QUOXModulationDrawing;
using namespace QUOXModulationPaneParts;

namespace
{
// The pattern templates of the pattern box.
struct PatternTemplate
{
    const char* name;
    bool invert;
    // One height per step, so the length of the list becomes the step count.
    std::vector<float> heights;
    float glide, gate;
};
// The names must match the item texts of the pattern box apart from case, since loadTemplate looks
// them up by the text shown.
const PatternTemplate patternTemplates[] = {
    { "Sidechain", true, { 1.0f }, 20.0f, 45.0f },
    { "Stairs", false, { 1.0f / 8, 2.0f / 8, 3.0f / 8, 4.0f / 8, 5.0f / 8, 6.0f / 8, 7.0f / 8, 1.0f }, 50.0f, 100.0f },
};
} // namespace

// Children are set up first, then bound, then loaded with the pattern's state. setSize comes last
// because it runs resized, which places them all.
QUOXStepSeqEditorPane::QUOXStepSeqEditorPane (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p, CQUOXMSEGData* edited,
                                              CQUOXMSEGData* audio, const juce::String& name)
    : editor (e), processor (p), editedData (edited), audioData (audio), paneName (name), stepSeqEditor (p, edited, audio)
{
    addAndMakeVisible (stepSeqEditor);
    stepSeqEditor.setName ("c_stepseqEditor");
    // The callback captures this pane, so the destructor has to clear it.
    stepSeqEditor.onPatternChanged = [this] { updateFromPattern(); };

    addAndMakeVisible (loadEnv);
    setUpBox (loadEnv, "load env", "none");
    loadEnv.addItem ("Default pattern", 1);
    loadEnv.addItem ("Sidechain", 2);
    loadEnv.addItem ("Stairs", 3);
    loadEnv.addListener (this);

    setUpLabel (stepsLabel, "STEPS", true);
    setUpLabel (glideLabel, "GLIDE", true);
    setUpLabel (gateLabel, "GATE", true);
    setUpLabel (beatsLabel, "BEATS (DAW)", false);
    setUpLabel (syncLabel, "SYNC", true);
    setUpLabel (speedLabel, "SPEED", true);
    setUpLabel (invertLabel, "INVERT", true);
    for (auto* label : { &stepsLabel, &glideLabel, &gateLabel, &beatsLabel, &syncLabel, &speedLabel })
        addAndMakeVisible (*label);

    addAndMakeVisible (timeBeats);
    setUpBox (timeBeats, "choose env mode", "none");
    addAndMakeVisible (synch);
    synch.setButtonText ({});
    for (auto* knob : { &speed, &gate, &glide })
    {
        addAndMakeVisible (*knob);
        setUpKnob (*knob);
        knob->addListener (this);
    }
    speed.setExplicitFocusOrder (1);
    gate.setExplicitFocusOrder (1);
    addAndMakeVisible (numSteps);
    setUpKnob (numSteps);
    numSteps.setRange (1.0, 64.0, 1.0);
    numSteps.setTooltip ("Number of steps in step sequencer");
    numSteps.addListener (this);
    addAndMakeVisible (invertLabel);
    addAndMakeVisible (invertSwitch);
    invertSwitch.setExplicitFocusOrder (1);
    invertSwitch.setButtonText ({});
    invertSwitch.setTooltip ("Invert step sequencer curve");
    invertSwitch.addListener (this);
    synch.addListener (this);
    timeBeats.addListener (this);

    bindChildren (*this, processor, paneName);

    // The pattern keeps its own name: the box shows it when it is one of the templates.
    loadEnv.setSelectedId (1, juce::dontSendNotification);
    if (editedData != nullptr)
    {
        // The name is copied out so that the box is searched after the lock is released. A name
        // matching no item leaves the first entry, "Default pattern", selected.
        juce::String current;
        {
            const juce::ScopedLock lock (editedData->editLock);
            current = editedData->patternName;
        }
        for (int i = 0; i < loadEnv.getNumItems(); ++i)
            if (loadEnv.getItemText (i).equalsIgnoreCase (current))
                loadEnv.setSelectedItemIndex (i, juce::dontSendNotification);
    }

    setOpaque (true);
    // A skew of 0.3 gives the low counts more of the travel: halfway round, 1 + 63 * 0.5^(1 / 0.3)
    // is about 7 steps.
    numSteps.setSkewFactor (0.3, false);
    numSteps.setDoubleClickReturnValue (true, 4.0, juce::ModifierKeys::altModifier);
    numSteps.setDefaultValue (4.0f);
    // Four stands if there is no pattern or its count is below 1; otherwise updateFromPattern
    // replaces it below. It is set silently so that sliderValueChanged does not resize the pattern
    // to four steps.
    numSteps.setValue (4.0, juce::dontSendNotification);
    numSteps.processor = processor;
    numSteps.editor = editor;
    updateFromPattern();
    setSize (800, 287);
}

QUOXStepSeqEditorPane::~QUOXStepSeqEditorPane()
{
    // Members are destroyed in reverse order after this body, so the knob and the switch go before
    // the step editor. A late callback would reach destroyed controls.
    stepSeqEditor.onPatternChanged = nullptr;
}

void QUOXStepSeqEditorPane::updateFromPattern()
{
    if (editedData == nullptr)
        return;
    int count = 0;
    bool inverted = false;
    {
        // Both values are read under one lock, so they belong to the same state of the pattern.
        // The controls are updated after it is released.
        const juce::ScopedLock lock (editedData->editLock);
        count = editedData->numSteps;
        inverted = editedData->invert;
    }
    if (count >= 1)
        numSteps.setValue ((double) count, juce::dontSendNotification);
    invertSwitch.setToggleState (inverted, juce::dontSendNotification);
}

void QUOXStepSeqEditorPane::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    g.fillAll (juce::Colour (0xff323e44));
    // The gradient starts at a fixed point above and to the left of the pane, so the top edge
    // already shows a mix of the two theme colours.
    g.setGradientFill (juce::ColourGradient (theme (processor, 151), -16.0f, -504.0f, theme (processor, 152), W, H, false));
    g.fillRect (getLocalBounds());
    paintHeaderStrip (g, processor, getLocalBounds(), 153, 154);
}

void QUOXStepSeqEditorPane::resized()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // The figures are fractions of the pane's size: at 800 x 287, a knob of 0.05 by 0.1394 comes
    // to about 40 x 40 pixels.
    const auto put = [W, H] (juce::Component& c, float x, float y, float w, float h) { place (c, W, H, x, y, w, h); };
    stepSeqEditor.setBounds (editorArea (getLocalBounds()));
    put (loadEnv, 0.0125f, 0.0801f, 0.175f, 0.0488f);
    put (invertLabel, 0.1625f, 0.0836f, 0.0963f, 0.0383f);
    put (invertSwitch, 0.26f, 0.0697f, 0.0225f, 0.0662f);
    put (stepsLabel, 0.2562f, 0.0836f, 0.0963f, 0.0383f);
    put (numSteps, 0.35f, 0.0279f, 0.05f, 0.1394f);
    put (glideLabel, 0.345f, 0.0836f, 0.0963f, 0.0383f);
    put (glide, 0.4375f, 0.0279f, 0.05f, 0.1394f);
    put (gateLabel, 0.4338f, 0.0836f, 0.0963f, 0.0383f);
    put (gate, 0.525f, 0.0279f, 0.05f, 0.1394f);
    put (speedLabel, 0.5238f, 0.0836f, 0.0963f, 0.0383f);
    put (speed, 0.6125f, 0.0279f, 0.05f, 0.1394f);
    put (syncLabel, 0.72f, 0.0836f, 0.0963f, 0.0383f);
    put (synch, 0.8163f, 0.0697f, 0.0225f, 0.0662f);
    put (beatsLabel, 0.8363f, 0.0836f, 0.0963f, 0.0383f);
    put (timeBeats, 0.935f, 0.0801f, 0.05f, 0.0488f);
}

// Replaces the pattern by the entry with this text; text that matches nothing leaves the pattern
// alone.
void QUOXStepSeqEditorPane::loadTemplate (const juce::String& text)
{
    if (editedData == nullptr)
        return;
    const juce::ScopedLock lock (editedData->editLock);
    auto& d = *editedData;
    if (text.equalsIgnoreCase ("Default pattern"))
    {
        d.initStepSeqDefaultPattern();
        // The release store makes the pattern writes above it visible to a thread that reads the
        // flag with acquire order.
        d.needsRecalc.store (1, std::memory_order_release);
        markPatternEdited (processor);
        return;
    }
    for (const auto& t : patternTemplates)
        if (text.equalsIgnoreCase (t.name))
        {
            d.invert = t.invert;
            d.patternName = t.name;
            d.stepBars.assign (t.heights.begin(), t.heights.end());
            // Count and bars must agree before the rebuild: "Stairs" gives eight bars from 0.125
            // to 1 and a count of 8, then glide 50 and gate 100.
            d.numSteps = (int) t.heights.size();
            d.updateStepSeqPattern (t.glide, t.gate);
            d.needsRecalc.store (1, std::memory_order_release);
            markPatternEdited (processor);
        }
}

void QUOXStepSeqEditorPane::comboBoxChanged (juce::ComboBox* box)
{
    // timeBeats reports here as well, and its changes are not pattern loads.
    if (box != &loadEnv || editedData == nullptr)
        return;
    loadTemplate (loadEnv.getText());
    float glideValue, gateValue;
    {
        const juce::ScopedLock lock (editedData->editLock);
        glideValue = editedData->glide;
        gateValue = editedData->gate;
    }
    updateFromPattern();
    // These two notify synchronously, unlike STEPS and INVERT, so the knobs' listeners receive the
    // template's glide and gate before this method returns. The lock is released by then and is
    // not held through those listeners.
    glide.setValue (glideValue, juce::sendNotificationSync);
    gate.setValue (gateValue, juce::sendNotificationSync);
}

void QUOXStepSeqEditorPane::buttonClicked (juce::Button* button)
{
    // synch shares this listener and is filtered out here.
    if (button != &invertSwitch || editedData == nullptr)
        return;
    const juce::ScopedLock lock (editedData->editLock);
    editedData->invert = invertSwitch.getToggleState();
    // The rebuild reuses the pattern's stored glide and gate, so flipping the switch passes on no
    // new timing.
    editedData->updateStepSeqPattern (editedData->glide, editedData->gate);
    editedData->needsRecalc.store (1, std::memory_order_release);
    markPatternEdited (processor);
}

void QUOXStepSeqEditorPane::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &numSteps || editedData == nullptr)
        return;
    // The knob's range ends at 64, but kMaxSteps is the limit applied before the pattern sees the
    // number.
    const int count = juce::jlimit (1, CQUOXMSEGData::kMaxSteps, (int) numSteps.getValue());
    {
        const juce::ScopedLock lock (editedData->editLock);
        // An unchanged count is skipped, so it neither asks for a recalculation nor marks the
        // pattern as edited.
        if (count != editedData->numSteps)
        {
            // Glide and gate come from the knobs here, not from the values stored in the pattern.
            editedData->setStepSeqNumSteps (count, (float) glide.getValue(), (float) gate.getValue());
            editedData->needsRecalc.store (1, std::memory_order_release);
            markPatternEdited (processor);
        }
    }
    repaint();
}
