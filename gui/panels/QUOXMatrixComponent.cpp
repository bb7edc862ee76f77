/*
 * Lays out the modulation matrix as a header band above sixteen slot rows and handles the two
 * buttons in that band. The constructor builds the rows, swaps in the curve display this panel
 * needs and binds the controls before the first layout. Refreshes and timer control go from the
 * panel to each row's display through getCurveDisplay(). The clear button writes default values to
 * the parameters rather than to the controls, then raises the processor's update flags for the
 * interface.
 */
#include "gui/panels/QUOXMatrixComponent.h"

#include "engine/parameters/QUOXConstants.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXDragMatrix.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/panels/QUOXModMatCurveDisplay.h"
#include "gui/panels/QUOXPanelParts.h"
#include "processor/QUOXAudioProcessor.h"

#include <cstring>

namespace
{
// A 21 x 20 bin with a cross: clears every slot.
const char deleteAllIcon[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"21\" height=\"20\" viewBox=\"0 0 21 20\">"
                             "<rect x=\"1.5\" y=\"1\" width=\"18\" height=\"18\" rx=\"3\" fill=\"none\" stroke=\"#c8c8c8\" stroke-width=\"1.5\"/>"
                             "<path d=\"M5 5 L16 15 M16 5 L5 15\" stroke=\"#ff8080\" stroke-width=\"2\" stroke-linecap=\"round\"/></svg>";

// The panel holds just a plain child pointer; the returned unique_ptr is the owner, and deleting
// the label also takes it off the panel.
std::unique_ptr<juce::Label> makeCaption (juce::Component& panel, const juce::String& text)
{
    auto label = std::make_unique<juce::Label> ("new label", text);
    panel.addAndMakeVisible (*label);
    label->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}
} // namespace

QUOXMatrixComponent::QUOXMatrixComponent (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p)
    : editor (e), processor (p)
{
    c_iconDelSlots = std::make_unique<QUOXDrawableButton> ("c_iconDelSlots", deleteAllIcon, (int) std::strlen (deleteAllIcon),
                                                           "Delete all matrix modulation slots");
    addAndMakeVisible (*c_iconDelSlots);
    labelSource = makeCaption (*this, "SOURCE");
    labelDestination = makeCaption (*this, "DESTINATION");
    labelPolarity = makeCaption (*this, "POLARITY");
    labelValue = makeCaption (*this, "VALUE");
    labelCurve = makeCaption (*this, "CURVE");
    maximizeButton = QUOXPanelParts::makeMaximizeButton (*this, nullptr);

    // The rows come with the panel: a row's controls bind as it is made.
    for (int i = 0; i < kNumRows; ++i)
    {
        auto* row = new QUOXDragMatrix (processor, editor, i);
        // A row arrives with a curve display of its own. It is detached here, then deleted by the
        // assignment below, and the replacement has to be added to the row as a new child.
        // getCurveDisplay() relies on this swap, since its cast gives null for another display
        // type.
        row->removeChildComponent (row->curveDisplay.get());
        row->curveDisplay = std::make_unique<QUOXModMatCurveDisplay> (processor, editor, i);
        row->addAndMakeVisible (*row->curveDisplay);
        addAndMakeVisible (row);
        // The array takes ownership, so removing a row from it deletes the row.
        rows.add (row);
    }
    c_iconDelSlots->addListener (this);
    maximizeButton->addListener (this);
    QUOXPanelParts::bindChildren (*this, processor);
    rowsBuilt = true;
    // Triggers the first resized(), which dereferences the captions and both buttons, so it has to
    // follow their creation.
    setSize (800, 575);
}

QUOXMatrixComponent::~QUOXMatrixComponent()
{
    setLookAndFeel (nullptr);
    c_iconDelSlots->removeListener (this);
    maximizeButton->removeListener (this);
    c_iconDelSlots.reset();
    labelSource.reset();
    labelDestination.reset();
    labelPolarity.reset();
    labelValue.reset();
    labelCurve.reset();
    maximizeButton.reset();
    // Deletes from the last row down, so no remaining row has to shift its index.
    for (int i = rows.size(); --i >= 0;)
        rows.remove (i);
}

// Slots count from 0. An index outside the array gives null, as OwnedArray returns null for it, so
// callers must test the result.
QUOXModMatCurveDisplay* QUOXMatrixComponent::getCurveDisplay (int slot) const
{
    if (auto* row = rows[slot])
        return dynamic_cast<QUOXModMatCurveDisplay*> (row->curveDisplay.get());
    return nullptr;
}

void QUOXMatrixComponent::updateAllCurves()
{
    // Forcing skips the visibility and unchanged-value tests in updateCurve(), though not its
    // checks on size and processor start-up.
    for (int i = 0; i < rows.size(); ++i)
        if (auto* display = getCurveDisplay (i))
            display->updateCurve (true);
}

void QUOXMatrixComponent::setCurveTimersRunning (bool shouldRun)
{
    // Each display starts its own timer when constructed, so polling runs until this is first
    // called with false.
    for (int i = 0; i < rows.size(); ++i)
        if (auto* display = getCurveDisplay (i))
            display->setPolling (shouldRun);
}

void QUOXMatrixComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    g.fillAll (juce::Colour (0xff323e44));
    // The gradient points scale with the panel: at 800 x 575 they are (80, 198) and (64, 112).
    QUOXPanelParts::fillGradient (g, processor, getLocalBounds(), 110, { juce::roundToInt (0.1 * W), juce::roundToInt (0.3448 * H) }, 111,
                                  { juce::roundToInt (0.08 * W), juce::roundToInt (0.1948 * H) });
}

void QUOXMatrixComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    // One extra pitch is reserved at the top for the captions. At a height of 575 with 16 rows the
    // pitch is 33.8, so rows are 30 high, the first starts at 33 and the last ends at 571.
    const float pitch = (float) H / (float) (rows.size() + 1);
    const int rowHeight = (int) (pitch * 0.9f);
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, (int) ((float) (i + 1) * pitch), W, rowHeight);
    // Captions and buttons must fit in that first pitch: at 575 high the bin spans 6 to 23, clear
    // of the first row at 33.
    const int top = juce::roundToInt (0.0104 * H);
    c_iconDelSlots->setBounds (juce::roundToInt (0.85 * W), top, juce::roundToInt (0.0575 * W), juce::roundToInt (0.0296 * H));
    const int lw = juce::roundToInt (0.12 * W), lh = juce::roundToInt (0.0209 * H);
    labelSource->setBounds (juce::roundToInt (0.0187 * W), top, lw, lh);
    labelPolarity->setBounds (juce::roundToInt (0.2387 * W), top, lw, lh);
    labelDestination->setBounds (juce::roundToInt (0.3787 * W), top, lw, lh);
    labelValue->setBounds (juce::roundToInt (0.6 * W), top, lw, lh);
    labelCurve->setBounds (juce::roundToInt (0.6725 * W), top, lw, lh);
    QUOXPanelParts::placeMaximizeButton (*maximizeButton, *this);
}

void QUOXMatrixComponent::clearAllSlots()
{
    // One undo step for the whole reset (the parameter tree records the 80 changes together when it
    // next takes the values over), and a begin/end gesture around every parameter so that a host
    // records each change as a user edit.
    processor->undoManager.beginNewTransaction ("Delete all matrix slots");
    // The text goes through the parameter's own conversion because setValueNotifyingHost() expects
    // a normalised 0 to 1 value. An unknown ID is skipped without a gesture.
    auto setByText = [this] (const juce::String& id, const juce::String& text) {
        auto* parameter = processor->parameterState.getParameter (id);
        if (parameter == nullptr)
            return;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getValueForText (text));
        parameter->endChangeGesture();
    };
    // Parameter IDs count from 1 to 16, whereas the rows count from 0, so row 0 belongs to the
    // suffix 1.
    for (int i = 1; i <= kNumRows; ++i)
    {
        const juce::String n (i);
        setByText ("m_uModMatDest" + n, ModMatrixDestinationNames[0]);
        setByText ("m_uModMatSrce" + n, ModMatrixSourceNames[0]);
        setByText ("m_fModMatVal" + n, "0.0");
        setByText ("m_fModMatCurve" + n, "0.0");
        setByText ("m_uModMatPolarity" + n, PolarityNames[1]);
    }
    // Called once after the loop, when the five values of each slot have been handed over. The
    // curve displays read their in-use flags from this same settings object.
    QUOXControlServices::settingsOf (*processor).updateModMatrixFlags();
}

void QUOXMatrixComponent::buttonClicked (juce::Button* button)
{
    if (button == c_iconDelSlots.get())
    {
        clearAllSlots();
        // Raised after the reset, so the new values are already in the parameters when the flags
        // go up.
        for (auto& flag : processor->uiUpdateFlags)
            flag = true;
        processor->uiUpdateParameter[0] = -1;
        processor->uiUpdateParameter[1] = -1;
    }
    else if (button == maximizeButton.get())
    {
        QUOXPanelParts::toggleMaximized (*this);
    }
}
