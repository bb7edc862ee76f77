/*
 * Ties one matrix row to the parameters of one slot. The combo boxes and knobs are bound to
 * parameter IDs built from the slot number, while the delete button and a drop change the slot
 * through the settings object. Deleting asks for a full refresh afterwards; swapping relies on the
 * bindings. A drop passes two tests, first the prefix in isInterestedInDragSource and then the
 * slot number that itemDropped reads.
 */
#include "gui/controls/QUOXDragMatrix.h"

#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXDragRows.h"
#include "processor/QUOXAudioProcessor.h"

#include <cstring>

namespace
{
// The delete icon, 21 x 20: a cross in a rounded square.
const char deleteIcon[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"21\" height=\"20\" viewBox=\"0 0 21 20\">"
                          "<rect x=\"1.5\" y=\"1\" width=\"18\" height=\"18\" rx=\"3\" fill=\"none\" stroke=\"#c8c8c8\" stroke-width=\"1.5\"/>"
                          "<path d=\"M6.5 6 L14.5 14 M14.5 6 L6.5 14\" stroke=\"#e0e0e0\" stroke-width=\"2\" stroke-linecap=\"round\"/></svg>";
} // namespace

QUOXDragMatrix::QUOXDragMatrix (QUOXAudioProcessor* p, QUOXAudioProcessorEditor* e, int s)
    : juce::GroupComponent ({}, {}), processor (p), editor (e), slot (s)
{
    // Parameter IDs count from 1, but slots and handle names from 0: slot 0 binds "m_uModMatSrce1"
    // and its handle is "MatrixDragButton0". itemDropped relies on the handle's number being the
    // slot itself.
    const auto n = juce::String (slot + 1);
    dragHandle = std::make_unique<QUOXImageButton> (kDragPrefix + juce::String (slot));
    dragHandle->processor = processor;
    QUOXDragRows::applyHandleOverlays (*dragHandle, nullptr);
    auto makeBox = [this] (const juce::String& id) {
        auto box = std::make_unique<QUOXParameterComboBox> (id);
        box->processor = processor;
        box->bindParameter (id);
        return box;
    };
    auto makeKnob = [this] (const juce::String& id) {
        auto knob = std::make_unique<QUOXParameterSlider> (id);
        knob->processor = processor;
        knob->bindParameter (id);
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // The row is too narrow for a number beside the knob: a text box there cut values such as
        // "-96" and took the presses meant for the knob. The value shows in the drag bubble.
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 40, 16);
        return knob;
    };
    sourceBox = makeBox ("m_uModMatSrce" + n);
    polarityBox = makeBox ("m_uModMatPolarity" + n);
    destinationBox = makeBox ("m_uModMatDest" + n);
    amountSlider = makeKnob ("m_fModMatVal" + n);
    curveSlider = makeKnob ("m_fModMatCurve" + n);
    curveDisplay = std::make_unique<juce::Component> ("c_curveDisplay");
    // The icon is text, so strlen gives its size without the closing zero.
    deleteButton = std::make_unique<QUOXDrawableButton> ("c_iconDelSlot", deleteIcon, (int) std::strlen (deleteIcon), "Delete matrix modulation slot");
    deleteButton->processor = processor;
    deleteButton->addListener (this);
    // The casts give the braced list a single element type; without them none could be deduced
    // from the different pointer types.
    for (juce::Component* c : { (juce::Component*) dragHandle.get(), (juce::Component*) sourceBox.get(), (juce::Component*) polarityBox.get(),
                                (juce::Component*) destinationBox.get(), (juce::Component*) amountSlider.get(), (juce::Component*) curveSlider.get(),
                                curveDisplay.get(), (juce::Component*) deleteButton.get() })
        addAndMakeVisible (c);
}

QUOXDragMatrix::~QUOXDragMatrix()
{
    deleteButton->removeListener (this);
    setLookAndFeel (nullptr);
}

void QUOXDragMatrix::lookAndFeelChanged()
{
    if (processor != nullptr)
        QUOXDragRows::applyHandleOverlays (*dragHandle, processor);
}

void QUOXDragMatrix::paint (juce::Graphics& g)
{
    if (processor != nullptr)
        QUOXDragRows::paintRow (g, *processor, getWidth(), getHeight(), 0xcc);
}

// The fractions are of the row's size. In a row 1000 wide the source box runs from 20 to 220,
// polarity from 240 to 360 and destination from 380 to 580; the knobs take the full height, the
// boxes the middle half.
void QUOXDragMatrix::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    auto place = [w, h] (juce::Component& c, float x, float y, float cw, float ch) { QUOXControlServices::placeProportionally (c, w, h, x, y, cw, ch); };
    place (*sourceBox, 0.02f, 0.25f, 0.2f, 0.5f);
    place (*polarityBox, 0.24f, 0.25f, 0.12f, 0.5f);
    place (*destinationBox, 0.38f, 0.25f, 0.2f, 0.5f);
    place (*amountSlider, 0.6075f, 0.0f, 0.05f, 1.0f);
    place (*curveSlider, 0.67f, 0.0f, 0.05f, 1.0f);
    place (*curveDisplay, 0.7488f, 0.0f, 0.08f, 1.0f);
    place (*deleteButton, 0.85f, 0.25f, 0.0575f, 0.5f);
    place (*dragHandle, 0.94f, 0.2f, 0.05f, 0.6f);
}

// The slot to clear comes from the row, since the button's name is the same in each row.
void QUOXDragMatrix::buttonClicked (juce::Button* button)
{
    if (button != deleteButton.get() || processor == nullptr)
        return;
    QUOXControlServices::settingsOf (*processor).modMatrixClearSlot (slot);
    QUOXControlServices::requestEverythingRefreshed (*processor);
}

// Neither row prefix contains the other, so a matrix row turns down effect handles such as
// "FXDragButton2", and an effect row turns down matrix handles.
bool QUOXDragMatrix::isInterestedInDragSource (const SourceDetails& details)
{
    return processor != nullptr && details.description.toString().contains (kDragPrefix);
}

// A number outside 0 to kNumSlots - 1 is ignored. The row's own number passes, so a row let go
// over itself reaches modMatrixSwapSlots with two equal slots.
void QUOXDragMatrix::itemDropped (const SourceDetails& details)
{
    int other = 0;
    if (processor == nullptr || ! QUOXDragRows::readDragNumber (details.description.toString(), kDragPrefix, other))
        return;
    // The swap goes through the slots' host parameters, so the rows' controls follow by binding.
    if (juce::isPositiveAndBelow (other, CQUOXSettings::kNumSlots))
        QUOXControlServices::settingsOf (*processor).modMatrixSwapSlots (slot, other);
}
