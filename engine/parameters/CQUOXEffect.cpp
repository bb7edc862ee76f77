/*
 * Runs the life that all processing units share: it creates their host parameters, hands parameter
 * changes to the audio side as bits in one 64-bit mask, and fades a unit in and out. The switch
 * methods only set the target flag; repeated softFadeStep calls then move the counter and settle
 * the second flag, so a switch completes only while those calls keep coming. Processor pointer,
 * bus number and effect name must be set before a parameter is created, because ids, names and
 * registry entries are built from them.
 */
#include "engine/parameters/CQUOXEffect.h"

#include "processor/QUOXAudioProcessor.h"

#include <stdexcept>

CQUOXEffect::~CQUOXEffect()
{
    // Creating a parameter needs the processor, so without one there is no registration to undo.
    // The state given at creation must be the processor's parameterState, because the listeners
    // are removed from that one.
    if (m_processor != nullptr)
        for (auto& id : m_listenedIDs)
            m_processor->parameterState.removeParameterListener (id, this);
}

void CQUOXEffect::setOversampling (int baseSampleRate, bool oversample)
{
    // The rate is stored before prepareToPlay is given it: 48000 with oversampling becomes 192000.
    // A new base rate alone changes the member but does not prepare the unit again.
    m_iSampleRate = oversample ? 4 * baseSampleRate : baseSampleRate;
    if (oversample != m_bOversampling)
    {
        m_bOversampling = oversample;
        prepareToPlay (m_iSampleRate, m_iExpectedSamplesPerBlock);
    }
}

bool CQUOXEffect::isOffAndShallBeOff() const
{
    return m_bIsOff.load() || m_bShallBeOff.load();
}

void CQUOXEffect::switchOff()
{
    m_bShallBeOff = true;
    if (m_processor != nullptr)
        m_processor->requestFullUIUpdate();
}

void CQUOXEffect::switchOn()
{
    m_bShallBeOff = false;
    if (m_processor != nullptr)
        m_processor->requestFullUIUpdate();
}

int CQUOXEffect::softFadeStep()
{
    // Each flag is read once, so a switch from another thread between two samples is harmless.
    const bool shallBeOff = m_bShallBeOff.load (std::memory_order_relaxed);
    const bool isOff = m_bIsOff.load (std::memory_order_relaxed);

    if (shallBeOff)
    {
        if (isOff)
        {
            m_iSoftFadeCounter = 0;
            return 0;
        }
        // Starting from 2000, the falling calls return 1999 down to 0; the call after that finds 0
        // and sets the off flag.
        if (m_iSoftFadeCounter <= 0)
        {
            m_bIsOff.store (true, std::memory_order_relaxed);
            m_iSoftFadeCounter = 0;
            return 0;
        }
        return --m_iSoftFadeCounter;
    }

    if (! isOff)
    {
        // The counter is kept full while the unit is steadily on, so that a later fade-out starts
        // from the top.
        m_iSoftFadeCounter = kSoftFadeLength;
        return kSoftFadeLength;
    }
    // The off flag stays set during the rise: from 0 the calls return 1 to 2000, and the next one
    // clears it.
    if (m_iSoftFadeCounter < kSoftFadeLength)
        return ++m_iSoftFadeCounter;

    m_bIsOff.store (false, std::memory_order_relaxed);
    return kSoftFadeLength;
}

void CQUOXEffect::markParameterChanged (int localIndex) noexcept
{
    // A shift by 64 or more is undefined, so other indexes are dropped; index 3 sets the bit of
    // value 8. The release order pairs with the acquire in takeChangedParameters.
    if (localIndex >= 0 && localIndex < 64)
        m_changedParameters.fetch_or (uint64_t { 1 } << localIndex, std::memory_order_release);
}

void CQUOXEffect::markAllParametersChanged() noexcept
{
    m_changedParameters.store (~uint64_t { 0 }, std::memory_order_release);
}

