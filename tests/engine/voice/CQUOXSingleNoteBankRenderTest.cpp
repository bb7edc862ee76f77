// The wavetable banks of a sounding voice, measured at the output: position ramps, phase offset,
// wave transforms, frequency modulation from the next bank and edited tables fading into held notes.
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/VoiceRenderHarness.h"
#include "engine/wavetable/CQUOXOscillatorBank.h"
#include "engine/wavetable/CQUOXWaveTable.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <complex>
#include <functional>

using namespace VoiceRenderHarness;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kNote60 = 261.6255653;
// One cycle of note 60 at 48 kHz, rounded up.
constexpr size_t kCycle = 184;

// A table whose position p is one sine of harmonic harmonics[p]; harmonic 3 starts a quarter turn
// on (a cosine), so a switch between the two at a cycle boundary would jump by the amplitude.
std::shared_ptr<CQUOXWaveTable> harmonicTable (QUOXAudioProcessor& p, std::initializer_list<int> harmonics)
{
    auto table = std::make_shared<CQUOXWaveTable> (&p.engine.m_settingsObject);
    int position = 0;
    for (const int h : harmonics)
    {
        table->addPosition();
        std::vector<float> cycle ((size_t) CQUOXWaveTable::kCycleLength);
        for (size_t s = 0; s < cycle.size(); ++s)
            cycle[s] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * (h * (double) s / (double) cycle.size() + (h == 3 ? 0.25 : 0.0)));
        table->setNaiveTable (position++, cycle, true, CQUOXWaveTable::kFrequencyModeSharp);
    }
    return table;
}

CQUOXOscillatorBank& bank (QUOXAudioProcessor& p, int b) { return *p.engine.poly.oscillatorBanks[(size_t) b]; }
std::atomic<float>* raw (QUOXAudioProcessor& p, std::atomic<float>* CQUOXParamState::*field) { return (*p.engine.m_settingsObject.m_paramState).*field; }

// Hann-windowed amplitude and phase of the partial at f in x[from, to).
std::complex<double> partial (const std::vector<float>& x, size_t from, size_t to, double f)
{
    const size_t n = to - from;
    std::complex<double> sum;
    const double w = 2.0 * juce::MathConstants<double>::pi * f / kRate;
    for (size_t i = 0; i < n; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) n);
        sum += hann * (double) x[from + i] * std::polar (1.0, -w * (double) i);
    }
    return sum * (4.0 / (double) n);
}

double amplitude (const std::vector<float>& x, size_t from, size_t to, double f) { return std::abs (partial (x, from, to, f)); }

// Share of harmonic h in harmonics 1 and h over `periods` periods of the held note from `from` (a
// rectangular window over whole periods separates the harmonics of the note).
double harmonicShare (const std::vector<float>& x, size_t from, int h, double periods = 4.0)
{
    const size_t n = (size_t) std::lround (kRate / kNote60 * periods);
    auto at = [&] (double f) {
        std::complex<double> sum;
        for (size_t i = 0; i < n; ++i)
            sum += (double) x[from + i] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f * (double) i / kRate);
        return std::abs (sum);
    };
    const double h1 = at (kNote60), hh = at (h * kNote60);
    return hh / juce::jmax (1e-12, h1 + hh);
}

double thirdShare (const std::vector<float>& x, size_t from) { return harmonicShare (x, from, 3); }

float maxStep (const std::vector<float>& x, size_t from, size_t to)
{
    float m = 0.0f;
    for (size_t i = from + 1; i < to; ++i)
        m = juce::jmax (m, std::abs (x[i] - x[i - 1]));
    return m;
}

std::unique_ptr<QUOXAudioProcessor> sineVoiceProcessor (int block, std::initializer_list<int> harmonics = { 1, 3 })
{
    auto p = makeProcessor (kRate, block);
    bank (*p, 0).setWaveTable (harmonicTable (*p, harmonics));
    p->setParameterText ("m_bOscRetrigOnOff_OscA", "On", false);
    return p;
}
} // namespace

