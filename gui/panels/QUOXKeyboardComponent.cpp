/*
 * Builds the keyboard strip and links its controls to the processor in both directions. User moves
 * of the wheels and the bend range box arrive in sliderValueChanged(), which queues a wheel value
 * or stores the range; polling goes the other way and sets the wheels silently, so nothing loops
 * back. Note keys are forwarded to the child keyboard, which works directly on the processor's
 * keyboard state. The processor is used from the constructor to the destructor, so it must be
 * valid and outlive the panel.
 */
#include "gui/panels/QUOXKeyboardComponent.h"

#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXModwheelSlider.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXPitchbendSlider.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/panels/QUOXPanelParts.h"
#include "processor/QUOXAudioProcessor.h"

// Two rows of a German layout, white keys below and black keys in the row above: "m" and "u"
// continue the rows to the B of each octave, so every note of both octaves has a key.
const char* const QUOXKeyboardComponent::keyMap = "ysxdcvgbhnjmq2w3er5t6z7u";

QUOXKeyboardComponent::QUOXKeyboardComponent (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p)
    : editor (e), processor (p)
{
    c_midiKeyboard = std::make_unique<juce::MidiKeyboardComponent> (processor->keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    addAndMakeVisible (*c_midiKeyboard);
    c_midiKeyboard->setName ("c_midiKeyboard");
    // Keys reach the keyboard through the frame's key handling, wherever the focus is inside it.
    c_midiKeyboard->setWantsKeyboardFocus (false);
    keyRefresh = std::make_unique<QUOXAdoptedTimer> (QUOXAdoptedTimer::timerOf (*c_midiKeyboard), *c_midiKeyboard);

    c_pitchBend = std::make_unique<QUOXPitchbendSlider> ("c_pitchBend");
    addAndMakeVisible (*c_pitchBend);
    c_modWheel = std::make_unique<QUOXModwheelSlider> ("c_modWheel");
    addAndMakeVisible (*c_modWheel);
    c_iBendRange = std::make_unique<QUOXSlider> ("c_iBendRange");
    addAndMakeVisible (*c_iBendRange);
    c_iBendRange->setTooltip ("Pitch bend wheel sensitivity in semitiones (up/down)");
    c_iBendRange->setRange (1.0, 96.0, 1.0);
    c_iBendRange->setSliderStyle (juce::Slider::IncDecButtons);
    labelBendRange = QUOXPanelParts::makeLabel (*this, "BEND RNG", juce::Justification::centred);
    labelPortamento = QUOXPanelParts::makeLabel (*this, "PORTAM", juce::Justification::centred);
    m_fPortamento = QUOXPanelParts::makeKnob (*this, "m_fPortamento", "Portamento time in ms - available in poly modes and mono mode", 0, 5000,
                                              0.001, nullptr);

    c_midiKeyboard->setVelocity (1.0f, true);
    // This is a bit mask, not a channel number: 3 is binary 11, so bits 0 and 1 select channels 1
    // and 2.
    c_midiKeyboard->setMidiChannelsToDisplay (3);
    c_midiKeyboard->setMidiChannel (kMidiChannel);
    // Key offsets count from note 12 * 4 = 48, so "y" at offset 0 plays note 48 and "u" at offset
    // 23 plays note 71.
    c_midiKeyboard->setKeyPressBaseOctave (kKeyMappingOctave);
    c_midiKeyboard->setOpaque (true);

    // Interval 0 leaves the wheel continuous; fractions are dropped only when a value is queued.
    c_pitchBend->setRange (-8192.0, 8192.0, 0.0);
    c_pitchBend->setDefaultValue (0.0f);
    c_pitchBend->addListener (this);
    c_modWheel->setRange (0.0, 127.0, 0.0);
    c_modWheel->setDefaultValue (0.0f);
    c_modWheel->addListener (this);

    // JUCE's keyboard starts with a key map of its own, which would otherwise stay active beside
    // this one. The loop bound must match the length of keyMap.
    c_midiKeyboard->clearKeyMappings();
    for (int offset = 0; offset < 24; ++offset)
        c_midiKeyboard->setKeyPressForNote (juce::KeyPress (keyMap[offset]), offset);

    c_iBendRange->setDefaultValue (12.0f);
    c_iBendRange->setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_Vertical);
    // Must be set before showBendRange() below, which does nothing while the box has no processor.
    c_iBendRange->processor = processor;
    c_iBendRange->addListener (this);

    QUOXPanelParts::bindChildren (*this, processor);
    setOpaque (true);
    showBendRange();
    // Starting from the current counts makes the first poll ignore wheel changes that came before
    // this panel existed.
    seenPitchChanges = processor->midiPitchBend.getChangeCount();
    seenModChanges = processor->midiModWheel.getChangeCount();
    // A new keyboard shows at once what the incoming notes hold down, not a tick later.
    processor->showIncomingKeys();
    // Runs resized() at once, which places every child, so it has to follow their creation.
    setSize (1420, 88);
}

