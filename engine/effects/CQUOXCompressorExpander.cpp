#include "engine/effects/CQUOXCompressorExpander.h"

CQUOXCompressorExpander::CQUOXCompressorExpander (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXCompressorExpander::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (matchesBaseID (parameterID, "m_bLimiterOffOn"))
        applyOnOffValue (*this, newValue);
}

void CQUOXCompressorExpander::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    restartFadeInIfOn();
}

void CQUOXCompressorExpander::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    // A prepare leaves the soft fade where it is: only the detector state restarts.
}

void CQUOXCompressorExpander::processBlock (juce::AudioSampleBuffer&, juce::MidiBuffer&, int)
{
    // No signal path yet: the bus signal passes unchanged, on or off.
}
