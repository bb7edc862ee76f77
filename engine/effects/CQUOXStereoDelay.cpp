#include "engine/effects/CQUOXStereoDelay.h"

CQUOXStereoDelay::CQUOXStereoDelay (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXStereoDelay::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (matchesBaseID (parameterID, "m_bDelayOnOff"))
        applyOnOffValue (*this, newValue);
}

void CQUOXStereoDelay::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    restartFadeInIfOn();
}

void CQUOXStereoDelay::initCompatibilityParameters()
{
    createEffectParameters (*this, kCompatibilityParameters);
}

void CQUOXStereoDelay::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    restartFadeInIfOn();
}

void CQUOXStereoDelay::processBlock (juce::AudioSampleBuffer&, juce::MidiBuffer&, int)
{
    // No signal path yet: the bus signal passes unchanged, on or off.
}