TEST (CQUOXSingleNoteBankRender, PositionRampCrossFadesOverCyclesWithoutSteps)
{
    // Position 0 is harmonic 1, position 1 harmonic 3; the position jumps from 0 to 100 at sample
    // 9728. With morph 0 the ramp takes 10 ms (480 samples), with morph 100 it takes none, and the
    // renderer cross-fades the shape over the following cycle.
    struct Case
    {
        float morph;
        size_t doneBy; // samples after the change by which the third harmonic has taken over
        bool gradual;  // some cycle window sits half way
    };
    for (const Case c : { Case { 0.0f, 480 + 4 * kCycle, true }, Case { 100.0f, 3 * kCycle, false } })
    {
        std::vector<float> reference;
        for (const int block : { 512, 64 })
        {
            auto p = sineVoiceProcessor (block);
            raw (*p, &CQUOXParamState::m_fOscMorph_OscA)->store (c.morph);
            const auto out = render (*p, { on (0, 60) }, 19200, block, [&] (int end) {
                if (end == 9728)
                    raw (*p, &CQUOXParamState::m_fOscWTPos_OscA)->store (100.0f);
            });
            EXPECT_LT (thirdShare (out.left, 9728 - 4 * kCycle), 0.01) << c.morph;
            EXPECT_GT (thirdShare (out.left, 9728 + c.doneBy), 0.99) << c.morph;
            bool halfWay = false;
            double previous = 0.0;
            for (size_t at = 9728 - kCycle; at < 9728 + c.doneBy; at += kCycle / 4)
            {
                const double share = thirdShare (out.left, at);
                halfWay = halfWay || (share > 0.25 && share < 0.75);
                // The shape moves one way only (0.02: the leakage of a window that is not exactly periodic).
                EXPECT_GE (share, previous - 0.02) << c.morph << " at " << at;
                previous = share;
            }
            if (c.gradual)
            {
                EXPECT_TRUE (halfWay) << c.morph;
            }
            // No step anywhere: the largest sample-to-sample change while the shape moves stays
            // within 25 % of the new shape's own (a cross-fade adds at most 2 / cycle length of the
            // amplitude per sample; a switch at a segment edge would add up to the whole amplitude).
            const float steady = maxStep (out.left, 16000, 19200);
            EXPECT_LT (maxStep (out.left, 9728, 9728 + c.doneBy), 1.25f * steady) << c.morph;
            if (reference.empty())
                reference = out.left;
            else
                for (size_t i = 0; i < reference.size(); ++i)
                    ASSERT_NEAR (out.left[i], reference[i], 1e-4f) << "host blocks of 64 and 512 differ at " << i;
        }
    }
}

TEST (CQUOXSingleNoteBankRender, PhaseOffsetShiftsTheCycle)
{
    // With the retrigger on every note starts at phase 0, so an offset of 25 % moves the
    // fundamental's phase by a quarter turn (tolerance 1 degree).
    std::complex<double> phases[2];
    const float offsets[2] = { 0.0f, 25.0f };
    for (int i = 0; i < 2; ++i)
    {
        auto p = sineVoiceProcessor (512, { 1 });
        raw (*p, &CQUOXParamState::m_fOscPhase_OscA)->store (offsets[i]);
        const auto out = render (*p, { on (0, 60) }, 9600);
        phases[i] = partial (out.left, 4800, 9600, kNote60);
        EXPECT_GT (std::abs (phases[i]), 0.01);
    }
    const double shift = std::remainder (std::arg (phases[1]) - std::arg (phases[0]), 2.0 * juce::MathConstants<double>::pi);
    EXPECT_NEAR (std::abs (shift), juce::MathConstants<double>::pi / 2.0, juce::MathConstants<double>::pi / 180.0);
}

