/*
 * Builds and runs the page of one envelope: a header strip of parameter controls above an embedded
 * envelope editor. The constructor styles the controls, adds them as children and binds them,
 * resized lays them out as fractions of the pane, and the listener callbacks answer two combo
 * boxes and the sync switch. Template and polarity changes are written straight into the edited
 * data under its editLock, after which needsRecalc is raised and the pattern is marked as edited.
 * The time and step knobs occupy the same rectangles, so updateTimeControls decides which set is
 * seen.
 */
#include "gui/modulation/QUOXMSEGEditorPane.h"
#include "gui/modulation/QUOXPatternEditMark.h"

#include "engine/modulation/CQUOXMSEGData.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "gui/modulation/QUOXModulationPaneParts.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

using namespace QUOXModulationPaneParts;

namespace
{
// One breakpoint of a template, copied field by field into an MSEGControlPoint by loadTemplate.
// The tables below rely on this field order, with the three flags last.
struct TemplatePoint
{
    double x, y;
    float curvy;
    bool decay, sustain, loop;
};
struct EnvelopeTemplate
{
    const char* name;
    std::vector<TemplatePoint> points;
};
// Templates spelled out as points, with x and y from 0 to 1 and x never descending. Two points
// with equal x make a vertical jump: in Stairs, (0.25, 0.25) followed by (0.25, 0.5) is one step
// up. ADSR, ADR and Ramp have no entry because loadTemplate builds them through the data's init
// methods.
const EnvelopeTemplate envelopeTemplates[] = {
    { "AHDSR",
      { { 0, 0, 0.5f, false, false, false }, { 0.1, 1, 0.6f, true, false, false }, { 0.2, 1, 0.5f, false, false, false },
        { 0.3, 0.6, 0.4f, false, false, false }, { 0.9, 0.6, 0.5f, false, true, false }, { 1, 0, 0.2f, false, false, false } } },
    { "Sine",
      { { 0, 0.5, 0.5f, false, false, true }, { 0.25, 1, 0.75f, false, false, false }, { 0.5, 0.5, 0.75f, false, false, false },
        { 0.75, 0, 0.25f, false, false, false }, { 1, 0.5, 0.25f, false, true, false } } },
    { "Stairs",
      { { 0, 0, 0.5f, false, false, true }, { 0, 0.25, 0.5f, false, false, false }, { 0.25, 0.25, 0.5f, false, false, false },
        { 0.25, 0.5, 0.5f, false, false, false }, { 0.5, 0.5, 0.5f, false, false, false }, { 0.5, 0.75, 0.5f, false, false, false },
        { 0.75, 0.75, 0.5f, false, false, false }, { 0.75, 1, 0.5f, false, false, false }, { 1, 1, 0.5f, false, true, false } } },
};
} // namespace

