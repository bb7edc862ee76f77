#include "engine/effects/CQUOXFlanger.h"

CQUOXFlanger::CQUOXFlanger (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXFlanger::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (matchesBaseID (parameterID, "m_bFlangerOnOff"))
        applyOnOffValue (*this, newValue);
}

void CQUOXFlanger::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    restartFadeInIfOn();
}

void CQUOXFlanger::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    restartFadeInIfOn();
}

void CQUOXFlanger::processBlock (juce::AudioSampleBuffer&, juce::MidiBuffer&, int)
{
    // No signal path yet: the bus signal passes unchanged, on or off.
}