TEST (CQUOXSingleNoteBankRender, HardSyncAmountMovesTheStrongestHarmonic)
{
    // HardSync packs 1 + amount / 8 periods into the cycle: amount 8 makes harmonic 2 the
    // strongest partial, amount 16 harmonic 3.
    struct Case
    {
        const char* amount;
        int strongest;
    };
    for (const Case c : { Case { "0", 1 }, Case { "8", 2 }, Case { "16", 3 } })
    {
        auto p = sineVoiceProcessor (512, { 1 });
        p->setParameterText ("m_uWTFX_OscA", "HardSync", false);
        p->setParameterText ("m_fWTFXVal_OscA", c.amount, false);
        const auto out = render (*p, { on (0, 60) }, 9600);
        int best = 0;
        double bestAmplitude = 0.0;
        for (int h = 1; h <= 6; ++h)
            if (const double a = amplitude (out.left, 2400, 9600, h * kNote60); a > bestAmplitude)
            {
                bestAmplitude = a;
                best = h;
            }
        EXPECT_EQ (best, c.strongest) << "amount " << c.amount;
        EXPECT_TRUE (std::isfinite (bestAmplitude));
    }
}

TEST (CQUOXSingleNoteBankRender, FmFromNextAddsSidebandsAtTheModulatorSpacing)
{
    // Bank A (sine, note 60) is modulated by bank B one octave up (2 f): sidebands at f + 2k f,
    // the odd harmonics, appear; the even ones other than B's own stay empty.
    auto levels = [] (bool fm) {
        auto p = sineVoiceProcessor (512, { 1 });
        bank (*p, 1).setWaveTable (harmonicTable (*p, { 1 }));
        p->setParameterText ("m_bOscOnOff_OscB", "On", false);
        p->setParameterText ("m_iOscOct_OscB", "1", false);
        p->setParameterText ("m_bOscRetrigOnOff_OscB", "On", false);
        if (fm)
        {
            p->setParameterText ("m_uWTFX_OscA", "FM-from-Next", false);
            p->setParameterText ("m_fWTFXVal_OscA", "1", false);
        }
        const auto out = render (*p, { on (0, 60) }, 24000);
        std::array<double, 6> dB {};
        const double carrier = amplitude (out.left, 4800, 24000, kNote60);
        for (int h = 1; h <= 5; ++h)
            dB[(size_t) h] = 20.0 * std::log10 (amplitude (out.left, 4800, 24000, h * kNote60) / carrier + 1e-12);
        return dB;
    };
    const auto plain = levels (false);
    const auto modulated = levels (true);
    EXPECT_LT (plain[3], -60.0);
    EXPECT_LT (plain[5], -60.0);
    // Modulation index about 0.56 (depth 1 x 441 Hz x 0.5, B's level after pan, over 523 Hz):
    // first sideband pair near -10 dB, the second near -25 dB.
    EXPECT_GT (modulated[3], -20.0);
    EXPECT_GT (modulated[5], -40.0);
    EXPECT_LT (modulated[4], -50.0) << "4 f is no sideband of a 2 f modulator";
}

