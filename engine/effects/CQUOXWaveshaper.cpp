#include "engine/effects/CQUOXWaveshaper.h"

CQUOXWaveshaper::CQUOXWaveshaper (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXWaveshaper::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (matchesBaseID (parameterID, "m_bWaveshaperOnOff"))
        applyOnOffValue (*this, newValue);
}

void CQUOXWaveshaper::init (CQUOXSettings* settings)
{
    m_settings = settings;
    // Its parameters came with a later version and are made in the last creation phase.
    restartFadeInIfOn();
}

void CQUOXWaveshaper::initCompatibilityParameters5()
{
    createEffectParameters (*this, kCompatibilityParameters5);
}

void CQUOXWaveshaper::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    restartFadeInIfOn();
}

void CQUOXWaveshaper::processBlock (juce::AudioSampleBuffer&, juce::MidiBuffer&, int)
{
    // No signal path yet: the bus signal passes unchanged, on or off.
}
