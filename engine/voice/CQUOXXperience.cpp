#include "engine/voice/CQUOXXperience.h"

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
}

CQUOXXperience::~CQUOXXperience() = default;

void CQUOXXperience::parameterChanged (const juce::String&, float)
{
}

void CQUOXXperience::createAllParameters (juce::AudioProcessorValueTreeState& state)
{
    auto& params = *m_settingsObject.m_paramState;
    params.initParameters (&state, this);
    params.initCompatibilityParameters (&state, this);
    params.initCompatibilityParameters2 (&state, this);
    params.initCompatibilityParameters3 (&state, this);
    params.initCompatibilityParameters4 (&state, this);
    m_settingsObject.bindModMatrixSlots();
}
