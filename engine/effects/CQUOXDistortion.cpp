#include "engine/effects/CQUOXDistortion.h"

CQUOXDistortion::CQUOXDistortion (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXDistortion::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (matchesBaseID (parameterID, "m_bDistortionOnOff"))
        applyOnOffValue (*this, newValue);
}

void CQUOXDistortion::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    restartFadeInIfOn();
}

void CQUOXDistortion::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    restartFadeInIfOn();
}

void CQUOXDistortion::processBlock (juce::AudioSampleBuffer&, juce::MidiBuffer&, int)
{
    // No signal path yet: the bus signal passes unchanged, on or off.
}
