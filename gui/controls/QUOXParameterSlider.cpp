#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXShowingWatcher.h"

#include "engine/parameters/QUOXConstants.h"
#include "gui/controls/QUOXControlServices.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

QUOXParameterSlider::QUOXParameterSlider (const juce::String& controlName)
    : popupHandler (controlName)
{
    QUOXControlServices::setUpControl (*this, popupHandler, controlName, false);
}

QUOXParameterSlider::~QUOXParameterSlider()
{
    ticker->remove (*this);
    QUOXControlServices::unregisterParameterSlider (registeredWith, this);
    setLookAndFeel (nullptr);
    attachment.reset();
    removeMouseListener (&popupHandler);
}

void QUOXParameterSlider::bindParameter (const juce::String& parameterID)
{
    setComponentID (parameterID);
    if (processor == nullptr)
        return;

    auto* parameter = processor->parameterState.getParameter (parameterID);
    std::unique_ptr<QUOXSliderParameterLink> newLink;
    if (parameter != nullptr)
        newLink = std::make_unique<QUOXSliderParameterLink> (*parameter, *this, processor->parameterState.undoManager);
    std::swap (attachment, newLink);
    newLink.reset();

    // Registered once, whatever the number of bindings; a slider moved to another processor
    // leaves the old list.
    if (registeredWith != processor)
        QUOXControlServices::unregisterParameterSlider (registeredWith, this);
    QUOXControlServices::registerParameterSlider (processor, this);
    registeredWith = processor;

    if (parameter != nullptr)
        setTooltip (parameter->getName (1024));
}

int QUOXParameterSlider::getModulationDestination() const
{
    if (processor == nullptr)
        return -1;
    // Asked on every modulation tick of every knob on screen: the name lookup runs only when the
    // id or the processor changed.
    if (processor != destinationLookup.processor || getComponentID() != destinationLookup.componentID)
        destinationLookup = { processor, getComponentID(), QUOXControlServices::modDestinationOf (*processor, getComponentID()) };
    return destinationLookup.destination;
}

bool QUOXParameterSlider::isInterestedInDragSource (const SourceDetails&)
{
    // Parameters without a destination (0, such as every effect knob of buses 2 and 3) refuse
    // drops: a slot aimed at "---" would only be a half-built slot in the user's matrix.
    return processor != nullptr && getModulationDestination() > 0;
}

void QUOXParameterSlider::itemDropped (const SourceDetails& details)
{
    if (processor == nullptr)
        return;
    const int d = getModulationDestination();
    if (d <= 0)
        return;
    const auto description = details.description.toString();
    const auto sourceName = description.length() > 5 ? description.substring (5) : juce::String();
    int s = -1;
    for (int i = 0; i < ModMatrixSourceNames.size(); ++i)
        if (ModMatrixSourceNames[i].equalsIgnoreCase (sourceName))
        {
            s = i;
            break;
        }
    if (s <= 0)
        return; // "---" is no source either

    auto& settings = QUOXControlServices::settingsOf (*processor);
    int freeSlot = -1;
    for (int i = 0; i < CQUOXSettings::kNumSlots; ++i)
    {
        const auto& slot = settings.m_modMatrixSlots[(size_t) i];
        if (slot.source == nullptr)
            return;
        const int src = (int) slot.source->load();
        const int dst = (int) slot.destination->load();
        if (settings.m_bSlotInUse[(size_t) i].load() && src == s && dst == d)
            return; // this source already modulates this knob
        // A free slot is one not in use, in use meaning both a source and a destination: a slot
        // whose amount was turned, or that has only one of the two, takes the drop.
        if (freeSlot < 0 && (src == 0 || dst == 0))
            freeSlot = i;
    }
    if (freeSlot < 0)
        return;

    const auto n = juce::String (freeSlot + 1);
    processor->setParameterText ("m_uModMatSrce" + n, ModMatrixSourceNames[s], false);
    processor->setParameterText ("m_uModMatDest" + n, ModMatrixDestinationNames[d], false);
    processor->setParameterText ("m_fModMatVal" + n, "100", false);
    processor->setParameterText ("m_fModMatCurve" + n, "0", false);
    repaint();
}

void QUOXParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::Slider::mouseDown (e);
}

void QUOXParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Any drag on a knob ends the older-version modulation behaviour of the loaded patch.
    if (processor != nullptr)
        QUOXControlServices::settingsOf (*processor).m_bLegacyModMatrixSkew = false;

    if (! e.mods.isPopupMenu())
    {
        if (isEnabled())
            juce::Slider::mouseDrag (e);
        return;
    }
    if (processor == nullptr)
        return;
    const int slot = QUOXControlServices::firstActiveSlotFor (*processor, getModulationDestination());
    // The amount is measured from the press, so it follows the pointer rather than accumulating.
    const float amount = juce::jlimit (-100.0f, 100.0f, (float) juce::roundToInt (e.position.y - e.mouseDownPosition.y) * kAmountPerPixel);
    if (slot >= 0)
        processor->setParameterText ("m_fModMatVal" + juce::String (slot + 1), juce::String ((double) amount), false);
    repaint();
}

void QUOXParameterSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
    if (! modulationTimerStarted)
    {
        modulationTimerStarted = true;
        ticker->add (*this);
    }
}

std::array<float, 4> QUOXParameterSlider::ringOf (int slot) const
{
    if (processor == nullptr || slot < 0)
        return { -1.0f, 0.0f, 0.0f, 0.0f };
    const auto& raw = QUOXControlServices::settingsOf (*processor).m_modMatrixSlots[(size_t) slot];
    return { (float) slot, raw.source->load(), raw.value->load(), raw.polarity != nullptr ? raw.polarity->load() : 0.0f };
}

void QUOXParameterSlider::modulationTick()
{
    if (processor == nullptr || processor->disableOpenGLGFX)
        return;
    // A slider off the screen (another tab, a closed window) stops its timer: hiding releases the
    // buffered image, so the paint that shows it again starts the timer anew. Visible up to a
    // window is enough here: isShowing also asks the X server whether the window is minimised, a
    // round trip that hundreds of sliders made twenty times a second.
    if (! QUOXShowingWatcher::isVisibleInAWindow (*this))
    {
        ticker->remove (*this);
        modulationTimerStarted = false;
        return;
    }
    auto& settings = QUOXControlServices::settingsOf (*processor);
    const int destination = getModulationDestination();
    const bool flagged = destination > 0 && destination < CQUOXSettings::kNumDestinations
                         && settings.m_bDestinationModulated[(size_t) destination].load();
    const int slot = flagged ? QUOXControlServices::firstActiveSlotFor (*processor, destination) : -1;
    if (const auto ring = ringOf (slot); ring != lastDrawnRing)
    {
        lastDrawnRing = ring;
        repaint();
    }
    if (slot < 0)
        return;
    const int src = (int) settings.m_modMatrixSlots[(size_t) slot].source->load();
    if (src < 0 || src >= CQUOXSettings::kNumSources)
        return;
    std::array<float, CQUOXSettings::kNumVoices> values {};
    for (size_t v = 0; v < values.size(); ++v)
        values[v] = settings.sourceDisplayValues[slot][src][v].load();
    bool same = true;
    for (size_t v = 0; v < lastSourceDisplayValues.size(); ++v)
        if (! (std::isnan (values[v]) || values[v] == lastSourceDisplayValues[v]))
            same = false;
    if (same)
        return;
    repaint();
    std::copy (values.begin(), values.begin() + (std::ptrdiff_t) lastSourceDisplayValues.size(), lastSourceDisplayValues.begin());
}