TEST (CQUOXSingleNoteBankRender, EditedTableFadesIntoHeldNotesWithoutAClick)
{
    auto p = sineVoiceProcessor (512, { 1 });
    auto& a = bank (*p, 0);
    std::weak_ptr<CQUOXWaveTable> old = a.getCurrentWaveTable();
    auto edited = harmonicTable (*p, { 3 });
    auto* editedTable = edited.get();
    const auto out = render (*p, { on (0, 60), on (0, 67) }, 19200, 512, [&] (int end) {
        if (end == 9728)
            a.setChangedWaveTable (std::move (edited));
    });
    // Every sounding voice plays the new table and the bank made it current.
    EXPECT_EQ (a.getCurrentWaveTable().get(), editedTable);
    for (auto* v : p->engine.poly.singleNotes)
    {
        if (v->isVoiceActive())
        {
            EXPECT_EQ (v->bankWaveTable[0].get(), editedTable) << "voice " << v->voiceNumber;
        }
    }
    EXPECT_FALSE (a.fadeRunning.load());
    // No click: the largest sample-to-sample change around the change stays within 25 % of the
    // new sound's own (harmonic 3 of two notes); a switch at a sample would add up to the amplitude.
    const float steady = maxStep (out.left, 14400, 19200);
    EXPECT_LT (maxStep (out.left, 9728, 12800), 1.25f * steady);
    EXPECT_GT (amplitude (out.left, 14400, 19200, 3.0 * kNote60), 10.0 * amplitude (out.left, 14400, 19200, kNote60));
    // The old table went back to the bank, which frees it only on the message thread.
    EXPECT_FALSE (old.expired()) << "freed on the audio thread";
    a.releaseRetiredTables();
    EXPECT_TRUE (old.expired());
}

TEST (CQUOXSingleNoteBankRender, MorphChangeRetimesOnlyItsBanksPositionRamps)
{
    // At 48 kHz morph 0 gives a 480-sample position ramp and morph 100 none.
    auto p = sineVoiceProcessor (512);
    render (*p, { on (0, 60) }, 1024);
    p->setParameterText ("m_fOscMorph_OscC", "100", false);
    render (*p, {}, 512);
    for (auto* v : p->engine.poly.singleNotes)
    {
        EXPECT_EQ (v->wtPosRamp[2].length, 0);
        for (const int b : { 0, 1, 3 })
            EXPECT_EQ (v->wtPosRamp[b].length, 480) << "bank " << b;
    }
}

TEST (CQUOXSingleNoteBankRender, TransformAmountChangeCrossFadesOverTheNextCycle)
{
    // HardSync moved from 0 to 8 while the note holds: harmonic 2 takes over. The new amount is
    // taken at the next cycle boundary (the note starts at phase 0, so cycles begin at multiples
    // of 183.47 samples: 9907.4 is the first after the change) and cross-faded over that cycle,
    // so its harmonic-2 share lies between the old shape's and the new one's.
    auto p = sineVoiceProcessor (512, { 1 });
    p->setParameterText ("m_uWTFX_OscA", "HardSync", false);
    const auto out = render (*p, { on (0, 60) }, 19200, 512, [&] (int end) {
        if (end == 9728)
            raw (*p, &CQUOXParamState::m_fWTFXVal_OscA)->store (8.0f);
    });
    const double before = harmonicShare (out.left, 9000, 2);
    const double fading = harmonicShare (out.left, 9908, 2, 1.0);
    const double after = harmonicShare (out.left, 12000, 2);
    EXPECT_LT (before, 0.02);
    EXPECT_GT (after, 0.5);
    EXPECT_GT (fading, before + 0.2 * (after - before));
    EXPECT_LT (fading, before + 0.8 * (after - before)) << "switched at the boundary instead of fading";
}

TEST (CQUOXSingleNoteBankRender, UnisonCountLoweredMidNoteKeepsTheModulatedPositionRunning)
{
    // With 24 slots the position follows the matrix every 231 samples, with 2 every 11: after the
    // count is lowered mid-note the position keeps following the LFO and the output stays finite.
    auto p = sineVoiceProcessor (512);
    for (const auto& [id, text] : { std::pair { "m_iNumOscs_OscA", "24" }, { "m_uModMatSrce1", "LFO1" }, { "m_uModMatDest1", "OscAWTPos" },
                                    { "m_fModMatVal1", "100" }, { "m_fLFOFreq_LFO1", "3" } })
        p->setParameterText (id, text, false);
    const auto out = render (*p, { on (0, 60) }, 24000, 512, [&] (int end) {
        if (end == 10240)
            p->setParameterText ("m_iNumOscs_OscA", "2", false);
    });
    for (const float x : out.left)
        ASSERT_TRUE (std::isfinite (x));
    EXPECT_GT (rms (out.left, 14400, 24000), 0.01);
    // The LFO keeps moving the shape: harmonic 3's share differs between two windows 100 ms apart.
    EXPECT_GT (std::abs (thirdShare (out.left, 14400) - thirdShare (out.left, 19200)), 0.05);
}

