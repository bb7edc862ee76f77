/*
 * Stacks four oscillator panels and one sampler and noise panel in a single column. The
 * constructor creates and names all five children, ties each oscillator panel to its bank by
 * suffix, and sets the size last, because that call runs the layout, which uses all five children
 * without a null check.
 */
#include "gui/panels/QUOXGeneratorsComponent.h"

#include "gui/panels/QUOXOscillatorComponent.h"
#include "gui/panels/QUOXSamplerNoiseComponent.h"

QUOXGeneratorsComponent::QUOXGeneratorsComponent (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p)
    : editor (e), processor (p)
{
    const char* names[] = { "oscillatorAComponent", "oscillatorBComponent", "oscillatorCComponent", "oscillatorDComponent" };
    // Pointers to the four members let one loop fill them. Names, panels and suffixes share an
    // index, so the three orders must agree.
    std::unique_ptr<QUOXOscillatorComponent>* panels[] = { &oscillatorAComponent, &oscillatorBComponent, &oscillatorCComponent, &oscillatorDComponent };
    for (int i = 0; i < 4; ++i)
    {
        *panels[i] = std::make_unique<QUOXOscillatorComponent> (editor, processor);
        addAndMakeVisible (**panels[i]);
        (*panels[i])->setName (names[i]);
    }
    samplerNoiseComponent = std::make_unique<QUOXSamplerNoiseComponent> (editor, processor);
    addAndMakeVisible (*samplerNoiseComponent);
    samplerNoiseComponent->setName ("samplerNoiseComponent");
    const char* suffixes[] = { "OscA", "OscB", "OscC", "OscD" };
    for (int i = 0; i < 4; ++i)
        (*panels[i])->bindParameterControls (suffixes[i]);
    setOpaque (true);
    setSize (536, 641);
}

QUOXGeneratorsComponent::~QUOXGeneratorsComponent()
{
    oscillatorAComponent.reset();
    oscillatorBComponent.reset();
    oscillatorCComponent.reset();
    oscillatorDComponent.reset();
    samplerNoiseComponent.reset();
}

void QUOXGeneratorsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}

void QUOXGeneratorsComponent::resized()
{
    const int W = getWidth();
    auto h = [this] (float f) { return proportionOfHeight (f); };
    // At the initial height of 641 a row is 127 pixels high and B starts at 128, which leaves one
    // line of the background from paint() between them.
    oscillatorAComponent->setBounds (0, 0, W, h (0.1981f));
    oscillatorBComponent->setBounds (0, h (0.1997f), W, h (0.1981f));
    oscillatorCComponent->setBounds (0, h (0.3994f), W, h (0.1981f));
    oscillatorDComponent->setBounds (0, h (0.5991f), W, h (0.1981f));
    samplerNoiseComponent->setBounds (0, h (0.7987f), W, h (0.2028f));
}
