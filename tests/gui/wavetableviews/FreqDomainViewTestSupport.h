#pragma once

#include "WaveTableViewTestSupport.h"

#include "gui/wavetableviews/QUOXFreqDomainViewport.h"

namespace wtviews
{
// The view fixture with the frequency-domain view in its viewport, as the editor tab places it.
struct FreqViewFixture : ViewFixture
{
    juce::Viewport freqViewport { "c_viewportFreqDomain" };
    QUOXFreqDomainViewport view;

    explicit FreqViewFixture (int positions = 8) : ViewFixture (positions)
    {
        editorView.addAndMakeVisible (freqViewport);
        freqViewport.setBounds (0, 250, 600, 100);
        freqViewport.setScrollBarsShown (false, false, false, true);
        view.processor = &processor;
        view.controller = &controller;
        freqViewport.setViewedComponent (&view, false);
        view.setZoomFactor (8);
        view.updateContent (true);
    }

    // The view x of the middle of a bin's column.
    float xOfBin (int bin) const { return ((float) (bin - 1) + 0.5f) * view.binPitch / view.screenScaleX; }

    bool waitForWorker()
    {
        // The completion that starts a waiting step runs on the message thread after its job ends,
        // so the view itself says when nothing is left.
        return QUOXGuiTest::pumpUntil ([this] {
            return ! view.hasEditInFlight() && processor.workerService.getNumJobs() == 0
                   && QUOXFreqDomainViewport::spectrumEditCounter.load() == 0;
        });
    }
};
} // namespace wtviews
