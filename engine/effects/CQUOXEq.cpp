#include "engine/effects/CQUOXEq.h"

CQUOXEq::CQUOXEq (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXEq::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (matchesBaseID (parameterID, "m_bEQOnOff"))
        applyOnOffValue (*this, newValue);
}

void CQUOXEq::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    restartFadeInIfOn();
}

void CQUOXEq::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    restartFadeInIfOn();
}

void CQUOXEq::processBlock (juce::AudioSampleBuffer&, juce::MidiBuffer&, int)
{
    // No signal path yet: the bus signal passes unchanged, on or off.
}