// Sets the box without notification, so showing a range does not store it again or start a
// settings write.
void QUOXKeyboardComponent::showBendRange()
{
    if (c_iBendRange != nullptr && c_iBendRange->processor != nullptr)
        c_iBendRange->setValue (QUOXControlServices::settingsOf (*c_iBendRange->processor).m_iBendRange.load(), juce::dontSendNotification);
}

QUOXKeyboardComponent::~QUOXKeyboardComponent()
{
    setLookAndFeel (nullptr);
    // Computer keys still held would never be released once the panel is gone; dropping the key
    // map sends their note-offs into the processor's keyboard state.
    c_midiKeyboard->clearKeyMappings();
    // Goes before the keyboard, because it was built on that keyboard's own timer.
    keyRefresh.reset();
    c_midiKeyboard.reset();
    c_pitchBend.reset();
    c_modWheel.reset();
    c_iBendRange.reset();
    labelBendRange.reset();
    labelPortamento.reset();
    m_fPortamento.reset();
}

// Only reports whether the key is mapped; the notes themselves start and stop in
// keyStateChanged().
bool QUOXKeyboardComponent::keyPressed (const juce::KeyPress& key)
{
    return c_midiKeyboard->keyPressed (key);
}

// The child compares each mapped key's real state with the notes it holds, so it handles presses
// and releases alike and needs both passed on.
bool QUOXKeyboardComponent::keyStateChanged (bool isKeyDown)
{
    return c_midiKeyboard->keyStateChanged (isKeyDown);
}

int QUOXKeyboardComponent::pitchWheelValue (double position)
{
    return (int) (float) (position + 8192.0);
}

void QUOXKeyboardComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider == c_pitchBend.get())
    {
        processor->wheelEventQueue.push (QUOXWheelEventQueue::Wheel::pitchBend, pitchWheelValue (slider->getValue()));
    }
    else if (slider == c_modWheel.get())
    {
        processor->wheelEventQueue.push (QUOXWheelEventQueue::Wheel::modWheel, (int) (float) slider->getValue());
    }
    else if (slider == c_iBendRange.get())
    {
        auto& bendRange = QUOXControlServices::settingsOf (*processor).m_iBendRange;
        // An unchanged value is not stored again and causes no file write.
        if (slider->getValue() != (double) bendRange.load())
        {
            bendRange.store (juce::jlimit (1, 96, (int) slider->getValue()));
            processor->writeSettingsToFileAsync();
        }
    }
}

// Each wheel moves only when its change counter differs from the one last seen, so a wheel the
// user has set stays put until new MIDI arrives. The keys are refreshed on every call.
void QUOXKeyboardComponent::pollIncomingMidi()
{
    processor->showIncomingKeys();
    int value = 0;
    // The incoming value is already centred on 0 like the slider, unlike the shifted value that
    // pitchWheelValue() makes for the queue.
    if (processor->midiPitchBend.takeChange (seenPitchChanges, value))
        c_pitchBend->setValue (juce::jlimit (-8192, 8192, value), juce::dontSendNotification);
    if (processor->midiModWheel.takeChange (seenModChanges, value))
        c_modWheel->setValue (juce::jlimit (0, 127, value), juce::dontSendNotification);
}

void QUOXKeyboardComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    auto pw = [this] (float f) { return proportionOfWidth (f); };
    auto ph = [this] (float f) { return proportionOfHeight (f); };
    // The panel is declared opaque, so this solid fill covers every pixel before the gradient and
    // the translucent wedges go on top.
    g.fillAll (juce::Colour (0xff323e44));
    QUOXPanelParts::fillGradient (g, processor, getLocalBounds(), 80, { 0, 0 }, 81, { W, H });
    g.setColour (juce::Colour (0x20ffffff));
    g.fillPath (modWheelWedge);
    g.fillPath (pitchWheelWedgeUp);
    g.fillPath (pitchWheelWedgeDown);
    // These two strips share the top and height of the bend range and portamento labels. Children
    // paint after their parent, so the label text lands on top.
    QUOXPanelParts::fillGradient (g, processor, { pw (0.008f), ph (0.2614f), pw (0.0394f), ph (0.125f) }, 59, { pw (0.0056f), ph (0.2727f) }, 60,
                                  { pw (0.0507f), ph (0.4546f) });
    QUOXPanelParts::fillGradient (g, processor, { pw (0.008f), ph (0.8182f), pw (0.0394f), ph (0.125f) }, 59, { pw (0.0056f), ph (0.7273f) }, 60,
                                  { pw (0.0451f), ph (0.9091f) });
}

void QUOXKeyboardComponent::resized()
{
    using QUOXPanelParts::place;
    place (*c_midiKeyboard, *this, 0.1127f, 0.0f, 0.8873f, 1.0f);
    place (*c_pitchBend, *this, 0.0655f, 0.0341f, 0.0169f, 0.9318f);
    place (*c_modWheel, *this, 0.0901f, 0.0341f, 0.0169f, 0.9318f);
    place (*c_iBendRange, *this, 0.007f, 0.0568f, 0.0422f, 0.1591f);
    place (*labelBendRange, *this, 0.0014f, 0.2614f, 0.0521f, 0.125f);
    place (*labelPortamento, *this, 0.0f, 0.8182f, 0.0528f, 0.125f);
    place (*m_fPortamento, *this, 0.0148f, 0.3977f, 0.0246f, 0.4091f);

    auto point = [this] (float x, float y) { return juce::Point<float> ((float) proportionOfWidth (x), (float) proportionOfHeight (y)); };
    auto wedge = [] (juce::Path& path, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c) {
        // The paths are members reused at each resize; without clearing, triangles of earlier
        // sizes would pile up.
        path.clear();
        path.addTriangle (a, b, c);
    };
    // The modulation wedge has its tip at the bottom and widens upwards. The two pitch wedges
    // share a tip at mid-height, the wheel's rest position, and widen towards both ends.
    wedge (modWheelWedge, point (0.0865f, 0.9227f), point (0.0885f, 0.0841f), point (0.0845f, 0.0841f));
    wedge (pitchWheelWedgeUp, point (0.0615f, 0.4886f), point (0.0635f, 0.0841f), point (0.0595f, 0.0841f));
    wedge (pitchWheelWedgeDown, point (0.0615f, 0.4886f), point (0.0635f, 0.9227f), point (0.0595f, 0.9227f));

    // 75 white keys span the whole width, so all 128 notes fit.
    if (c_midiKeyboard->getWidth() > 0)
        c_midiKeyboard->setKeyWidth ((float) c_midiKeyboard->getWidth() * (1.0f / 75.0f));
    // The number takes 45 percent of the box and the buttons the rest: a width of 50 gives 22, as
    // the fraction is cut off.
    const int tw = (int) (c_iBendRange->getWidth() * 0.45f), th = c_iBendRange->getHeight();
    // Setting the text box style makes the slider rebuild its text box and buttons, so it is done
    // only when position, editability or size differ.
    if (c_iBendRange->getTextBoxPosition() != juce::Slider::TextBoxLeft || ! c_iBendRange->isTextBoxEditable() || c_iBendRange->getTextBoxWidth() != tw
        || c_iBendRange->getTextBoxHeight() != th)
        c_iBendRange->setTextBoxStyle (juce::Slider::TextBoxLeft, false, tw, th);
}