QUOXMSEGEditorPane::QUOXMSEGEditorPane (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p, CQUOXMSEGData* edited,
                                        CQUOXMSEGData* audio, const juce::String& name, int index)
    : editor (e), processor (p), editedData (edited), audioData (audio), msegIndex (index), paneName (name),
      msegEditor (p, edited, audio, index)
{
    addAndMakeVisible (msegEditor);
    msegEditor.setName ("c_msegEditor");
    addAndMakeVisible (loadEnv);
    loadEnv.setExplicitFocusOrder (1);
    setUpBox (loadEnv, "load env", "none");
    // Ids start at 1 because a JUCE combo box reserves 0 for "nothing selected". The item texts
    // are what loadTemplate compares, so a renamed item needs the same change there.
    int id = 1;
    for (const char* t : { "ADSR", "ADR", "AHDSR", "Ramp", "Sine", "Stairs" })
        loadEnv.addItem (t, id++);
    loadEnv.addListener (this);
    setUpLabel (atkLabel, "ATK", true);
    setUpLabel (decLabel, "DEC", true);
    setUpLabel (susLabel, "SUS", true);
    setUpLabel (relLabel, "REL", true);
    for (auto* label : { &atkLabel, &decLabel, &susLabel, &relLabel })
        addAndMakeVisible (*label);
    addAndMakeVisible (polarity);
    setUpBox (polarity, "choose env mode", "none");
    polarity.addListener (this);
    for (auto* knob : { &attackTime, &decayTime, &sustainLevel, &releaseTime })
    {
        addAndMakeVisible (*knob);
        setUpKnob (*knob);
        knob->addListener (this);
    }
    setUpLabel (beatsLabel, "BEATS (DAW)", false);
    setUpLabel (syncLabel, "SYNC", true);
    addAndMakeVisible (beatsLabel);
    addAndMakeVisible (syncLabel);
    addAndMakeVisible (timeBeats);
    setUpBox (timeBeats, "choose env mode", "none");
    timeBeats.addListener (this);
    addAndMakeVisible (synch);
    synch.setButtonText ({});
    synch.addListener (this);
    setUpLabel (perVoiceLabel, "PER VOICE", true);
    addAndMakeVisible (perVoiceLabel);
    addAndMakeVisible (perVoice);
    perVoice.setButtonText ({});
    perVoice.addListener (this);
    for (auto* knob : { &attackSteps, &decaySteps, &releaseSteps })
    {
        addAndMakeVisible (*knob);
        setUpKnob (*knob);
        knob->addListener (this);
    }
    // Has to follow the addAndMakeVisible calls, since bindChildren walks the children the pane
    // has at that moment; a control added later would stay unbound.
    bindChildren (*this, processor, paneName);
    // Shows the first item without a notification. With one, comboBoxChanged would load that
    // template over the existing envelope as soon as the page opens.
    loadEnv.setSelectedId (1, juce::dontSendNotification);
    setOpaque (true);
    // setSize triggers resized, so it comes once all children exist and are set up.
    setSize (800, 287);
}

QUOXMSEGEditorPane::~QUOXMSEGEditorPane()
{
    synch.removeListener (this);
    polarity.removeListener (this);
    loadEnv.removeListener (this);
}

void QUOXMSEGEditorPane::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    g.fillAll (juce::Colour (0xff323e44));
    // The first colour is translucent and blends with the solid fill below it. Its start point
    // lies outside the pane: at 800 x 287 it is (-16, -504), so only the later part of the
    // gradient is visible.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x50bc6445), (float) juce::roundToInt (-0.02f * W), (float) juce::roundToInt (-1.7561f * H),
                                             juce::Colour (0xff141516), W, H, false));
    g.fillRect (getLocalBounds());
    paintHeaderStrip (g, processor, getLocalBounds(), 141, 142);
}

void QUOXMSEGEditorPane::resized()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // Turns fractions into bounds for the current size. At 800 x 287 the template box lands at x
    // 10, y 23 with a size of 86 x 14.
    const auto put = [W, H] (juce::Component& c, float x, float y, float w, float h) { place (c, W, H, x, y, w, h); };
    msegEditor.setBounds (editorArea (getLocalBounds()));
    put (loadEnv, 0.0125f, 0.0801f, 0.1075f, 0.0488f);
    put (polarity, 0.13f, 0.0801f, 0.08f, 0.0488f);
    put (atkLabel, 0.2087f, 0.0836f, 0.0963f, 0.0383f);
    put (decLabel, 0.2963f, 0.0836f, 0.0963f, 0.0383f);
    put (susLabel, 0.3825f, 0.0836f, 0.0963f, 0.0383f);
    put (relLabel, 0.4688f, 0.0836f, 0.0963f, 0.0383f);
    // The time knob and its step counterpart get identical bounds, so switching between them needs
    // no new layout.
    for (auto* knob : { &attackTime, &attackSteps })
        put (*knob, 0.3025f, 0.0279f, 0.05f, 0.1394f);
    for (auto* knob : { &decayTime, &decaySteps })
        put (*knob, 0.39f, 0.0279f, 0.05f, 0.1394f);
    put (sustainLevel, 0.4775f, 0.0279f, 0.05f, 0.1394f);
    for (auto* knob : { &releaseTime, &releaseSteps })
        put (*knob, 0.565f, 0.0279f, 0.05f, 0.1394f);
    put (perVoiceLabel, 0.6425f, 0.0836f, 0.0963f, 0.0383f);
    put (syncLabel, 0.72f, 0.0836f, 0.0963f, 0.0383f);
    put (perVoice, 0.7438f, 0.0697f, 0.0213f, 0.0627f);
    put (synch, 0.8163f, 0.0697f, 0.0225f, 0.0627f);
    put (beatsLabel, 0.8363f, 0.0836f, 0.0963f, 0.0383f);
    put (timeBeats, 0.935f, 0.0801f, 0.05f, 0.0488f);
}

