#include "engine/modulation/CQUOXARPData.h"

#include "engine/modulation/QUOXArpPatternPresets.h"
#include "engine/modulation/QUOXPatternTreeValues.h"

#include <algorithm>

namespace
{
const juce::Identifier idPatternName { "patternName" };
const juce::Identifier idNumSteps { "numSteps" };
const juce::Identifier idOctave { "octave" };
const juce::Identifier idSemitones { "semitones" };
const juce::Identifier idGate { "gate" };
const juce::Identifier idVelocity { "velocity" };

juce::Identifier stepType (int index)
{
    return juce::Identifier ("arpStep" + juce::String (index));
}
} // namespace

CQUOXARPData::CQUOXARPData()
{
    steps.reserve ((size_t) kMaxSteps);
}

void CQUOXARPData::loadPattern (int patternNo)
{
    if (patternNo < 0 || patternNo >= kNumArpPatternPresets)
        return;

    const auto& preset = StepPatternPresets[patternNo];
    steps.clear();
    // Counting from 0 makes every addStep append, whatever numSteps held before.
    numSteps = 0;
    patternName = preset.name;
    for (int i = 0; i < preset.numSteps; ++i)
        addStep (preset.octaves[i], preset.semitones[i], preset.velocities[i], preset.gates[i]);
    numSteps = (int32_t) steps.size();
}

bool CQUOXARPData::addStep (int octave, int semitones, int velocity, int gate)
{
    if (numSteps < 0)
        numSteps = 0;
    if (numSteps >= kMaxSteps)
        return false;

    changed = true;
    ++numSteps;
    if (steps.size() < (size_t) numSteps)
        steps.push_back ({ octave, semitones, velocity, gate });
    return true;
}

void CQUOXARPData::writeToValueTree (juce::ValueTree& tree) const
{
    tree.removeAllChildren (nullptr);
    tree.removeAllProperties (nullptr);
    tree.setProperty (idPatternName, patternName, nullptr);
    tree.setProperty (idNumSteps, numSteps, nullptr);
    for (size_t i = 0; i < steps.size(); ++i)
    {
        juce::ValueTree child (stepType ((int) i));
        child.setProperty (idOctave, steps[i].octave, nullptr);
        child.setProperty (idSemitones, steps[i].semitones, nullptr);
        child.setProperty (idGate, steps[i].gate, nullptr);
        child.setProperty (idVelocity, steps[i].velocity, nullptr);
        tree.appendChild (child, nullptr);
    }
}

void CQUOXARPData::readFromValueTree (const juce::ValueTree& tree)
{
    using namespace QUOXPatternTreeValues;

    patternName = tree.getProperty (idPatternName).toString();
    steps.clear();
    numSteps = readInt (tree, idNumSteps);

    // A negative or impossible count would leave the arpeggiator with a step count it cannot
    // divide by or index with; such a patch gets the init pattern, like one without steps.
    if (numSteps <= 0 || numSteps > kMaxSteps)
    {
        numSteps = 0;
        loadPattern (0);
    }
    else
    {
        for (int i = 0; i < numSteps; ++i)
        {
            const auto child = tree.getChildWithName (stepType (i));
            // The arpeggiator turns these into MIDI notes, velocities and gate lengths; limits keep
            // a damaged patch from overflowing any of them.
            steps.push_back ({ clampInt (readInt (child, idOctave), -10, 10),
                               clampInt (readInt (child, idSemitones), -127, 127),
                               clampInt (readInt (child, idVelocity), 0, 127),
                               clampInt (readInt (child, idGate), 0, 4) });
        }
    }
    changed = true;
}

void CQUOXARPData::copyDataFrom (const CQUOXARPData& other)
{
    if (&other == this)
        return;
    // Both lists reserve kMaxSteps, so assign reuses this list's storage; the limit keeps that
    // true even if a caller pushed past it by hand.
    const auto count = std::min (other.steps.size(), steps.capacity());
    steps.assign (other.steps.begin(), other.steps.begin() + (std::ptrdiff_t) count);
    numSteps = std::min (other.numSteps, (int32_t) count);
    patternName = other.patternName;
    changed = true;
}
