#include "engine/voice/CQUOXXperience.h"

#include "engine/effects/CQUOXFXBus.h"
#include "engine/parameters/CQUOXParamState.h"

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
}

CQUOXXperience::~CQUOXXperience() = default;

void CQUOXXperience::parameterChanged (const juce::String&, float)
{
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
