#include "engine/voice/CQUOXXperience.h"

#include "engine/effects/CQUOXFXBus.h"
#include "engine/parameters/CQUOXParamState.h"
#include "processor/QUOXAudioProcessor.h"

CQUOXXperience::CQUOXXperience (QUOXAudioProcessor* processor)
    : m_settingsObject (processor)
{
    m_processor = processor;
    m_effectName = kEngineName;
    m_iBusNr = 0;
    // The engine top is always on and never fades.
    m_bIsOff = false;
    m_bShallBeOff = false;
    m_settings = &m_settingsObject;

    for (int bus = 0; bus < kNumFXBuses; ++bus)
        fxBuses[(size_t) bus] = std::make_unique<CQUOXFXBus> (processor, bus);

    ownedRings.push_back (std::make_unique<OutputRingBuffer> (kInitialRingLength));
    outputRingBuffer = ownedRings.back().get();
}

void CQUOXXperience::prepareForPlay (int samplesPerBlock, double sampleRate)
{
    m_settingsObject.m_iSampleRate = (int) sampleRate;
    m_settingsObject.m_iExpectedSamplesPerBlock = juce::jlimit (0, 32768, samplesPerBlock);
    m_settingsObject.m_routingBuffers.resize (m_settingsObject.m_iExpectedSamplesPerBlock);
    m_settingsObject.updateModMatrixFlags();

    if (getOutputRingBuffer()->getLength() != kPreparedRingLength)
    {
        ownedRings.push_back (std::make_unique<OutputRingBuffer> (kPreparedRingLength));
        outputRingBuffer = ownedRings.back().get();
    }
}

void CQUOXXperience::processAudioBuffer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, bool isPlaying, bool isLooping,
                                         double ppqPosition, double ppqLoopStart, double ppqLoopEnd,
                                         double ppqPositionOfLastBarStart, double bpm)
{
    auto& s = m_settingsObject;
    s.m_bIsPlaying = isPlaying;
    s.m_bIsLooping = isLooping;
    s.m_dPpqPosition = ppqPosition;
    s.m_dPpqLoopStart = ppqLoopStart;
    s.m_dPpqLoopEnd = ppqLoopEnd;
    s.m_dPpqPositionOfLastBarStart = ppqPositionOfLastBarStart;
    s.m_dBpm = bpm;

    // No voices yet: the instrument is silent.
    buffer.clear();
    finishBlock();
}

void CQUOXXperience::finishBlock()
{
    m_settingsObject.takeOverEditedPatterns();
}

CQUOXXperience::~CQUOXXperience() = default;

namespace
{
// The number that follows a prefix ("m_uModMatSrce12" gives 12), read without building a new
// string: this runs on the audio thread for automated slots.
int numberAfterPrefix (const juce::String& id, int prefixLength)
{
    int n = 0;
    for (auto p = id.getCharPointer() + prefixLength; ! p.isEmpty(); ++p)
        if (p.isDigit())
            n = n * 10 + (int) (*p - '0');
    return n;
}
} // namespace

void CQUOXXperience::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (m_processor == nullptr || ! m_processor->initCompleted.load())
        return;

    auto& processor = *m_processor;
    auto& settings = m_settingsObject;

    if (parameterID == "m_uPolyMode")
    {
        settings.m_iPolyVoices = newValue == 0.0f ? 1 : newValue == 1.0f ? 4 : 16;
        return;
    }

    auto slotChange = [&] (int prefixLength, bool updateFlags, bool flags[4], bool repaintDestinations) {
        const int slot = numberAfterPrefix (parameterID, prefixLength) - 1;
        if (slot < 0 || slot >= CQUOXSettings::kNumSlots)
            return;
        const int before = settings.m_iSlotDestination[(size_t) slot].load();
        if (updateFlags)
            settings.updateModMatrixFlags();
        const int after = settings.m_iSlotDestination[(size_t) slot].load();
        for (int i = 0; i < 4; ++i)
            processor.uiUpdateFlags[i] = flags[i];
        processor.uiUpdateParameter[0] = repaintDestinations ? before : -1;
        processor.uiUpdateParameter[1] = repaintDestinations ? after : -1;
    };

    if (parameterID.startsWith ("m_uModMatSrce") || parameterID.startsWith ("m_uModMatDest"))
    {
        bool flags[4] = { true, false, false, true };
        slotChange (13, true, flags, true);
    }
    else if (parameterID.startsWith ("m_fModMatVal"))
    {
        bool flags[4] = { true, false, true, true };
        slotChange (12, true, flags, true);
    }
    else if (parameterID.startsWith ("m_fModMatCurve"))
    {
        bool flags[4] = { true, false, true, false };
        slotChange (14, false, flags, false);
    }
    else if (parameterID.startsWith ("m_uModMatPolarity"))
    {
        bool flags[4] = { true, false, true, true };
        slotChange (17, true, flags, true);
    }
}

void CQUOXXperience::createAllParameters (juce::AudioProcessorValueTreeState& state)
{
    // The creation order is the host parameter index order, which hosts and automation data
    // rely on: never reorder these phases.
    auto& params = *m_settingsObject.m_paramState;
    params.initParameters (&state, this);

    // The polyphony manager's initialisation belongs here; it creates no parameters.

    for (auto& bus : fxBuses)
        bus->init (&m_settingsObject);

    params.initCompatibilityParameters (&state, this);
    for (auto& bus : fxBuses)
        bus->initCompatibilityParameters();

    params.initCompatibilityParameters2 (&state, this);
    params.initCompatibilityParameters3 (&state, this);
    params.initCompatibilityParameters4 (&state, this);
    for (auto& bus : fxBuses)
        bus->initCompatibilityParameters5();

    m_settingsObject.bindModMatrixSlots();
}