void CQUOXEffect::restartFadeInIfOn()
{
    if (! m_bShallBeOff.load() && ! m_bIsOff.load())
    {
        // Counter 0 with the off flag set is the start of a rise, so the next softFadeStep returns
        // 1.
        m_iSoftFadeCounter = 0;
        m_bIsOff = true;
    }
}

void CQUOXEffect::createAndAddParameter (std::atomic<float>** valueField,
                                         juce::AudioProcessorValueTreeState* state,
                                         const juce::String& id,
                                         const juce::String& name,
                                         const juce::String& label,
                                         float defaultValue,
                                         int localIndex,
                                         int modDestination,
                                         juce::NormalisableRange<float>& range,
                                         ValueToText valueToText,
                                         TextToValue textToValue,
                                         bool meta,
                                         bool automatable,
                                         bool discrete,
                                         bool isOnOffSwitch,
                                         bool addListener)
{
    jassert (m_processor != nullptr && state != nullptr);

    juce::String finalID = id;
    int destination = modDestination;
    if (m_iBusNr > 0)
    {
        // Bus number 1 gives the suffix _bus2, while number 0 keeps the plain id. The later buses
        // share destination 0, whose range record therefore describes the last parameter created
        // with it.
        finalID << "_bus" << (m_iBusNr + 1);
        destination = 0;
    }

    juce::String finalName = name;
    if (m_effectName != kEngineName)
        finalName = "FXBUS " + juce::String (m_iBusNr + 1) + " " + name;

    // Checked before anything is created, because the value indexes modDestinationRanges further
    // down.
    if (destination < 0 || destination >= QUOXAudioProcessor::kNumModDestinationRecords)
        throw std::logic_error ("Quillmoth2: parameter " + finalID.toStdString()
                                + " has modulation destination " + std::to_string (destination)
                                + ", outside 0.." + std::to_string (QUOXAudioProcessor::kNumModDestinationRecords - 1));

    auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes()
                          .withLabel (label)
                          .withCategory (juce::AudioProcessorParameter::genericParameter)
                          .withMeta (meta)
                          .withAutomatable (automatable)
                          .withDiscrete (discrete)
                          .withBoolean (false);
    if (valueToText)
        attributes = attributes.withStringFromValueFunction ([fn = std::move (valueToText)] (float v, int) { return fn (v); });
    if (textToValue)
        attributes = attributes.withValueFromStringFunction (std::move (textToValue));

    auto* created = state->createAndAddParameter (std::make_unique<Parameter> (juce::ParameterID { finalID, 1 },
                                                                               finalName, range, defaultValue, attributes));
    auto* parameter = dynamic_cast<Parameter*> (created);
    if (parameter == nullptr)
        throw std::logic_error ("Quillmoth2: the parameter state refused parameter " + finalID.toStdString()
                                + " (is the id used twice?)");

    // Equal local indexes are all kept, in order of creation, which is also the order
    // getParameterList returns them in.
    m_parameters.emplace (localIndex, parameter);

    auto& processor = *m_processor;
    processor.parameterIDByModDestination.emplace (destination, finalID);
    processor.modDestinationByParameterID.emplace (finalID, destination);

    auto& record = processor.modDestinationRanges[(size_t) destination];
    record.start = range.start;
    record.end = range.end;
    record.skew = range.skew;
    record.parameterID = finalID;
    record.parameter = parameter;

    if (valueField != nullptr)
        *valueField = state->getRawParameterValue (finalID);

    if (addListener)
    {
        state->addParameterListener (finalID, this);
        m_listenedIDs.add (finalID);
    }

    if (isOnOffSwitch)
        m_onOffParameterID = finalID;
}

juce::Array<CQUOXEffect::Parameter*> CQUOXEffect::getParameterList() const
{
    juce::Array<Parameter*> list;
    for (auto& entry : m_parameters)
        list.add (entry.second);
    return list;
}