TEST (CQUOXSingleNoteBankRender, EndedVoiceHandsItsTableToTheBankWhileAnotherThreadStillHoldsIt)
{
    // A count check before dropping a reference races with another thread dropping its own, which
    // could leave the free to the audio thread: an ended voice gives every reference to the bank's
    // queue, which the message thread empties.
    auto p = sineVoiceProcessor (512);
    auto& a = bank (*p, 0);
    auto editorHeld = a.getCurrentWaveTable();
    ASSERT_NE (editorHeld, nullptr);
    render (*p, { on (0, 60), off (4096, 60) }, 5 * 48000);
    for (auto* v : p->engine.poly.singleNotes)
        ASSERT_FALSE (v->isVoiceActive()) << "voice " << v->voiceNumber << " still sounds";
    const long queued = editorHeld.use_count();
    a.releaseRetiredTables();
    EXPECT_LT (editorHeld.use_count(), queued) << "the voice dropped its reference itself";
}

TEST (CQUOXSingleNoteBankRender, PitchModulationOfAOneOscillatorBankFollowsEverySample)
{
    // With one unison slot the pitch is updated every 10 x 1 - 9 = 1 sample: an LFO on the pitch
    // rendered in host blocks of 512 sounds as it does in blocks of 32 (a pitch taken once per
    // block would step at every block and drift apart in phase within a few blocks).
    auto renderIn = [] (int block) {
        auto p = sineVoiceProcessor (block, { 1 });
        p->setParameterText ("m_fLFOFreq_LFO1", "7", false);
        p->setParameterText ("m_uModMatSrce1", "LFO1", false);
        p->setParameterText ("m_uModMatDest1", "Pitch", false);
        p->setParameterText ("m_fModMatVal1", "20", false);
        return render (*p, { on (0, 60) }, 24000, block).left;
    };
    const auto coarse = renderIn (512), fine = renderIn (32);
    std::vector<float> difference (coarse.size());
    for (size_t i = 0; i < coarse.size(); ++i)
        difference[i] = coarse[i] - fine[i];
    const double level = rms (fine, 4800, fine.size());
    ASSERT_GT (level, 0.01);
    EXPECT_LT (20.0 * std::log10 (rms (difference, 4800, fine.size()) / level), -50.0); // dB below the note
}

TEST (CQUOXSingleNoteBankRender, FastGlideOfAOneOscillatorBankShortensEveryCycle)
{
    // A 40 ms glide over two octaves in host blocks of 512: followed every sample, each cycle of
    // the sine is shorter than the one before; a glide taken once per block would hold the pitch
    // for the cycles inside a block and jump at the next.
    auto p = sineVoiceProcessor (512, { 1 });
    p->setParameterText ("m_uPolyMode", "Mono", false);
    p->setParameterText ("m_bLegatoMode", "On", false);
    p->setParameterText ("m_fPortamento", "40", false);
    const auto out = render (*p, { on (0, 48), on (9600, 72) }, 24000).left;
    // Rising zero crossings, placed between samples by linear interpolation.
    std::vector<double> crossings;
    for (size_t i = 9600; i + 1 < out.size(); ++i)
        if (out[i] < 0.0f && out[i + 1] >= 0.0f)
            crossings.push_back ((double) i + (double) out[i] / (double) (out[i] - out[i + 1]));
    std::vector<double> periods;
    for (size_t k = 1; k < crossings.size(); ++k)
        periods.push_back (crossings[k] - crossings[k - 1]);
    const double low = kRate / (kNote60 / 2.0), high = kRate / (kNote60 * 2.0); // 367 and 92 samples
    size_t gliding = 0;
    for (size_t k = 1; k < periods.size(); ++k)
        if (periods[k - 1] < low - 2.0 && periods[k] > high + 2.0)
        {
            ++gliding;
            EXPECT_LT (periods[k], periods[k - 1] - 0.5) << "cycle " << k << " of the glide";
        }
    EXPECT_GT (gliding, 4u) << "the glide spans several cycles";
    EXPECT_NEAR (periods.back(), high, 0.5) << "it ends on note 72";
}