// Changes visibility only; both sets keep their bounds and bindings. The sustain knob is a level,
// not a time, and stays visible in either mode.
void QUOXMSEGEditorPane::updateTimeControls()
{
    const bool synced = synch.getToggleState();
    for (auto* knob : { &attackTime, &decayTime, &releaseTime })
        knob->setVisible (! synced);
    for (auto* knob : { &attackSteps, &decaySteps, &releaseSteps })
        knob->setVisible (synced);
}

// Replaces the whole envelope. An unknown name returns before anything has been changed, so it
// causes neither a recalculation nor an edit mark.
void QUOXMSEGEditorPane::loadTemplate (const juce::String& text)
{
    if (editedData == nullptr)
        return;
    // Held until the method returns, so other code taking this lock cannot meet a point list that
    // is cleared but not yet refilled.
    const juce::ScopedLock lock (editedData->editLock);
    auto& d = *editedData;
    // The index passed to the init methods comes from the data record, not from the pane's own
    // msegIndex.
    const int n = d.msegIndex;
    if (text.equalsIgnoreCase ("ADR"))
        d.initToADR (n);
    else if (text.equalsIgnoreCase ("ADSR"))
        d.initToADSR (n);
    else if (text.equalsIgnoreCase ("Ramp"))
        d.initToRamp (n);
    else
    {
        const EnvelopeTemplate* chosen = nullptr;
        for (const auto& t : envelopeTemplates)
            if (text.equalsIgnoreCase (t.name))
                chosen = &t;
        if (chosen == nullptr)
            return;
        for (int v = 0; v < CQUOXMSEGData::kNumDisplaySlots; ++v)
            d.setDisplayEntryIdle (v);
        d.controlPoints.clear();
        d.patternName = chosen->name;
        for (const auto& tp : chosen->points)
        {
            MSEGControlPoint pt;
            pt.xVal = tp.x;
            pt.yVal = tp.y;
            pt.curvy = tp.curvy;
            pt.isDecay = tp.decay;
            pt.isSustain = tp.sustain;
            pt.isLoopStart = tp.loop;
            d.addControlPoint (pt);
        }
        // Runs once all points are in, because it works on the complete list.
        d.normalizeControlPoints();
        d.shapeChanged = 1;
        d.positionsChanged = 1;
        d.timesChanged = 1;
    }
    // Stored with release order after the envelope writes: a thread that reads 1 with acquire
    // order also sees the new points.
    d.needsRecalc.store (1, std::memory_order_release);
    markPatternEdited (processor);
}

// The pane also listens to timeBeats, which matches neither branch and passes through without
// effect here.
void QUOXMSEGEditorPane::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &loadEnv)
        loadTemplate (loadEnv.getText());
    else if (box == &polarity && editedData != nullptr)
    {
        const juce::ScopedLock lock (editedData->editLock);
        // getSelectedItemIndex returns -1 when nothing is selected; the clamp stores mode 0 in
        // that case.
        editedData->env_mode = juce::jmax (0, polarity.getSelectedItemIndex());
        editedData->needsRecalc.store (1, std::memory_order_release);
        markPatternEdited (processor);
    }
}

// Clicks on the per-voice switch arrive here too and need no change to the page.
void QUOXMSEGEditorPane::buttonClicked (juce::Button* button)
{
    if (button == &synch)
        updateTimeControls();
}
