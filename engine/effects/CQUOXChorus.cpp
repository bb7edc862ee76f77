#include "engine/effects/CQUOXChorus.h"

CQUOXChorus::CQUOXChorus (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXChorus::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (matchesBaseID (parameterID, "m_bChorusOnOff"))
        applyOnOffValue (*this, newValue);
}

void CQUOXChorus::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    restartFadeInIfOn();
}

void CQUOXChorus::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    restartFadeInIfOn();
}

void CQUOXChorus::processBlock (juce::AudioSampleBuffer&, juce::MidiBuffer&, int)
{
    // No signal path yet: the bus signal passes unchanged, on or off.
}