// With solo on, the bank plays only its selected positions: the one selected position at every
// position setting, or a selected range that the position setting then spans. Off, the setting
// sweeps the whole table.
TEST (CQUOXSingleNoteBankRender, SoloSelectionPlaysOnlyTheSelectedPositions)
{
    struct Case
    {
        bool solo, range;
        int begin, end;
        float position;
        int harmonic; // the one the note must play
    };
    const Case cases[] = {
        { true, false, 1, 1, 0.0f, 2 },   { true, false, 1, 1, 50.0f, 2 },  { true, false, 1, 1, 100.0f, 2 },
        { true, true, 1, 2, 0.0f, 2 },    { true, true, 1, 2, 100.0f, 3 },  { true, true, 0, 1, 100.0f, 2 },
        { false, false, 1, 1, 0.0f, 1 },  { false, false, 1, 1, 50.0f, 2 }, { false, false, 1, 1, 100.0f, 3 },
    };
    for (const auto& c : cases)
    {
        auto p = sineVoiceProcessor (512, { 1, 2, 3 });
        auto& a = bank (*p, 0);
        auto table = a.getCurrentWaveTable();
        table->multiSelect = c.range;
        table->multiSelectBegin = c.begin;
        table->multiSelectEnd = c.end;
        table->selectedWTPos = c.begin;
        a.soloSelection = c.solo;
        raw (*p, &CQUOXParamState::m_fOscWTPos_OscA)->store (c.position);
        const auto out = render (*p, { on (0, 60) }, 9600);
        const double wanted = amplitude (out.left, 4800, 9600, c.harmonic * kNote60);
        EXPECT_GT (wanted, 0.05) << c.solo << c.range << c.position;
        for (int h = 1; h <= 3; ++h)
        {
            if (h != c.harmonic)
            {
                EXPECT_LT (amplitude (out.left, 4800, 9600, h * kNote60), 0.01 * wanted) << c.solo << c.range << c.position << " h" << h;
            }
        }
    }
}

TEST (CQUOXSingleNoteBankRender, TableParkedWhileTheBankQueueWasFullReachesItOnceThereIsRoom)
{
    // A voice holding the last reference of a table when the bank's release queue is full parks
    // it rather than free it on the audio thread; a later render hands it over, and only the
    // message thread's release frees it.
    auto p = sineVoiceProcessor (64);
    auto& a = bank (*p, 0);
    auto* voice = p->engine.poly.singleNotes[0];
    auto filler = harmonicTable (*p, { 2 });
    for (int i = 0; i < CQUOXOscillatorBank::kReleaseQueueSize; ++i)
    {
        auto copy = filler;
        a.retireWaveTable (copy);
    }
    auto held = harmonicTable (*p, { 5 });
    const std::weak_ptr<CQUOXWaveTable> watched = held;
    voice->bankWaveTable[0] = std::move (held);
    voice->releaseVoiceResources();
    a.releaseRetiredTables();
    ASSERT_FALSE (watched.expired()) << "the full queue had no room: the voice keeps the table";

    render (*p, { on (0, 60) }, 256, 64);
    EXPECT_FALSE (watched.expired()) << "the audio thread freed the table";
    a.releaseRetiredTables();
    EXPECT_TRUE (watched.expired()) << "the parked table never reached the bank";
}
